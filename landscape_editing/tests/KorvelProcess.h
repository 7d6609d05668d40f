#pragma once

// Runs the built korvel program as a process with the environment a user has at a terminal
// without a display, as the -hash job runs.
#include "platform/tests/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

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

// This process's environment without a display and without the Qt platform the test runner
// sets for every test, and with XDG_CONFIG_HOME at config.
inline std::vector<std::string> UserEnvironment(const platform::testing::TempDir& config) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM" &&
            name != "XDG_CONFIG_HOME")
            environment.emplace_back(text);
    }
    environment.push_back("XDG_CONFIG_HOME=" + config.str());
    return environment;
}

// Runs korvel with args and XDG_CONFIG_HOME at config, whose tarvik/registry.ini stands in for
// the registry; stdin and stdout are /dev/null. A wrapper program (with its arguments) starts
// it when given, such as setpriv to run it as another user or prlimit to limit it.
inline KorvelRun RunKorvel(const platform::testing::TempDir& config,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& wrapper = {}) {
    const std::string errors = config.str() + "/stderr.txt";
    std::vector<std::string> words = wrapper;
    words.insert(words.end(), {"timeout", "20", kKorvel});
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> environment = UserEnvironment(config);
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (std::string& text : texts)
            result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(words), envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, std::string("cannot start korvel: ") + std::strerror(spawned)};
    int raw = 0;
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, config.read("stderr.txt")};
}

// The registry stand-in naming installDir as the install folder.
inline void PointRegistryAt(const platform::testing::TempDir& config,
                            const std::string& installDir) {
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=" + installDir + "\n");
}

} // namespace korvel_process
