// The permissions a replacing write leaves: those of the file it replaces, or those of a plain
// create under the umask, never those of its private temporary file.
#include "platform/AtomicFile.h"
#include "platform/Ini.h"
#include "platform/image/Bmp.h"
#include "platform/tests/FileModes.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using platform::testing::FileMode;
using platform::testing::ScopedUmask;
using platform::testing::TempDir;

namespace {

struct Writer {
    const char* what;
    std::function<bool(const std::string&)> write;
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
         return !temporary.empty() && FileMode(temporary) == 0600 &&
                platform::renameOver(temporary, p);
     }},
};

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
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                    std::filesystem::directory_iterator()),
                      1);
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

} // namespace
