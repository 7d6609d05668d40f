#pragma once

#include "platform/image/Dds.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ddstest {

using platform::image::RgbaImage;

// Colours along one line across the picture and alpha down it: block compression, which fits
// a line of colours per block, keeps this close at every level.
inline RgbaImage ramp(int w, int h, bool withAlpha = true) {
    RgbaImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = image.pixel(x, y);
            const int t = 255 * x / std::max(1, w - 1);
            p[0] = std::uint8_t(t);
            p[1] = std::uint8_t(255 - t);
            p[2] = std::uint8_t(64 + t / 2);
            p[3] = withAlpha ? std::uint8_t(255 * y / std::max(1, h - 1)) : 255;
        }
    return image;
}

inline RgbaImage solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                       std::uint8_t a = 255) {
    RgbaImage image(w, h);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = r, image.rgba[i + 1] = g, image.rgba[i + 2] = b, image.rgba[i + 3] = a;
    }
    return image;
}

// Largest difference of any channel; the channel count to compare (3 ignores alpha).
inline int maxDifference(const RgbaImage& a, const RgbaImage& b, int channels = 4) {
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        if (int(i % 4) < channels)
            worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return worst;
}

inline double meanDifference(const RgbaImage& a, const RgbaImage& b, int channels = 4) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        if (int(i % 4) < channels) {
            sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
            ++n;
        }
    return n ? sum / n : 0;
}

} // namespace ddstest
