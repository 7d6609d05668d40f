#include "landscape_editing/core/ObjectTypes.h"

#include "engine/DX11File.h"
#include "platform/Codepage.h"
#include "platform/ParallelMap.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

#include <QDir>
#include <exception>
#include <unordered_map>

namespace {

// What reading one model gave: its box, or the empty box of a failed read.
struct TModelBounds {
    TVector3 BoundsMin, BoundsMax;
    bool Read = false;
};

TModelBounds ReadModelBounds(const std::string& path) {
    TDX11File model(true);
    TModelBounds bounds;
    try {
        bounds.Read = model.ReadC3DFile(path, 0);
    } catch (const std::exception&) {
        bounds.Read = false;
    }
    if (bounds.Read)
        model.PrepareObjects();
    bounds.BoundsMin = model.BoundsMin;
    bounds.BoundsMax = model.BoundsMax;
    return bounds;
}

std::string_view TrimmedKey(std::string_view key) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!key.empty() && blank(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && blank(key.back()))
        key.remove_suffix(1);
    return key;
}

// [ObjectColors] read once, keyed as the ini file matches its keys (ASCII letters in either
// case, blanks around the name left out): asking the file for each of hundreds of types would
// look at the file on disk each time.
std::unordered_map<std::string, std::uint32_t> ObjectColors(const platform::TIniFile& settings) {
    std::unordered_map<std::string, std::uint32_t> colors;
    for (const std::string& key : settings.ReadSection("ObjectColors"))
        colors.try_emplace(
            platform::lowerAscii(key),
            static_cast<std::uint32_t>(settings.ReadInteger("ObjectColors", key, 0)));
    return colors;
}

} // namespace

TObjectCatalogue LoadObjectTypes(const std::string& installFolder, const std::string& landscapeName,
                                 const platform::TIniFile& settings,
                                 std::vector<std::string>* unreadable) {
    TObjectCatalogue catalogue;
    if (landscapeName.empty())
        return catalogue;
    const std::optional<std::string> folder = platform::paths::resolveExisting(
        platform::paths::includeTrailingPathDelimiter(installFolder) + "Landscapes/" +
        landscapeName + "/World/Objects");
    if (!folder)
        return catalogue;
    const QDir dir(QString::fromStdString(*folder));
    std::vector<QString> files;
    for (const QString& file :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase))
        if (file.endsWith(".c3d", Qt::CaseInsensitive) && file.size() > 4)
            files.push_back(file);
    const std::unordered_map<std::string, std::uint32_t> colors = ObjectColors(settings);
    // The models are read on every processor, and taken in file order here.
    platform::parallelMapInOrder(
        files.size(), platform::processorCount(),
        [&](std::size_t i) { return ReadModelBounds(dir.filePath(files[i]).toStdString()); },
        [&](std::size_t i, const TModelBounds& bounds) {
            // A model that cannot be read still gives its type, with the empty box of the
            // failed load, so placed objects of the type keep their colour.
            if (!bounds.Read && unreadable)
                unreadable->push_back(dir.filePath(files[i]).toStdString());
            const std::string type =
                platform::codepage::utf8ToCp1252(files[i].left(files[i].size() - 4).toStdString());
            const auto color = colors.find(platform::lowerAscii(TrimmedKey(type)));
            TGndObject object;
            object.BoundsMin = bounds.BoundsMin;
            object.BoundsMax = bounds.BoundsMax;
            object.Color = color == colors.end() ? 0 : color->second;
            catalogue.Add(type, object);
        },
        [] {});
    return catalogue;
}
