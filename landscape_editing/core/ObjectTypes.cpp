#include "landscape_editing/core/ObjectTypes.h"

#include "engine/DX11File.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"

#include <QDir>
#include <exception>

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
    for (const QString& file :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase)) {
        if (!file.endsWith(".c3d", Qt::CaseInsensitive) || file.size() <= 4)
            continue;
        const std::string path = dir.filePath(file).toStdString();
        TDX11File model(true);
        bool ok = false;
        try {
            ok = model.ReadC3DFile(path, 0);
        } catch (const std::exception&) {
            ok = false;
        }
        // A model that cannot be read still gives its type, with the empty box of the failed
        // load, so placed objects of the type keep their colour.
        if (ok)
            model.PrepareObjects();
        else if (unreadable)
            unreadable->push_back(path);
        const std::string type =
            platform::codepage::utf8ToCp1252(file.left(file.size() - 4).toStdString());
        TGndObject object;
        object.BoundsMin = model.BoundsMin;
        object.BoundsMax = model.BoundsMax;
        object.Color = static_cast<std::uint32_t>(settings.ReadInteger("ObjectColors", type, 0));
        catalogue.Add(type, object);
    }
    return catalogue;
}
