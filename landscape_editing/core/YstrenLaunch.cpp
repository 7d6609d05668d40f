/*
 * Finds an object type's model file and the model editor program, and builds the arguments that
 * open one in the other. Both searches go through ExistingFile, so a result names a file found on
 * disk.
 */
#include "landscape_editing/core/YstrenLaunch.h"

#include "platform/Paths.h"

namespace {
// One plain folder or file name: no separator, not "." or "..".
bool PlainName(const std::string& name) {
    // Refusing both kinds of slash and the dot names keeps a joined path inside its folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

std::optional<std::string> ExistingFile(const std::string& path) {
    auto found = platform::paths::resolveExisting(path);
    // The path may resolve to something other than a file, such as a folder, which must not count
    // as found.
    if (found && platform::paths::fileExists(*found))
        return found;
    return std::nullopt;
}
} // namespace

std::optional<std::string> ObjectModelPath(const std::string& installFolder,
                                           const std::string& landscapeName,
                                           const std::string& fileName) {
    if (!PlainName(fileName))
        return std::nullopt;
    // No install folder: relative to the current folder, as the landscapes are then.
    const std::string install =
        installFolder.empty() ? "" : platform::paths::includeTrailingPathDelimiter(installFolder);
    // An empty or unsuitable landscape name only skips this first search; the installation's own
    // objects are still tried.
    if (PlainName(landscapeName))
        if (auto own = ExistingFile(install + "Landscapes/" + landscapeName + "/World/Objects/" +
                                    fileName))
            return own;
    return ExistingFile(install + "World/Objects/" + fileName);
}

std::optional<std::string> FindYstren(const std::string& programFolder) {
    if (programFolder.empty())
        return std::nullopt;
    return ExistingFile(platform::paths::includeTrailingPathDelimiter(programFolder) + "ystren");
}

std::vector<std::string> YstrenArguments(const std::string& model) {
    return {model, "/fullscreen"};
}
