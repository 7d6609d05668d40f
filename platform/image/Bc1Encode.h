#pragma once

#include <cstdint>

namespace platform::image {

// One BC1 block of 4 x 4 RGBA pixels (row by row, 64 bytes), of which only those whose bit is
// set in mask (bit y * 4 + x) count, written as 8 bytes. Pixels whose alpha is below 128 become
// transparent, as in every BC1 writer. The end colours are the ends of the pixels' spread along
// their main colour axis, each pixel takes the nearest of the block's colours: close to the range
// fit and several times quicker, for pictures that are made again whenever they are needed.
void encodeBc1Quick(const std::uint8_t* rgba, unsigned mask, std::uint8_t* block);

} // namespace platform::image
