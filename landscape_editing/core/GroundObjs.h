#pragma once

#include "engine/KxTypes.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/ObjectCatalogue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// One placed ground object of a landscape's .obj file.
struct TPlacedObject {
    TVector3 Position; // x, y in landscape metres; z the terrain height when it was placed
    float Scale = 1;
    float Heading = 0; // radians from +y
    std::string Name;  // object type, Windows-1252, at most 128 characters
    bool Selected = false;
    TVector3 BoundsMin; // of the type's model, before scale and heading
    TVector3 BoundsMax;
    float Radius = 0;        // half the bounds' diagonal; Scale * Radius is the pick radius
    std::uint32_t Color = 0; // Windows RGB value
};

// The .obj placement file: fixed records, no header.
inline constexpr std::size_t kPlacedObjectRecordSize = 152;
inline constexpr std::size_t kPlacedObjectNameField = 131;
inline constexpr std::size_t kPlacedObjectNameMax = 128;

// One record as stored, before the catalogue is consulted.
struct TPlacedObjectRecord {
    TVector3 Position;
    float Scale = 1;
    float Heading = 0;
    std::string StoredName; // the model file name, "<type>.c3d"
};

struct TPlacedObjectFile {
    std::vector<TPlacedObjectRecord> Records;
    std::size_t TrailingBytes = 0; // bytes after the last whole record, not read
    std::size_t NamesCutAtNul = 0; // names whose length took in the field's NUL padding
};

TPlacedObjectFile ParsePlacedObjects(std::span<const std::uint8_t> bytes);
TBytes FormatPlacedObjects(const std::vector<TPlacedObjectRecord>& records);
// The type name of a stored model file name: only a trailing ".c3d" goes.
std::string TypeNameFromStored(const std::string& storedName);
// The stored name of a type: "<type>.c3d" cut to 128 characters.
std::string StoredNameFromType(const std::string& typeName);

// The placed objects of one landscape, in file order; items keep their address while listed.
class TGroundObjs {
public:
    // Keeps fileName and loads it (a missing file gives an empty list). catalogue may be null
    // (no types known) and must outlive the list. A partial record at the end of the file is
    // reported through warning (see LoadFromFile).
    TGroundObjs(std::string fileName, const TObjectCatalogue* catalogue,
                std::string* warning = nullptr);

    // Appends the file's objects. Returns a warning text when the file held a partial record at
    // its end (the whole records are kept) or names cut at their first NUL, else an empty text.
    // Throws when it cannot be read.
    std::string LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // The bytes SaveToFile writes.
    TBytes FileBytes() const;

    TPlacedObject& AddObject(const TVector3& position, const std::string& name, float scale,
                             float heading);
    // Gives item another type from the catalogue; a name the catalogue lacks changes nothing.
    void ChangeType(TPlacedObject& item, const std::string& name);
    // Appends a copy of the whole record: type, place, size, heading, bounds, radius, colour.
    TPlacedObject& AddCopy(const TPlacedObject& item);
    void Delete(std::size_t index);
    // Releases every item for which remove holds, keeping the order of the others; returns how
    // many went.
    std::size_t DeleteIf(const std::function<bool(const TPlacedObject&)>& remove);
    // Called with each item just before Delete or DeleteIf releases it, so that whoever points at
    // it can let go.
    void SetRemovalObserver(std::function<void(const TPlacedObject&)> observer) {
        removed_ = std::move(observer);
    }
    // The index of item, or -1.
    int IndexOf(const TPlacedObject* item) const;

    std::size_t Count() const { return items_.size(); }
    TPlacedObject& operator[](std::size_t i) { return *items_[i]; }
    const TPlacedObject& operator[](std::size_t i) const { return *items_[i]; }
    const std::string& FileName() const { return fileName_; }

private:
    void TakeTypeFromCatalogue(TPlacedObject& item, const TObjectCatalogue::Entry& entry);

    std::string fileName_;
    const TObjectCatalogue* catalogue_;
    std::vector<std::unique_ptr<TPlacedObject>> items_;
    std::function<void(const TPlacedObject&)> removed_;
};
