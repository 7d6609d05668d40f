#pragma once

#include "landscape_editing/core/FileBytes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The 72-byte record of one airport in a landscape's .apt file. Boolean bytes and padding are
// kept as read, so a loaded record is written back unchanged.
struct TAirportRecord {
    static constexpr std::size_t kSize = 72;
    static constexpr std::size_t kNameMax = 35;

    std::uint8_t NameLength = 0;
    std::array<char, kNameMax> NameBytes{}; // Windows-1252
    float Latitude = 0;
    float Longitude = 0;
    float Altitude = 0;
    std::int32_t Direction = 0; // degrees up to 1000, else 100000 + degrees * 100
    std::int32_t Length = 0;
    std::int32_t Width = 0;
    std::uint8_t Asphalt = 0;
    std::array<std::uint8_t, 3> Padding1{};
    float Frequency = 0; // MHz
    std::uint8_t PrimaryReversed = 0;
    std::uint8_t TowPrimaryLeft = 0;
    std::uint8_t TowSecondaryLeft = 0;
    std::uint8_t Padding2 = 0;

    static TAirportRecord Decode(const std::uint8_t* bytes);
    void Encode(std::uint8_t* bytes) const;

    // The name as stored; a length byte above 35 is cut to the field.
    std::string Name() const;
    // Stores name cut to 35 bytes.
    void SetName(const std::string& name);
    // A length byte above the field marks a damaged record.
    bool NameLengthValid() const { return NameLength <= kNameMax; }

    // Runway direction in degrees, from either stored form.
    long double DirectionDegrees() const;

    friend bool operator==(const TAirportRecord&, const TAirportRecord&) = default;
};

struct TAirportFile {
    std::vector<TAirportRecord> Records;
    std::size_t TrailingBytes = 0; // a partial record at the end, not read
};

TAirportFile ParseAirports(const TBytes& bytes);
TBytes FormatAirports(const std::vector<TAirportRecord>& records);

// A record as "Add" creates it: "New", 123.5 MHz, everything else zero.
TAirportRecord NewAirportRecord();

// True when name can be joined into a path under the Airports folder: no separators, no "..".
bool AirportNameUsableInPath(const TAirportRecord& record);
