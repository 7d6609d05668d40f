/*
 * Starts real programs, mostly small shell scripts, and judges the launcher by what can be seen
 * from outside: the returned result, files the scripts write, and the children left behind.
 * Scripts write into a TempDir, which goes away with the test, and get their paths as arguments
 * rather than pasted into the script text. The last test needs no child and looks up the running
 * test binary itself.
 */
#include "platform/Process.h"

#include "platform/Paths.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace process = platform::process;
using platform::testing::TempDir;

TEST(Process, ExitCodesAndStartFailures) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        bool started;
        // -1 stands both for a program ended by a signal and for one that never started, so only
        // started tells the two apart.
        int exitCode;
    } cases[] = {
        {"/bin/true", {}, true, 0},
        {"/bin/false", {}, true, 1},
        {"sh", {"-c", "exit 7"}, true, 7}, // found through PATH
        {"sh", {"-c", "kill -9 $$"}, true, -1},
        {"/nonexistent/nvdxt", {}, false, -1},
        {"no-such-program-anywhere", {}, false, -1},
    };
    for (const auto& c : cases) {
        const auto r = process::runAndWait(c.program, c.args);
        EXPECT_EQ(r.started, c.started) << c.program;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.program;
        // A non-zero exit is no error: "exit 7" gives started, code 7 and an empty error text.
        EXPECT_EQ(r.error.empty(), c.started) << c.program;
    }
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    TempDir dir;
    // Blanks, quotes and shell syntax must arrive as they are, one argument each.
    const std::vector<std::string> tricky = {"C:\\Tarvik\\Landscapes\\My Alps\\t.bmp",
                                             "\"quoted\"",
                                             "a;rm -rf x",
                                             "$(echo no)",
                                             "",
                                             "/fullscreen"};
    // After -c and the script, sh takes the next word as $0, so the extra "sh" fills that place
    // and the tricky strings begin at $1. printf repeats its format for each argument, so even the
    // empty string leaves its own "|".
    std::vector<std::string> args = {"-c", "printf '%s|' \"$@\" > out.txt", "sh"};
    args.insert(args.end(), tricky.begin(), tricky.end());
    const auto r = process::runAndWait("/bin/sh", args, dir.str());
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    std::string expected;
    for (const auto& a : tricky)
        expected += a + "|";
    EXPECT_EQ(dir.read("out.txt"), expected); // written in workingDir
}

TEST(Process, WaitingCallsBackUntilTheProgramEnds) {
    TempDir dir;
    // The program ends only once a call-back has written to its pipe: a wait that blocked
    // without calling back would never see it end (the time-out makes that a failure).
    const std::string fifo = dir.str() + "/go";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int calls = 0;
    bool written = false;
    // The fifo's path arrives as $0. The shell blocks on opening it until a writer comes, then
    // exits with 3, which timeout passes on.
    const auto r = process::runAndWait(
        "timeout", {"10", "sh", "-c", "read line < \"$0\" && exit 3", fifo}, "", [&] {
            ++calls;
            if (written)
                return;
            // With O_NONBLOCK this open fails while no reader has the fifo open, so early
            // call-backs pass and a later one tries again. A blocking open could stall inside the
            // call-back.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                written = ::write(fd, "go\n", 3) == 3;
                ::close(fd);
            }
        });
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(written);
    EXPECT_GE(calls, 1);

    const auto missing = process::runAndWait("/nonexistent/nvdxt", {}, "", [] {});
    EXPECT_FALSE(missing.started);
}

TEST(Process, DetachedProgramRunsOnAndLeavesNoChild) {
    TempDir dir;
    const std::string marker = dir.str() + "/started";
    ASSERT_TRUE(process::startDetached("/bin/sh", {"-c", "sleep 0.2; echo done > \"$0\"", marker}));
    // It returned before the program ended, and no child of ours is left to reap.
    EXPECT_FALSE(std::filesystem::exists(marker));
    int status = 0;
    // -1 means this process has no children at all; a running child would give 0 and an ended one
    // its pid. Children left by earlier tests in the same process would show here too.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    // Polls for about 5 seconds at most, 100 times 50 ms, and stops as soon as the marker appears.
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(dir.read("started"), "done\n");

    EXPECT_FALSE(process::startDetached("/nonexistent/ystren", {"model.c3d", "/fullscreen"}));
}

TEST(Process, FindsProgramsBesideTheExecutable) {
    // The test binary is sure to lie beside itself, so its own name is the query. With ".exe" or
    // ".EXE" added it must still lead to the same path.
    const std::string self = platform::paths::executablePath();
    const std::string name = platform::paths::extractFileName(self);
    struct Case {
        std::string query;
        bool found;
    } cases[] = {
        {name, true}, {name + ".exe", true}, {name + ".EXE", true}, {"no-such-tool.exe", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto found = process::findBesideExecutable(c.query);
        EXPECT_EQ(found.has_value(), c.found) << c.query;
        if (found && c.found) {
            EXPECT_EQ(*found, self) << c.query;
        }
    }
}
