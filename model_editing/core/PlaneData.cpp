/*
 * Turns a plane's name into its checked record, and a record back into file bytes. Loading
 * resolves the path, reads the whole file and hands the bytes to ReadPlaneData, which recomputes
 * the trailer with the same function PlaneDataFile uses for writing, so both directions stay in
 * step. Failures found in these steps are thrown as TPlaneDataError. The accessors then decode
 * floats straight from the raw record.
 */
#include "model_editing/core/PlaneData.h"

#include "engine/KxChecksum.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::string_view kTrailerAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::size_t kAlphabetSize = kTrailerAlphabet.size();
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Being noreturn, it lets a switch case end in this call without falling into the next case.
[[noreturn]] void planeDataError(const char* What) {
    throw TPlaneDataError(std::string("LoadPlaneDataFromFile: ") + What);
}

} // namespace

float TPlaneData::Single(std::size_t Offset) const {
    std::uint32_t Bits = 0;
    // Starts at the highest byte, so the record is read as little-endian on every host: 00 00 80
    // 3F gives 0x3F800000, which is 1.0. The at() call throws std::out_of_range for an offset
    // above 592.
    for (int k = 3; k >= 0; --k)
        Bits = Bits << 8 | Bytes.at(Offset + std::size_t(k));
    return std::bit_cast<float>(Bits);
}

void TPlaneData::SetSingle(std::size_t Offset, float Value) {
    const auto Bits = std::bit_cast<std::uint32_t>(Value);
    for (std::size_t k = 0; k < 4; ++k)
        Bytes.at(Offset + k) = std::uint8_t(Bits >> (8 * k));
}

TVector3 TPlaneData::Eye(bool RearSeat) const {
    const std::size_t At = RearSeat ? PlaneDataRearEye : PlaneDataFrontEye;
    return {Single(At), Single(At + 4), Single(At + 8)};
}

float TPlaneData::Pitch(bool RearSeat) const {
    return Single(RearSeat ? PlaneDataRearPitch : PlaneDataFrontPitch);
}

std::string PlaneDataTrailer(std::string_view DigestHex) {
    std::string Trailer;
    Trailer.reserve(2 * DigestHex.size());
    for (std::size_t i = 0; i < DigestHex.size(); ++i) {
        // A character outside "0"-"9" and "a"-"f", upper case included, is not found and counts as
        // 15.
        const std::size_t v = std::min(kHexDigits.find(DigestHex[i]), std::size_t(15));
        // The position i enters the sum, so equal digits give different pairs along the trailer.
        // Digit "0" at i = 0 gives 3 and then (33 + 0 + 13) % 36 = 10, the pair "3A".
        const std::size_t First = (v * 5 + i * 7 + 3) % kAlphabetSize;
        const std::size_t Second = (First * 11 + v + 13) % kAlphabetSize;
        Trailer += kTrailerAlphabet[First];
        Trailer += kTrailerAlphabet[Second];
    }
    return Trailer;
}

std::vector<std::uint8_t> PlaneDataFile(const TPlaneData& Data) {
    std::vector<std::uint8_t> File(Data.Bytes.begin(), Data.Bytes.end());
    // The digest must be taken while File holds the record alone, before the trailer is appended.
    const std::string Trailer = PlaneDataTrailer(Md5Hex(File));
    File.insert(File.end(), Trailer.begin(), Trailer.end());
    return File;
}

void ReadPlaneData(std::span<const std::uint8_t> File, TPlaneData& Data) {
    if (File.size() < PlaneDataFileSize)
        planeDataError("File is too short.");
    std::copy_n(File.begin(), PlaneDataRecordSize, Data.Bytes.begin());
    const std::string Expected =
        PlaneDataTrailer(Md5Hex(File.first(File.size() - PlaneDataTrailerSize)));
    const auto Trailer = File.subspan(PlaneDataRecordSize, PlaneDataTrailerSize);
    if (!std::equal(Trailer.begin(), Trailer.end(), Expected.begin(), Expected.end()))
        planeDataError("File is corrupted.");
}

std::string PlaneDataPath(const std::string& PlaneName, const std::string& BaseFolder) {
    return BaseFolder + "Planes/" + PlaneName + "/" + PlaneName + ".pdt";
}

void LoadPlaneDataFromFile(const std::string& PlaneName, const std::string& BaseFolder,
                           TPlaneData& Data) {
    const auto Path = platform::paths::resolveExisting(PlaneDataPath(PlaneName, BaseFolder));
    std::vector<std::uint8_t> File;
    // An unresolved path takes the same branch as something that is not a regular file.
    switch (Path ? platform::readRegularFile(*Path, File) : platform::ReadOutcome::NotAFile) {
    case platform::ReadOutcome::Read:
        break;
    case platform::ReadOutcome::NotAFile:
        planeDataError("File does not exist.");
    case platform::ReadOutcome::OpenFailed:
    case platform::ReadOutcome::ReadFailed:
        planeDataError("File cannot be read.");
    }
    ReadPlaneData(File, Data);
}
