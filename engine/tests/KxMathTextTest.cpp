/*
 * Checks the text helpers for paths, CSV lines and coordinates, and the file size query, mostly
 * through tables of input and expected result. Bad input is reported by a plain return value: an
 * empty string, -999 or a size of 0.
 */
#include "engine/KxTextUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The cut comes after the last separator of either kind, which stays in the result; without a
// separator there is no path part.
TEST(KxMathText, ExtractPathPart) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"World\\Objects\\hangar.c3d", "World\\Objects\\"},
        {"/home/me/model.x", "/home/me/"},
        {"Mixed/sub\\name.tga", "Mixed/sub\\"},
        {"a\\b/c", "a\\b/"},
        {"dir/", "dir/"},
        {"plain.c3d", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractPathPart(c.in), c.out) << c.in;
}

// Fields count from 1. Quotes are dropped, and commas between them do not split; blanks around a
// field are trimmed. A number outside the line gives the same empty text as an empty field.
TEST(KxMathText, CsvFields) {
    struct Case {
        const char* line;
        int n;
        const char* field;
    } cases[] = {
        {"1.5,2.25,46.1,7.2", 1, "1.5"},
        {"1.5,2.25,46.1,7.2", 4, "7.2"},
        {"1.5,2.25,46.1,7.2", 5, ""},
        {"\"Hill, north\", 1200,x", 1, "Hill, north"},
        {"\"Hill, north\", 1200,x", 2, "1200"},
        {"\"Hill, north\", 1200,x", 3, "x"},
        {"a,,c", 2, ""},
        {"a,,c", 3, "c"},
        {"  spaced\t ,b", 1, "spaced"},
        {"na\"me\"d,b", 1, "named"},
        {"trailing,", 2, ""},
        {"trailing,", 3, ""},
        {"only", 1, "only"},
        {"only", 0, ""},
        {"", 1, ""},
        // An unclosed quote keeps the rest of the line in the field.
        {"\"open, still,b", 1, "open, still,b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCSVField(c.line, c.n), c.field) << c.line << " #" << c.n;
}

// Degrees take two or three digits, then come minutes, seconds and hundredths of a second, hence
// the divisor 360000. 46:30:15.20 is 46 + 0.5 + 0.0042222 = 46.5042222. The separators may be any
// character, and S or W makes the value negative.
TEST(KxMathText, LatLonTexts) {
    struct Case {
        const char* text;
        double degrees;
    } cases[] = {
        {"46:30:15.20N", 46 + 30 / 60.0 + 15 / 3600.0 + 20 / 360000.0},
        {"46:30:15.20S", -(46 + 30 / 60.0 + 15 / 3600.0 + 20 / 360000.0)},
        {"007 05 00 00E", 7 + 5 / 60.0},
        {"007x05x00x50W", -(7 + 5 / 60.0 + 50 / 360000.0)},
        {"179.59.59.99X", 179 + 59 / 60.0 + 59 / 3600.0 + 99 / 360000.0},
        {"00:00:00.00S", -0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ParseLatLonText(c.text), c.degrees, 1e-12) << c.text;
    EXPECT_LT(ParseLatLonText("46:30:15.20S"), 0);

    // The layout is fixed. 46:30:15.200N is as long as a text with three-digit degrees, but has a
    // colon where the third digit belongs. The result -999 cannot be confused with a real
    // coordinate.
    for (const char* bad : {"46:30:15.2N", "46:30:15.200N", "0046:30:15.20N", "", "4a:30:15.20N",
                            "46:3 :15.20N", "46:30:15.-2N", "+6:30:15.20N"})
        EXPECT_EQ(ParseLatLonText(bad), -999) << bad;
}

TEST(KxMathText, FileSizes) {
    const std::filesystem::path dir =
        std::filesystem::path(TARVIK_BINARY_DIR) / "test-files" / "KxMathText";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "five.bin";
    // The temporary stream closes at the end of the statement, so the five bytes are in the file
    // before its size is asked for.
    std::ofstream(file, std::ios::binary) << "12345";
    const std::filesystem::path empty = dir / "empty.bin";
    std::ofstream(empty, std::ios::binary).flush();

    EXPECT_EQ(GetFileSize64(file.string()), 5);
    EXPECT_EQ(GetFileSize64((dir / "FIVE.BIN").string()), 5);
    EXPECT_EQ(GetFileSize64(empty.string()), 0);
    // A missing file, a folder and an empty name all give 0, so the size alone does not tell them
    // from an empty file.
    EXPECT_EQ(GetFileSize64((dir / "missing.bin").string()), 0);
    EXPECT_EQ(GetFileSize64(dir.string()), 0);
    EXPECT_EQ(GetFileSize64(""), 0);
}

} // namespace
