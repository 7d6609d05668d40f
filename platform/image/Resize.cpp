#include "platform/image/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The source samples and weights that make each target sample along one axis: target i takes
// count[i] samples from first[i] on, in index and weight.
struct Taps {
    std::vector<int> first, count;
    std::vector<int> index;
    std::vector<float> weight;
};

Taps triangleTaps(int sourceSize, int targetSize) {
    const double scale = double(targetSize) / sourceSize;
    const double squeeze = std::min(scale, 1.0); // widen the filter when shrinking
    const double support = 1.0 / squeeze;
    Taps taps;
    taps.first.resize(targetSize);
    taps.count.resize(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) / scale;
        const int first = int(std::floor(centre - support));
        const int last = int(std::ceil(centre + support));
        double total = 0;
        taps.first[i] = int(taps.index.size());
        for (int j = first; j <= last; ++j) {
            const double w = 1.0 - std::abs(j + 0.5 - centre) * squeeze;
            if (w <= 0)
                continue;
            taps.index.push_back(std::clamp(j, 0, sourceSize - 1));
            taps.weight.push_back(float(w));
            total += w;
        }
        taps.count[i] = int(taps.index.size()) - taps.first[i];
        for (std::size_t k = std::size_t(taps.first[i]); k < taps.weight.size(); ++k)
            taps.weight[k] = float(taps.weight[k] / total);
    }
    return taps;
}

// std::lround clamped to a byte, without the library call: the fraction of a float below 2^23
// is exact, so comparing it with one half rounds as lround does.
std::uint8_t toByte(float v) {
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    const int whole = int(v);
    return std::uint8_t(whole + (v - float(whole) >= 0.5f));
}

// The sums run in the same order for every channel count, so the bytes do not depend on it.
template <int Ch> void bilinearOf(const Plane& src, int width, int height, std::uint8_t* out) {
    const Taps across = triangleTaps(src.width, width);
    const Taps down = triangleTaps(src.height, height);
    // Horizontal pass into floats, then the vertical pass into bytes.
    std::vector<float> wide(std::size_t(width) * src.height * Ch);
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* row = src.data + std::size_t(y) * src.width * Ch;
        float* dst = &wide[std::size_t(y) * width * Ch];
        for (int x = 0; x < width; ++x, dst += Ch) {
            const int* index = &across.index[std::size_t(across.first[x])];
            const float* weight = &across.weight[std::size_t(across.first[x])];
#if defined(__SSE2__)
            if constexpr (Ch == 4) {
                // The four channels side by side: each still one product and one sum a tap.
                const __m128i zero = _mm_setzero_si128();
                __m128 sum = _mm_setzero_ps();
                for (int k = 0; k < across.count[x]; ++k) {
                    std::int32_t bytes;
                    std::memcpy(&bytes, row + std::size_t(index[k]) * 4, 4);
                    const __m128i pixel =
                        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
                    sum =
                        _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weight[k]), _mm_cvtepi32_ps(pixel)));
                }
                _mm_storeu_ps(dst, sum);
                continue;
            }
#endif
            float sum[Ch] = {};
            for (int k = 0; k < across.count[x]; ++k) {
                const std::uint8_t* p = row + std::size_t(index[k]) * Ch;
                for (int c = 0; c < Ch; ++c)
                    sum[c] += weight[k] * float(p[c]);
            }
            std::copy_n(sum, Ch, dst);
        }
    }
    const std::size_t n = std::size_t(width) * Ch;
    std::vector<float> sum(n);
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int k = down.first[y]; k < down.first[y] + down.count[y]; ++k) {
            const float w = down.weight[std::size_t(k)];
            const float* row = &wide[std::size_t(down.index[std::size_t(k)]) * n];
            float* to = sum.data();
            std::size_t i = 0;
#if defined(__SSE2__)
            const __m128 ws = _mm_set1_ps(w);
            for (; i + 4 <= n; i += 4)
                _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i),
                                                 _mm_mul_ps(ws, _mm_loadu_ps(row + i))));
#endif
            for (; i < n; ++i)
                to[i] += w * row[i];
        }
        std::size_t i = 0;
#if defined(__SSE2__)
        // toByte four at a time; packing saturates below 0 and above 255 as the clamp does.
        for (; i + 4 <= n; i += 4, out += 4) {
            const __m128 v = _mm_loadu_ps(&sum[i]);
            __m128i whole = _mm_cvttps_epi32(v);
            const __m128 half =
                _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
            whole = _mm_sub_epi32(whole, _mm_castps_si128(half)); // true is -1
            const __m128i bytes =
                _mm_packus_epi16(_mm_packs_epi32(whole, whole), _mm_setzero_si128());
            const std::int32_t four = _mm_cvtsi128_si32(bytes);
            std::memcpy(out, &four, 4);
        }
#endif
        out = std::transform(sum.begin() + std::ptrdiff_t(i), sum.end(), out, toByte);
    }
}

void bilinear(const Plane& src, int width, int height, std::uint8_t* out) {
    if (src.channels == 4)
        bilinearOf<4>(src, width, height, out);
    else
        bilinearOf<3>(src, width, height, out);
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
