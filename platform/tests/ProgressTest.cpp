#include "platform/Progress.h"
#include "platform/RecordingProgress.h"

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

// Steps at every position of a loop reach the progress once the percentage has gone up by the
// pace, and at the first and last position whatever it is.
TEST(Progress, PacedStepsReachTheEnd) {
    struct Case {
        long long maximum;
        int every;
        std::vector<int> shown;
    } cases[] = {
        {3, 1, {0, 33, 67, 100}},
        {3, 50, {0, 67, 100}},
        {0, 5, {100}},
        {200, 25, {0, 25, 50, 75, 100, 100}}, // 199 of 200 shows 100 %; 200 is the last
        {63, 3, {0,  3,  6,  10, 13, 16, 19, 22, 25, 29, 32, 35, 38, 41, 44, 48, 51,
                 54, 57, 60, 63, 67, 70, 73, 76, 79, 83, 86, 89, 92, 95, 98, 100}},
    };
    for (const auto& c : cases) {
        platform::RecordingProgress recorded;
        platform::PacedProgress paced(recorded, c.every);
        for (long long position = 0; position <= c.maximum; ++position)
            paced.step(position, c.maximum);
        EXPECT_EQ(recorded.percents(), c.shown) << c.maximum << " every " << c.every;
    }
}
