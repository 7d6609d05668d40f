/*
 * Looks up the simulator's folder in the registry and tests that it is usable, keeping "no key"
 * apart from "key but no valid folder" because RunHashMode treats the two differently.
 */
#include "landscape_editing/core/KorvelInstall.h"

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Version.h"

const char* const kMissingInstallMessage =
    "Tarvik installation path could not be found in registry.\r\nPlease run Tarvik first to "
    "write the path to registry.";

bool InstallFolderValid(const std::string& folder) {
    return !folder.empty() && platform::paths::directoryExists(folder) &&
           platform::paths::fileExists(platform::paths::join(folder, "Tarvik.exe"));
}

TKorvelInstall FindKorvelInstall() {
    TKorvelInstall result;
    auto key = platform::RegistryKey::open("\\Software\\Tarvik3", true);
    // All fields keep their defaults here: no key, an empty folder, not valid.
    if (!key)
        return result;
    result.KeyOpened = true;
    // A missing value is read as an empty string, so it ends up as not valid instead of failing.
    result.InstallFolder =
        platform::paths::includeTrailingPathDelimiter(key->readString("InstallDir").value_or(""));
    result.Valid = InstallFolderValid(result.InstallFolder);
    return result;
}

std::string KorvelCaption() {
    return "Tarvik Korvel v" + platform::programVersion();
}
