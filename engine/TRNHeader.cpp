/*
 * Converts the terrain header between its 36 stored bytes and the struct, field by field at fixed
 * offsets, so neither struct padding nor the host's byte order matters. Reader and writer mirror
 * each other: an offset changed in one must change in the other. Values are not range-checked, so
 * callers get whatever the bytes hold.
 */
#include "engine/TRNHeader.h"

#include <bit>
#include <cstring>

namespace {

// Each byte is widened to unsigned before shifting, so a top byte of 0x80 or more does not run
// into a sign bit. Bytes 01 02 00 00 give 513.
std::uint32_t getU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void putU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

} // namespace

std::optional<TTRNHeader> ReadTRNHeader(std::span<const std::uint8_t> Bytes) {
    if (Bytes.size() < TRNHeaderSize)
        return std::nullopt;
    const std::uint8_t* p = Bytes.data();
    TTRNHeader h;
    h.Width = std::int32_t(getU32(p));
    h.Height = std::int32_t(getU32(p + 4));
    h.Resolution = std::bit_cast<float>(getU32(p + 8));
    h.ScaleX = std::bit_cast<float>(getU32(p + 12));
    h.ScaleY = std::bit_cast<float>(getU32(p + 16));
    h.TranslateX = std::bit_cast<float>(getU32(p + 20));
    h.TranslateY = std::bit_cast<float>(getU32(p + 24));
    h.ZoneNumber = std::int32_t(getU32(p + 28));
    h.Hemisphere = char(p[32]);
    // Offsets 33 to 35 complete the 36 bytes that the size check guarantees.
    std::memcpy(h.Reserved.data(), p + 33, 3);
    return h;
}

std::array<std::uint8_t, TRNHeaderSize> WriteTRNHeader(const TTRNHeader& Header) {
    std::array<std::uint8_t, TRNHeaderSize> out{};
    std::uint8_t* p = out.data();
    putU32(p, std::uint32_t(Header.Width));
    putU32(p + 4, std::uint32_t(Header.Height));
    putU32(p + 8, std::bit_cast<std::uint32_t>(Header.Resolution));
    putU32(p + 12, std::bit_cast<std::uint32_t>(Header.ScaleX));
    putU32(p + 16, std::bit_cast<std::uint32_t>(Header.ScaleY));
    putU32(p + 20, std::bit_cast<std::uint32_t>(Header.TranslateX));
    putU32(p + 24, std::bit_cast<std::uint32_t>(Header.TranslateY));
    putU32(p + 28, std::uint32_t(Header.ZoneNumber));
    p[32] = std::uint8_t(Header.Hemisphere);
    std::memcpy(p + 33, Header.Reserved.data(), 3);
    return out;
}
