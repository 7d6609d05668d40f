// What the replacing writes leave: the permissions of the file they replace, or those of a plain
// create under the umask; the old file whenever the new one cannot be written whole (full disk,
// no permission, the process killed), and then no file of their own beside it; and no file
// replaced that the user may not write.
#include "platform/AtomicFile.h"
#include "platform/Ini.h"
#include "platform/image/Bmp.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/FileModes.h"
#include "platform/tests/FileSystemLimits.h"
#include "platform/tests/OrdinaryUser.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::testing::AsOrdinaryUser;
using platform::testing::FileMode;
using platform::testing::RunInChild;
using platform::testing::ScopedUmask;
using platform::testing::TempDir;

namespace {

struct Writer {
    const char* what;
    std::function<bool(const std::string&)> write;
    // The writer also writes this file beside path, with path, or neither.
    const char* companion = nullptr;
};

const Writer kWriters[] = {
    {"writeFileAtomically",
     [](const std::string& p) { return platform::writeFileAtomically(p, "x"); }},
    {"cache write",
     [](const std::string& p) {
         return platform::writeFileAtomically(p, "x", platform::Durability::Cache);
     }},
    {"24-bit bitmap",
     [](const std::string& p) {
         return platform::image::saveBmp24File(p, platform::image::Bitmap24(2, 2));
     }},
    {"1-bit bitmap",
     [](const std::string& p) {
         return platform::image::saveBmp1File(p, platform::image::Bitmap1(8, 2));
     }},
    {"ini file",
     [](const std::string& p) { return platform::TIniFile(p).WriteString("S", "Key", "v"); }},
    {"temporary file filled by another program",
     [](const std::string& p) {
         const std::string temporary = platform::createTemporaryBeside(p, ".dds");
         if (temporary.empty() || FileMode(temporary) != 0600)
             return false;
         // As the texture export does: a file the converter could not fill is not put in place.
         const int fd = ::open(temporary.c_str(), O_WRONLY);
         const bool done = ::write(fd, "x", 1) == 1 && platform::renameOver(temporary, p);
         const int error = errno;
         ::close(fd);
         if (!done)
             ::unlink(temporary.c_str());
         errno = error;
         return done;
     }},
    {"files together",
     [](const std::string& p) {
         return platform::writeFilesTogether({{p + ".mtl", "y"}, {p, "x"}});
     },
     ".mtl"},
};

// The names in folder, sorted.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

uid_t Owner(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? s.st_uid : uid_t(-1);
}

TEST(AtomicFile, NewFileGetsThePlainCreateModeUnderTheUmask) {
    for (const Writer& w : kWriters)
        for (const mode_t mask : {mode_t(027), mode_t(002)}) {
            SCOPED_TRACE(std::string(w.what) + ", umask " + std::to_string(mask));
            TempDir dir;
            const std::string path = dir.str() + "/new.file";
            const ScopedUmask umask(mask);
            ASSERT_TRUE(w.write(path));
            EXPECT_EQ(FileMode(path), int(0666 & ~mask));
            // Nothing but the file is left in the folder.
            EXPECT_EQ(Listing(dir.path()).size(), w.companion ? 2u : 1u);
        }
}

TEST(AtomicFile, ReplacedFileKeepsItsMode) {
    for (const Writer& w : kWriters)
        for (const mode_t mode : {mode_t(0604), mode_t(0660)}) {
            SCOPED_TRACE(std::string(w.what) + ", mode " + std::to_string(mode));
            TempDir dir;
            const std::string path = dir.write("old.file", "old").string();
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            const ScopedUmask umask(077);
            ASSERT_TRUE(w.write(path));
            EXPECT_NE(dir.read("old.file"), "old");
            EXPECT_EQ(FileMode(path), int(mode));
        }
}

TEST(AtomicFile, FileTheUserMayNotWriteIsLeftAsItWas) {
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? platform::testing::kOrdinaryUser : ::geteuid();
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        bool replaced; // else refused with EACCES
    };
    const Case cases[] = {
        {"the user's own read-only file", user, 0444, false},
        {"root's file", 0, 0644, false},
        {"root's file that everyone may write", 0, 0666, true},
    };
    for (const Writer& w : kWriters)
        for (const Case& c : cases) {
            if (c.owner == 0 && !root)
                continue; // only root can make such a file
            SCOPED_TRACE(std::string(w.what) + ", " + c.what);
            TempDir dir;
            fs::permissions(dir.path(), fs::perms::all); // the folder lets anyone replace files
            const std::string path = dir.write("old.file", "old").string();
            ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
            bool written = false;
            int error = 0;
            {
                const AsOrdinaryUser asUser;
                written = w.write(path);
                error = errno;
            }
            if (c.replaced) {
                EXPECT_TRUE(written);
                EXPECT_NE(dir.read("old.file"), "old");
                continue;
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(error, EACCES) << std::strerror(error);
            EXPECT_EQ(dir.read("old.file"), "old");
            EXPECT_EQ(Owner(path), c.owner);
            EXPECT_EQ(FileMode(path), int(c.mode));
            EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"old.file"});
        }
}

// A write that runs out of room: on a full tmpfs where the test may mount one, else (no right
// to mount) with the process's file size limit at 0, the nearest a test gets to a full disk
// without one.
TEST(AtomicFile, FullDiskKeepsTheOldFileAndGivesTheSystemsReason) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        TempDir dir;
        const std::string report = RunInChild([&] {
            const bool disk = platform::testing::MountFullDisk(dir.str());
            dir.write("old.file", "old");
            if (w.companion)
                dir.write(std::string("old.file") + w.companion, "old");
            if (disk)
                platform::testing::FillDisk(dir.str());
            else
                platform::testing::LimitFileSize(0, false);
            const bool written = w.write(dir.str() + "/old.file");
            const int error = errno;
            std::string out = written ? "written" : std::strerror(error);
            out += " expected " + std::string(std::strerror(disk ? ENOSPC : EFBIG));
            for (const std::string& name : Listing(dir.path()))
                if (name != "filler")
                    out += " " + name + "=" + dir.read(name);
            return out;
        });
        const std::string kept = w.companion ? " old.file=old old.file.mtl=old" : " old.file=old";
        const auto failedWith = [&](int error) {
            const std::string reason = std::strerror(error);
            return reason + " expected " + reason + kept;
        };
        EXPECT_TRUE(report == failedWith(ENOSPC) || report == failedWith(EFBIG)) << report;
    }
}

// Killed by SIGXFSZ at the file size limit, in the middle of writing: as a kill -9 there, the
// process runs nothing on its way out.
TEST(AtomicFile, WriteKilledPartWayLeavesTheOldFilesAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(const std::string& dir)> write; // dies part way
    };
    const std::string big(8192, 'n');
    const Case cases[] = {
        {"one file",
         [&](const std::string& dir) { platform::writeFileAtomically(dir + "/a", big); }},
        {"two files together, killed in the second",
         [&](const std::string& dir) {
             platform::writeFilesTogether({{dir + "/a", "new a"}, {dir + "/b", big}});
         }},
    };
    for (const Case& c : cases)
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (unnamed ? "" : ", no unnamed files"));
            TempDir dir;
            dir.write("a", "old a");
            dir.write("b", "old b");
            const auto inChild = [&](const std::function<void()>& body) {
                return RunInChild([&] {
                    if (!unnamed && !platform::testing::RefuseUnnamedFiles())
                        return std::string("no filter");
                    body();
                    return std::string();
                });
            };
            EXPECT_EQ(inChild([&] {
                          platform::testing::LimitFileSize(4096, true);
                          c.write(dir.str());
                      }),
                      "killed by signal " + std::to_string(SIGXFSZ));
            if (unnamed) {
                EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"a", "b"}));
            }
            // The next process that writes into the folder finds what was left and removes it.
            EXPECT_EQ(inChild([&] { platform::writeFileAtomically(dir.str() + "/c", "c"); }), "");
            EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{"a", "b", "c"}));
            EXPECT_EQ(dir.read("a"), "old a");
            EXPECT_EQ(dir.read("b"), "old b");
        }
}

TEST(AtomicFile, AWriteRemovesOnlyTheLeftoversOfWritersThatAreGone) {
    TempDir dir;
    struct Leftover {
        const char* name;
        bool removed;
    };
    const Leftover leftovers[] = {
        {".t.AbC123.partial", true},  // a new file whose writer was killed
        {".t.XyZ789.old", true},      // an old one kept while two files were replaced
        {".u.QwE456.partial", true},  // another target's in the same folder
        {".t.LiVe12.partial", false}, // a write in progress (locked below)
        {".t.AbC123", false},         // another program's temporary file
        {"t.AbC123.partial", false},  // not hidden
        {".t.AbC12.partial", false},  // not our random part
        {".t.o-her.partial", false},
    };
    for (const Leftover& l : leftovers)
        dir.write(l.name, "left");
    const int live = ::open((dir.str() + "/.t.LiVe12.partial").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    std::set<std::string> expected{"t"};
    for (const Leftover& l : leftovers)
        if (!l.removed)
            expected.insert(l.name);
    if (::geteuid() == 0) {
        // Another user's files are that user's business.
        const std::string theirs = dir.write(".t.NoBody.partial", "left").string();
        ASSERT_EQ(::chown(theirs.c_str(), platform::testing::kOrdinaryUser, 0), 0);
        expected.insert(".t.NoBody.partial");
    }
    ASSERT_TRUE(platform::writeFileAtomically(dir.str() + "/t", "new"));
    ::close(live);
    EXPECT_EQ(Listing(dir.path()), expected);
    EXPECT_EQ(dir.read("t"), "new");
}

TEST(AtomicFile, KeptCopyHoldsTheOldBytesAndModeAfterTheFileIsReplaced) {
    // The copy beside the file is a second name; on another file system it is a copy.
    TempDir dir;
    std::optional<TempDir> other;
    struct stat here {
    }, shm{};
    if (::stat(dir.str().c_str(), &here) == 0 && ::stat("/dev/shm", &shm) == 0 &&
        here.st_dev != shm.st_dev)
        other.emplace("/dev/shm");
    for (const TempDir* copies : {&dir, other ? &*other : nullptr}) {
        if (!copies)
            continue;
        SCOPED_TRACE(copies == &dir ? "same file system" : "another file system");
        const std::string source = dir.write("Land.obj", "old").string();
        ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
        const std::string copy = copies->str() + "/Land_1.obj";
        const ScopedUmask umask(022);
        ASSERT_TRUE(platform::keepCopy(source, copy));
        ASSERT_TRUE(platform::writeFileAtomically(source, "new"));
        EXPECT_EQ(dir.read("Land.obj"), "new");
        EXPECT_EQ(copies->read("Land_1.obj"), "old");
        EXPECT_EQ(FileMode(copy), 0640);
        EXPECT_EQ(FileMode(source), 0640);
        // An existing copy is never replaced.
        const platform::WriteResult again = platform::keepCopy(source, copy);
        EXPECT_EQ(again.error, EEXIST);
        EXPECT_EQ(copies->read("Land_1.obj"), "old");
        fs::remove(copy);
    }
}

} // namespace
