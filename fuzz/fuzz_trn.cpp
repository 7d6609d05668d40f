// Any bytes through the terrain grid reader. A grid it takes holds the file's header and
// heights byte for byte (compared as bytes: a NaN resolution is refused, other floats kept).
#include "engine/TRNHeader.h"
#include "landscape_editing/core/TrnFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TTrnGrid grid = ParseTrn({data, size}, "fuzz.trn");
    if (!grid.Error.empty()) {
        if (!grid.Heights.empty())
            __builtin_trap();
        return 0;
    }
    const TTRNHeader& h = grid.Header;
    if (h.Width <= 0 || h.Height <= 0 || h.Width > kMaxTrnSide || h.Height > kMaxTrnSide ||
        grid.Heights.size() != std::size_t(h.Width) * std::size_t(h.Height) ||
        TRNHeaderSize + 2 * grid.Heights.size() > size)
        __builtin_trap();
    const auto header = WriteTRNHeader(h);
    if (std::memcmp(header.data(), data, TRNHeaderSize) != 0 ||
        std::memcmp(grid.Heights.data(), data + TRNHeaderSize, 2 * grid.Heights.size()) != 0)
        __builtin_trap();
    const int top = *std::max_element(grid.Heights.begin(), grid.Heights.end());
    if (grid.MaxHeight != std::max(100, top))
        __builtin_trap();
    return 0;
}
