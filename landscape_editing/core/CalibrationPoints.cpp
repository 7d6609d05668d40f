/*
 * Turns CSV lines into calibration points and stops at the first field that is no number, so a
 * caller must test Error: points read before the bad line stay in the result.
 */
#include "landscape_editing/core/CalibrationPoints.h"

#include "engine/KxTextUtils.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <optional>

TCalibrationFile ParseCalibrationPoints(const std::vector<std::string>& lines,
                                        const std::string& fileName) {
    TCalibrationFile file;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; }))
            continue;
        double values[4];
        for (int f = 0; f < 4; ++f) {
            const std::optional<double> v = platform::numbers::parseFloat(GetCSVField(line, f + 1));
            if (!v) {
                file.Error = "\"" + fileName + "\" line " + std::to_string(n + 1) + ": field " +
                             std::to_string(f + 1) + " is not a number.";
                return file;
            }
            values[f] = *v;
        }
        file.Points.push_back({values[0], values[1], values[2], values[3]});
    }
    return file;
}
