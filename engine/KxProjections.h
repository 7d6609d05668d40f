#pragma once

#include "engine/KxTypes.h"
#include "engine/TRNHeader.h"

// WGS84 latitude/longitude (degrees, north and east positive) to and from UTM metres, and the
// landscape transform of a .trn header: landscape metres -> UTM -> latitude/longitude.

struct TUTMPoint {
    double Easting = 0;
    double Northing = 0;
};

struct TLatLon {
    double Lat = 0;
    double Lon = 0;
};

struct TUTMZone {
    int Zone = 0;
    char Letter = 'Z';
};

// Lon brought into [-180, 180).
double NormalizeLongitude(double Lon);

// Easting and northing in the given zone (not derived from the position); 10,000,000 m of
// false northing south of the equator.
TUTMPoint LatLonToUTM(int Zone, double Lon, double Lat);
// Letter 'S' means the southern hemisphere, any other letter the northern one.
TLatLon UTMToLatLon(int Zone, char Letter, double Easting, double Northing);
// 'N' for 0 <= Lat <= 84, 'S' for -80 <= Lat < 0, 'Z' outside the UTM band.
char UTMHemisphereLetter(double Lat);
// The zone of a position, with the Norway and Svalbard exceptions, and its hemisphere
// letter. A longitude that is not a number gives zone 0.
TUTMZone LatLonToUTMZone(double Lon, double Lat);

// Landscape point (x, y, z) -> (Lon, Lat, z).
TVector3 LocalToLatLon(const TVector3& P, const TTRNHeader& Header);
// (Lon, Lat, z) -> landscape point (x, y, z). The false northing follows the header's
// hemisphere, as in LocalToLatLon, so points a little across the equator stay beside the
// landscape.
TVector3 LatLonToLocal(const TVector3& Q, const TTRNHeader& Header);
TVector3 LatLonToLocalD(double Lon, double Lat, double Alt, const TTRNHeader& Header);
