/*
 * Checks how OpenAir airspace text is cut down to the blocks that meet a landscape. Most tests
 * pass a small text through Clip and look at the three results of ClipAirspaceText: the kept
 * blocks with their outlines, the dropped blocks with line and reason, and the text that remains.
 * Since a block is kept only with a used class, readable lines and an outline box touching the
 * landscape, the texts usually add one good DP line, so that a dropped block can be blamed on the
 * rule under test. The AirspaceFile tests then run LoadAirspaceFile on a temporary folder, where
 * the file is rewritten and a backup named with "_orig" appears beside it.
 */
#include "landscape_editing/core/Airspace.h"
#include "FileSizeLimit.h"
#include "OpenAirText.h"
#include "RecordBuilders.h"
#include "engine/KxProjections.h"
#include "platform/tests/FileModes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One landscape metre per UTM metre of zone 32 from easting 300000, northing 4900000, 1000 km
// wide and high: every point of the texts below lies on it.
TTRNHeader Wide() {
    TTRNHeader h = TestHeader(1000000, 1000000, 1);
    h.TranslateX = 300000;
    h.TranslateY = 4900000;
    return h;
}

// The lines joined as the clipped text holds them.
std::string CrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

TAirspaceClip Clip(const std::string& text, const TTRNHeader& header = Wide()) {
    return ClipAirspaceText(text, header);
}

// The landscape point of a latitude and longitude in degrees.
TVector3 Local(double lat, double lon, const TTRNHeader& header = Wide()) {
    // The vector takes longitude as x and latitude as y. Degrees are narrowed to float, which near
    // 45 has steps of about 0.000004 degrees or 0.4 m on the ground, so comparisons with these
    // points need a tolerance of that order.
    return LatLonToLocal(TVector3{float(lon), float(lat), 0}, header);
}

// The OpenAir text of landscape point (x, y).
std::string OpenAirAt(float x, float y, const TTRNHeader& header = Wide()) {
    return OpenAirPoint(x, y, header);
}

// Whole degrees of the heading of each point seen from the centre: from +y towards -x, which
// is clockwise from north on a landscape whose x grows westward.
std::vector<int> Headings(const std::vector<TVector3>& points, const TVector3& centre) {
    std::vector<int> out;
    for (const TVector3& p : points) {
        const double b = std::atan2(double(centre.x) - p.x, double(p.y) - centre.y) * 180 / M_PI;
        // A heading just short of north, such as -0.3, must round to 0 and not to 360, so only
        // values below -0.5 are moved up by a full turn: -90 becomes 270.
        out.push_back(int(std::lround(b < -0.5 ? b + 360 : b)) % 360);
    }
    return out;
}

// Headings from one value to another with both ends included, rising or falling with the sign of
// the step, which must not be 0. Steps(270, 90, -5) runs 270, 265 and so on down to 90.
std::vector<int> Steps(int from, int to, int step) {
    std::vector<int> out;
    for (int a = from; step > 0 ? a <= to : a >= to; a += step)
        out.push_back(a);
    return out;
}

// Glues runs together where an arc crosses north, since Steps itself does not wrap from 355 to 0.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One text for all dropped blocks, in their order, so that a single comparison covers count, line
// numbers and wording. It also serves as the message when a block is missing unexpectedly.
std::string Reasons(const TAirspaceClip& clip) {
    std::string out;
    for (const auto& d : clip.Dropped)
        out += std::to_string(d.Line) + ": " + d.Reason + "\n";
    return out;
}

// Minutes may carry a fraction or be followed by seconds, and the two halves of a point may differ
// in this. 45:30:15 is 45 + 30/60 + 15/3600 = 45.50417 degrees, and 45:30.5 is 45 + 30.5/60 =
// 45.50833.
TEST(AirspaceText, CoordinatesInBothNotations) {
    const struct {
        const char* text;
        double lat, lon; // NAN: the line cannot be read
        int zone = 32;   // of a landscape where the point lies
        char hemisphere = 'N';
    } cases[] = {
        {"45:30:15 N 007:15:30 E", 45.5041666667, 7.2583333333},
        {"45:30:15N 007:15:30E", 45.5041666667, 7.2583333333},
        {"  45 : 30 : 15.5  N   007:15:30.25 E", 45.5043055556, 7.2584027778},
        {"45:30.5 N 007:15.2 E", 45.5083333333, 7.2533333333},
        {"45:30.500N 007:15.200E", 45.5083333333, 7.2533333333},
        {"45:30:00 N 007:15.5 E", 45.5, 7.2583333333},
        {"45:30.25 N 007:15:30 E", 45.5041666667, 7.2583333333},
        {"44:30:00 S 007:15:00 E", -44.5, 7.25, 32, 'S'},
        {"45:30:00 N 007:15:00 W", 45.5, -7.25, 29},
        {"45:30:00 N 007:15:00 E extra", 45.5, 7.25},
        {"45:30:00 007:15:00 E", NAN, 0},   // no hemisphere letter
        {"4530 N 00715 E", NAN, 0},         // no ":"
        {"45:3x:00 N 007:15:00 E", NAN, 0}, // not a number
        {"45:30:00 N 007:15:00", NAN, 0},
        {"45:30:00 N", NAN, 0},
        {"45.5:30 N 007:15 E", NAN, 0}, // degrees are whole
        {"45:30:00 n 007:15:00 e", NAN, 0},
        // Numbers are decimal: the general parser's hexadecimal forms are errors.
        {"$2D:30:00 N 007:15:00 E", NAN, 0},
        {"0x2D:30:00 N 007:15:00 E", NAN, 0},
        {"45:$1E:00 N 007:15:00 E", NAN, 0},
        {"45:30:00 N 0x7:15:00 E", NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TTRNHeader header = Wide();
        // Longitude -7.25 lies in UTM zone 29 and latitude -44.5 in the southern half, so the
        // landscape has to move with the point or the block would be dropped as outside.
        header.ZoneNumber = c.zone;
        header.Hemisphere = c.hemisphere;
        const TAirspaceClip clip = Clip(std::string("AC R\nDP ") + c.text, header);
        if (std::isnan(c.lat)) {
            EXPECT_TRUE(clip.Blocks.empty());
            EXPECT_EQ(Reasons(clip),
                      std::string("1: line 2 cannot be read: \"DP ") + c.text + "\"\n");
            continue;
        }
        ASSERT_EQ(clip.Blocks.size(), 1u) << Reasons(clip);
        ASSERT_EQ(clip.Blocks[0].Points.size(), 1u);
        const TVector3 want = Local(c.lat, c.lon, header);
        // A lone point is outline enough to keep a block. Half a metre leaves room for the
        // rounding of the degrees to float.
        EXPECT_NEAR(clip.Blocks[0].Points[0].x, want.x, 0.5);
        EXPECT_NEAR(clip.Blocks[0].Points[0].y, want.y, 0.5);
    }
}

// Every record of the format as the public description writes it, each in a block of its own.
TEST(AirspaceText, RecordsFillTheBlock) {
    // Class, type and heights are expected in upper case, while a name keeps its case and inner
    // spaces and loses only the outer ones. A "*" ends the useful part of a line. Names are
    // compared as bytes, so Windows-1252 letters must pass through unconverted.
    const struct {
        const char* what;
        const char* text;
        const char *cls, *type, *name, *floor, *ceiling;
        int points; // -1: not counted here
    } cases[] = {
        {"class, name, heights, polygon",
         "AC D\nAN CTR Alpha 1\nAH 4500ft AMSL\nAL GND\nDP 45:30:00 N 007:15:00 E\n"
         "DP 45:35:00 N 007:15:00 E\nDP 45:35:00 N 007:25:00 E\nDP 45:30:00 N 007:15:00 E",
         "D", "", "CTR Alpha 1", "GND", "4500FT AMSL", 4},
        {"type, lower case, trimming", "AC  ctr \nAY  tmz \nAN  Name  kept  \nAH fl95\nAL 1500m",
         "CTR", "TMZ", "Name  kept", "1500M", "FL95", 0},
        {"circle", "AC Q\nV X=50:35:36N 007:56:42E\nDC 2.00", "Q", "", "", "", "", 72},
        {"arc by angles, clockwise", "AC R\nV X=45:32:00 N 007:20:00 E\nDA 10, 270, 290", "R", "",
         "", "", "", 5},
        {"arc by angles, counter-clockwise",
         "AC R\nV X=45:32:00 N 007:20:00 E\nV D=-\nDA 10,290,270", "R", "", "", "", "", 5},
        {"arc by points",
         "AC R\nV X=45:32:00 N 007:20:00 E\nDB 45:33:00 N 007:20:00 E, 45:32:00 N "
         "007:21:00 E",
         "R", "", "", "", "", -1},
        {"comments and blank lines",
         "AC R * restricted\n* a note\n\nAN Range * closed on Sundays\n"
         "   \nDP 45:30:00 N 007:15:00 E * first point",
         "R", "", "Range", "", "", 1},
        {"records the reader leaves alone",
         "AC R\nAF 123.300\nAG Alpha Radar\nAT 45:30:00 N 007:15:00 E\nSP 0,1,0,0,255\n"
         "V W=2\nV Z=100\nDY 45:30:00 N 007:15:00 E\nap 45:30:00 N 007:15:00 E",
         "R", "", "", "", "", 0},
        {"Windows-1252 name", "AC C\nAN Z\xFCrich \xC9tage", "C", "", "Z\xFCrich \xC9tage", "", "",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A point on the landscape keeps each block (only its outline's box is tested).
        const TAirspaceClip clip =
            Clip(std::string(c.text) + "\nDP 45:30:00 N 007:15:00 E\nAC R\nDP 1:00:00 N 1:00:00 E");
        // The second block lies at 1 degree north and east, far off the landscape, so exactly one
        // block remains. Its AC line also proves that the block under test is closed by the next
        // one.
        ASSERT_EQ(clip.Blocks.size(), 1u) << Reasons(clip);
        const TAirspaceBlock& b = clip.Blocks[0];
        EXPECT_EQ(b.AirspaceClass, c.cls);
        EXPECT_EQ(b.AirspaceType, c.type);
        EXPECT_EQ(b.Name, c.name);
        EXPECT_EQ(b.Floor, c.floor);
        EXPECT_EQ(b.Ceiling, c.ceiling);
        if (c.points >= 0) {
            // The DP line appended to the text adds one point to those of the case. A circle gives
            // 360 / 5 = 72 points and does not repeat its first; the arc from 270 to 290 gives 5,
            // both ends included.
            EXPECT_EQ(b.Points.size(), std::size_t(c.points) + 1);
        } else {
            // A DB arc takes its headings from two points, so its number of points depends on the
            // map projection; more than the appended point is all that is asked.
            EXPECT_GT(b.Points.size(), 1u);
        }
    }
}

// Arcs walk whole degrees from the start, keep the multiples of 5 on the way and end on the
// end; "V D=+" (the default) walks growing headings, "V D=-" falling ones.
TEST(AirspaceText, ArcsWalkTheirHeadings) {
    // The same centre as in the V line below, in decimal degrees; the two must be changed
    // together, as headings and radii are measured from it.
    const TVector3 centre = Local(45 + 32 / 60.0, 7 + 20 / 60.0);
    const std::string v = "V X=45:32:00 N 007:20:00 E\n";
    // Writes a point at an offset in metres from the centre, which places the ends of a DB arc at
    // a known heading: (0, 1852) is 0 and (-1852, 0) is 90.
    const auto at = [&](float dx, float dy) { return OpenAirAt(centre.x + dx, centre.y + dy); };
    const struct {
        const char* what;
        std::string lines;
        // Radii are written in nautical miles and compared in metres: 5 x 1852 = 9260. For DB the
        // distance of the first point counts; in the case with 3000 the second point is only 100 m
        // from the centre and gives just its heading.
        float radius;
        // Left empty for the full circle of DC, where only the 72 points are counted. Equal DA
        // angles instead walk all the way round and end on the start again, which makes 73. An odd
        // start is kept and then joins the fives: 3, 5, 10, 12.
        std::vector<int> headings;
    } cases[] = {
        {"DA forward", v + "V D=+\nDA 5,270,90", 9260, Join({Steps(270, 355, 5), Steps(0, 90, 5)})},
        {"DA backward", v + "V D=-\nDA 5,270,90", 9260, Join({Steps(270, 90, -5)})},
        {"DA with an odd start", v + "DA 1,3,12", 1852, {3, 5, 10, 12}},
        {"DA start equal to end walks the circle", v + "DA 1,90,90", 1852,
         Join({Steps(90, 355, 5), Steps(0, 90, 5)})},
        {"DA 360 stands for 0", v + "V D=-\nDA 1,360,350", 1852, {0, 355, 350}},
        {"DA outside 0..360 is reduced", v + "DA 5,-90,450", 9260,
         Join({Steps(270, 355, 5), Steps(0, 90, 5)})},
        {"DB forward passes -x", v + "DB " + at(0, 1852) + ", " + at(-1852, 0), 1852,
         Steps(0, 90, 5)},
        {"DB backward passes +x", v + "V D=-\nDB " + at(0, 1852) + ", " + at(-1852, 0), 1852,
         Join({{0}, Steps(355, 90, -5)})},
        {"DB radius from the first point", v + "DB " + at(3000, 0) + "," + at(0, 100), 3000,
         Join({Steps(270, 355, 5), {0}})},
        {"DC", v + "DC 1", 1852, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TAirspaceClip clip = Clip("AC R\n" + c.lines);
        ASSERT_EQ(clip.Blocks.size(), 1u) << Reasons(clip);
        const std::vector<TVector3>& points = clip.Blocks[0].Points;
        if (!c.headings.empty()) {
            EXPECT_EQ(Headings(points, centre), c.headings);
        } else {
            EXPECT_EQ(points.size(), 72u);
        }
        // Holds for each case, so an arc with the right headings but a radius taken from the wrong
        // point still fails.
        for (const TVector3& p : points)
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), c.radius, 0.5);
    }
}

// A point on the centre has no heading, and DA needs exactly three values with whole decimal
// angles. One such line costs the whole block, not just the arc.
TEST(AirspaceText, ArcsThatCannotBeWalkedMarkTheirBlock) {
    const std::string v = "AC R\nV X=45:32:00 N 007:20:00 E\n";
    for (const std::string line :
         {"DB 45:32:00 N 007:20:00 E, 45:33:00 N 007:20:00 E", // a point on the centre
          "DB 45:33:00 N 007:20:00 E, 45:32:00 N 007:20:00 E", "DB 45:33:00 N 007:20:00 E",
          "DA 5,270", "DA 5,270,90,10", "DA 5,270.5,90", "DA x,270,90", "DC", "DC 1nm",
          "DA 1,$10,20", "DA 1,10,0x14", "DA 1, +$10,20"}) {
        SCOPED_TRACE(line);
        const TAirspaceClip clip = Clip(v + line + "\nDP 45:30:00 N 007:15:00 E");
        EXPECT_TRUE(clip.Blocks.empty());
        EXPECT_EQ(Reasons(clip), "1: line 3 cannot be read: \"" + line + "\"\n");
    }
}

// The arc centre stays from block to block until the next "X="; the direction does not.
TEST(AirspaceText, CentreCarriesOverDirectionDoesNot) {
    const TAirspaceClip clip = Clip("AC R\nV X=45:32:00 N 007:20:00 E\nV D=-\nDA 1,0,10\n"
                                    "AC R\nDA 1,0,10\nDC 1\n"
                                    "AC R\nV X=45:40:00 N 007:20:00 E\nDC 1");
    ASSERT_EQ(clip.Blocks.size(), 3u) << Reasons(clip);
    const TVector3 centre = Local(45 + 32 / 60.0, 7 + 20 / 60.0);
    // With falling headings the way from 0 to 10 is the long one, through 355 down to 10.
    EXPECT_EQ(Headings(clip.Blocks[0].Points, centre), Join({{0}, Steps(355, 10, -5)}));
    const std::vector<TVector3>& second = clip.Blocks[1].Points;
    // The second block has no V line. It finds the centre of the first, yet walks 0, 5, 10
    // upwards, so the falling direction ended with its block.
    EXPECT_EQ(Headings({second.begin(), second.begin() + 3}, centre), (std::vector<int>{0, 5, 10}));
    // Index 3 is the first point of the circle that follows the three arc points. A circle starts
    // at heading 0, one radius of 1852 m from the centre along y.
    EXPECT_NEAR(second[3].y - centre.y, 1852, 0.05);
    // Eight minutes of latitude are about 14.8 km, and the first circle point lies one radius
    // further, near 16.7 km. With the old centre it would be only 1852 m away.
    EXPECT_GT(clip.Blocks[2].Points[0].y - centre.y, 14000);
}

// A height is a word such as GND or UNL, or a whole decimal number with an optional unit and
// reference, or FL with a number. A unit or reference without its number fails, as do fractions
// and hexadecimal forms; a leading plus sign is accepted.
TEST(AirspaceText, HeightRule) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"GND", true},        {"SFC", true},       {"FL65", true},       {"FL 065", true},
        {"1500ft MSL", true}, {"UNLTD", true},     {"UNL", true},        {"UNLIM", true},
        {"unlimited", true},  {"1200 AMSL", true}, {"1200 MSL", true},   {"100m AGL", true},
        {"100m GND", true},   {"100m AMSL", true}, {"100 M MSL", true},  {"3000ft AMSL", true},
        {"300ft", true},      {"1500m", true},     {"1000ft AGL", true}, {"1000 GND", true},
        {"500 AGND", true},   {"4500 STD", true},  {"0", true},          {"1500.5FT", false},
        {"FT", false},        {"1500.5m", false},  {"FL6.5", false},     {"FL", false},
        {"12.5 MSL", false},  {"x GND", false},    {"AMSL", false},      {"M", false},
        {"MSL", false},       {"0x10ft", false},   {"FL$41", false},     {"$10 MSL", false},
        {"+100m", true},
    };
    // Floor and ceiling follow the same rule, so each text is tried in both records.
    for (const auto& c : cases)
        for (const char* record : {"AL ", "AH "}) {
            SCOPED_TRACE(std::string(record) + c.text);
            const TAirspaceClip clip =
                Clip(std::string("AC R\n") + record + c.text + "\nDP 45:30:00 N 007:15:00 E");
            EXPECT_EQ(clip.Blocks.size(), c.valid ? 1u : 0u) << Reasons(clip);
        }
}

// A used type rescues a class that is not used by itself, as in E with CTR. The two lists differ:
// GP counts as a class but not as a type, and GSEC appears only as a type. RMZ is refused in
// either place.
TEST(AirspaceText, ClassRule) {
    const struct {
        const char *cls, *type;
        bool kept;
    } cases[] = {
        {"A", "", true},       {"B", "", true},     {"C", "", true},
        {"D", "", true},       {"CTR", "", true},   {"TMZ", "", true},
        {"P", "", true},       {"GP", "", true},    {"R", "", true},
        {"Q", "", true},       {"W", "", true},     {"r", "", true},
        {"E", "", false},      {"F", "", false},    {"G", "", false},
        {"RMZ", "", false},    {"", "", false},     {"UNCLASSIFIED", "GSEC", true},
        {"UNC", "gsec", true}, {"E", "CTR", true},  {"G", "P", true},
        {"E", "TMZ", true},    {"E", "R", true},    {"E", "Q", true},
        {"E", "W", true},      {"E", "RMZ", false}, {"E", "GP", false},
        {"UNC", "TMA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "/" + c.type);
        std::string text = std::string("AC ") + c.cls + "\n";
        // Without an AY line the type stays empty, and the reason then quotes it as "".
        if (*c.type)
            text += std::string("AY ") + c.type + "\n";
        const TAirspaceClip clip = Clip(text + "DP 45:30:00 N 007:15:00 E");
        EXPECT_EQ(clip.Blocks.size(), c.kept ? 1u : 0u);
        if (!c.kept) {
            EXPECT_EQ(Reasons(clip), "1: class \"" + std::string(c.cls) + "\" with type \"" +
                                         std::string(c.type) + "\" is not used\n");
        }
    }
}

// The fixture landscape: 257 x 193 points 30 m apart, so 7710 x 5790 m.
TEST(AirspaceClip, KeepsWhatMeetsTheLandscapeAndDropsTheRestWithItsLines) {
    const TTRNHeader land = TestHeader(257, 193, 30);
    const auto at = [&](float x, float y) { return OpenAirAt(x, y, land); };
    const std::vector<std::string> lines = {
        "* Alps airspace",       // 1
        "",                      // 2
        "AC R",                  // 3 inside
        "AN Inside",             // 4
        "DP " + at(1000, 1000),  // 5
        "DP " + at(2000, 2000),  // 6
        "* between blocks",      // 7
        "AC R",                  // 8 east: gone with lines 8-12
        "AN East",               // 9
        "DP " + at(7800, 1000),  // 10
        "DP " + at(9000, 2000),  // 11
        "",                      // 12
        "AC C",                  // 13 across the west edge: kept whole
        "DP " + at(-5000, 100),  // 14
        "DP " + at(5, 200),      // 15
        "AC D",                  // 16 its box covers the landscape, no point on it
        "DP " + at(-100, 6000),  // 17
        "DP " + at(8000, -100),  // 18
        "AC D",                  // 19 north
        "DP " + at(100, 5800),   // 20
        "AC D",                  // 21 south-west
        "DP " + at(-10, -10),    // 22
        "AC E",                  // 23 class not used
        "DP " + at(1000, 1000),  // 24
        "AC D",                  // 25 no outline
        "AN Empty",              // 26
        "AC Q",                  // 27 a line that cannot be read
        "DP " + at(1000, 1000),  // 28
        "DP 45:00:00 N",         // 29
        "AC GP",                 // 30 a circle reaching in from the east
        "V X=" + at(8500, 3000), // 31
        "DC 0.5",                // 32
        "* the last line",       // 33
    };
    // These lines end in a bare LF, while the clipped text is expected with CR LF.
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    const TAirspaceClip clip = Clip(text, land);
    std::vector<std::string> kept;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 17, 18, 30, 31, 32, 33})
        kept.push_back(lines[std::size_t(n - 1)]);
    EXPECT_EQ(clip.Text, CrLf(kept));
    EXPECT_EQ(Reasons(clip), "8: it lies outside the landscape\n"
                             "19: it lies outside the landscape\n"
                             "21: it lies outside the landscape\n"
                             "23: class \"E\" with type \"\" is not used\n"
                             "25: it has no outline\n"
                             "27: line 29 cannot be read: \"DP 45:00:00 N\"\n");
    ASSERT_EQ(clip.Blocks.size(), 4u);
    EXPECT_EQ(clip.Blocks[0].Name, "Inside");
    EXPECT_NEAR(clip.Blocks[0].BoundsMin[0], 1000, 0.5);
    EXPECT_NEAR(clip.Blocks[0].BoundsMax[1], 2000, 0.5);
    // A radius of 0.5 nautical miles is 926 m, so the circle reaches down to x = 7574, inside the
    // edge at 7710, although its centre at 8500 lies beyond it.
    EXPECT_NEAR(clip.Blocks[3].BoundsMin[0], 8500 - 926, 0.5);

    // What is kept is kept again.
    const TAirspaceClip again = Clip(clip.Text, land);
    EXPECT_EQ(again.Text, clip.Text);
    EXPECT_TRUE(again.Dropped.empty());
}

// Records ahead of any AC line form no block and are not reported. A last line without a break
// gains one, but a break at the very end does not start another line, so "\n\n" yields two breaks
// and not three.
TEST(AirspaceClip, TextWithoutBlocksStaysWhole) {
    const struct {
        const char *text, *clipped;
    } cases[] = {
        {"", ""},
        {"* only a comment", "* only a comment\r\n"},
        {"AN no class yet\nDP 45:00 N 7:00 E\n\n", "AN no class yet\r\nDP 45:00 N 7:00 E\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const TAirspaceClip clip = Clip(c.text);
        EXPECT_EQ(clip.Text, c.clipped);
        EXPECT_TRUE(clip.Blocks.empty());
        EXPECT_TRUE(clip.Dropped.empty());
    }
}

// The test framework makes a new object for each test, so each one starts with an empty folder of
// its own. The members depend on their order: dir is built from temp, and path from dir.
struct AirspaceFile : ::testing::Test {
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString() + "/";
    std::string path = dir + "Land.air";

    // Reads raw bytes, so that CR, byte-order mark and Windows-1252 letters are compared as they
    // lie on disk.
    std::string Read(const std::string& p) const {
        const Bytes b = ReadFile(p);
        return std::string(b.begin(), b.end());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // A directory listing has no fixed order, so it is sorted before it is compared with a
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The backup holds all lines but is not a byte copy: its line ends become CR LF and a last line
// without a break gets one. A byte-order mark stays in front in both files, does not hide the AC
// record behind it, and is all that remains when every block goes.
TEST_F(AirspaceFile, LineEndsAndBytes) {
    const std::string inside = "DP 45:30:00 N 007:15:00 E", bom = "\xEF\xBB\xBF";
    const struct {
        const char* what;
        std::string text, backup, clipped;
    } cases[] = {
        {"LF", "* A\nAC R\nAN Z\xFCrich\n" + inside + "\nAC E\n" + inside + "\n",
         "* A\r\nAC R\r\nAN Z\xFCrich\r\n" + inside + "\r\nAC E\r\n" + inside + "\r\n",
         "* A\r\nAC R\r\nAN Z\xFCrich\r\n" + inside + "\r\n"},
        {"CR LF, no break after the last line", "AC R\r\n\r\n" + inside + "\r\nAC E",
         "AC R\r\n\r\n" + inside + "\r\nAC E\r\n", "AC R\r\n\r\n" + inside + "\r\n"},
        {"CR", "AC R\r" + inside + "\r", "AC R\r\n" + inside + "\r\n",
         "AC R\r\n" + inside + "\r\n"},
        {"byte-order mark", bom + "AC R\n" + inside + "\nAC E\n",
         bom + "AC R\r\n" + inside + "\r\nAC E\r\n", bom + "AC R\r\n" + inside + "\r\n"},
        {"byte-order mark, every block removed", bom + "AC E\n" + inside,
         bom + "AC E\r\n" + inside + "\r\n", bom},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(path, c.text);
        TAirspace airspace;
        ASSERT_TRUE(airspace.LoadAirspaceFile(path, Wide()));
        EXPECT_EQ(Read(path + "_orig"), c.backup);
        EXPECT_EQ(Read(path), c.clipped);
        // Also shows that no helper file is left in the folder. From the second case on a backup
        // already exists and has to be replaced.
        EXPECT_EQ(Names(), (std::vector<std::string>{"Land.air", "Land.air_orig"}));
    }
}

TEST_F(AirspaceFile, SecondRunKeepsTheLinesAndBacksUpTheFirstOutput) {
    WriteText(path, "* A\nAC R\nDP 45:30:00 N 007:15:00 E\nAC R\nDP 10:00:00 S 007:15:00 E\n");
    TAirspace first;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(first.LoadAirspaceFile(path, Wide()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": block at line 4 removed: it lies outside the landscape\n");
    EXPECT_EQ(first.Blocks.size(), 1u);
    EXPECT_EQ(first.Dropped,
              (std::vector<TDroppedAirspaceBlock>{{4, "it lies outside the landscape"}}));
    const std::string output = Read(path);
    EXPECT_EQ(output, "* A\r\nAC R\r\nDP 45:30:00 N 007:15:00 E\r\n");

    TAirspace second;
    ASSERT_TRUE(second.LoadAirspaceFile(path, Wide()));
    EXPECT_EQ(Read(path), output);
    // The backup follows the latest run. After two runs the block removed by the first is in
    // neither file, so whoever needs it must save the backup before loading again.
    EXPECT_EQ(Read(path + "_orig"), output);
    EXPECT_TRUE(second.Dropped.empty());
    EXPECT_EQ(second.Blocks.size(), 1u);
}

// The backup is a copy of the file, readable by those who may read the file and no others.
TEST_F(AirspaceFile, BackupTakesTheModeOfTheFile) {
    const platform::testing::ScopedUmask umask(022);
    // The order matters: the second pass needs the backup left by the first.
    for (const bool backupExists : {false, true}) {
        SCOPED_TRACE(backupExists ? "backup from an earlier run" : "first backup");
        WriteText(path, "AC R\nDP 45:30:00 N 007:15:00 E\n");
        // Under umask 022 a newly made file usually gets 0644, so finding 0640 on the backup shows
        // that the mode was taken over.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (backupExists) {
            // An older backup with wider rights has to be narrowed, not just filled again.
            ASSERT_EQ(::chmod((path + "_orig").c_str(), 0644), 0);
        }
        ASSERT_TRUE(TAirspace().LoadAirspaceFile(path, Wide()));
        EXPECT_EQ(platform::testing::FileMode(path + "_orig"), 0640);
        EXPECT_EQ(platform::testing::FileMode(path), 0640);
    }
}

TEST_F(AirspaceFile, FailuresRaiseAndLeaveTheFile) {
    const std::string text = "AC R\nDP 45:30:00 N 007:15:00 E\nAC E\n";
    const struct {
        const char* what;
        bool exists, backupBlocked, fullDisk;
        // The closing quote is part of the search, so the name of the file cannot be mistaken for
        // that of its backup.
        const char* named;
    } cases[] = {
        {"missing file", false, false, false, "Land.air\""},
        {"a folder where the backup goes", true, true, false, "Land.air_orig\""},
        {"full disk", true, false, true, "Land.air_orig\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, since the backup may be a file, a folder or
        // absent.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.exists)
            WriteText(path, text);
        if (c.backupBlocked)
            fs::create_directories(path + "_orig");
        try {
            // Set only after the text has been written, as a limit of 10 bytes would stop that
            // write too. It ends with the try block, before the handler and the checks run.
            const std::optional<FileSizeLimit> limit =
                c.fullDisk ? std::optional<FileSizeLimit>(std::in_place, 10) : std::nullopt;
            TAirspace().LoadAirspaceFile(path, Wide());
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        std::vector<std::string> names;
        if (c.exists)
            names.push_back("Land.air");
        if (c.backupBlocked)
            names.push_back("Land.air_orig");
        // A backup that could not be completed must not stay behind, and a missing input must not
        // leave new files.
        EXPECT_EQ(Names(), names);
        if (c.exists) {
            EXPECT_EQ(Read(path), text);
        }
    }
}

} // namespace
