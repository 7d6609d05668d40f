#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A private temporary folder for targets whose readers take a file name, made on first use and
// removed when the program ends, so replays under ctest leave nothing behind.
inline const std::string& FuzzTempFolder() {
    struct Folder {
        std::string Path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tarvik-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                std::abort();
            Path = pattern + "/";
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const Folder folder;
    return folder.Path;
}
