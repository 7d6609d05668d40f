/*
 * Keeps string values under key paths in an ini file in the user's configuration directory. open
 * turns a key path into a section name and finds or creates that section; the read and write
 * methods then work on that name. A key holds nothing but the name: each call asks the environment
 * for the file again, so a changed XDG_CONFIG_HOME takes effect at the next call.
 */
#include "platform/Registry.h"

#include "platform/Ini.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

// "/Software/Tarvik3/" becomes "Software\Tarvik3". A path of separators alone becomes empty, which
// open refuses.
std::string normalKeyPath(std::string_view keyPath) {
    std::string p(keyPath);
    for (char& c : p)
        if (c == '/')
            c = '\\';
    const auto first = p.find_first_not_of('\\');
    if (first == std::string::npos)
        return {};
    const auto last = p.find_last_not_of('\\');
    return p.substr(first, last - first + 1);
}

std::string homeDir() {
    // An empty HOME counts as unset; the user database comes next, then the current directory.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return ".";
}

} // namespace

std::string RegistryKey::filePath() {
    std::string config;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else
        config = homeDir() + "/.config";
    return config + "/tarvik/registry.ini";
}

std::optional<RegistryKey> RegistryKey::open(std::string_view keyPath, bool canCreate) {
    std::string path = normalKeyPath(keyPath);
    if (path.empty())
        return std::nullopt;
    const std::string file = filePath();
    TIniFile ini(file);
    if (ini.SectionExists(path))
        return RegistryKey(std::move(path));
    if (!canCreate)
        return std::nullopt;
    std::error_code ec;
    // ec keeps a failure from throwing and is not looked at; the result of CreateSection decides.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (!ini.CreateSection(path))
        return std::nullopt;
    return RegistryKey(std::move(path));
}

std::optional<std::string> RegistryKey::readString(std::string_view name) const {
    TIniFile ini(filePath());
    // Checked first because the "" default below would make a missing value look like an empty
    // one.
    if (!ini.ValueExists(path_, name))
        return std::nullopt;
    return ini.ReadString(path_, name, "");
}

bool RegistryKey::writeString(std::string_view name, std::string_view value) {
    std::error_code ec;
    // Repeated here because the file's directory may have changed or gone since open.
    std::filesystem::create_directories(std::filesystem::path(filePath()).parent_path(), ec);
    return TIniFile(filePath()).WriteString(path_, name, value);
}

bool RegistryKey::valueExists(std::string_view name) const {
    return TIniFile(filePath()).ValueExists(path_, name);
}

} // namespace platform
