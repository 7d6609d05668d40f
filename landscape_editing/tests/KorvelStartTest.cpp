// Runs the built korvel program without a display, as the -hash job does.
#include "KorvelProcess.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel_process;
using platform::testing::TempDir;

TEST(KorvelStart, HashWithoutTheSimulatorReportsOnStderrAndFails) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    TempDir config;
    TempDir install; // no Tarvik.exe
    PointRegistryAt(config, install.str());
    const KorvelRun run = RunKorvel(config, {"-hash", "Sample"});
    EXPECT_NE(run.status, 0);
    // RunKorvel starts the program under timeout, which exits with 124 when the 20 seconds run
    // out.
    EXPECT_NE(run.status, 124) << "timed out: the job waited for input";
    EXPECT_NE(run.errors.find("Tarvik installation path could not be found in registry."),
              std::string::npos)
        << run.errors;
}

// Empty files are enough to get past the installation check. The job may still fail on the empty
// terrain, so the test asks only that it ends in time and does not complain about the installation
// path.
TEST(KorvelStart, HashWithAnInstallEndsByItself) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    TempDir config;
    TempDir install;
    install.write("Tarvik.exe", "");
    install.write("Landscapes/Sample/Sample.trn", "");
    PointRegistryAt(config, install.str());
    const KorvelRun run = RunKorvel(config, {"-hash", "Sample"});
    EXPECT_NE(run.status, 124) << "timed out: the job waited for input";
    EXPECT_EQ(run.errors.find("Tarvik installation path"), std::string::npos) << run.errors;
}
