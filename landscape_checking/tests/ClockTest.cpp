/*
 * Tests elapsed time and clock times as text, from a fixed start so results don't depend on the
 * current time.
 */
#include "landscape_checking/core/Clock.h"

#include <gtest/gtest.h>

using namespace checking;

TEST(Clock, ElapsedWrapsAfterADay) {
    const QDateTime start(QDate(2024, 3, 1), QTime(23, 59, 0));
    // Whole days drop out: 24 * 3600 + 62 seconds leaves 00:01:02. An end before the start gives
    // zero.
    struct Case {
        qint64 seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},
                 {61, "00:01:01"},
                 {3600 * 5 + 7, "05:00:07"},
                 {24 * 3600 + 62, "00:01:02"},
                 {25 * 3600, "01:00:00"},
                 {-5, "00:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatElapsed(start, start.addSecs(c.seconds)), c.text) << c.seconds;
    EXPECT_EQ(formatShortTime(start), "23:59");
    EXPECT_EQ(formatLongTime(start), "23:59:00");
}
