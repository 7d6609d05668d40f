#include "landscape_editing/core/ObjectTypes.h"

#include "engine/DX11File.h"
#include "platform/Codepage.h"
#include "platform/ParallelMap.h"
#include "platform/Paths.h"

#include <QDir>
#include <exception>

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
    std::vector<std::string> types;
    for (const QString& file :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase))
        if (file.endsWith(".c3d", Qt::CaseInsensitive) && file.size() > 4) {
            files.push_back(file);
            types.push_back(
                platform::codepage::utf8ToCp1252(file.left(file.size() - 4).toStdString()));
        }
    // Asked for all at once: asked one by one, the settings file would be looked at on disk for
    // each of hundreds of types.
    const std::vector<std::int32_t> colors = settings.ReadIntegers("ObjectColors", types, 0);
    // The models are read on every processor, and taken in file order here.
    platform::parallelMapInOrder(
        files.size(), platform::processorCount(),
        [&](std::size_t i) { return ReadModelBounds(dir.filePath(files[i]).toStdString()); },
        [&](std::size_t i, const TModelBounds& bounds) {
            // A model that cannot be read still gives its type, with the empty box of the
            // failed load, so placed objects of the type keep their colour.
            if (!bounds.Read && unreadable)
                unreadable->push_back(dir.filePath(files[i]).toStdString());
            TGndObject object;
            object.BoundsMin = bounds.BoundsMin;
            object.BoundsMax = bounds.BoundsMax;
            object.Color = static_cast<std::uint32_t>(colors[i]);
            catalogue.Add(types[i], object);
        },
        [] {});
    return catalogue;
}
