#pragma once

#include "engine/KxTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A plane's data file, Planes/<plane>/<plane>.pdt: a fixed 596-byte record followed by a
// 64-character integrity trailer made from the MD5 of the record. The model editor reads only
// the eye position and view pitch of each seat.

inline constexpr std::size_t PlaneDataRecordSize = 596;
inline constexpr std::size_t PlaneDataTrailerSize = 64;
inline constexpr std::size_t PlaneDataFileSize = PlaneDataRecordSize + PlaneDataTrailerSize;

// Offsets in the record of the fields read here: three Singles of the eye position, then one
// of the pitch (radians), per seat.
inline constexpr std::size_t PlaneDataFrontEye = 272, PlaneDataFrontPitch = 284;
inline constexpr std::size_t PlaneDataRearEye = 300, PlaneDataRearPitch = 312;

struct TPlaneData {
    std::array<std::uint8_t, PlaneDataRecordSize> Bytes{};

    float Single(std::size_t Offset) const;
    void SetSingle(std::size_t Offset, float Value);
    TVector3 Eye(bool RearSeat) const;
    float Pitch(bool RearSeat) const;
};

class TPlaneDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The trailer for a record whose MD5 is DigestHex (32 lower-case hexadecimal digits): two
// characters of "0"-"9" and "A"-"Z" per digest character. Readers and writers of plane data
// files share it.
std::string PlaneDataTrailer(std::string_view DigestHex);

// A whole plane data file for Data: the record and its trailer.
std::vector<std::uint8_t> PlaneDataFile(const TPlaneData& Data);

// Checks the bytes of a plane data file and copies its record into Data. A file shorter than
// the record and its trailer raises before anything is copied. Otherwise the record is copied,
// and the trailer read after it must match the digest of every byte but the last 64 (so a
// longer file never passes): "LoadPlaneDataFromFile: File is corrupted." when it does not.
void ReadPlaneData(std::span<const std::uint8_t> File, TPlaneData& Data);

// BaseFolder (the install folder with its separator) + "Planes/<PlaneName>/<PlaneName>.pdt".
std::string PlaneDataPath(const std::string& PlaneName, const std::string& BaseFolder);

// Reads the plane's data file; raises TPlaneDataError ("LoadPlaneDataFromFile: File does not
// exist." for a missing file) as ReadPlaneData does.
void LoadPlaneDataFromFile(const std::string& PlaneName, const std::string& BaseFolder,
                           TPlaneData& Data);
