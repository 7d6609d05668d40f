#pragma once

#include <cstdint>
#include <vector>

namespace platform::image {

// A 24-bit picture, rows top to bottom, each pixel B, G, R (the order of a BMP's pixels).
struct Bitmap24 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr; // width * height * 3

    Bitmap24() = default;
    Bitmap24(int w, int h) : width(w), height(h), bgr(std::size_t(w) * std::size_t(h) * 3, 0) {}

    std::uint8_t* pixel(int x, int y) { return &bgr[(std::size_t(y) * width + x) * 3]; }
    const std::uint8_t* pixel(int x, int y) const { return &bgr[(std::size_t(y) * width + x) * 3]; }
    bool empty() const { return width <= 0 || height <= 0; }
};

// A 1-bit picture with a two-entry palette; one byte per pixel in memory (0 or 1).
struct Bitmap1 {
    int width = 0;
    int height = 0;
    std::uint32_t palette[2] = {0x000000, 0xFFFFFF}; // 0x00RRGGBB
    std::vector<std::uint8_t> bits;                 // width * height, 0 or 1

    Bitmap1() = default;
    Bitmap1(int w, int h) : width(w), height(h), bits(std::size_t(w) * std::size_t(h), 0) {}

    std::uint8_t& at(int x, int y) { return bits[std::size_t(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return bits[std::size_t(y) * width + x]; }
};

} // namespace platform::image
