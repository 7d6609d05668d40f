/*
 * Creates the folder tree of a landscape, lists the landscapes present and builds the path stem of
 * a landscape's document. Everything lies under the install folder's "Landscapes".
 * CreateLandscapeFolders works from the top down, because each creation makes a single level and
 * needs its parent to exist. File system errors are not thrown by the create and listing calls
 * here; they show up as shorter results.
 */
#include "landscape_editing/core/LandscapeFolders.h"

#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
namespace paths = platform::paths;

const std::vector<std::string>& LandscapeSubFolders() {
    // Built once on the first call, so the returned reference stays valid for later callers. A new
    // nested entry has to come after its parent.
    static const std::vector<std::string> folders = {
        "Textures",
        "Airports",
        "Images",
        "ForestMaps",
        "HeightMaps",
        "Autogen",
        "Autogen/Textures",
        "Working",
        "Working/Autogen",
        "Working/HeightMaps",
        "Working/HeightMaps/Modified",
        "Working/HeightMaps/22.5m",
        "Working/HeightMaps/22.5m/Modified",
        "Working/ThermalMap",
        "Working/ForestMaps",
        "Working/ForestMaps/Small",
        "Working/Textures",
        "Working/Textures/Small",
        "Working/Terragen",
        "Working/Terragen/Textures",
        "Working/Terragen/ForestMaps",
        "Working/Terragen/Tiles",
        "Working/Terragen/FieldMaps",
        "Working/FieldMaps",
    };
    return folders;
}

namespace {
// Creates path when no folder of that name exists in any letter case.
void createIfMissing(const std::string& path, std::vector<std::string>& created) {
    if (paths::directoryExists(path))
        return;
    const std::string target = paths::resolveForWrite(path);
    std::error_code error;
    // create_directory returns true only when it really made the folder, so neither a failure nor
    // a folder that already exists gets into created.
    if (fs::create_directory(target, error))
        created.push_back(target);
}
} // namespace

std::vector<std::string> CreateLandscapeFolders(const std::string& installFolder,
                                                const std::string& name) {
    std::vector<std::string> created;
    const std::string base = paths::join(paths::join(installFolder, "Landscapes"), name);
    createIfMissing(paths::join(installFolder, "Landscapes"), created);
    createIfMissing(base, created);
    for (const std::string& sub : LandscapeSubFolders())
        createIfMissing(paths::join(base, sub), created);
    return created;
}

std::vector<std::string> ListLandscapeNames(const std::string& installFolder) {
    std::vector<std::string> names;
    const auto folder = paths::resolveExisting(paths::join(installFolder, "Landscapes"));
    if (!folder)
        return names;
    std::error_code error;
    // An error while opening or advancing ends the loop, and the names gathered so far are still
    // sorted and returned.
    for (fs::directory_iterator it(*folder, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from error, so an entry whose kind cannot be determined is passed over
        // without ending the listing.
        std::error_code kindError;
        if (it->is_directory(kindError))
            names.push_back(it->path().filename().string());
    }
    // Letter case is ignored, so "alps" sorts before "Zermatt" although 'Z' has the smaller byte.
    // The unsigned char parameters matter because tolower is undefined for negative values other
    // than EOF.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
    return names;
}

std::string LandscapeDocumentPath(const std::string& installFolder, const std::string& name) {
    return paths::join(paths::join(paths::join(installFolder, "Landscapes"), name), name);
}
