#include "platform/image/Bc1Encode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::image {
namespace {

struct Colour {
    int r, g, b;
};

// A colour of 0..255 channels to 5:6:5 bits, each channel rounded to the nearest step.
unsigned pack565(int r, int g, int b) {
    return unsigned((r * 31 + 127) / 255) << 11 | unsigned((g * 63 + 127) / 255) << 5 |
           unsigned((b * 31 + 127) / 255);
}

// 5:6:5 bits widened as decoders widen them, by repeating their top bits.
Colour unpack565(unsigned v) {
    const int r = int(v >> 11 & 31), g = int(v >> 5 & 63), b = int(v & 31);
    return {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
}

// For each channel value and each way of mixing the ends (two thirds of the way from the second
// end with four colours, half way with three), the two end values (5 or 6 bits) whose mix, as
// decoders work it out, comes nearest to it: a block of one colour then keeps it within a step,
// where rounding it to 5:6:5 bits would be off by up to four.
struct OneColour {
    std::uint8_t first[2][256], second[2][256], error[2][256];
    explicit OneColour(int bits) {
        const int top = (1 << bits) - 1;
        const auto widen = [bits](int v) { return v << (8 - bits) | v >> (2 * bits - 8); };
        for (int half = 0; half < 2; ++half) {
            // Each mix the ends can make, with the ends that make it, then each value's nearest.
            int made[256];
            std::fill_n(made, 256, -1);
            for (int a = 0; a <= top; ++a)
                for (int b = 0; b <= top; ++b) {
                    const int mix =
                        half ? (widen(a) + widen(b)) / 2 : (2 * widen(a) + widen(b)) / 3;
                    if (made[mix] < 0)
                        made[mix] = a << 8 | b;
                }
            for (int value = 0; value < 256; ++value)
                for (int d = 0;; ++d) {
                    const int near = value - d >= 0 && made[value - d] >= 0    ? value - d
                                     : value + d < 256 && made[value + d] >= 0 ? value + d
                                                                               : -1;
                    if (near < 0)
                        continue;
                    first[half][value] = std::uint8_t(made[near] >> 8);
                    second[half][value] = std::uint8_t(made[near]);
                    error[half][value] = std::uint8_t(d);
                    break;
                }
        }
    }
};

void put(std::uint8_t* block, unsigned first, unsigned second, std::uint32_t indices) {
    block[0] = std::uint8_t(first);
    block[1] = std::uint8_t(first >> 8);
    block[2] = std::uint8_t(second);
    block[3] = std::uint8_t(second >> 8);
    for (int k = 0; k < 4; ++k)
        block[4 + k] = std::uint8_t(indices >> (8 * k));
}

// The first pixel a mask holds.
int first0(unsigned mask) {
    int i = 0;
    while (!(mask >> i & 1))
        ++i;
    return i;
}

// A block of the one colour (r, g, b), every pixel counting and opaque.
void putOneColour(std::uint8_t* block, int r, int g, int b) {
    static const OneColour five(5), six(6);
    const auto squared = [&](int half) {
        const int er = five.error[half][r], eg = six.error[half][g], eb = five.error[half][b];
        return er * er + eg * eg + eb * eb;
    };
    const int half = squared(1) < squared(0) ? 1 : 0;
    unsigned first = unsigned(five.first[half][r]) << 11 | unsigned(six.first[half][g]) << 5 |
                     five.first[half][b];
    unsigned second = unsigned(five.second[half][r]) << 11 | unsigned(six.second[half][g]) << 5 |
                      five.second[half][b];
    // Four colours want the first end above the second, three not above it; index 2 is the mix
    // either way once the ends are in that order (swapping the ends of four colours moves it to
    // index 3). Equal ends give three colours, all of them the end.
    unsigned index = 2;
    if (half ? first > second : first < second) {
        std::swap(first, second);
        index = half ? 2 : 3;
    }
    put(block, first, second, index * 0x55555555u);
}

} // namespace

// Four lanes of floats or whole numbers, for the sixteen pixels four at a time (SSE2 on x86).
using Floats = float __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));
using Bits = std::uint32_t __attribute__((vector_size(16)));

float total(Floats v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

void encodeBc1Quick(const std::uint8_t* rgba, unsigned mask, std::uint8_t* block) {
    // Each channel of the pixels four at a time, and which pixels count: all ones where one does.
    Floats r[4], g[4], b[4];
    Ints in[4];
    for (int q = 0; q < 4; ++q) {
        Bits pixels;
        std::memcpy(&pixels, rgba + 16 * q, 16);
        r[q] = __builtin_convertvector(pixels & 255, Floats);
        g[q] = __builtin_convertvector(pixels >> 8 & 255, Floats);
        b[q] = __builtin_convertvector(pixels >> 16 & 255, Floats);
        const Bits counts =
            Bits{mask >> (4 * q), mask >> (4 * q + 1), mask >> (4 * q + 2), mask >> (4 * q + 3)} &
            1;
        in[q] = Ints(counts != 0 && (pixels >> 24) >= 128);
    }
    unsigned opaque = 0;
    for (int q = 0; q < 4; ++q)
        for (int l = 0; l < 4; ++l)
            opaque |= unsigned(in[q][l] & 1) << (4 * q + l);
    if (opaque == 0) { // nothing but transparent pixels: both colours black, every index 3
        put(block, 0, 0, 0xFFFFFFFFu);
        return;
    }
    const auto only = [&](Floats v, int q) { return Floats(Ints(v) & in[q]); };
    Floats sums[3] = {};
    for (int q = 0; q < 4; ++q) {
        sums[0] += only(r[q], q);
        sums[1] += only(g[q], q);
        sums[2] += only(b[q], q);
    }
    const int one = first0(opaque);
    const float first[3] = {r[one / 4][one % 4], g[one / 4][one % 4], b[one / 4][one % 4]};
    if (opaque == mask) {
        Ints differ = {};
        for (int q = 0; q < 4; ++q)
            differ |= in[q] & Ints(r[q] != first[0] || g[q] != first[1] || b[q] != first[2]);
        if (!(differ[0] | differ[1] | differ[2] | differ[3])) {
            putOneColour(block, int(first[0]), int(first[1]), int(first[2]));
            return;
        }
    }
    const float count = float(std::popcount(opaque));
    const float mean[3] = {total(sums[0]) / count, total(sums[1]) / count, total(sums[2]) / count};
    // The spread about the mean.
    Floats dr[4], dg[4], db[4], cov[6] = {}; // rr, rg, rb, gg, gb, bb
    for (int q = 0; q < 4; ++q) {
        dr[q] = only(r[q] - mean[0], q), dg[q] = only(g[q] - mean[1], q);
        db[q] = only(b[q] - mean[2], q);
        cov[0] += dr[q] * dr[q], cov[1] += dr[q] * dg[q], cov[2] += dr[q] * db[q];
        cov[3] += dg[q] * dg[q], cov[4] += dg[q] * db[q], cov[5] += db[q] * db[q];
    }
    const float c[3][3] = {{total(cov[0]), total(cov[1]), total(cov[2])},
                           {total(cov[1]), total(cov[3]), total(cov[4])},
                           {total(cov[2]), total(cov[4]), total(cov[5])}};
    // The main axis by a few power steps from the column of the largest variance.
    int largest = 0;
    for (int k = 1; k < 3; ++k)
        if (c[k][k] > c[largest][largest])
            largest = k;
    float axis[3] = {c[0][largest], c[1][largest], c[2][largest]};
    for (int step = 0; step < 4; ++step) {
        float next[3];
        for (int k = 0; k < 3; ++k)
            next[k] = c[k][0] * axis[0] + c[k][1] * axis[1] + c[k][2] * axis[2];
        const float size = std::max({std::fabs(next[0]), std::fabs(next[1]), std::fabs(next[2])});
        if (!(size > 0))
            break;
        for (int k = 0; k < 3; ++k)
            axis[k] = next[k] / size;
    }
    // The ends of the spread along the axis, on the line through the mean: a better fit than
    // the pixels at the ends, which lie off the line. Pixels that do not count sit at the mean.
    const float length2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    Floats low = {}, high = {};
    for (int q = 0; q < 4; ++q) {
        const Floats t = dr[q] * axis[0] + dg[q] * axis[1] + db[q] * axis[2];
        low = t < low ? t : low;
        high = t > high ? t : high;
    }
    const auto end = [&](float t) {
        const auto channel = [&](int k) {
            const float v = length2 > 0 ? mean[k] + t / length2 * axis[k] : mean[k];
            return int(std::clamp(v, 0.0f, 255.0f) + 0.5f);
        };
        return pack565(channel(0), channel(1), channel(2));
    };
    unsigned ends[2] = {end(std::max(std::max(high[0], high[1]), std::max(high[2], high[3]))),
                        end(std::min(std::min(low[0], low[1]), std::min(low[2], low[3])))};
    // Four colours need the first end above the second; with transparent pixels, or with both
    // ends the same, three colours and transparent black, the first end not above the second.
    const bool three = opaque != mask || ends[0] == ends[1];
    if (three ? ends[0] > ends[1] : ends[0] < ends[1])
        std::swap(ends[0], ends[1]);
    const Colour c0 = unpack565(ends[0]), c1 = unpack565(ends[1]);
    // The block's colours lie on the line between its ends: a pixel takes the nearest of them
    // along that line, by how many of the midpoints between neighbours it lies beyond (whole
    // numbers below 2^18, exact in floats).
    const int ar = c0.r - c1.r, ag = c0.g - c1.g, ab = c0.b - c1.b;
    const auto along = [&](int red, int green, int blue) {
        return red * ar + green * ag + blue * ab;
    };
    const int s0 = along(c0.r, c0.g, c0.b), s1 = along(c1.r, c1.g, c1.b);
    float stops[3];
    if (three) {
        const int s2 = along((c0.r + c1.r) / 2, (c0.g + c1.g) / 2, (c0.b + c1.b) / 2);
        stops[0] = float(s1 + s2), stops[1] = float(s2 + s0), stops[2] = 1e30f;
    } else {
        const int s2 = along((2 * c0.r + c1.r) / 3, (2 * c0.g + c1.g) / 3, (2 * c0.b + c1.b) / 3);
        const int s3 = along((c0.r + 2 * c1.r) / 3, (c0.g + 2 * c1.g) / 3, (c0.b + 2 * c1.b) / 3);
        stops[0] = float(s1 + s3), stops[1] = float(s3 + s2), stops[2] = float(s2 + s0);
    }
    // The index of each run between the stops, from the second end up: 1, 3, 2, 0 with four
    // colours (bit 1 is the run's two bits differing, bit 0 its high bit clear), 1, 2, 0 with
    // three; transparent pixels take 3, those that do not count 0. Then each lane's two bits
    // moved to its place, the lanes of a quarter summed and the quarters placed.
    std::uint32_t indices = 0;
    for (int q = 0; q < 4; ++q) {
        const Floats twice = 2 * (r[q] * float(ar) + g[q] * float(ag) + b[q] * float(ab));
        const Ints run =
            -(Ints(twice > stops[0]) + Ints(twice > stops[1]) + Ints(twice > stops[2]));
        const Ints index =
            three ? (run + 1) & Ints(run != 2) : ((run ^ run >> 1) & 1) << 1 | (~run >> 1 & 1);
        const Ints outside = Ints{int(mask >> 4 * q), int(mask >> (4 * q + 1)),
                                  int(mask >> (4 * q + 2)), int(mask >> (4 * q + 3))} &
                             1;
        const Ints placed = ((index & in[q]) | (outside * 3 & ~in[q])) * Ints{1, 4, 16, 64};
        indices |= std::uint32_t(placed[0] | placed[1] | placed[2] | placed[3]) << (8 * q);
    }
    put(block, ends[0], ends[1], indices);
}

} // namespace platform::image
