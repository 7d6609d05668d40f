#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The current user's part of the Windows registry, as far as the programs use it: string
// values under a key path such as "\Software\Tarvik3". Kept in
// $XDG_CONFIG_HOME/tarvik/registry.ini (XDG_CONFIG_HOME defaults to ~/.config), one section
// per key path without its leading separator ("[Software\Tarvik3]"); a key exists when its
// section does. Key paths and value names match without regard to case.
class RegistryKey {
public:
    // The key, or nullopt when it cannot be opened: it does not exist and canCreate is false,
    // or creating it failed.
    static std::optional<RegistryKey> open(std::string_view keyPath, bool canCreate);

    // nullopt when the value is missing (an empty value is not missing).
    std::optional<std::string> readString(std::string_view name) const;
    // False when the registry file could not be written.
    bool writeString(std::string_view name, std::string_view value);
    bool valueExists(std::string_view name) const;

    // The section name of the key: the path with "/" turned into "\" and without leading and
    // trailing separators.
    const std::string& path() const { return path_; }

    // The file holding the registry, as the environment names it now.
    static std::string filePath();

private:
    explicit RegistryKey(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

} // namespace platform
