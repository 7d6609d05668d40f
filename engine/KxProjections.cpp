/*
 * Converts between latitude/longitude, UTM metres and landscape coordinates with truncated series
 * around a zone's central meridian, so accuracy falls with distance from that meridian. Landscape
 * points pass through UTM in both directions, using the zone and hemisphere stored in the header
 * rather than those of the point. The work is done in double precision and narrowed to singles
 * only in the returned vectors.
 */
#include "engine/KxProjections.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double A = 6378137;         // WGS84 semi-major axis
constexpr double E2 = 0.00669438;     // first eccentricity squared
constexpr double Ep2 = E2 / (1 - E2); // second eccentricity squared
constexpr double K0 = 0.9996;
constexpr double FalseEasting = 500000;
constexpr double FalseNorthingSouth = 10000000;
// Landscape files were calibrated with these two factors; each is the other's inverse.
constexpr double DegToRadFactor = 0.0174532925;
constexpr double RadToDegFactor = 57.295779578552298944;

constexpr double E4 = E2 * E2;
constexpr double E6 = E4 * E2;
// C1 to C4 are the series coefficients for the distance along a meridian from the equator. The
// forward conversion uses all four; the inverse needs C1 to turn such a distance back into an
// angle.
constexpr double C1 = 1 - E2 / 4 - 3 * E4 / 64 - 5 * E6 / 256;
constexpr double C2 = 3 * E2 / 8 + 3 * E4 / 32 + 45 * E6 / 1024;
constexpr double C3 = 15 * E4 / 256 + 45 * E6 / 1024;
constexpr double C4 = 35 * E6 / 3072;

// Zones are 6 degrees wide: zone 1 gives -177, zone 31 gives 3 and zone 60 gives 177.
double centralMeridianDeg(int Zone) {
    return Zone * 6.0 - 183;
}

// The hemisphere is a parameter because the callers choose it differently: LatLonToUTM by the sign
// of Lat, toLocal by the header.
TUTMPoint forward(int Zone, double Lon, double Lat, bool south) {
    const double phi = Lat * DegToRadFactor;
    const double lambda = NormalizeLongitude(Lon) * DegToRadFactor;
    const double lambda0 = centralMeridianDeg(Zone) * DegToRadFactor;

    const double s = std::sin(phi), c = std::cos(phi), t = std::tan(phi);
    const double N = A / std::sqrt(1 - E2 * s * s);
    const double T = t * t;
    const double C = Ep2 * c * c;
    // Longitude offset from the central meridian, shrunk by the cosine of the latitude. It is 0 on
    // the meridian, where Easting is exactly 500000.
    const double a = c * (lambda - lambda0);
    const double M =
        A * (C1 * phi - C2 * std::sin(2 * phi) + C3 * std::sin(4 * phi) - C4 * std::sin(6 * phi));

    const double a2 = a * a, a3 = a2 * a, a4 = a3 * a, a5 = a4 * a, a6 = a5 * a;
    TUTMPoint p;
    p.Easting =
        K0 * N * (a + (1 - T + C) * a3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * Ep2) * a5 / 120) +
        FalseEasting;
    p.Northing = K0 * (M + N * t *
                               (a2 / 2 + (5 - T + 9 * C + 4 * C * C) * a4 / 24 +
                                (61 - 58 * T + T * T + 600 * C - 330 * Ep2) * a6 / 720));
    if (south)
        p.Northing += FalseNorthingSouth;
    return p;
}

// ScaleX and ScaleY must not be zero. The large UTM offsets are subtracted in double precision,
// before narrowing, because a single could not hold a northing of millions of metres to the
// centimetre.
TVector3 toLocal(double Lon, double Lat, double z, const TTRNHeader& H) {
    const TUTMPoint u = forward(H.ZoneNumber, Lon, Lat, H.Hemisphere == 'S');
    return {float((u.Easting - H.TranslateX) / H.ScaleX * H.Resolution),
            float((u.Northing - H.TranslateY) / H.ScaleY * H.Resolution), float(z)};
}

} // namespace

// For 190 the floor is 1, giving 370 - 360 - 180 = -170; 180 itself becomes -180. An infinite
// input turns into NaN, which LatLonToUTMZone relies on to reject it.
double NormalizeLongitude(double Lon) {
    // floor, not truncation: -190 must become 170, not stay -190.
    return (Lon + 180) - std::floor((Lon + 180) / 360) * 360 - 180;
}

TUTMPoint LatLonToUTM(int Zone, double Lon, double Lat) {
    return forward(Zone, Lon, Lat, Lat < 0);
}

TLatLon UTMToLatLon(int Zone, char Letter, double Easting, double Northing) {
    const double x = Easting - FalseEasting;
    const double y = Letter == 'S' ? Northing - FalseNorthingSouth : Northing;
    const double lambda0 = centralMeridianDeg(Zone);

    const double M = y / K0;
    const double mu = M / (A * C1);
    const double r = std::sqrt(1 - E2);
    const double e1 = (1 - r) / (1 + r);
    const double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    // The latitude on the central meridian whose distance from the equator is M. The terms below
    // correct it for the offset from that meridian.
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu) +
                        (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) +
                        (151 * e1_3 / 96) * std::sin(6 * mu);

    const double s = std::sin(phi1), c = std::cos(phi1), t = std::tan(phi1);
    const double w = 1 - E2 * s * s;
    const double N1 = A / std::sqrt(w);
    const double T1 = t * t;
    const double C1v = Ep2 * c * c;
    const double R1 = A * (1 - E2) / std::pow(w, 1.5);
    // Offset from the central meridian relative to the radius N1. When it is 0, both corrections
    // vanish and the result is phi1 and lambda0.
    const double D = x / (N1 * K0);
    const double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;

    TLatLon out;
    out.Lat = (phi1 - (N1 * t / R1) *
                          (D2 / 2 - (5 + 3 * T1 + 10 * C1v - 4 * C1v * C1v - 9 * Ep2) * D4 / 24 +
                           (61 + 90 * T1 + 298 * C1v + 45 * T1 * T1 - 252 * Ep2 - 3 * C1v * C1v) *
                               D6 / 720)) *
              RadToDegFactor;
    // lambda0 is already in degrees, so only the series is converted. The sum is not wrapped: a
    // point east of zone 60 can come out above 180.
    out.Lon =
        lambda0 + (D - (1 + 2 * T1 + C1v) * D3 / 6 +
                   (5 - 2 * C1v + 28 * T1 - 3 * C1v * C1v + 8 * Ep2 + 24 * T1 * T1) * D5 / 120) /
                      c * RadToDegFactor;
    return out;
}

char UTMHemisphereLetter(double Lat) {
    // NaN fails both range tests and ends as 'Z'.
    if (Lat >= 0 && Lat <= 84)
        return 'N';
    if (Lat >= -80 && Lat < 0)
        return 'S';
    return 'Z';
}

TUTMZone LatLonToUTMZone(double Lon, double Lat) {
    TUTMZone z;
    z.Letter = UTMHemisphereLetter(Lat);
    const double L = NormalizeLongitude(Lon);
    if (!std::isfinite(L))
        return z;
    // Rounding can leave L a hair short of -180 or at 180: keep the zone in 1..60.
    z.Zone = std::clamp(int(std::trunc((L + 180) / 6)) + 1, 1, 60);
    // Longitude 5 at latitude 60 would be zone 31 by the division above; here it becomes 32.
    if (Lat >= 56 && Lat < 64 && L >= 3 && L < 12)
        z.Zone = 32;
    // Zones 32, 34 and 36 are not used in this band: longitude 8 moves from 32 to 31, and 10 from
    // 32 to 33.
    if (Lat >= 72 && Lat < 84) {
        if (L >= 0 && L < 9)
            z.Zone = 31;
        else if (L >= 9 && L < 21)
            z.Zone = 33;
        else if (L >= 21 && L < 33)
            z.Zone = 35;
        else if (L >= 33 && L < 42)
            z.Zone = 37;
    }
    return z;
}

// Undoes the steps of toLocal in reverse order; Resolution must not be zero.
TVector3 LocalToLatLon(const TVector3& P, const TTRNHeader& Header) {
    const double easting = double(P.x) / Header.Resolution * Header.ScaleX + Header.TranslateX;
    const double northing = double(P.y) / Header.Resolution * Header.ScaleY + Header.TranslateY;
    const TLatLon ll = UTMToLatLon(Header.ZoneNumber, Header.Hemisphere, easting, northing);
    return {float(ll.Lon), float(ll.Lat), P.z};
}

TVector3 LatLonToLocal(const TVector3& Q, const TTRNHeader& Header) {
    return toLocal(Q.x, Q.y, Q.z, Header);
}

// Takes the angles as doubles because singles near 100 degrees are about 0.0000076 apart, nearly a
// metre on the ground at the equator.
TVector3 LatLonToLocalD(double Lon, double Lat, double Alt, const TTRNHeader& Header) {
    return toLocal(Lon, Lat, Alt, Header);
}
