/*
 * Checks case-insensitive equality and locale ordering of single-byte strings.
 */
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiText, SameTextFoldsTheLettersOfTheCodePage) {
    EXPECT_TRUE(AnsiSameText("PanelE", "panele"));
    EXPECT_TRUE(AnsiSameText("\xE9t\xE9", "\xC9T\xC9")); // e acute
    // These codes differ by 0x20, just as 0xE9 and 0xC9 do, so folding by that bit alone would
    // make them equal.
    EXPECT_FALSE(AnsiSameText("\xF7", "\xD7")) << "division and multiplication signs stay apart";
    EXPECT_FALSE(AnsiSameText("Panel", "PanelE"));
}

// The order a sorted name list shows: class, then letter, then lower case before upper case.
TEST(AnsiText, CompareStrOrdersAsTheLocaleDoes) {
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"a", "A", -1},       {"A", "b", -1},        {"B", "a", 1},
        {"wing", "Wing", -1}, {"Wing", "wings", -1}, {"_x", "1x", -1},
        {"9", "a", -1},       {"abc", "abc", 0},     {"ab", "abc", -1},
    };
    // Only the sign counts, and swapping the arguments must flip it. Case merely breaks ties:
    // "Wing" precedes "wings" because it is shorter.
    for (const auto& c : cases) {
        const int r = AnsiCompareStr(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        const int back = AnsiCompareStr(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

} // namespace
