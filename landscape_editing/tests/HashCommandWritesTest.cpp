// korvel -hash run as a process where its lists cannot be written: files the user may not
// write, a write that fails, a run killed in the middle of writing.
#include "KorvelProcess.h"
#include "RecordBuilders.h"
#include "engine/TRNHeader.h"
#include "platform/tests/FileModes.h"
#include "platform/tests/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

using namespace korvel_process;
using platform::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// An install with the landscape "Land" and its old hash lists, which anyone may read.
struct THashInstall {
    TempDir config, install;
    std::string dir = install.str() + "/Landscapes/Land/";

    THashInstall() {
        PointRegistryAt(config, install.str() + "/");
        install.write("Tarvik.exe", "");
        // The lists take 10 bytes for each of the 256 patches: more than a message on stderr.
        const auto header = WriteTRNHeader(TestHeader(1024, 1024, 30));
        WriteFile(dir + "Land.trn", Bytes(header.begin(), header.end()));
        // The old lists belong to the user who runs korvel, unless a test says otherwise.
        for (const char* list : {"Land.tha", "Land.fha"}) {
            WriteText(dir + list, std::string("old ") + (list + 5));
            if (::geteuid() == 0)
                ::chown((dir + list).c_str(), platform::testing::kOrdinaryUser,
                        platform::testing::kOrdinaryUser);
        }
        for (const fs::path& p : {config.path(), config.path() / "tarvik", install.path()})
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        // The landscape folder lets the user replace files: only the files' own permissions
        // stand in the way.
        fs::permissions(dir, fs::perms::all);
    }

    // The names in the landscape folder that start with "." (what a write leaves behind).
    std::set<std::string> Hidden() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string()[0] == '.')
                names.insert(entry.path().filename().string());
        return names;
    }
};

// Runs the wrapped command with SIGXFSZ ignored, as the shell of a user who set a file size
// limit would: a write past it fails (EFBIG) instead of ending the program.
KorvelRun RunIgnoringFileSizeSignal(const TempDir& config,
                                    const std::vector<std::string>& wrapper) {
    const auto old = std::signal(SIGXFSZ, SIG_IGN);
    KorvelRun run = RunKorvel(config, {"-hash", "Land"}, wrapper);
    std::signal(SIGXFSZ, old);
    return run;
}

} // namespace

// Renaming over a list needs only the folder's permission; a list the user may not write is
// refused all the same, left as it was and told, and the run fails.
TEST(HashCommandWrites, ListTheUserMayNotWriteIsLeftAsItWas) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs root";
    const uid_t user = platform::testing::kOrdinaryUser;
    const struct {
        const char* list;
        uid_t owner;
        mode_t mode;
    } cases[] = {{"Land.tha", user, 0444}, {"Land.fha", 0, 0644}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        THashInstall setup;
        const std::string path = setup.dir + c.list;
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::string old = ReadText(path);
        const KorvelRun run = RunKorvel(setup.config, {"-hash", "Land"},
                                        {"setpriv", "--reuid=" + std::to_string(user),
                                         "--regid=" + std::to_string(user), "--clear-groups"});
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find("Error: Cannot write \"" + path + "\". Permission denied"),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(ReadText(path), old);
        struct stat s {};
        ASSERT_EQ(::stat(path.c_str(), &s), 0);
        EXPECT_EQ(s.st_uid, c.owner);
        EXPECT_EQ(s.st_mode & 07777, c.mode);
        EXPECT_TRUE(setup.Hidden().empty());
    }
}

// A write that fails says why (the process's file size limit stands in for a full disk here)
// and leaves the old list; a run killed in the middle of writing leaves the old list and
// nothing beside it, and the next run writes the lists.
TEST(HashCommandWrites, FailedOrKilledWriteLeavesTheOldList) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "write fails");
        THashInstall setup;
        // The limit leaves room for the message on stderr, which goes to a file.
        const std::vector<std::string> limited = {"prlimit", "--fsize=1000"};
        const KorvelRun run = killed ? RunKorvel(setup.config, {"-hash", "Land"}, limited)
                                     : RunIgnoringFileSizeSignal(setup.config, limited);
        if (killed)
            EXPECT_EQ(run.status, -1) << run.errors;
        else {
            EXPECT_EQ(run.status, 5);
            EXPECT_NE(run.errors.find("Error: Cannot write \"" + setup.dir + "Land.tha\". " +
                                      std::strerror(EFBIG)),
                      std::string::npos)
                << run.errors;
        }
        EXPECT_EQ(ReadText(setup.dir + "Land.tha"), "old tha");
        EXPECT_EQ(ReadText(setup.dir + "Land.fha"), "old fha");
        EXPECT_TRUE(setup.Hidden().empty());

        const KorvelRun again = RunKorvel(setup.config, {"-hash", "Land"});
        EXPECT_EQ(again.status, 0) << again.errors;
        EXPECT_NE(ReadText(setup.dir + "Land.tha"), "old tha");
        EXPECT_TRUE(setup.Hidden().empty());
    }
}
