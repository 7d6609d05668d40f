// Any bytes through the .apt reader: the whole records it reads write back to the same bytes.
#include "landscape_editing/core/AirportRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TAirportFile file = ParseAirports(TBytes(data, data + size));
    const std::size_t whole = file.Records.size() * TAirportRecord::kSize;
    if (whole + file.TrailingBytes != size || file.TrailingBytes >= TAirportRecord::kSize)
        __builtin_trap();
    const TBytes written = FormatAirports(file.Records);
    if (written.size() != whole || (whole && std::memcmp(written.data(), data, whole) != 0))
        __builtin_trap();
    for (const TAirportRecord& r : file.Records) {
        if (r.Name().size() > TAirportRecord::kNameMax)
            __builtin_trap();
        (void)r.DirectionDegrees();
        (void)AirportNameUsableInPath(r);
    }
    return 0;
}
