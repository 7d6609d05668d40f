// Runs the built korvel program without a display, as the -hash job does.
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

using platform::testing::TempDir;

namespace {
struct KorvelRun {
    int status;
    std::string errors;
};

const char* const kKorvel = TARVIK_BINARY_DIR "/bin/korvel";

KorvelRun runKorvel(const TempDir& config, const std::string& args) {
    const std::string errors = config.str() + "/stderr.txt";
    const std::string command = "env XDG_CONFIG_HOME='" + config.str() +
                                "' QT_QPA_PLATFORM=offscreen timeout 20 '" + std::string(kKorvel) +
                                "' " + args + " </dev/null >/dev/null 2>'" + errors + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, config.read("stderr.txt")};
}
} // namespace

TEST(KorvelStart, HashWithoutTheSimulatorReportsOnStderrAndFails) {
    if (!std::filesystem::exists(kKorvel))
        GTEST_SKIP() << "the program is not built in this tree";
    TempDir config;
    TempDir install; // no Tarvik.exe
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=" + install.str() + "\n");
    const KorvelRun run = runKorvel(config, "-hash Sample");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 124) << "timed out: the job waited for input";
    EXPECT_NE(run.errors.find("Tarvik installation path could not be found in registry."),
              std::string::npos)
        << run.errors;
}

TEST(KorvelStart, HashWithAnInstallEndsByItself) {
    if (!std::filesystem::exists(kKorvel))
        GTEST_SKIP() << "the program is not built in this tree";
    TempDir config;
    TempDir install;
    install.write("Tarvik.exe", "");
    install.write("Landscapes/Sample/Sample.trn", "");
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=" + install.str() + "\n");
    const KorvelRun run = runKorvel(config, "-hash Sample");
    EXPECT_NE(run.status, 124) << "timed out: the job waited for input";
    EXPECT_EQ(run.errors.find("Tarvik installation path"), std::string::npos) << run.errors;
}
