/*
 * Shrinks 24-bit bitmaps, reads single pixels and builds 1-bit bitmaps. The functions that take a
 * Bitmap24 pass it through require24Bit before touching a pixel, so the loops behind them can rely
 * on a store of exactly width * height * 3 bytes. Both mipmap functions share halved() and differ
 * only in the channel function they hand it.
 */
#include "engine/KxBitmapUtils.h"

#include <string>

using platform::image::Bitmap1;
using platform::image::Bitmap24;

namespace {

void require24Bit(const Bitmap24& b, const char* helper) {
    // The signs are tested first because a negative size cast to std::size_t would become a huge
    // number.
    const bool ok = b.width >= 0 && b.height >= 0 &&
                    b.bgr.size() == std::size_t(b.width) * std::size_t(b.height) * 3;
    if (!ok)
        throw TBitmapFormatError(std::string(helper) + " -> Bitmap format must 24 bit");
}

// Swaps the lowest and third bytes and clears the top one: 0x00112233 becomes 0x00332211.
std::uint32_t toRgb(std::uint32_t color) {
    return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

// Half the size, dropping an odd last row or column; channel(x, y, k) gives channel k of the
// pixel whose 2 x 2 block starts at source pixel (x, y).
template <typename Channel> Bitmap24 halved(const Bitmap24& source, Channel channel) {
    // A 5 x 3 source gives 2 x 1. As x < width / 2, column 2x + 1 still lies inside the source,
    // and rows work alike; a side of 1 gives 0 and an empty result.
    Bitmap24 out(source.width / 2, source.height / 2);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            std::uint8_t* o = out.pixel(x, y);
            for (int k = 0; k < 3; ++k)
                o[k] = std::uint8_t(channel(2 * x, 2 * y, k));
        }
    return out;
}

} // namespace

Bitmap24 MakeMipMap24(const Bitmap24& Bitmap) {
    require24Bit(Bitmap, "MakeMipMap24");
    return halved(Bitmap, [&](int x, int y, int k) {
        // The sum is an int, at most 4 * 255 = 1020, so the shift brings it back to 255 or less.
        // It rounds down: 10 + 11 + 11 + 11 = 43 gives 10.
        return (Bitmap.pixel(x, y)[k] + Bitmap.pixel(x + 1, y)[k] + Bitmap.pixel(x, y + 1)[k] +
                Bitmap.pixel(x + 1, y + 1)[k]) >>
               2;
    });
}

Bitmap24 MakeMipMap(const Bitmap24& Bitmap) {
    require24Bit(Bitmap, "MakeMipMap");
    return halved(Bitmap, [&](int x, int y, int k) { return Bitmap.pixel(x, y)[k]; });
}

std::uint32_t ScanLineColor24Bit(const Bitmap24& Bitmap, int X, int Y) {
    require24Bit(Bitmap, "ScanLineColor24Bit");
    if (X < 0 || Y < 0 || X >= Bitmap.width || Y >= Bitmap.height)
        throw std::out_of_range("ScanLineColor24Bit -> pixel " + std::to_string(X) + ", " +
                                std::to_string(Y) + " lies outside the bitmap");
    const std::uint8_t* p = Bitmap.pixel(X, Y);
    return p[0] + p[1] * 256u + p[2] * 65536u;
}

TTwoColorPalette CreateTwoColorPalette(std::uint32_t Color0, std::uint32_t Color1) {
    return {toRgb(Color0), toRgb(Color1)};
}

Bitmap1 ConvertToMonochrome(const Bitmap24& Bitmap, const TTwoColorPalette& Palette) {
    require24Bit(Bitmap, "ConvertToMonochrome");
    Bitmap1 out(Bitmap.width, Bitmap.height);
    out.palette[0] = Palette[0];
    out.palette[1] = Palette[1];
    for (int y = 0; y < out.height; ++y) {
        // ceil(width / 8) <= 3 * width: the bytes always lie inside the source row.
        const std::uint8_t* row = Bitmap.pixel(0, y);
        // Pixel x = 10 takes bit 7 - 2 = 5 of row byte 1.
        for (int x = 0; x < out.width; ++x)
            out.at(x, y) = std::uint8_t(row[x / 8] >> (7 - x % 8) & 1);
    }
    return out;
}
