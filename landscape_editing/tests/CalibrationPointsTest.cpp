/*
 * Passes lists of text lines straight to ParseCalibrationPoints and checks the points or the error
 * text that come back. No file is read; the second argument is the name that errors quote.
 */
#include "landscape_editing/core/CalibrationPoints.h"

#include <gtest/gtest.h>

namespace {

TEST(CalibrationPoints, LinesInFileOrderAndBlankLinesSkipped) {
    const TCalibrationFile file = ParseCalibrationPoints(
        {"0,0,45.1,7.2", "", "  ", "7680, 5760 ,45.2,7.3", "1e3,-2.5,-45,-170.125"}, "c.csv");
    EXPECT_EQ(file.Error, "");
    ASSERT_EQ(file.Points.size(), 3u);
    EXPECT_EQ(file.Points[1].X, 7680);
    EXPECT_EQ(file.Points[1].Y, 5760);
    EXPECT_EQ(file.Points[2].X, 1000);
    EXPECT_EQ(file.Points[2].Longitude, -170.125);
}

TEST(CalibrationPoints, MalformedLinesNameTheLine) {
    const struct {
        std::vector<std::string> lines;
        const char* error;
    } cases[] = {
        {{"1,2,3,4", "1,2,3"}, "line 2: field 4"},
        {{"1,2,3,4", "", "1,2,3,4,", "a,2,3,4"}, "line 4: field 1"},
        {{"1;2;3;4"}, "line 1: field 1"},
        {{"1,2,3,4,5"}, ""}, // a fifth field is not read
        {{"1,2,3,4", "1,2,3.5.1,4"}, "line 2: field 3"},
    };
    for (const auto& c : cases) {
        const TCalibrationFile file = ParseCalibrationPoints(c.lines, "c.csv");
        if (*c.error == 0) {
            EXPECT_EQ(file.Error, "");
            continue;
        }
        EXPECT_NE(file.Error.find(c.error), std::string::npos) << file.Error;
        EXPECT_NE(file.Error.find("\"c.csv\""), std::string::npos) << file.Error;
    }
}

} // namespace
