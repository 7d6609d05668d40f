#include "landscape_editing/core/TrnFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TTrnGrid ParseTrn(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    TTrnGrid grid;
    const auto refuse = [&](const std::string& why) {
        grid.Error = "\"" + fileName + "\" " + why;
        return grid;
    };
    const std::optional<TTRNHeader> header = ReadTRNHeader(bytes);
    if (!header)
        return refuse("is shorter than its 36-byte header (" + std::to_string(bytes.size()) +
                      " bytes).");
    const TTRNHeader& h = *header;
    if (h.Width <= 0 || h.Height <= 0 || h.Width > kMaxTrnSide || h.Height > kMaxTrnSide)
        return refuse("has a grid of " + std::to_string(h.Width) + " x " +
                      std::to_string(h.Height) + " points; each side must lie in 1.." +
                      std::to_string(kMaxTrnSide) + ".");
    if (!std::isfinite(h.Resolution) || h.Resolution <= 0)
        return refuse("has a resolution of " + std::to_string(h.Resolution) +
                      " m; it must be a finite number above 0.");
    const std::uint64_t points = std::uint64_t(h.Width) * std::uint64_t(h.Height);
    const std::uint64_t needed = TRNHeaderSize + 2 * points;
    if (bytes.size() < needed)
        return refuse("holds " + std::to_string(bytes.size()) + " bytes; a grid of " +
                      std::to_string(h.Width) + " x " + std::to_string(h.Height) +
                      " points needs " + std::to_string(needed) + ".");
    grid.Header = h;
    grid.Heights.resize(points);
    std::memcpy(grid.Heights.data(), bytes.data() + TRNHeaderSize, 2 * points);
    const std::uint16_t top = *std::max_element(grid.Heights.begin(), grid.Heights.end());
    grid.MaxHeight = std::max<int>(100, top);
    return grid;
}
