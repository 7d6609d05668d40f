#include "landscape_editing/core/TrnFile.h"

#include "landscape_editing/core/FileBytes.h"
#include "platform/ParallelMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The largest of count heights, at least top.
std::uint16_t Highest(const std::uint16_t* heights, std::size_t count, std::uint16_t top) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // The baseline has only a signed 16-bit maximum: heights are moved down by 32768 for it.
    const __m128i flip = _mm_set1_epi16(-0x8000);
    __m128i lanes[4];
    for (__m128i& l : lanes)
        l = _mm_xor_si128(_mm_set1_epi16(std::int16_t(top)), flip);
    for (; i + 32 <= count; i += 32)
        for (int k = 0; k < 4; ++k)
            lanes[k] = _mm_max_epi16(lanes[k],
                                     _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                       heights + i + std::size_t(8 * k))),
                                                   flip));
    const __m128i all =
        _mm_max_epi16(_mm_max_epi16(lanes[0], lanes[1]), _mm_max_epi16(lanes[2], lanes[3]));
    std::int16_t each[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(each), _mm_xor_si128(all, flip));
    for (const std::int16_t h : each)
        top = std::max(top, std::uint16_t(h));
#endif
    for (; i < count; ++i)
        top = std::max(top, heights[i]);
    return top;
}

void SetMaxHeight(TTrnGrid& grid, std::uint16_t top) {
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
    SetMaxHeight(grid, Highest(grid.Heights.data(), points, 0));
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
    // Read on every processor, two megabytes a piece: each is searched for its largest height
    // while it is still in the cache the system copied it through, and the memory it lands in
    // is first touched, and cleared by the system, on the processor that reads it.
    constexpr std::size_t kPiece = std::size_t(1) << 20; // heights
    std::uint16_t top = 0;
    platform::parallelMapInOrder(
        (points + kPiece - 1) / kPiece, platform::processorCount(),
        [&](std::size_t piece) {
            const std::size_t first = piece * kPiece, count = std::min(kPiece, points - first);
            if (file.ReadAt(TRNHeaderSize + 2 * std::uint64_t(first), grid.Heights.data() + first,
                            2 * count) != 2 * count)
                throw std::runtime_error("Cannot read \"" + path + "\": it ended early.");
            return Highest(grid.Heights.data() + first, count, 0);
        },
        [&top](std::size_t, std::uint16_t highest) { top = std::max(top, highest); }, [] {});
    SetMaxHeight(grid, top);
    return grid;
}
