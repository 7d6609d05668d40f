/*
 * Fits a landscape's grid to UTM from points whose position is known both on the map and in
 * latitude and longitude. The points are checked first, then their mean picks one UTM zone into
 * which all of them are projected. Two independent line fits, x to easting and y to northing, give
 * the scale and offset of each axis, so rotation is not modelled. The header is written only after
 * both fits succeed; each failure reports an error and leaves it untouched.
 */
#include "landscape_editing/core/Calibration.h"

#include "engine/KxProjections.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// The fitted line: value = Scale * grid + Translate.
struct TLine {
    float Scale = 0;
    float Translate = 0;
};

// Ordinary least squares of value against grid; nothing when the grid values are all equal
// or the result is not finite. Divisions in extended precision.
std::optional<TLine> FitAxis(const std::vector<double>& grid, const std::vector<double>& value) {
    // This also catches empty input, for which all_of is true without calling front().
    if (std::all_of(grid.begin(), grid.end(), [&](double g) { return g == grid.front(); }))
        return std::nullopt;
    const double n = double(grid.size());
    double su = 0, suu = 0, se = 0, sue = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        su += grid[i];
        suu += grid[i] * grid[i];
        se += value[i];
        sue += grid[i] * value[i];
    }
    using Ext = long double;
    // The normal equations' determinant, n * sum(u²) - (sum u)², is the divisor of both results.
    // Grid 0 and 10 with values 500 and 400 give d = 2 * 100 - 10 * 10 = 100, scale (2 * 4000 -
    // 900 * 10) / 100 = -10 and translate (900 * 100 - 4000 * 10) / 100 = 500.
    const Ext d = Ext(n) * suu - Ext(su) * su;
    if (d == 0)
        return std::nullopt;
    const Ext scale = (Ext(n) * sue - Ext(su) * se) / d;
    const Ext translate = (Ext(se) * suu - Ext(sue) * su) / d;
    const TLine line{float(scale), float(translate)};
    // Checked after narrowing, since a finite long double can overflow float; NaN from the sums
    // ends here too.
    if (!std::isfinite(line.Scale) || !std::isfinite(line.Translate))
        return std::nullopt;
    return line;
}

} // namespace

bool Calibrate(const std::vector<TCalibrationPoint>& points, TTRNHeader& header,
               platform::IMessages& messages) {
    if (points.size() < 2) {
        messages.error("At least two (high quality) points are needed for calibration.", "Error");
        return false;
    }
    // UTM covers latitudes -80 to 84 only; a point beyond (a typing slip such as 2000) would
    // give a zone letter "Z" and a transform that means nothing.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TCalibrationPoint& p = points[i];
        // Written as a negated range test so that a NaN coordinate, which fails each comparison,
        // is rejected as well.
        if (!(p.Latitude >= -80 && p.Latitude <= 84 && p.Longitude >= -180 && p.Longitude <= 180)) {
            messages.error("Calibration point " + std::to_string(i + 1) + " (latitude " +
                               platform::numbers::formatGeneral(p.Latitude) + ", longitude " +
                               platform::numbers::formatGeneral(p.Longitude) +
                               ") lies outside the UTM grid: latitudes run from -80 to 84, "
                               "longitudes from -180 to 180. Nothing was changed.",
                           "Error");
            return false;
        }
    }
    const bool anySouth = std::any_of(points.begin(), points.end(),
                                      [](const TCalibrationPoint& p) { return p.Latitude < 0; });
    const bool anyNorth = std::any_of(points.begin(), points.end(),
                                      [](const TCalibrationPoint& p) { return p.Latitude >= 0; });
    // The header holds a single hemisphere letter, so one transform cannot serve both sides. The
    // equator itself counts as north.
    if (anySouth && anyNorth) {
        messages.error("The calibration points lie on both sides of the equator; "
                       "calibrate with points of one hemisphere.",
                       "Error");
        return false;
    }
    double sumLat = 0, sumLon = 0;
    for (const TCalibrationPoint& p : points) {
        sumLat += p.Latitude;
        sumLon += p.Longitude;
    }
    const double n = double(points.size());
    const TUTMZone zone = LatLonToUTMZone(sumLon / n, sumLat / n);
    if (zone.Letter != 'N' && zone.Letter != 'S') {
        messages.error("The mean latitude of the calibration points (" +
                           platform::numbers::formatGeneral(sumLat / n) +
                           ") has no UTM zone. Nothing was changed.",
                       "Error");
        return false;
    }

    std::vector<double> u, v, east, northing;
    for (const TCalibrationPoint& p : points) {
        // The common zone is used even for a point across a zone border; otherwise eastings would
        // be measured from different meridians and could not share a line.
        const TUTMPoint utm = LatLonToUTM(zone.Zone, p.Longitude, p.Latitude);
        // Dividing by the resolution turns the position into grid steps: X = 900 at Resolution 90
        // gives 10. The scales are therefore UTM metres per step.
        u.push_back(p.X / double(header.Resolution));
        v.push_back(p.Y / double(header.Resolution));
        east.push_back(utm.Easting);
        northing.push_back(utm.Northing);
    }
    const auto x = FitAxis(u, east);
    const auto y = FitAxis(v, northing);
    if (!x || !y) {
        messages.error("The calibration points need at least two different x and two "
                       "different y positions.",
                       "Error");
        return false;
    }
    header.ZoneNumber = zone.Zone;
    header.Hemisphere = zone.Letter;
    header.ScaleX = x->Scale;
    header.TranslateX = x->Translate;
    header.ScaleY = y->Scale;
    header.TranslateY = y->Translate;
    messages.info("Landscape recalibrated.", "Info");
    return true;
}
