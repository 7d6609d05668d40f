#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace {

using platform::codepage::compareCp1252;

// The order a sorted name list shows: class, then letter, then lower case before upper case.
TEST(CodepageOrder, NamesSortAsTheLocaleSortsThem) {
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"a", "A", -1},        {"A", "b", -1},
        {"B", "a", 1},         {"wing", "Wing", -1},
        {"Wing", "wings", -1}, {"_x", "1x", -1},
        {"9", "a", -1},        {"abc", "abc", 0},
        {"ab", "abc", -1},     {"\xE9t\xE9", "\xC9T\xC9", -1}, // e acute folds like an ASCII letter
    };
    for (const auto& c : cases) {
        const int r = compareCp1252(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        const int back = compareCp1252(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

} // namespace
