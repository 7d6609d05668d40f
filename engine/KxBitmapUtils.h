#pragma once

#include "platform/image/Bitmap.h"

#include <array>
#include <cstdint>
#include <stdexcept>

// Bitmap helpers of the engine core. A Bitmap24 whose pixel store does not match its size is
// not a 24-bit bitmap: the helpers raise TBitmapFormatError for it, with the message naming
// the helper.

struct TBitmapFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Half the width and height (an odd last row or column is dropped); each channel the sum of
// its 2 x 2 block shifted right by 2.
platform::image::Bitmap24 MakeMipMap24(const platform::image::Bitmap24& Bitmap);
// Half the width and height; each pixel a copy of source pixel (2x, 2y).
platform::image::Bitmap24 MakeMipMap(const platform::image::Bitmap24& Bitmap);
// Colour of pixel (X, Y) as B + G * 256 + R * 65536. A pixel outside the bitmap raises
// std::out_of_range.
std::uint32_t ScanLineColor24Bit(const platform::image::Bitmap24& Bitmap, int X, int Y);

// Two palette entries (0x00RRGGBB, the form of Bitmap1's palette) from two colours that hold
// red in their lowest byte, then green, then blue.
using TTwoColorPalette = std::array<std::uint32_t, 2>;
TTwoColorPalette CreateTwoColorPalette(std::uint32_t Color0, std::uint32_t Color1);

// A 1-bit bitmap of the same size with the given palette whose rows take, bit by bit (most
// significant bit first), the first ceil(width / 8) bytes of the source's rows.
platform::image::Bitmap1 ConvertToMonochrome(const platform::image::Bitmap24& Bitmap,
                                             const TTwoColorPalette& Palette);
