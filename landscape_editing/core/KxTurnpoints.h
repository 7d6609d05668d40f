#pragma once

#include <string>

// One waypoint line of a .cup turnpoint file.
struct TTurnpointCUP {
    std::string Name;
    std::string Code;
    std::string Country;
    float Latitude = 0;  // degrees, north positive
    float Longitude = 0; // degrees, east positive
    float Elevation = 0; // as written, "m" or "ft", not converted
    int Style = 0;
    int RunwayDirection = 0; // unchanged when the column is empty
    float RunwayLength = 0;  // as written, "m", "nm" or "ml"; unchanged when empty
    float Frequency = 0;     // unchanged when empty
    std::string Description;
};

// Where each field stands in a line (1-based columns; 0: the file has no such column).
// The defaults are the 11 columns of the classic layout.
struct TCupColumns {
    int Name = 1, Code = 2, Country = 3, Latitude = 4, Longitude = 5, Elevation = 6, Style = 7,
        RunwayDirection = 8, RunwayLength = 9, Frequency = 10, Description = 11;
};

// The columns of a file from its title line: a title line of 14 columns that names a runway
// width column ("rwwidth") is taken by name; every other file keeps the classic 11 columns.
TCupColumns CupColumnsFromHeader(const std::string& headerLine);

// True when Line is a valid waypoint; the first failure ends it with false, nothing throws.
bool ParseCupWaypoint(const std::string& Line, TTurnpointCUP& Turnpoint,
                      const TCupColumns& Columns = {});
// "DDMM.mmmN" / "DDMM.mmmS".
bool ParseCupLatitude(const std::string& Text, float& Latitude);
// "DDDMM.mmmE" / "DDDMM.mmmW".
bool ParseCupLongitude(const std::string& Text, float& Longitude);
