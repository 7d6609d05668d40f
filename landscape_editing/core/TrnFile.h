#pragma once

#include "engine/TRNHeader.h"
#include "platform/LargeArray.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The terrain grid of a .trn file: the 36-byte header, then Width columns of Height heights.
struct TTrnGrid {
    TTRNHeader Header;
    platform::LargeArray<std::uint16_t> Heights; // [i * Height + j]
    int MaxHeight = 100;                         // the largest height, at least 100
    std::string Error;                           // set when the file is refused; names the file
};

// The most grid points the editor takes along one side.
inline constexpr std::int32_t kMaxTrnSide = 65536;

// Checks the header (sizes above 0 and at most kMaxTrnSide, resolution finite and above 0)
// and that the file holds the whole grid; fileName is only used in the error text.
TTrnGrid ParseTrn(std::span<const std::uint8_t> bytes, const std::string& fileName);

// The same checks on the file at path, its grid read straight into place a piece at a time, so
// the file is never held twice and each piece is searched for the largest height while it is
// still in the processor's cache. Throws std::runtime_error naming the file when it cannot be
// opened or read.
TTrnGrid ReadTrnFile(const std::string& path);
