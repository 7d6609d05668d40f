/*
 * Derives a landscape name from a terrain file and copies that file into the landscape's folder.
 * The copy either ends with the same size as its source or throws.
 */
#include "landscape_editing/core/NewLandscape.h"

#include "platform/Paths.h"

#include <QString>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

std::string LandscapeNameFromTerrainFile(const std::string& path) {
    const std::string file = platform::paths::extractFileName(path);
    // The length test keeps the subtraction from wrapping below zero; a file called just ".trn"
    // passes here and is refused below for its empty name.
    if (file.size() < 4 || QString::fromStdString(file.substr(file.size() - 4)).toLower() != ".trn")
        return {};
    const std::string name = file.substr(0, file.size() - 4);
    if (name.empty() || name == "." || name == "..")
        return {};
    return name;
}

void CopyNewLandscapeTerrain(const std::string& source, const std::string& installFolder,
                             const std::string& name) {
    const std::string folder = platform::paths::resolveForWrite(
        platform::paths::join(platform::paths::join(installFolder, "Landscapes"), name));
    const fs::path target = fs::path(folder) / (name + ".trn");
    const auto fail = [&](const std::string& why) {
        return std::runtime_error("Cannot copy \"" + source + "\" to \"" + target.string() +
                                  "\": " + why);
    };
    if (fs::exists(target))
        throw fail("the file exists");
    std::error_code error;
    const std::uintmax_t size = fs::file_size(source, error);
    if (error)
        throw fail(error.message());
    if (!fs::copy_file(source, target, fs::copy_options::none, error) || error) {
        // The reason is saved first because remove overwrites error. A file_exists error means the
        // target appeared after the check above, so it is not this copy's to delete.
        const std::string why = error ? error.message() : "the copy failed";
        if (error != std::errc::file_exists) // someone else's file stays
            fs::remove(target, error);
        throw fail(why);
    }
    // Only the sizes are compared, not the contents.
    const std::uintmax_t copied = fs::file_size(target, error);
    if (error || copied != size) {
        fs::remove(target, error);
        throw fail("the copy is incomplete");
    }
}
