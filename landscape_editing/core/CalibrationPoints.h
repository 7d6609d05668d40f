#pragma once

#include <string>
#include <vector>

// A point whose landscape position and latitude/longitude are both known.
struct TCalibrationPoint {
    double X = 0, Y = 0;                // landscape metres
    double Latitude = 0, Longitude = 0; // degrees
};

struct TCalibrationFile {
    std::vector<TCalibrationPoint> Points;
    std::string Error; // the first malformed line, with the file's name and the line number
};

// "x,y,latitude,longitude" per line, "." as the decimal separator; blank lines are skipped.
TCalibrationFile ParseCalibrationPoints(const std::vector<std::string>& lines,
                                        const std::string& fileName);
