/*
 * Converts airport records between their fixed little-endian file layout and memory. ParseAirports
 * and FormatAirports walk a whole file in steps of kSize and leave each record to Decode and
 * Encode, whose offsets must stay in step. The name is a length byte followed by a fixed buffer,
 * so its text is read through Name, which bounds the length.
 */
#include "landscape_editing/core/AirportRecord.h"

#include "landscape_editing/core/ByteIO.h"

#include <algorithm>

TAirportRecord TAirportRecord::Decode(const std::uint8_t* p) {
    TAirportRecord r;
    // Kept as read, even above kNameMax, so that Encode writes the same byte back and
    // NameLengthValid can judge it.
    r.NameLength = p[0];
    std::copy_n(p + 1, kNameMax, reinterpret_cast<std::uint8_t*>(r.NameBytes.data()));
    r.Latitude = GetLE<float>(p + 36);
    r.Longitude = GetLE<float>(p + 40);
    r.Altitude = GetLE<float>(p + 44);
    r.Direction = GetLE<std::int32_t>(p + 48);
    r.Length = GetLE<std::int32_t>(p + 52);
    r.Width = GetLE<std::int32_t>(p + 56);
    r.Asphalt = p[60];
    // Padding is carried along so that an unedited record is written back with its original bytes.
    std::copy_n(p + 61, 3, r.Padding1.begin());
    r.Frequency = GetLE<float>(p + 64);
    r.PrimaryReversed = p[68];
    r.TowPrimaryLeft = p[69];
    r.TowSecondaryLeft = p[70];
    r.Padding2 = p[71];
    return r;
}

void TAirportRecord::Encode(std::uint8_t* p) const {
    p[0] = NameLength;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(NameBytes.data()), kNameMax, p + 1);
    PutLE(p + 36, Latitude);
    PutLE(p + 40, Longitude);
    PutLE(p + 44, Altitude);
    PutLE(p + 48, Direction);
    PutLE(p + 52, Length);
    PutLE(p + 56, Width);
    p[60] = Asphalt;
    std::copy_n(Padding1.begin(), 3, p + 61);
    PutLE(p + 64, Frequency);
    p[68] = PrimaryReversed;
    p[69] = TowPrimaryLeft;
    p[70] = TowSecondaryLeft;
    p[71] = Padding2;
}

std::string TAirportRecord::Name() const {
    return std::string(NameBytes.data(), std::min<std::size_t>(NameLength, kNameMax));
}

void TAirportRecord::SetName(const std::string& name) {
    const std::size_t n = std::min(name.size(), kNameMax);
    NameLength = static_cast<std::uint8_t>(n);
    // Bytes past the new length keep their old content; Name never reads them, but Encode still
    // writes them.
    std::copy_n(name.data(), n, NameBytes.begin());
}

long double TAirportRecord::DirectionDegrees() const {
    // The limit must match ShowAirport's test for values below 1001. Above it, 109050 gives 9050 *
    // 0.01 = 90.5.
    if (Direction <= 1000)
        return Direction;
    return (static_cast<long double>(Direction) - 100000) * 0.01L;
}

TAirportFile ParseAirports(const TBytes& bytes) {
    TAirportFile file;
    const std::size_t count = bytes.size() / TAirportRecord::kSize;
    // An incomplete record at the end is not decoded, only its size is noted.
    file.TrailingBytes = bytes.size() % TAirportRecord::kSize;
    file.Records.reserve(count);
    for (std::size_t n = 0; n < count; ++n)
        file.Records.push_back(TAirportRecord::Decode(bytes.data() + n * TAirportRecord::kSize));
    return file;
}

// Writes whole records only, so trailing bytes counted by ParseAirports are not reproduced.
TBytes FormatAirports(const std::vector<TAirportRecord>& records) {
    TBytes bytes(records.size() * TAirportRecord::kSize);
    for (std::size_t n = 0; n < records.size(); ++n)
        records[n].Encode(bytes.data() + n * TAirportRecord::kSize);
    return bytes;
}

TAirportRecord NewAirportRecord() {
    TAirportRecord r;
    r.SetName("New");
    r.Frequency = 123.5f;
    return r;
}

bool AirportNameUsableInPath(const TAirportRecord& record) {
    // Checked first because Name would silently shorten an overlong length. Separators, a double
    // dot anywhere and an embedded zero byte are then refused, since each could make a path lead
    // elsewhere or end early.
    if (!record.NameLengthValid())
        return false;
    const std::string name = record.Name();
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}
