/*
 * Picks the folder in falling order of trust: the registry value replaces the caller's directory,
 * and a result that is no folder on disk gives way to "/".
 */
#include "landscape_checking/core/InstallFolder.h"

#include "platform/Paths.h"
#include "platform/Registry.h"

namespace checking {

std::string findInstallFolder(const std::string& executableDir) {
    std::string folder = executableDir;
    if (const auto key = platform::RegistryKey::open("\\Software\\Tarvik3", false))
        folder = key->readString("InstallDir").value_or("");
    if (folder.empty() || !platform::paths::directoryExists(folder))
        folder = "/";
    return folder;
}

} // namespace checking
