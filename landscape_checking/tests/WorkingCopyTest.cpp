/*
 * Reads real files from a temporary directory whole, in pieces and through a working folder. A
 * generated byte pattern is written, then compared with the result of ReadWholeFile and with the
 * pieces stream hands to its callback, joined back together. Both readers must also agree on which
 * paths can be read. Snapshots are tried with a usable working folder and with one that could not
 * be set up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "CheckFixture.h"
#include "landscape_checking/core/SmallRoutines.h"
#include "landscape_checking/core/WorkFolder.h"

namespace checking::testing {
namespace {

// Values wrap at 256: byte 36 is 255, while byte 37 comes to 262 and is stored as 6.
Bytes pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

TEST(WorkingCopy, HoldsEveryByteOfARegularFile) {
    TempDir dir;
    const TWorkFolder work;
    // Sizes around the reader's own buffer steps and the pieces of a streamed read.
    for (size_t n : {0u, 1u, 4095u, 4096u, 4097u, 300000u}) {
        const fs::path file = dir.path() / ("f" + std::to_string(n));
        writeFile(file, pattern(n));
        const auto bytes = ReadWholeFile(file.string());
        ASSERT_TRUE(bytes) << n;
        EXPECT_EQ(*bytes, pattern(n)) << n;

        Bytes streamed;
        std::vector<size_t> sizes;
        EXPECT_TRUE(work.stream(file.string(), 4096, [&](std::span<const std::uint8_t> piece) {
            streamed.insert(streamed.end(), piece.begin(), piece.end());
            sizes.push_back(piece.size());
        }));
        EXPECT_EQ(streamed, pattern(n)) << n;
        // Comparing i + 1 keeps the bound right for an empty list, where size() - 1 would wrap to
        // a huge number. For 300000 bytes it covers 73 full pieces and skips the last, of 992.
        for (size_t i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], 4096u) << n; // only the last piece may be short
    }
}

TEST(WorkingCopy, NothingForWhatIsNotAReadableRegularFile) {
    TempDir dir;
    writeFile(dir.path() / "real.c3d", {1, 2});
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(dir.path() / "real.c3d", dir.path() / "link.c3d");
    fs::create_symlink(dir.path() / "gone.c3d", dir.path() / "dangling.c3d");
    ASSERT_EQ(mkfifo((dir.path() / "pipe.obj").c_str(), 0600), 0);
    const struct {
        const char* name;
        bool read;
    } cases[] = {{"real.c3d", true},      {"link.c3d", true},  {"missing.c3d", false},
                 {"folder", false},       {"pipe.obj", false}, // never waits for a writer
                 {"dangling.c3d", false}, {"", false}};
    const TWorkFolder work;
    for (const auto& c : cases) {
        // An empty name stays an empty path; joined to the directory it would name the directory
        // itself.
        const std::string path = *c.name ? (dir.path() / c.name).string() : "";
        EXPECT_EQ(ReadWholeFile(path).has_value(), c.read) << c.name;
        EXPECT_EQ(work.stream(path, 64, [](std::span<const std::uint8_t>) {}), c.read) << c.name;
    }
}

TEST(WorkingCopy, SnapshotLeavesTheWorkingFolderEmptyAndNeedsIt) {
    TempDir dir;
    writeFile(dir.path() / "S.apt", airports({"Field"}));
    const std::string input = (dir.path() / "S.apt").string();
    {
        TWorkFolder work;
        ASSERT_TRUE(work.valid()) << work.error();
        const auto bytes = work.snapshot(input);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, airports({"Field"}));
        EXPECT_TRUE(fs::is_empty(work.path()));
        EXPECT_FALSE(work.snapshot((dir.path() / "T.apt").string()));
    }
    // TEMP matters only while broken is constructed: the object stays invalid after the variable
    // is removed.
    setenv("TEMP", "/nonexistent-folder-for-tests", 1);
    TWorkFolder broken;
    unsetenv("TEMP");
    EXPECT_FALSE(broken.valid());
    EXPECT_FALSE(broken.snapshot(input)); // as a copy would fail, so does the snapshot
    EXPECT_FALSE(broken.stream(input, 64, [](std::span<const std::uint8_t>) {}));
}

} // namespace
} // namespace checking::testing
