/*
 * Checks the reading of CUP waypoint lines in three layers: single coordinates, whole records, and
 * the column positions taken from a header line. CupColumnsFromHeader yields a TCupColumns that
 * ParseCupWaypoint accepts as an optional last argument; without it the classic eleven-column
 * layout applies. Parsers report failure through their bool result and write into an object the
 * caller supplies, so values already in it can survive an empty column.
 */
#include "landscape_editing/core/KxTurnpoints.h"

#include <gtest/gtest.h>

namespace {

// The last two digits before the point belong to the minutes: 4530.500 is 45 + 30.5 / 60 =
// 45.508333 degrees, and 00815.250 is 8 + 15.25 / 60 = 8.254167. S and W negate the value, and a
// letter of the other axis or in lower case is refused.
TEST(CupCoordinates, LatitudeAndLongitude) {
    const struct {
        std::string text;
        bool latitude, ok;
        float value;
    } cases[] = {
        {"4530.500N", true, true, 45.508333f},
        {"4530.500S", true, true, -45.508333f},
        {"4530.500E", true, false, 0},
        {"4530.500n", true, false, 0},
        {"0000.000N", true, true, 0},
        {"45x0.500N", true, false, 0},
        {"N", true, false, 0},
        {"", true, false, 0},
        {"00815.250E", false, true, 8.254167f},
        {"00815.250W", false, true, -8.254167f},
        {"00815.250N", false, false, 0},
        {"17959.999E", false, true, 179.99998f},
    };
    for (const auto& c : cases) {
        float v = 0;
        const bool ok = c.latitude ? ParseCupLatitude(c.text, v) : ParseCupLongitude(c.text, v);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The value is compared on success alone; what a failed parse leaves in v is not fixed
        // here.
        if (c.ok) {
            EXPECT_NEAR(v, c.value, 1e-5) << c.text;
        }
    }
}

TEST(CupWaypoint, ClassicElevenColumns) {
    // The quoted name holds a comma, so splitting without regard to quotes would shift every later
    // column and fail the valid cases.
    const std::string base = "\"Alpha, Field\",ALF,CH,4530.500N,00815.250E,";
    const struct {
        std::string rest;
        bool ok;
    } cases[] = {
        {"520.0m,2,090,800.0m,122.500,\"nice\"", true},
        {"1706ft,2,090,800.0m,122.500,", true},
        {"520M,2,090,800.0m,122.500,", false}, // units are case-sensitive
        {"1706FT,2,090,800.0m,122.500,", false},
        {",2,090,800.0m,122.500,", false}, // empty elevation
        {"520m,8,090,800m,,", false},      // style above 7
        {"520m,-1,,,,", false},
        {"520m,7,,,,", true}, // empty direction, length, frequency
        {"520m,1,361,,,", false},
        {"520m,1,360,,,", true},
        {"520m,1,0,0.5nm,,", true},
        {"520m,1,0,0.3ml,,", true},
        {"520m,1,0,800,,", false}, // a length needs its unit
        {"520m,1,0,800.0m,abc,", false},
        {"520m,x,0,800.0m,,", false},
    };
    for (const auto& c : cases) {
        TTurnpointCUP t;
        EXPECT_EQ(ParseCupWaypoint(base + c.rest, t), c.ok) << c.rest;
    }
}

// Numbers are stored as written, without unit conversion: 1706ft gives 1706 and 0.5nm gives 0.5.
TEST(CupWaypoint, FieldsAndUnchangedOptionalColumns) {
    TTurnpointCUP t;
    // These values differ from what the line could supply, so finding them again shows that empty
    // columns leave their fields alone.
    t.RunwayDirection = 77;
    t.RunwayLength = 55;
    t.Frequency = 1;
    ASSERT_TRUE(
        ParseCupWaypoint("\"Alpha, Field\",ALF,CH,4530.500N,00815.250E,1706ft,4,,,,desc", t));
    EXPECT_EQ(t.Name, "Alpha, Field");
    EXPECT_EQ(t.Code, "ALF");
    EXPECT_EQ(t.Country, "CH");
    EXPECT_FLOAT_EQ(t.Elevation, 1706);
    EXPECT_EQ(t.Style, 4);
    EXPECT_EQ(t.RunwayDirection, 77);
    EXPECT_EQ(t.RunwayLength, 55);
    EXPECT_EQ(t.Frequency, 1);
    EXPECT_EQ(t.Description, "desc");
    // The same object is filled again, and this time the optional columns have values that replace
    // the old ones.
    ASSERT_TRUE(ParseCupWaypoint("B,,,4530.500N,00815.250E,5m,1,270,0.5nm,123.45,", t));
    EXPECT_EQ(t.RunwayDirection, 270);
    EXPECT_FLOAT_EQ(t.RunwayLength, 0.5f);
    EXPECT_FLOAT_EQ(t.Frequency, 123.45f);
}

// A waypoint parse must fail on the other lines of a CUP file, including the column titles and an
// empty line.
TEST(CupWaypoint, TitleAndTaskLinesFail) {
    TTurnpointCUP t;
    for (const std::string line :
         {"name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc", "-----Related Tasks-----",
          "\"Task\",\"Alpha\",\"Beta\",\"Alpha\"", "Options,NoStart=12:00:00", ""})
        EXPECT_FALSE(ParseCupWaypoint(line, t)) << line;
}

// Column numbers count from 1: the width column in tenth place moves the frequency to 11 and the
// description to 12.
TEST(CupColumns, FourteenColumnHeaderIsTakenByName) {
    const TCupColumns c = CupColumnsFromHeader(
        "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics");
    EXPECT_EQ(c.Frequency, 11);
    EXPECT_EQ(c.Description, 12);
    TTurnpointCUP t;
    ASSERT_TRUE(ParseCupWaypoint(
        "\"Alpha\",ALF,CH,4530.500N,00815.250E,520.0m,2,090,800.0m,30.0m,122.500,\"desc\",,", t,
        c));
    EXPECT_FLOAT_EQ(t.RunwayLength, 800);
    EXPECT_FLOAT_EQ(t.Frequency, 122.5f);
    EXPECT_EQ(t.Description, "desc");
    // Read as the classic layout, the width would be taken as the frequency and fail.
    EXPECT_FALSE(ParseCupWaypoint(
        "\"Alpha\",ALF,CH,4530.500N,00815.250E,520.0m,2,090,800.0m,30.0m,122.500,\"desc\",,", t));
}

// Titles match whatever their letter case, and swapping the first two swaps their positions.
// Headers that do not have both fourteen columns and a width column fall back to the classic
// positions.
TEST(CupColumns, ColumnsInAnotherOrderAndOtherHeaders) {
    const TCupColumns moved = CupColumnsFromHeader(
        "Code,Name,Country,Lat,Lon,Elev,Style,RwDir,RwLen,RwWidth,Freq,Desc,UserData,Pics");
    EXPECT_EQ(moved.Name, 2);
    EXPECT_EQ(moved.Code, 1);
    const TCupColumns classic = TCupColumns{};
    for (const std::string header :
         {"name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc",
          // 14 columns without a width column, and 15 columns with one
          "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc,a,b,c",
          "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics,x",
          ""}) {
        const TCupColumns c = CupColumnsFromHeader(header);
        EXPECT_EQ(c.Frequency, classic.Frequency) << header;
        EXPECT_EQ(c.Description, classic.Description) << header;
    }
}

} // namespace
