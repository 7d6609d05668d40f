#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The 36-byte header of a .trn terrain file (little-endian). Width and Height count grid
// points; Resolution is metres between them; ScaleX/ScaleY and TranslateX/TranslateY turn
// grid metres into UTM metres of zone ZoneNumber; Hemisphere is 'S' for the southern one.
struct TTRNHeader {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    float Resolution = 0;
    float ScaleX = 0;
    float ScaleY = 0;
    float TranslateX = 0;
    float TranslateY = 0;
    std::int32_t ZoneNumber = 0;
    char Hemisphere = 0;
    // Kept only to be written back as read.
    std::array<std::uint8_t, 3> Reserved{};

    friend bool operator==(const TTRNHeader&, const TTRNHeader&) = default;
};

inline constexpr std::size_t TRNHeaderSize = 36;

// The header at the start of Bytes; nothing when fewer than 36 bytes are given.
std::optional<TTRNHeader> ReadTRNHeader(std::span<const std::uint8_t> Bytes);

// The 36 bytes of the header, as stored at the start of a .trn file.
std::array<std::uint8_t, TRNHeaderSize> WriteTRNHeader(const TTRNHeader& Header);
