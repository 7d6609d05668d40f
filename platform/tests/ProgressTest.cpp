#include "platform/Progress.h"

#include <gtest/gtest.h>

TEST(Progress, PercentTable) {
    struct Case {
        long long pos, max;
        int percent;
    } cases[] = {
        {0, 0, 100},   {5, -3, 100},  {0, 10, 0},  {1, 8, 12}, // 12.5 -> 12
        {3, 8, 38},                                            // 37.5 -> 38
        {10, 10, 100}, {11, 10, 100}, {-1, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::progressPercent(c.pos, c.max), c.percent) << c.pos << "/" << c.max;
}
