/*
 * Checks Calibrate, which fits the scale and translation of a landscape header to points that pair
 * a landscape position with a latitude and longitude. Most points are computed from a known
 * header, so the right answer is fixed before the call. Refused points must leave the header as it
 * was and show one error, exact points must give the known header back, and noisy points must
 * agree with a least-squares line worked out in the test. The last test uses typed coordinates to
 * check the zone and the translation.
 */
#include "landscape_editing/core/Calibration.h"
#include "RecordBuilders.h"
#include "engine/KxProjections.h"
#include "platform/RecordingMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The two scales differ from each other and from the resolution of 30, so a result with the axes
// swapped, or with a scale left at the resolution, cannot pass.
TTRNHeader KnownHeader() {
    TTRNHeader h = TestHeader(257, 193, 30);
    h.ZoneNumber = 33;
    h.Hemisphere = 'N';
    h.ScaleX = 30.5f;
    h.ScaleY = 29.75f;
    h.TranslateX = 402000;
    h.TranslateY = 5101000;
    return h;
}

// The point at landscape (x, y) as the header places it on the earth.
TCalibrationPoint PointOf(const TTRNHeader& h, double x, double y, double noiseE = 0,
                          double noiseN = 0) {
    // Dividing by the resolution turns a position into samples, and the scale turns samples into
    // metres. For x = 300 that is 10 samples, 10 * 30.5 = 305 m, and an easting of 402305. Noise
    // is added in metres, before the conversion to degrees.
    const double e = x / h.Resolution * h.ScaleX + h.TranslateX + noiseE;
    const double n = y / h.Resolution * h.ScaleY + h.TranslateY + noiseN;
    const TLatLon ll = UTMToLatLon(h.ZoneNumber, h.Hemisphere, e, n);
    return {x, y, ll.Lat, ll.Lon};
}

// The allowance grows with the expected value: 1e-6 permits about 0.4 m on an easting of 402000
// and about 5 m on a northing of 5101000. An expected value of zero would demand an exact match.
void ExpectRelNear(double actual, double expected, double rel) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * rel) << "expected " << expected;
}

TEST(CalibrationTest, RefusedPointsChangeNothing) {
    const TTRNHeader h = KnownHeader();
    TCalibrationPoint south = PointOf(h, 100, 100);
    // Only the latitude is moved south. The point still differs from north in both x and y, so the
    // pair has enough distinct positions and is refused for its hemispheres alone.
    south.Latitude = -0.5;
    const TCalibrationPoint north = PointOf(h, 3000, 4000);
    // A point typed with an impossible latitude or longitude.
    const auto typed = [&](double latitude, double longitude) {
        TCalibrationPoint p = north;
        p.Latitude = latitude;
        p.Longitude = longitude;
        return p;
    };
    // The number n counts points from 1 in the order given. The whole message is compared, so the
    // degrees must be written just as Calibrate prints them.
    const auto outside = [](int n, const char* latitude, const char* longitude) {
        return std::string("Calibration point ") + std::to_string(n) + " (latitude " + latitude +
               ", longitude " + longitude +
               ") lies outside the UTM grid: latitudes run from -80 to 84, longitudes from -180 "
               "to 180. Nothing was changed.";
    };
    struct Case {
        std::vector<TCalibrationPoint> points;
        const char* message;
    };
    // Case holds bare pointers, so these strings need an array of their own that outlives the
    // loop. The bad point stands first in some cases and second in others, to show that the number
    // follows its place.
    const std::string outsideCases[] = {
        outside(2, "2000", "15"),   outside(1, "84.5", "15"), outside(2, "-80.5", "15"),
        outside(2, "46", "180.25"), outside(1, "46", "-190"), outside(2, "NAN", "15"),
    };
    const Case cases[] = {
        {{PointOf(h, 100, 200), typed(2000, 15)}, outsideCases[0].c_str()},
        {{typed(84.5, 15), PointOf(h, 100, 200)}, outsideCases[1].c_str()},
        {{PointOf(h, 100, 200), typed(-80.5, 15)}, outsideCases[2].c_str()},
        {{PointOf(h, 100, 200), typed(46, 180.25)}, outsideCases[3].c_str()},
        {{typed(46, -190), PointOf(h, 100, 200)}, outsideCases[4].c_str()},
        {{PointOf(h, 100, 200), typed(std::nan(""), 15)}, outsideCases[5].c_str()},
        {{}, "At least two (high quality) points are needed for calibration."},
        {{PointOf(h, 100, 200)}, "At least two (high quality) points are needed for calibration."},
        // One x for all: the easting fit would divide by zero.
        {{PointOf(h, 100, 200), PointOf(h, 100, 900), PointOf(h, 100, 1500)},
         "The calibration points need at least two different x and two different y positions."},
        {{PointOf(h, 100, 200), PointOf(h, 900, 200)},
         "The calibration points need at least two different x and two different y positions."},
        {{south, north},
         "The calibration points lie on both sides of the equator; calibrate with points of one "
         "hemisphere."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case gets a fresh copy, so a header changed by one case cannot affect the next.
        TTRNHeader header = h;
        platform::RecordingMessages messages;
        EXPECT_FALSE(Calibrate(c.points, header, messages));
        EXPECT_EQ(header, h);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].caption, "Error");
    }
}

TEST(CalibrationTest, ExactPointsGiveBackTheHeader) {
    const TTRNHeader known = KnownHeader();
    for (const auto& points : {std::vector{PointOf(known, 300, 450), PointOf(known, 7000, 5200)},
                               std::vector{PointOf(known, 300, 450), PointOf(known, 7000, 5200),
                                           PointOf(known, 2500, 100)}}) {
        // Starts from the plain test header, not from a copy of the known one, so the known scales
        // and translation have to come from the points.
        TTRNHeader header = TestHeader(257, 193, 30);
        platform::RecordingMessages messages;
        ASSERT_TRUE(Calibrate(points, header, messages));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Landscape recalibrated."});
        EXPECT_EQ(messages.shown()[0].caption, "Info");
        EXPECT_EQ(header.ZoneNumber, 33);
        EXPECT_EQ(header.Hemisphere, 'N');
        ExpectRelNear(header.ScaleX, known.ScaleX, 1e-5);
        ExpectRelNear(header.ScaleY, known.ScaleY, 1e-5);
        ExpectRelNear(header.TranslateX, known.TranslateX, 1e-6);
        ExpectRelNear(header.TranslateY, known.TranslateY, 1e-6);
        // Width and resolution are not part of the fit and must come through unchanged.
        EXPECT_EQ(header.Width, 257);
        EXPECT_EQ(header.Resolution, 30.0f);
    }
}

TEST(CalibrationTest, NoisyPointsGiveTheLeastSquaresLinePerAxis) {
    const TTRNHeader known = KnownHeader();
    // Three points on one line in u: the fit is not the line through any two of them.
    const std::vector<TCalibrationPoint> points = {
        PointOf(known, 300, 450, 12, -7), PointOf(known, 3300, 2450, -20, 15),
        PointOf(known, 6300, 4450, 9, 4), PointOf(known, 1200, 5200, 3, -11)};
    TTRNHeader header = known;
    platform::RecordingMessages messages;
    ASSERT_TRUE(Calibrate(points, header, messages));

    // Closed form about the means, with the eastings and northings of the chosen zone.
    const auto fit = [&](bool xAxis, double& scale, double& translate) {
        double mu = 0, mv = 0;
        std::vector<double> us, vs;
        for (const auto& p : points) {
            // Longitude comes before latitude here, the reverse of their order in
            // TCalibrationPoint. Zone 33 is the one the points were made in.
            const TUTMPoint utm = LatLonToUTM(33, p.Longitude, p.Latitude);
            us.push_back((xAxis ? p.X : p.Y) / 30.0);
            vs.push_back(xAxis ? utm.Easting : utm.Northing);
            mu += us.back() / points.size();
            mv += vs.back() / points.size();
        }
        double sxy = 0, sxx = 0;
        for (std::size_t i = 0; i < us.size(); ++i) {
            sxy += (us[i] - mu) * (vs[i] - mv);
            sxx += (us[i] - mu) * (us[i] - mu);
        }
        // The slope is the summed products of the deviations over the summed squares of u. With a
        // single u for all points sxx would be 0, the case Calibrate refuses. The best line passes
        // through both means, which gives the translation.
        scale = sxy / sxx;
        translate = mv - scale * mu;
    };
    double sx, tx, sy, ty;
    fit(true, sx, tx);
    fit(false, sy, ty);
    ExpectRelNear(header.ScaleX, sx, 1e-6);
    ExpectRelNear(header.TranslateX, tx, 1e-7);
    ExpectRelNear(header.ScaleY, sy, 1e-6);
    ExpectRelNear(header.TranslateY, ty, 1e-7);
    // The header began as a copy of known, so this also shows that ScaleX was computed anew: the
    // comparison above allows only about 3e-5.
    EXPECT_GT(std::abs(sx - known.ScaleX), 1e-4); // the noise moved the fit
}

TEST(CalibrationTest, ZoneFollowsTheMeanLongitude) {
    // Points either side of the 12 degree border between zones 32 and 33; mean 12.1 east.
    std::vector<TCalibrationPoint> points = {{0, 0, 46.0, 11.9}, {9000, 12000, 46.1, 12.3}};
    TTRNHeader header = KnownHeader();
    platform::RecordingMessages messages;
    ASSERT_TRUE(Calibrate(points, header, messages));
    EXPECT_EQ(header.ZoneNumber, 33);
    // With two points each axis passes through both, both projected in zone 33.
    const TUTMPoint west = LatLonToUTM(33, 11.9, 46.0);
    // The first point lies at x = 0 and y = 0, where the fitted line's value is the translation
    // itself. The northing runs to millions of metres and gets the wider allowance.
    EXPECT_NEAR(header.TranslateX, west.Easting, 0.05);
    EXPECT_NEAR(header.TranslateY, west.Northing, 0.5);
}

} // namespace
