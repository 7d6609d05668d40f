#include "platform/image/DdsResize.h"

#include "platform/image/BilinearRows.h"
#include "platform/image/ProcessorExtras.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace platform::image {
namespace {

// The four colours of a BC1 block as R, G, B, A bytes, by index, as squish decodes them: the
// 5:6:5 end colours widened by repeating their top bits, the middle colours by integer
// division, index 3 transparent black when the first colour is not above the second.
void bc1Colours(const std::uint8_t* block, std::uint32_t* colours) {
    const unsigned first = block[0] | block[1] << 8, second = block[2] | block[3] << 8;
    const unsigned r0 = first >> 11, g0 = first >> 5 & 63, b0 = first & 31;
    const unsigned r1 = second >> 11, g1 = second >> 5 & 63, b1 = second & 31;
    const int R0 = int(r0 << 3 | r0 >> 2), G0 = int(g0 << 2 | g0 >> 4), B0 = int(b0 << 3 | b0 >> 2);
    const int R1 = int(r1 << 3 | r1 >> 2), G1 = int(g1 << 2 | g1 >> 4), B1 = int(b1 << 3 | b1 >> 2);
#if defined(__SSE2__)
    // Both ends side by side in 16-bit lanes, and swapped: the middle colours of either kind
    // come out two at a time. x / 3 is (x * 43691) >> 17 for every sum here (below 2^16).
    const __m128i ends =
        _mm_setr_epi16(short(R0), short(G0), short(B0), 255, short(R1), short(G1), short(B1), 255);
    const __m128i swapped = _mm_shuffle_epi32(ends, _MM_SHUFFLE(1, 0, 3, 2));
    __m128i middle;
    if (first > second)
        middle = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(ends, ends), swapped),
                                                _mm_set1_epi16(-21845)),
                                1);
    else // half way, then transparent black
        middle = _mm_unpacklo_epi64(_mm_srli_epi16(_mm_add_epi16(ends, swapped), 1),
                                    _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(colours), _mm_packus_epi16(ends, middle));
#else
    // R, G, B, A bytes in memory order.
    const auto rgba = [](int r, int g, int b, int a) {
        const std::uint8_t bytes[4] = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b),
                                       std::uint8_t(a)};
        std::uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    };
    colours[0] = rgba(R0, G0, B0, 255);
    colours[1] = rgba(R1, G1, B1, 255);
    if (first > second) {
        colours[2] = rgba((2 * R0 + R1) / 3, (2 * G0 + G1) / 3, (2 * B0 + B1) / 3, 255);
        colours[3] = rgba((R0 + 2 * R1) / 3, (G0 + 2 * G1) / 3, (B0 + 2 * B1) / 3, 255);
    } else {
        colours[2] = rgba((R0 + R1) / 2, (G0 + G1) / 2, (B0 + B1) / 2, 255);
        colours[3] = 0;
    }
#endif
}

#if defined(__SSE2__)
// bc1Colours of four blocks in a row at once, each channel of their eight end colours side by
// side in 16-bit lanes (first and second end of each block neighbours).
void bc1Colours4(const std::uint8_t* blocks, std::uint32_t* colours) {
    const __m128i two = _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks))),
        _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16))),
        _MM_SHUFFLE(2, 0, 2, 0)));
    // The ends' 5:6:5 fields widened by repeating their top bits.
    const __m128i r = _mm_srli_epi16(two, 11);
    const __m128i g = _mm_and_si128(_mm_srli_epi16(two, 5), _mm_set1_epi16(63));
    const __m128i b = _mm_and_si128(two, _mm_set1_epi16(31));
    const __m128i R = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    const __m128i G = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
    const __m128i B = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    // Four colours where the first end is above the second (unsigned), in both lanes of a block.
    const __m128i sign = _mm_set1_epi16(-32768);
    const auto swapped = [](__m128i v) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)),
                                   _MM_SHUFFLE(2, 3, 0, 1));
    };
    const __m128i above =
        _mm_cmpgt_epi16(_mm_xor_si128(two, sign), _mm_xor_si128(swapped(two), sign));
    const __m128i odd = _mm_set_epi16(-1, 0, -1, 0, -1, 0, -1, 0);
    const __m128i four =
        _mm_or_si128(_mm_andnot_si128(odd, above), _mm_and_si128(odd, swapped(above)));
    // The middle colours: two thirds of the way from each end (x / 3 is (x * 43691) >> 17),
    // or half way and then transparent black.
    const auto middle = [&](__m128i v) {
        const __m128i other = swapped(v);
        const __m128i thirds = _mm_srli_epi16(
            _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(v, v), other), _mm_set1_epi16(-21845)), 1);
        const __m128i half = _mm_andnot_si128(odd, _mm_srli_epi16(_mm_add_epi16(v, other), 1));
        return _mm_or_si128(_mm_and_si128(four, thirds), _mm_andnot_si128(four, half));
    };
    const __m128i opaque = _mm_set1_epi16(255);
    const __m128i middleAlpha = _mm_andnot_si128(_mm_andnot_si128(four, odd), opaque);
    // R, G, B, A bytes of each colour, then each block's four colours in index order.
    const auto rgba = [](__m128i r, __m128i g, __m128i b, __m128i a, __m128i& low, __m128i& high) {
        const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
        const __m128i ba = _mm_or_si128(b, _mm_slli_epi16(a, 8));
        low = _mm_unpacklo_epi16(rg, ba);
        high = _mm_unpackhi_epi16(rg, ba);
    };
    __m128i endsLow, endsHigh, middleLow, middleHigh;
    rgba(R, G, B, opaque, endsLow, endsHigh);
    rgba(middle(R), middle(G), middle(B), middleAlpha, middleLow, middleHigh);
    __m128i* to = reinterpret_cast<__m128i*>(colours);
    _mm_storeu_si128(to, _mm_unpacklo_epi64(endsLow, middleLow));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi64(endsLow, middleLow));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi64(endsHigh, middleHigh));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi64(endsHigh, middleHigh));
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Byte shuffle controls that pick, for each index byte, the colour of each of its four pixels
// out of a block's four colours side by side.
constexpr auto kPicks = [] {
    std::array<std::array<std::uint8_t, 16>, 256> picks{};
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 16; ++j)
            picks[std::size_t(i)][std::size_t(j)] =
                std::uint8_t(4 * (i >> (2 * (j / 4)) & 3) + j % 4);
    return picks;
}();

// One row of pixels of each block, a shuffle of its colours a row.
__attribute__((target("ssse3"))) void pickShuffled(const std::uint8_t* blocks, std::size_t count,
                                                   const std::uint32_t* colours, int row,
                                                   std::uint8_t* out) {
    for (std::size_t b = 0; b < count; ++b, blocks += 8, colours += 4, out += 16)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out),
            _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPicks[blocks[4 + row]].data()))));
}

#endif

// A row of BC1 blocks decoded into its (up to) four rows of RGBA bytes, each block's colours
// worked out once for its four rows.
class Bc1Rows {
public:
    explicit Bc1Rows(int width)
        : blocks_(std::size_t((width + 3) / 4)), shuffles_(hasByteShuffles()),
          colours_(blocks_ * 4), rows_(words() * 4) {}
    // The rows, stride() bytes apart; the last block's pixels past the width are left over.
    const std::uint8_t* decode(const std::uint8_t* blocks) {
        std::size_t b = 0;
#if defined(__SSE2__)
        for (; b + 4 <= blocks_; b += 4)
            bc1Colours4(blocks + 8 * b, &colours_[4 * b]);
#endif
        for (; b < blocks_; ++b)
            bc1Colours(blocks + 8 * b, &colours_[4 * b]);
        for (int r = 0; r < 4; ++r) {
            std::uint32_t* to = &rows_[std::size_t(r) * words()];
#if defined(__x86_64__) || defined(__i386__)
            if (shuffles_) {
                pickShuffled(blocks, blocks_, colours_.data(), r,
                             reinterpret_cast<std::uint8_t*>(to));
                continue;
            }
#endif
            const std::uint32_t* colours = colours_.data();
            for (std::size_t b = 0; b < blocks_; ++b, to += 4, colours += 4) {
                const unsigned i = blocks[8 * b + 4 + std::size_t(r)];
                to[0] = colours[i & 3];
                to[1] = colours[i >> 2 & 3];
                to[2] = colours[i >> 4 & 3];
                to[3] = colours[i >> 6];
            }
        }
        return reinterpret_cast<const std::uint8_t*>(rows_.data());
    }
    std::size_t stride() const {
        return words() * 4;
    }

private:
    // A row's 32-bit words, with a cache line spare: rows a multiple of 4 KB apart would fall in
    // the same sets of the processor's first cache and push each other out as they are read.
    std::size_t words() const {
        return blocks_ * 4 + 16;
    }

    std::size_t blocks_;
    bool shuffles_;
    std::vector<std::uint32_t> colours_; // four RGBA colours a block
    std::vector<std::uint32_t> rows_;    // four rows, whole blocks wide
};

// The bytes a level of this format and size takes; a level that holds fewer decodes to nothing.
std::size_t levelBytes(DdsFormat format, int width, int height) {
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    switch (format) {
    case DdsFormat::Bc1:
        return (w + 3) / 4 * ((h + 3) / 4) * 8;
    case DdsFormat::Bc2:
    case DdsFormat::Bc3:
        return (w + 3) / 4 * ((h + 3) / 4) * 16;
    case DdsFormat::Rgb24:
        return w * 3 * h;
    case DdsFormat::Rgba32:
        break;
    }
    return w * 4 * h;
}

RgbaImage picture(BilinearRows& rows, int width, int height) {
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.rgba = std::move(rows.pixels());
    return out;
}

} // namespace

RgbaImage resizeBilinear(const DdsPackedLevel& level, int width, int height) {
    return resizeBilinear(
        DdsLevelView{level.format, level.masks, level.width(), level.height(), level.level.bytes},
        width, height);
}

RgbaImage resizeBilinear(const DdsLevelView& level, int width, int height) {
    const int w = level.width, h = level.height;
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0 ||
        level.bytes.size() < levelBytes(level.format, w, h))
        return {};
    BilinearRows rows(w, h, width, height, 4);
    if (level.format == DdsFormat::Bc1) {
        Bc1Rows bc1(w);
        for (int y = 0; y < h; y += 4)
            rows.add(
                bc1.decode(level.bytes.data() + std::size_t(y / 4) * std::size_t((w + 3) / 4) * 8),
                bc1.stride(), std::min(4, h - y));
        return picture(rows, width, height);
    }
    // Other formats pixel by pixel through the sampler, which decodes as decode() does.
    DdsPackedLevel packed;
    packed.format = level.format;
    packed.masks = level.masks;
    packed.level.width = w;
    packed.level.height = h;
    packed.level.bytes.assign(level.bytes.begin(), level.bytes.end());
    DdsLevelSampler sampler(packed);
    std::vector<int> columns(std::size_t(w), 0);
    for (int x = 0; x < w; ++x)
        columns[std::size_t(x)] = x;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w));
    const std::size_t stride = std::size_t(w) * 4;
    std::vector<std::uint8_t> four(stride * BilinearRows::kRowsAtOnce);
    for (int y = 0; y < h; y += BilinearRows::kRowsAtOnce) {
        const int count = std::min(BilinearRows::kRowsAtOnce, h - y);
        for (int r = 0; r < count; ++r) {
            sampler.readRow(y + r, columns.data(), w, argb.data());
            std::uint8_t* row = &four[std::size_t(r) * stride];
            for (std::size_t x = 0; x < std::size_t(w); ++x) {
                const std::uint32_t p = argb[x];
                row[4 * x] = std::uint8_t(p >> 16);
                row[4 * x + 1] = std::uint8_t(p >> 8);
                row[4 * x + 2] = std::uint8_t(p);
                row[4 * x + 3] = std::uint8_t(p >> 24);
            }
        }
        rows.add(four.data(), stride, count);
    }
    return picture(rows, width, height);
}

} // namespace platform::image
