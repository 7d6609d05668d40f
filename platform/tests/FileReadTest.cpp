/*
 * Puts files, folders, links and a pipe into a temporary directory and checks what readRegularFile
 * and FolderReader report and return for them. The first test gives both readers the same paths,
 * so they have to agree on what counts as a file. FolderReader keeps the folder of its last read,
 * so the order of reads through one reader matters: the second test replaces that folder between
 * two reads. The last test reads from /proc instead.
 */
#include "platform/FileRead.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using platform::ReadOutcome;

TEST(FileRead, WhatStandsUnderTheNameDecidesTheOutcome) {
    platform::testing::TempDir dir;
    const fs::path root = dir.path();
    dir.write("tile", "abc");
    dir.write("empty", "");
    fs::create_directory(root / "folder");
    fs::create_symlink(root / "gone", root / "broken");
    // A plain open of a pipe for reading waits for a writer, and none comes here: a reader that
    // opened it that way would hang rather than return NotAFile.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    const struct {
        const char* name;
        ReadOutcome outcome;
        std::string bytes;
    } cases[] = {
        {"tile", ReadOutcome::Read, "abc"},        {"empty", ReadOutcome::Read, ""},
        {"missing", ReadOutcome::NotAFile, ""},    {"broken", ReadOutcome::NotAFile, ""},
        {"folder", ReadOutcome::NotAFile, ""},     {"pipe", ReadOutcome::NotAFile, ""},
        {"tile/below", ReadOutcome::NotAFile, ""},
    };
    // One reader for every case: each name is opened from the folder the one before kept.
    platform::FolderReader reader;
    for (const auto& c : cases) {
        const std::string path = (root / c.name).string();
        // The buffer holds an earlier file's bytes: a read replaces them whole.
        std::vector<std::uint8_t> bytes(100, 'x'), kept(100, 'x');
        EXPECT_EQ(platform::readRegularFile(path, bytes), c.outcome) << c.name;
        EXPECT_EQ(reader.read(path, kept), c.outcome) << c.name;
        if (c.outcome == ReadOutcome::Read) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.name;
            EXPECT_EQ(std::string(kept.begin(), kept.end()), c.bytes) << c.name;
        }
    }
}

TEST(FileRead, AFolderMadeAgainSinceTheLastReadIsReadAsItsPathNowGivesIt) {
    platform::testing::TempDir dir;
    const fs::path root = dir.path();
    dir.write("models/a", "old a");
    dir.write("models/b", "old b");
    platform::FolderReader reader;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(reader.read((root / "models/a").string(), bytes), ReadOutcome::Read);

    // The kept folder is removed and made again: names it held and new ones are read from the
    // new folder.
    fs::remove_all(root / "models");
    // The old and new texts of b have the same length, so only the bytes tell which folder was
    // read.
    dir.write("models/b", "new b");
    dir.write("models/c", "new c");
    for (const auto& [name, text] : {std::pair{"c", "new c"}, std::pair{"b", "new b"}}) {
        ASSERT_EQ(reader.read((root / "models" / name).string(), bytes), ReadOutcome::Read) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << name;
    }
    // This path was read successfully before, but a was not made again, so the earlier success
    // must not carry over.
    EXPECT_EQ(reader.read((root / "models/a").string(), bytes), ReadOutcome::NotAFile);
}

TEST(FileRead, AFileThatStatesNoSizeIsReadToItsEnd) {
    struct stat info {};
    ASSERT_EQ(::stat("/proc/self/status", &info), 0);
    // Files in /proc report a size of 0 although they have content, so a reader that trusted
    // st_size would return no bytes. The check keeps that premise true.
    ASSERT_EQ(info.st_size, 0);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(platform::readRegularFile("/proc/self/status", bytes), ReadOutcome::Read);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("Name:", 0), 0u);
    EXPECT_NE(text.find("VmRSS:"), std::string::npos) << "read past the first line";
}

} // namespace
