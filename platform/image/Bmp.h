#pragma once

#include "platform/image/Bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Windows bitmap files. Reading takes 1, 4 and 8-bit palette files (4 and 8 bits also
// run-length compressed), 16-bit and 32-bit files (plain or with bit-field masks of any width up
// to 32 bits) and 24-bit files, top-down or bottom-up, with the 12-byte header or the 40-byte
// one and its longer forms (52, 56, 108, 124 bytes), and widens them to 24 bits: the header and
// the extent of the pixel data are checked here, Qt decodes the palette and 24-bit pixels, and
// the 16 and 32-bit ones are decoded here, each channel widened to the full 0..255. Writing
// makes 24-bit and 1-bit files, bottom-up.
namespace platform::image {

struct BmpImage {
    Bitmap24 pixels;
    int bitsPerPixel = 0; // as stored in the file
};

// The image, or a message saying why the bytes are not a bitmap this reader takes.
struct BmpReadResult {
    std::optional<BmpImage> image;
    std::string error;

    explicit operator bool() const { return image.has_value(); }
};

BmpReadResult readBmp(std::span<const std::uint8_t> bytes);

// A 24-bit file of the bitmap. Throws std::invalid_argument when its pixel store does not
// match its size.
std::vector<std::uint8_t> writeBmp24(const Bitmap24& bitmap);
// A 1-bit file with the bitmap's two-colour palette; non-zero pixels take entry 1. Throws
// std::invalid_argument when its pixel store does not match its size.
std::vector<std::uint8_t> writeBmp1(const Bitmap1& bitmap);

// Reads the file that path names (in any letter case, with either separator).
BmpReadResult loadBmpFile(std::string_view path);
// Write through a temporary file renamed over path; false when that fails.
bool saveBmp24File(std::string_view path, const Bitmap24& bitmap);
bool saveBmp1File(std::string_view path, const Bitmap1& bitmap);

} // namespace platform::image
