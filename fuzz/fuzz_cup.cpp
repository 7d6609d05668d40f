// Any text through the .cup turnpoint reader: the first line is the title line that chooses
// the columns, each further line a waypoint, as the landscape reads the file.
#include "landscape_editing/core/KxTurnpoints.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t end = text.find('\n');
    const TCupColumns columns = CupColumnsFromHeader(std::string(text.substr(0, end)));
    for (const int c :
         {columns.Name, columns.Code, columns.Country, columns.Latitude, columns.Longitude,
          columns.Elevation, columns.Style, columns.RunwayDirection, columns.RunwayLength,
          columns.Frequency, columns.Description})
        if (c < 0 || c > 14)
            __builtin_trap();
    while (end != text.npos) {
        const std::size_t start = end + 1;
        end = text.find('\n', start);
        TTurnpointCUP point;
        if (!ParseCupWaypoint(std::string(text.substr(start, end - start)), point, columns))
            continue;
        if (point.Style < 0 || point.Style > 7 || point.RunwayDirection < 0 ||
            point.RunwayDirection > 360)
            __builtin_trap();
    }
    return 0;
}
