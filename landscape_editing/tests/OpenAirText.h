#pragma once

#include "engine/KxProjections.h"

#include <cmath>
#include <cstdio>
#include <string>

// "DD:MM:SS.ssss N" of signed degrees, to a tenth of a millisecond of arc.
inline std::string OpenAirDms(double degrees, char positive, char negative) {
    const double a = std::fabs(degrees);
    const int d = int(a);
    const int m = int((a - d) * 60);
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%07.4f %c", d, m, (a - d - m / 60.0) * 3600,
                  degrees < 0 ? negative : positive);
    return text;
}

// The OpenAir coordinate text of landscape point (x, y).
inline std::string OpenAirPoint(float x, float y, const TTRNHeader& header) {
    const TVector3 ll = LocalToLatLon(TVector3{x, y, 0}, header);
    return OpenAirDms(ll.y, 'N', 'S') + " " + OpenAirDms(ll.x, 'E', 'W');
}
