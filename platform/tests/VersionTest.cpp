/*
 * Checks that the four-part version has three dots and begins with programVersion().
 */
#include "platform/Version.h"

#include <gtest/gtest.h>

TEST(Version, FourPartFormHasFourNumbers) {
    const std::string v = platform::programVersionFourPart();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 3);
    EXPECT_EQ(v.rfind(platform::programVersion(), 0), 0u);
}
