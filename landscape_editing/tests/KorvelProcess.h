#pragma once

// Runs the built korvel program as a process, without a display, as the -hash job does.
#include "platform/tests/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace korvel_process {

struct KorvelRun {
    int status; // the exit status; 124 when it did not end by itself in time, -1 when killed
    std::string errors; // what it wrote to stderr
};

inline const char* const kKorvel = TARVIK_BINARY_DIR "/bin/korvel";

// The sanitizer tree builds the suites but not the programs.
inline bool KorvelBuilt() {
    return std::filesystem::exists(kKorvel);
}

// Runs korvel with args (words without quotes) and XDG_CONFIG_HOME at config, whose
// tarvik/registry.ini stands in for the registry.
inline KorvelRun RunKorvel(const platform::testing::TempDir& config, const std::string& args) {
    const std::string errors = config.str() + "/stderr.txt";
    const std::string command = "env XDG_CONFIG_HOME='" + config.str() +
                                "' QT_QPA_PLATFORM=offscreen timeout 20 '" + std::string(kKorvel) +
                                "' " + args + " </dev/null >/dev/null 2>'" + errors + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, config.read("stderr.txt")};
}

// The registry stand-in naming installDir as the install folder.
inline void PointRegistryAt(const platform::testing::TempDir& config,
                            const std::string& installDir) {
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=" + installDir + "\n");
}

} // namespace korvel_process
