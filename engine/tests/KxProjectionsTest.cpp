/*
 * Checks the conversions between longitude and latitude, UTM and landscape-local coordinates on
 * plain numbers. Both projection directions are held to one reference table and then to each
 * other, so an error that cancels out in a round trip still shows against the table. Boundary
 * tables cover longitude wrapping, hemisphere letters and zone choice. The last tests build a
 * landscape header with one helper and send points through LocalToLatLon and back.
 */
#include "engine/KxProjections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Published UTM values of WGS84 points.
struct Reference {
    // Longitude stands before latitude, as in the arguments of LatLonToUTM. The central meridian
    // of zone 32 is 32 * 6 - 183 = 9, so longitude 9 gives the false easting of 500000.
    int zone;
    double lon, lat, easting, northing;
} const references[] = {
    {32, 5, 60, 276979.926, 6658157.202},
    {56, 151.2153, -33.8568, 334900.570, 6252288.753},
    {32, 9, 0, 500000, 0},
    {32, 9, -0.0001, 500000, 9999988.947},
};

TEST(KxProjections, ForwardMatchesReferenceValues) {
    for (const Reference& r : references) {
        const TUTMPoint u = LatLonToUTM(r.zone, r.lon, r.lat);
        EXPECT_NEAR(u.Easting, r.easting, 0.02) << r.lon << " " << r.lat;
        EXPECT_NEAR(u.Northing, r.northing, 0.02) << r.lon << " " << r.lat;
    }
}

TEST(KxProjections, InverseMatchesReferenceValues) {
    for (const Reference& r : references) {
        // The letter is needed because a northing alone is ambiguous: 9999988.947 means 0.0001
        // degrees south only with 'S'. Latitude 0 takes 'N' to match its northing of 0.
        const TLatLon ll = UTMToLatLon(r.zone, r.lat < 0 ? 'S' : 'N', r.easting, r.northing);
        EXPECT_NEAR(ll.Lat, r.lat, 1e-7) << r.lon << " " << r.lat;
        EXPECT_NEAR(ll.Lon, r.lon, 1e-7) << r.lon << " " << r.lat;
    }
}

TEST(KxProjections, RoundTripsInsideZones) {
    for (int zone : {1, 17, 32, 60})
        for (double dLon : {-3.0, -1.5, 0.0, 0.7, 2.9})
            for (double lat : {-79.0, -45.0, -0.001, 0.0, 12.5, 47.3, 71.0, 83.9}) {
                // Zone 1 with -3 gives -180 and zone 60 with 2.9 gives 179.9, so the end zones
                // reach the date line, where one meridian can be written as 180 or -180.
                const double lon = NormalizeLongitude(zone * 6 - 183 + dLon);
                const TUTMPoint u = LatLonToUTM(zone, lon, lat);
                const TLatLon ll =
                    UTMToLatLon(zone, UTMHemisphereLetter(lat), u.Easting, u.Northing);
                EXPECT_NEAR(ll.Lat, lat, 1e-7) << zone << " " << lon << " " << lat;
                // Compared across the date line too.
                EXPECT_NEAR(NormalizeLongitude(ll.Lon - lon), 0, 1e-7)
                    << zone << " " << lon << " " << lat;
            }
}

TEST(KxProjections, JustSouthOfTheEquatorIsJustBelowFalseNorthing) {
    // 1e-6 degrees is about 0.11 m, so the northing is near 9999999.89.
    const TUTMPoint u = LatLonToUTM(32, 9, -1e-6);
    EXPECT_LT(u.Northing, 10000000);
    EXPECT_GT(u.Northing, 10000000 - 1);
    // The southern letter takes the false northing back off.
    EXPECT_NEAR(UTMToLatLon(32, 'S', u.Easting, u.Northing).Lat, -1e-6, 1e-9);
    // Any letter but 'S' is northern.
    EXPECT_NEAR(UTMToLatLon(32, 'Z', 500000, 0).Lat, 0, 1e-12);
}

TEST(KxProjections, LongitudesAreNormalisedWithFloor) {
    // Results lie in [-180, 180). For -541, (-541 + 180) / 360 is about -1.003; floor gives -2 and
    // -541 + 720 = 179, while truncation to -1 would leave -181.
    struct Case {
        double in, out;
    } cases[] = {
        {0, 0},       {179.5, 179.5}, {180, -180}, {181, -179}, {540, -180},
        {-180, -180}, {-190, 170},    {-360, 0},   {-541, 179}, {725, 5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NormalizeLongitude(c.in), c.out, 1e-9) << c.in;
    // -355 degrees is 5 degrees east: the same projection in zone 31.
    const TUTMPoint a = LatLonToUTM(31, -355, 50);
    const TUTMPoint b = LatLonToUTM(31, 5, 50);
    EXPECT_NEAR(a.Easting, b.Easting, 1e-6);
    EXPECT_NEAR(a.Northing, b.Northing, 1e-6);
    EXPECT_EQ(LatLonToUTMZone(-355, 50).Zone, 31);
}

TEST(KxProjections, HemisphereLetters) {
    struct Case {
        double lat;
        char letter;
    } cases[] = {{0, 'N'},   {84, 'N'},    {84.5, 'Z'}, {-1e-9, 'S'},
                 {-80, 'S'}, {-80.5, 'Z'}, {45, 'N'},   {std::nan(""), 'Z'}};
    for (const Case& c : cases)
        EXPECT_EQ(UTMHemisphereLetter(c.lat), c.letter) << c.lat;
}

TEST(KxProjections, ZonesWithTheirExceptions) {
    // The regular zone is floor((lon + 180) / 6) + 1, so longitude 5 gives 31, but 32 at latitude
    // 60. The Svalbard band includes latitude 72 and excludes 84: 8.99 at 72 gives 31 instead of
    // the regular 32, and 10 at 84 is back at 32.
    struct Case {
        double lon, lat;
        int zone;
        char letter;
    } cases[] = {
        {5, 60, 32, 'N'}, // south-west Norway is widened
        {2.9, 60, 31, 'N'},  {12, 60, 33, 'N'},      {5, 64, 31, 'N'},   {5, 55.9, 31, 'N'},
        {10, 75, 33, 'N'}, // Svalbard
        {5, 75, 31, 'N'},    {8.99, 72, 31, 'N'},    {20, 80, 33, 'N'},  {25, 80, 35, 'N'},
        {40, 83.9, 37, 'N'}, {42, 80, 38, 'N'},      {10, 84, 32, 'N'},  {5, 50, 31, 'N'},
        {-180, 0, 1, 'N'},   {179.99, -10, 60, 'S'}, {-3, -45, 30, 'S'}, {190, 10, 2, 'N'},
        {-190, 10, 59, 'N'}, {5, 85, 31, 'Z'},
    };
    for (const Case& c : cases) {
        const TUTMZone z = LatLonToUTMZone(c.lon, c.lat);
        EXPECT_EQ(z.Zone, c.zone) << c.lon << " " << c.lat;
        EXPECT_EQ(z.Letter, c.letter) << c.lon << " " << c.lat;
    }
    // Zone 0 lies outside 1 to 60, so a longitude that is not finite cannot pass for a real zone.
    EXPECT_EQ(LatLonToUTMZone(std::nan(""), 10).Zone, 0);
    EXPECT_EQ(LatLonToUTMZone(std::numeric_limits<double>::infinity(), 10).Zone, 0);
}

// With these fields, easting is x / Resolution * ScaleX + TranslateX, and northing follows the
// same way from y.
TTRNHeader header(int zone, char hemisphere, float res, float sx, float sy, float tx, float ty) {
    TTRNHeader h;
    h.Width = h.Height = 1024;
    h.ZoneNumber = zone;
    h.Hemisphere = hemisphere;
    h.Resolution = res;
    h.ScaleX = sx;
    h.ScaleY = sy;
    h.TranslateX = tx;
    h.TranslateY = ty;
    return h;
}

TEST(KxProjections, IdentityHeaderMapsLandscapeOntoUTM) {
    const TTRNHeader h = header(32, 'N', 1, 1, 1, 0, 0);
    // Singles near 6658157 are 0.5 m apart, hence the tolerance of a whole metre below.
    const TVector3 p{276979.926f, 6658157.202f, 123};
    const TVector3 q = LocalToLatLon(p, h);
    EXPECT_NEAR(q.x, 5, 1e-5);
    EXPECT_NEAR(q.y, 60, 1e-5);
    EXPECT_EQ(q.z, 123);
    const TUTMPoint u = LatLonToUTM(32, q.x, q.y);
    EXPECT_NEAR(u.Easting, p.x, 1.0);
    EXPECT_NEAR(u.Northing, p.y, 1.0);
}

TEST(KxProjections, LandscapeTransformRoundTrips) {
    // 90 m grid steps, scaled and offset as a calibration leaves them.
    const TTRNHeader h = header(33, 'N', 90, 91.8f, 88.2f, 400000, 5200000);
    for (const TVector3 p :
         {TVector3{0, 0, 0}, TVector3{46080, 0, 10}, TVector3{12345, 67890, 900}}) {
        const TVector3 q = LocalToLatLon(p, h);
        const TVector3 back = LatLonToLocalD(q.x, q.y, q.z, h);
        // Singles of latitude and longitude hold a position to a few decimetres.
        EXPECT_NEAR(back.x, p.x, 0.5) << p.x << "," << p.y;
        EXPECT_NEAR(back.y, p.y, 0.5) << p.x << "," << p.y;
        EXPECT_EQ(back.z, p.z);
        // For x = 46080 this is 512 * 91.8 + 400000 = 447001.6, kept in double so that the way
        // back is good to a centimetre.
        const TLatLon ll = UTMToLatLon(33, 'N', p.x / 90 * double(h.ScaleX) + 400000,
                                       p.y / 90 * double(h.ScaleY) + 5200000);
        const TVector3 exact = LatLonToLocalD(ll.Lon, ll.Lat, 5, h);
        EXPECT_NEAR(exact.x, p.x, 0.01);
        EXPECT_NEAR(exact.y, p.y, 0.01);
        EXPECT_EQ(exact.z, 5);
        const TVector3 single = LatLonToLocal(q, h);
        EXPECT_EQ(single, back);
    }
}

TEST(KxProjections, PointsAcrossTheEquatorStayBesideTheLandscape) {
    // A southern landscape reaching up to the equator, and one in the north reaching down.
    const TTRNHeader south = header(32, 'S', 1, 1, 1, 450000, 9990000);
    const TTRNHeader north = header(32, 'N', 1, 1, 1, 450000, -10000);
    for (const TTRNHeader& h : {south, north})
        for (double lat : {-0.05, -0.001, 0.0, 0.001, 0.05}) {
            // The header's hemisphere, not the point's, must choose the false northing. Latitude
            // 0.001 on the southern landscape needs a northing just above 10000000, giving a local
            // y near 10110; restarting at 0 would put the point almost 10000 km away.
            const TVector3 p = LatLonToLocalD(9.1, lat, 0, h);
            // About 111 m per thousandth of a degree: every point is within 20 km.
            EXPECT_LT(std::fabs(p.y - 10000), 20000) << h.Hemisphere << " " << lat;
            const TVector3 q = LocalToLatLon(p, h);
            EXPECT_NEAR(q.y, lat, 1e-5) << h.Hemisphere << " " << lat;
            EXPECT_NEAR(q.x, 9.1, 1e-5) << h.Hemisphere << " " << lat;
        }
}

} // namespace
