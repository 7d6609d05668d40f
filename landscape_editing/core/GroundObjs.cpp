/*
 * Loads, edits and saves the list of objects placed on a landscape. Parsing turns the file's fixed
 * records into plain structures, and the list then adds what the file does not hold, bounds,
 * radius and colour, from the catalogue by type name. Saving goes the other way and writes only
 * position, scale, heading and name. Objects are held through pointers, so growing or reordering
 * the list leaves their addresses valid until they are deleted.
 */
#include "landscape_editing/core/GroundObjs.h"

#include "landscape_editing/core/AnsiText.h"
#include "landscape_editing/core/ByteIO.h"

#include <algorithm>
#include <cmath>

TPlacedObjectFile ParsePlacedObjects(std::span<const std::uint8_t> bytes) {
    TPlacedObjectFile file;
    // Only whole records count: 310 bytes give 2 records and 6 trailing bytes.
    const std::size_t count = bytes.size() / kPlacedObjectRecordSize;
    file.TrailingBytes = bytes.size() % kPlacedObjectRecordSize;
    file.Records.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        // A record is five floats (bytes 0 to 19), the name's length at byte 20 and the 131-byte
        // name field from byte 21, which makes 152 bytes.
        const std::uint8_t* p = bytes.data() + n * kPlacedObjectRecordSize;
        TPlacedObjectRecord r;
        r.Position = {GetLE<float>(p), GetLE<float>(p + 4), GetLE<float>(p + 8)};
        r.Scale = GetLE<float>(p + 12);
        r.Heading = GetLE<float>(p + 16);
        // A length byte beyond the field would read into the next record; one beyond the name
        // takes in the zeros that pad the field, which end the name.
        const std::size_t length = std::min<std::size_t>(p[20], kPlacedObjectNameField);
        const auto* name = reinterpret_cast<const char*>(p + 21);
        // Takes the name up to its first zero byte. A length byte of 10 over "ab.c3d" and zeros
        // gives end 6, which is below 10, so the name is kept as six characters and counted as
        // cut.
        const std::size_t end = std::find(name, name + length, '\0') - name;
        if (end < length)
            ++file.NamesCutAtNul;
        r.StoredName.assign(name, end);
        file.Records.push_back(std::move(r));
    }
    return file;
}

TBytes FormatPlacedObjects(const std::vector<TPlacedObjectRecord>& records) {
    // The zero fill is also the padding after each name, as the loop writes only the bytes in use.
    TBytes bytes(records.size() * kPlacedObjectRecordSize, 0);
    for (std::size_t n = 0; n < records.size(); ++n) {
        const TPlacedObjectRecord& r = records[n];
        std::uint8_t* p = bytes.data() + n * kPlacedObjectRecordSize;
        PutLE(p, r.Position.x);
        PutLE(p + 4, r.Position.y);
        PutLE(p + 8, r.Position.z);
        PutLE(p + 12, r.Scale);
        PutLE(p + 16, r.Heading);
        // The limit is 128 although the field has 131 bytes, so at least three zeros always follow
        // the name.
        const std::size_t length = std::min(r.StoredName.size(), kPlacedObjectNameMax);
        p[20] = static_cast<std::uint8_t>(length);
        std::copy_n(r.StoredName.data(), length, p + 21);
    }
    return bytes;
}

std::string TypeNameFromStored(const std::string& storedName) {
    if (AnsiEndsWithText(storedName, ".c3d"))
        return storedName.substr(0, storedName.size() - 4);
    return storedName;
}

std::string StoredNameFromType(const std::string& typeName) {
    // The cut comes after the extension is added; type names of up to 124 characters keep the
    // whole ".c3d".
    return (typeName + ".c3d").substr(0, kPlacedObjectNameMax);
}

TGroundObjs::TGroundObjs(std::string fileName, const TObjectCatalogue* catalogue,
                         std::string* warning)
    : fileName_(std::move(fileName)), catalogue_(catalogue) {
    // Runs after the initializers, which matters because loading already looks types up in
    // catalogue_.
    std::string text = LoadFromFile(fileName_);
    if (warning)
        *warning = std::move(text);
}

std::string TGroundObjs::LoadFromFile(const std::string& fileName) {
    if (!FileExists(fileName))
        return {};
    const TPlacedObjectFile file = ParsePlacedObjects(ReadLargeFile(fileName));
    // Nothing is cleared first: loading a second file adds its objects behind those already
    // listed.
    for (const TPlacedObjectRecord& r : file.Records)
        AddObject(r.Position, TypeNameFromStored(r.StoredName), r.Scale, r.Heading);
    std::string warning;
    if (file.NamesCutAtNul > 0)
        warning = "\"" + fileName + "\" holds " + std::to_string(file.NamesCutAtNul) +
                  " object names whose stored length runs into the zero bytes after them; they "
                  "were read up to the first zero byte and the next save writes them so.";
    if (file.TrailingBytes > 0)
        warning += std::string(warning.empty() ? "" : "\n") + "\"" + fileName +
                   "\" ends with a partial record of " + std::to_string(file.TrailingBytes) +
                   " bytes; the " + std::to_string(file.Records.size()) +
                   " whole records were loaded and the next save drops the rest.";
    return warning;
}

void TGroundObjs::SaveToFile(const std::string& fileName) const {
    WriteFileBytes(fileName, FileBytes());
}

TBytes TGroundObjs::FileBytes() const {
    std::vector<TPlacedObjectRecord> records;
    records.reserve(items_.size());
    // List order becomes record order, so an unchanged list keeps its sequence through save and
    // load.
    for (const auto& item : items_)
        records.push_back(
            {item->Position, item->Scale, item->Heading, StoredNameFromType(item->Name)});
    return FormatPlacedObjects(records);
}

void TGroundObjs::TakeTypeFromCatalogue(TPlacedObject& item, const TObjectCatalogue::Entry& entry) {
    item.BoundsMin = entry.Object.BoundsMin;
    item.BoundsMax = entry.Object.BoundsMax;
    item.Color = entry.Object.Color;
    const float dx = item.BoundsMin.x - item.BoundsMax.x;
    const float dy = item.BoundsMin.y - item.BoundsMax.y;
    const float dz = item.BoundsMin.z - item.BoundsMax.z;
    // Half the length of the box diagonal: sides of 2, 3 and 6 have a diagonal of 7 and give 3.5.
    // Scale is not included here.
    item.Radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}

TPlacedObject& TGroundObjs::AddObject(const TVector3& position, const std::string& name,
                                      float scale, float heading) {
    auto item = std::make_unique<TPlacedObject>();
    item->Position = position;
    item->Scale = scale;
    item->Heading = heading;
    item->Name = name.substr(0, kPlacedObjectNameMax);
    // The lookup uses the name as given, not the shortened one. A type the catalogue lacks is
    // still listed, with zero radius and colour, so it is not lost on the next save.
    if (const TObjectCatalogue::Entry* entry = catalogue_ ? catalogue_->Find(name) : nullptr)
        TakeTypeFromCatalogue(*item, *entry);
    items_.push_back(std::move(item));
    return *items_.back();
}

void TGroundObjs::ChangeType(TPlacedObject& item, const std::string& name) {
    const TObjectCatalogue::Entry* entry = catalogue_ ? catalogue_->Find(name) : nullptr;
    if (!entry)
        return;
    // The radius follows the new bounds, so the pick radius fits the new model.
    TakeTypeFromCatalogue(item, *entry);
    item.Name = name.substr(0, kPlacedObjectNameMax);
}

TPlacedObject& TGroundObjs::AddCopy(const TPlacedObject& item) {
    // The copy is a separate object and takes over the Selected flag as well.
    items_.push_back(std::make_unique<TPlacedObject>(item));
    return *items_.back();
}

void TGroundObjs::Delete(std::size_t index) {
    // An index past the end is ignored, which covers the -1 of IndexOf, since it becomes the
    // largest std::size_t.
    if (index >= items_.size())
        return;
    // The observer runs while the object still exists and is still listed.
    if (removed_)
        removed_(*items_[index]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t TGroundObjs::DeleteIf(const std::function<bool(const TPlacedObject&)>& remove) {
    // A stable partition keeps the removed items intact behind the kept ones, where the observer
    // can still be given them; std::remove_if would leave unspecified pointers there.
    const auto kept = std::stable_partition(items_.begin(), items_.end(),
                                            [&](const auto& item) { return !remove(*item); });
    const std::size_t count = static_cast<std::size_t>(items_.end() - kept);
    if (removed_)
        for (auto it = kept; it != items_.end(); ++it)
            removed_(**it);
    items_.erase(kept, items_.end());
    return count;
}

int TGroundObjs::IndexOf(const TPlacedObject* item) const {
    // Compares addresses, not contents, so two identical copies are told apart.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}
