/*
 * Finds the landscapes under a base folder and turns each into a row of display text.
 * landscapesFolder settles where they are, and the other two functions start from it, so a missing
 * folder shows up as an empty string or an empty list rather than as an error. Nothing is kept
 * here between calls.
 */
#include "landscape_checking/core/LandscapeList.h"

#include "landscape_checking/core/ByteSize.h"
#include "landscape_checking/core/FileSearch.h"
#include "landscape_checking/core/FolderRead.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <sys/stat.h>

namespace checking {

namespace paths = platform::paths;

std::string landscapesFolder(const std::string& baseDir) {
    if (baseDir.empty())
        return {};
    // The name may also belong to a plain file, so the resolved path is tested for being a folder.
    const auto found = paths::resolveExisting(paths::join(baseDir, "Landscapes"));
    return found && paths::directoryExists(*found) ? *found : std::string();
}

std::vector<std::string> landscapeNames(const std::string& baseDir) {
    const std::string folder = landscapesFolder(baseDir);
    return folder.empty() ? std::vector<std::string>{} : visibleSubfolders(folder);
}

// The name should come from landscapeNames with the same base folder: the path is joined without
// checking that either part exists.
TLandscapeRow describeLandscape(const std::string& baseDir, const std::string& name, Lang lang) {
    const std::string folder = paths::join(landscapesFolder(baseDir), name);
    auto file = [&](const std::string& ext) { return paths::join(folder, name + ext); };
    auto ok = [&](bool present) {
        return present ? std::string("OK") : std::string(text(TextId::CellMissing, lang));
    };

    TLandscapeRow row;
    row.name = name;
    // Nothing inside can be looked at: said once rather than as missing files.
    if (folderUnreadable(folder)) {
        // The cells not set here, date and size included, stay empty.
        row.version = text(TextId::CellFolderUnreadable, lang);
        return row;
    }
    const bool hasIni = paths::fileExists(file(".ini"));
    if (hasIni) {
        const platform::TIniFile ini(file(".ini"));
        row.version = ini.ReadString("General", "Version", "");
        // Asked of the system by the name's bytes: a Qt path holds only what UTF-8 can say.
        const auto resolved = paths::resolveExisting(file(".ini")).value_or(file(".ini"));
        struct stat info {};
        // The date is the ini file's last modification in local time; a failed stat gives the same
        // "-" as a missing file.
        row.date = stat(resolved.c_str(), &info) == 0 ? QDateTime::fromSecsSinceEpoch(info.st_mtime)
                                                            .toString(QStringLiteral("dd/MM/yyyy"))
                                                            .toStdString()
                                                      : std::string("-");
    } else {
        // A missing ini file costs just the version and the date; the remaining cells are still
        // filled below.
        row.version = text(TextId::CellIniMissing, lang);
        row.date = "-";
    }

    const bool tdm = paths::fileExists(file(".tdm"));
    const bool tm3 = paths::fileExists(file(".tm3"));
    row.origin = tdm && tm3 ? "V2+V3" : tdm ? "V2" : tm3 ? "V3" : text(TextId::CellUnknown, lang);
    row.terrain = ok(paths::fileExists(file(".trn")));
    row.airports = ok(paths::directoryExists(paths::join(folder, "Airports")));
    row.objects = ok(paths::fileExists(file(".obj")));
    row.textures = ok(paths::directoryExists(paths::join(folder, "Textures")));
    row.texturesAutogen = ok(paths::directoryExists(paths::join(folder, "Autogen/Textures")));
    row.size = FormatByteSize2(GetDirectorySize(folder), lang);
    return row;
}

} // namespace checking
