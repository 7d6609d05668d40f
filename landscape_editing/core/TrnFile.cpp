#include "landscape_editing/core/TrnFile.h"

#include "landscape_editing/core/FileBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

// Why a file of this header and byte count is refused, or empty when it holds a whole grid.
std::string TrnRefusal(const std::optional<TTRNHeader>& header, std::uint64_t size) {
    if (!header)
        return "is shorter than its 36-byte header (" + std::to_string(size) + " bytes).";
    const TTRNHeader& h = *header;
    if (h.Width <= 0 || h.Height <= 0 || h.Width > kMaxTrnSide || h.Height > kMaxTrnSide)
        return "has a grid of " + std::to_string(h.Width) + " x " + std::to_string(h.Height) +
               " points; each side must lie in 1.." + std::to_string(kMaxTrnSide) + ".";
    if (!std::isfinite(h.Resolution) || h.Resolution <= 0)
        return "has a resolution of " + std::to_string(h.Resolution) +
               " m; it must be a finite number above 0.";
    const std::uint64_t needed =
        TRNHeaderSize + 2 * std::uint64_t(h.Width) * std::uint64_t(h.Height);
    if (size < needed)
        return "holds " + std::to_string(size) + " bytes; a grid of " + std::to_string(h.Width) +
               " x " + std::to_string(h.Height) + " points needs " + std::to_string(needed) + ".";
    return {};
}

void SetMaxHeight(TTrnGrid& grid) {
    const std::uint16_t top = *std::max_element(grid.Heights.begin(), grid.Heights.end());
    grid.MaxHeight = std::max<int>(100, top);
}

} // namespace

TTrnGrid ParseTrn(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    TTrnGrid grid;
    const std::optional<TTRNHeader> header = ReadTRNHeader(bytes);
    if (std::string why = TrnRefusal(header, bytes.size()); !why.empty()) {
        grid.Error = "\"" + fileName + "\" " + why;
        return grid;
    }
    grid.Header = *header;
    const std::size_t points = std::size_t(header->Width) * std::size_t(header->Height);
    grid.Heights.resize(points);
    std::memcpy(grid.Heights.data(), bytes.data() + TRNHeaderSize, 2 * points);
    SetMaxHeight(grid);
    return grid;
}

TTrnGrid ReadTrnFile(const std::string& path) {
    TFileReader file(path);
    std::uint8_t head[TRNHeaderSize];
    const std::size_t got = file.Read(head, sizeof head);
    TTrnGrid grid;
    const std::optional<TTRNHeader> header = ReadTRNHeader(std::span(head, got));
    if (std::string why = TrnRefusal(header, file.Size()); !why.empty()) {
        grid.Error = "\"" + path + "\" " + why;
        return grid;
    }
    grid.Header = *header;
    const std::size_t points = std::size_t(header->Width) * std::size_t(header->Height);
    grid.Heights.resize(points);
    if (file.Read(grid.Heights.data(), 2 * points) != 2 * points)
        throw std::runtime_error("Cannot read \"" + path + "\": it ended early.");
    SetMaxHeight(grid);
    return grid;
}
