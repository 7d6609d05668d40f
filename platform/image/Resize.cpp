#include "platform/image/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::image {
namespace {

// Pixels of any channel count, rows packed, as both picture types store them.
struct Plane {
    int width;
    int height;
    int channels;
    const std::uint8_t* data;
};

void nearest(const Plane& src, int width, int height, std::uint8_t* out) {
    std::vector<int> xs(width);
    for (int x = 0; x < width; ++x)
        xs[x] = int((std::int64_t(x) * 2 + 1) * src.width / (std::int64_t(width) * 2));
    const std::size_t ch = src.channels;
    for (int y = 0; y < height; ++y) {
        const int sy = int((std::int64_t(y) * 2 + 1) * src.height / (std::int64_t(height) * 2));
        const std::uint8_t* row = src.data + std::size_t(sy) * src.width * ch;
        for (int x = 0; x < width; ++x, out += ch)
            std::copy_n(row + xs[x] * ch, ch, out);
    }
}

// The source samples and weights that make one target sample along one axis.
struct Taps {
    std::vector<int> index;
    std::vector<float> weight;
};

std::vector<Taps> triangleTaps(int sourceSize, int targetSize) {
    const double scale = double(targetSize) / sourceSize;
    const double squeeze = std::min(scale, 1.0); // widen the filter when shrinking
    const double support = 1.0 / squeeze;
    std::vector<Taps> taps(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) / scale;
        const int first = int(std::floor(centre - support));
        const int last = int(std::ceil(centre + support));
        double total = 0;
        for (int j = first; j <= last; ++j) {
            const double w = 1.0 - std::abs(j + 0.5 - centre) * squeeze;
            if (w <= 0)
                continue;
            taps[i].index.push_back(std::clamp(j, 0, sourceSize - 1));
            taps[i].weight.push_back(float(w));
            total += w;
        }
        for (float& w : taps[i].weight)
            w = float(w / total);
    }
    return taps;
}

std::uint8_t toByte(float v) {
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

void bilinear(const Plane& src, int width, int height, std::uint8_t* out) {
    const int ch = src.channels;
    const auto across = triangleTaps(src.width, width);
    const auto down = triangleTaps(src.height, height);
    // Horizontal pass into floats, then the vertical pass into bytes.
    std::vector<float> wide(std::size_t(width) * src.height * ch);
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* row = src.data + std::size_t(y) * src.width * ch;
        float* dst = &wide[std::size_t(y) * width * ch];
        for (int x = 0; x < width; ++x, dst += ch) {
            const Taps& t = across[x];
            for (std::size_t k = 0; k < t.index.size(); ++k)
                for (int c = 0; c < ch; ++c)
                    dst[c] += t.weight[k] * row[std::size_t(t.index[k]) * ch + c];
        }
    }
    std::vector<float> sum(std::size_t(width) * ch);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        const Taps& t = down[y];
        for (std::size_t k = 0; k < t.index.size(); ++k) {
            const float* row = &wide[std::size_t(t.index[k]) * width * ch];
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += t.weight[k] * row[i];
        }
        out = std::transform(sum.begin(), sum.end(), out, toByte);
    }
}

using Pixels = std::vector<std::uint8_t>;

template <class Picture, class Resampler>
Picture resize(const Picture& source, Pixels Picture::*pixels, int channels, int width, int height,
               Resampler resample) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return Picture();
    Picture result(width, height);
    resample(Plane{source.width, source.height, channels, (source.*pixels).data()}, width, height,
             (result.*pixels).data());
    return result;
}

} // namespace

RgbaImage resizeNearest(const RgbaImage& source, int width, int height) {
    return resize(source, &RgbaImage::rgba, 4, width, height, nearest);
}

RgbaImage resizeBilinear(const RgbaImage& source, int width, int height) {
    return resize(source, &RgbaImage::rgba, 4, width, height, bilinear);
}

Bitmap24 resizeNearest(const Bitmap24& source, int width, int height) {
    return resize(source, &Bitmap24::bgr, 3, width, height, nearest);
}

Bitmap24 resizeBilinear(const Bitmap24& source, int width, int height) {
    return resize(source, &Bitmap24::bgr, 3, width, height, bilinear);
}

} // namespace platform::image
