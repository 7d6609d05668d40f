/*
 * Pins down the text, hex, naming and file-copy helpers with small inputs and their exact results,
 * edge cases included. The text and hex tests keep no state. The copy test works in one temporary
 * folder and its steps depend on their order, since the failing copy must remove the file that the
 * successful one left. Its two local helpers use binary streams, so contents are compared byte for
 * byte.
 */
#include "landscape_checking/core/SmallRoutines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace checking;

namespace {

// The stream is a temporary, so the bytes are flushed and the file closed when the statement ends,
// before a copy opens it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string wholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Positions count from 1, and a count running past the end is cut: start 3, count 5 on "abc" gives
// "c". A start below 1 is not moved up to 1 but gives an empty text. In the last case, characters
// 7 to 12 are k3f9ab.
TEST(SmallRoutines, SafeCopy) {
    struct Case {
        const char* s;
        int start, count;
        const char* result;
    } cases[] = {{"abc", 4, 1, ""},   {"abc", 3, 5, "c"},
                 {"abc", 1, 2, "ab"}, {"abc", 0, 2, ""},
                 {"abc", -1, 2, ""},  {"", 1, 1, ""},
                 {"abc", 2, 0, ""},   {"baked_k3f9ab_roof", 7, 6, "k3f9ab"}};
    for (const auto& c : cases)
        EXPECT_EQ(SafeCopy(c.s, c.start, c.count), c.result) << c.s << " " << c.start;
}

TEST(SmallRoutines, HexRoundTripOfEveryByte) {
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    EXPECT_EQ(ByteToHex(0xF3), "F3");
    for (int b = 0; b < 256; ++b) {
        const std::string hex = ByteToHex(static_cast<std::uint8_t>(b));
        EXPECT_EQ(HexToInt(hex), b);
        // Built with an explicit length of 1 so that byte 0 is expected as one character, not as
        // an empty string.
        EXPECT_EQ(HexToText(hex), std::string(1, static_cast<char>(b)));
    }
}

TEST(SmallRoutines, HexConversions) {
    EXPECT_EQ(HexToInt("$1f"), 31);
    // Eight digits fill all 32 bits and are read as signed, hence -1. A ninth digit is an error,
    // as tested below.
    EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
    EXPECT_EQ(HexToText("414243"), "ABC");
    EXPECT_EQ(HexToText("41424"), "AB"); // odd last digit ignored
    // The $ counts as one of the two characters of a pair here: "$A" is read as 10, the newline,
    // and A is not dropped as an odd last digit.
    EXPECT_EQ(HexToText("$A"), "\n");
    EXPECT_EQ(HexToText(""), "");
}

TEST(SmallRoutines, HexErrorsNameTheText) {
    for (const char* bad : {"", "$", "G1", "12 ", "123456789"}) {
        try {
            HexToInt(bad);
            // Reached only when nothing was thrown; it records the failure without leaving the
            // loop, so the remaining texts are still tried.
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("is an invalid integer"), std::string::npos);
        }
    }
    try {
        HexToInt("zz");
    } catch (const std::invalid_argument& e) {
        // The message quotes the text with a $ in front, so "zz" is reported as "$zz".
        EXPECT_STREQ(e.what(), "\"$zz\" is an invalid integer");
    }
    EXPECT_THROW(HexToText("4G"), std::invalid_argument);
}

// The table fits one rule: a lower-case t, three digits, then at least one more character. So
// "t123x" passes while "t123" fails.
TEST(SmallRoutines, TileNamesAndLastPart) {
    struct Case {
        const char* name;
        bool tile;
    } cases[] = {{"t0102.dds", true}, {"t123x", true},        {"T0102.dds", false},
                 {"t12", false},      {"t123", false},        {"t0ab.dds", false},
                 {"tree.dds", false}, {"t999_roof.bmp", true}};
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeTileName(c.name), c.tile) << c.name;
    EXPECT_EQ(ExtractNameAfterSlash("a/b\\c/d.dds"), "d.dds");
    EXPECT_EQ(ExtractNameAfterSlash("a\\b/c\\e.dds"), "e.dds");
    EXPECT_EQ(ExtractNameAfterSlash("plain.dds"), "plain.dds");
    EXPECT_EQ(ExtractNameAfterSlash("folder/"), "");
}

TEST(SmallRoutines, CopyFileByStream) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    writeFile(root + "src.apt", std::string("\x05Field\0\x01", 8));
    // Longer than the source, so bytes left over from the old copy would show in the comparison.
    writeFile(root + "copy.apt", "stale earlier copy, longer than the source");

    // Replaces an existing copy with the whole source.
    EXPECT_TRUE(CopyFileByStream(root + "src.apt", root + "copy.apt"));
    EXPECT_EQ(wholeFile(root + "copy.apt"), std::string("\x05Field\0\x01", 8));

    // A failed copy removes the earlier one rather than leaving it to be read.
    EXPECT_FALSE(CopyFileByStream(root + "missing.apt", root + "copy.apt"));
    EXPECT_FALSE(std::filesystem::exists(root + "copy.apt"));

    // Only regular files: a folder is no source.
    std::filesystem::create_directory(root + "folder");
    EXPECT_FALSE(CopyFileByStream(root + "folder", root + "copy.apt"));

    // A link planted at the target is replaced, not written through.
    writeFile(root + "victim", "keep");
    std::filesystem::create_symlink(root + "victim", root + "planted");
    EXPECT_TRUE(CopyFileByStream(root + "src.apt", root + "planted"));
    EXPECT_EQ(wholeFile(root + "victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(root + "planted"));

    // An unwritable target.
    EXPECT_FALSE(CopyFileByStream(root + "src.apt", root + "nofolder/copy.apt"));
}
