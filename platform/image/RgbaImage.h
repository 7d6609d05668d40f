#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::image {

// A 32-bit picture, rows top to bottom without gaps, each pixel R, G, B, A.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4, 0) {}

    std::uint8_t* pixel(int x, int y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(std::size_t(y) * width + x) * 4];
    }
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

} // namespace platform::image
