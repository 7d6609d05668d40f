#include "platform/image/BilinearRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/image/ProcessorExtras.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::image {
namespace {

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

} // namespace

// The source samples and weights that make each target sample along one axis: a triangle on
// pixel centres, widened with the scale when shrinking so every source pixel contributes.
BilinearRows::Taps BilinearRows::triangle(int sourceSize, int targetSize) {
    const double scale = double(targetSize) / sourceSize;
    const double squeeze = std::min(scale, 1.0);
    const double support = 1.0 / squeeze;
    Taps taps;
    taps.first.resize(std::size_t(targetSize));
    taps.count.resize(std::size_t(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) / scale;
        const int first = int(std::floor(centre - support));
        const int last = int(std::ceil(centre + support));
        double total = 0;
        taps.first[std::size_t(i)] = int(taps.index.size());
        for (int j = first; j <= last; ++j) {
            const double w = 1.0 - std::abs(j + 0.5 - centre) * squeeze;
            if (w <= 0)
                continue;
            taps.index.push_back(std::clamp(j, 0, sourceSize - 1));
            taps.weight.push_back(float(w));
            total += w;
        }
        taps.count[std::size_t(i)] = int(taps.index.size()) - taps.first[std::size_t(i)];
        for (std::size_t k = std::size_t(taps.first[std::size_t(i)]); k < taps.weight.size(); ++k)
            taps.weight[k] = float(taps.weight[k] / total);
    }
    return taps;
}

// The weights in 128ths, when every one is a whole number of them and each target's add up to
// at most one: a byte times such a weight, and every sum of those products, is then a whole
// number of 128ths below 2^15, exact in a float; the sums down of those, in 16384ths, stay below
// 2^22. So every float sum of the filter is exact, and so are the same sums in whole numbers.
bool BilinearRows::inWholeNumbers(Taps& taps) {
    std::vector<std::int16_t> whole(taps.weight.size());
    for (std::size_t k = 0; k < whole.size(); ++k) {
        const float n = taps.weight[k] * 128;
        if (n != std::floor(n) || n < 0 || n > 128)
            return false;
        whole[k] = std::int16_t(n);
    }
    for (std::size_t i = 0; i < taps.first.size(); ++i) {
        int total = 0;
        for (int k = 0; k < taps.count[i]; ++k)
            total += whole[std::size_t(taps.first[i] + k)];
        if (total > 128)
            return false;
    }
    taps.whole = std::move(whole);
    return true;
}

int BilinearRows::firstRow(int y) const {
    return down_.index[std::size_t(down_.first[std::size_t(y)])];
}

int BilinearRows::lastRow(int y) const {
    return down_.index[std::size_t(down_.first[std::size_t(y)] + down_.count[std::size_t(y)] - 1)];
}

std::shared_ptr<const BilinearRows::Plan> BilinearRows::planFor(int sourceWidth, int sourceHeight,
                                                                int width, int height, int channels,
                                                                bool wholeNumbers) {
    struct Kept {
        int sizes[6] = {};
        std::shared_ptr<const Plan> plan;
    };
    thread_local Kept kept;
    const int sizes[6] = {sourceWidth, sourceHeight, width, height, channels, wholeNumbers};
    if (kept.plan && std::equal(sizes, sizes + 6, kept.sizes))
        return kept.plan;
    auto plan = std::make_shared<Plan>();
    plan->across = triangle(sourceWidth, width);
    plan->down = triangle(sourceHeight, height);
    const Taps& down = plan->down;
    const auto firstRow = [&](int y) {
        return down.index[std::size_t(down.first[std::size_t(y)])];
    };
    const auto lastRow = [&](int y) {
        return down.index[std::size_t(down.first[std::size_t(y)] + down.count[std::size_t(y)] - 1)];
    };
    // Each target row's source rows run from its first tap to its last, and both grow with the
    // row: the rows in progress while four source rows are added are a run of neighbours.
    for (int r = 0, low = 0, high = 0; r < sourceHeight; r += kRowsAtOnce) {
        while (low < height && lastRow(low) < r)
            ++low;
        while (high < height && firstRow(high) <= std::min(r + kRowsAtOnce, sourceHeight) - 1)
            ++high;
        plan->inProgress = std::max(plan->inProgress, high - low);
    }
    plan->whole =
        wholeNumbers && channels == 4 && inWholeNumbers(plan->across) && inWholeNumbers(plan->down);
    if (plan->whole)
        planAcrossWhole(*plan, sourceWidth, width);
    std::copy(sizes, sizes + 6, kept.sizes);
    kept.plan = std::move(plan);
    return kept.plan;
}

BilinearRows::BilinearRows(int sourceWidth, int sourceHeight, int width, int height, int channels,
                           bool wholeNumbers)
    : plan_(planFor(sourceWidth, sourceHeight, width, height, channels, wholeNumbers)),
      across_(plan_->across), down_(plan_->down), channels_(channels), sourceWidth_(sourceWidth),
      width_(width), height_(height), slots_(plan_->inProgress), whole_(plan_->whole),
      out_(std::size_t(width) * std::size_t(height) * std::size_t(channels)) {
    if (whole_) {
        columnLanes_ = (std::size_t(sourceWidth) + 4) * 4;
        columns_.resize(std::size_t(slots_) * columnLanes_);
    } else {
        line_.resize(std::size_t(sourceWidth) * std::size_t(channels));
        wide_.resize(std::size_t(width) * std::size_t(channels));
        sums_.assign(std::size_t(slots_) * wide_.size(), 0.0f);
    }
}

void BilinearRows::add(const std::uint8_t* rows, std::size_t stride, int count) {
    if (whole_) {
        downWhole(rows, stride, count);
        row_ += count;
        while (done_ < height_ && lastRow(done_) < row_)
            finishWhole();
        return;
    }
    for (int j = 0; j < count; ++j, ++row_) {
        acrossFloats(rows + std::size_t(j) * stride);
        downFloats();
        while (done_ < height_ && lastRow(done_) <= row_)
            finishFloats();
    }
}

void BilinearRows::acrossFloats(const std::uint8_t* row) {
    const float* line = line_.data();
    for (std::size_t i = 0; i < line_.size(); ++i)
        line_[i] = float(row[i]);
    const auto single = [this, line](int x) {
        const std::size_t first = std::size_t(across_.first[std::size_t(x)]);
        float sum[4] = {};
        for (int k = 0; k < across_.count[std::size_t(x)]; ++k) {
            const float* p =
                line + std::size_t(across_.index[first + std::size_t(k)]) * std::size_t(channels_);
            for (int c = 0; c < channels_; ++c)
                sum[c] += across_.weight[first + std::size_t(k)] * p[c];
        }
        std::copy_n(sum, channels_, &wide_[std::size_t(x) * std::size_t(channels_)]);
    };
    int x = 0;
#if defined(__SSE2__)
    // Four target pixels at a time where their tap counts agree, each its own chain of sums:
    // one pixel's products are still added one after another in tap order, while the four
    // chains overlap.
    for (; channels_ == 4 && x + 4 <= width_; x += 4) {
        const int* count = &across_.count[std::size_t(x)];
        if (count[1] != count[0] || count[2] != count[0] || count[3] != count[0]) {
            for (int k = 0; k < 4; ++k)
                single(x + k);
            continue;
        }
        const int* first = &across_.first[std::size_t(x)];
        const int* index = across_.index.data();
        const float* weight = across_.weight.data();
        const auto product = [line, index, weight](int tap) {
            return _mm_mul_ps(_mm_set1_ps(weight[tap]),
                              _mm_loadu_ps(line + std::size_t(index[tap]) * 4));
        };
        __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        for (int k = 0; k < count[0]; ++k) {
            s0 = _mm_add_ps(s0, product(first[0] + k));
            s1 = _mm_add_ps(s1, product(first[1] + k));
            s2 = _mm_add_ps(s2, product(first[2] + k));
            s3 = _mm_add_ps(s3, product(first[3] + k));
        }
        float* dst = &wide_[std::size_t(x) * 4];
        _mm_storeu_ps(dst, s0);
        _mm_storeu_ps(dst + 4, s1);
        _mm_storeu_ps(dst + 8, s2);
        _mm_storeu_ps(dst + 12, s3);
    }
#endif
    for (; x < width_; ++x)
        single(x);
}

void BilinearRows::downFloats() {
    const int r = row_;
    const std::size_t n = wide_.size();
    for (int y = done_; y < height_ && down_.index[std::size_t(down_.first[std::size_t(y)])] <= r;
         ++y) {
        float* to = &sums_[std::size_t(y % slots_) * n];
        for (int k = down_.first[std::size_t(y)];
             k < down_.first[std::size_t(y)] + down_.count[std::size_t(y)]; ++k) {
            if (down_.index[std::size_t(k)] != r)
                continue;
            const float w = down_.weight[std::size_t(k)];
            std::size_t i = 0;
#if defined(__SSE2__)
            const __m128 ws = _mm_set1_ps(w);
            for (; i + 4 <= n; i += 4)
                _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i),
                                                 _mm_mul_ps(ws, _mm_loadu_ps(&wide_[i]))));
#endif
            for (; i < n; ++i)
                to[i] += w * wide_[i];
        }
    }
}

void BilinearRows::finishFloats() {
    const std::size_t n = wide_.size();
    float* sum = &sums_[std::size_t(done_ % slots_) * n];
    std::uint8_t* out = &out_[std::size_t(done_) * n];
    std::size_t i = 0;
#if defined(__SSE2__)
    // toByte four at a time; packing saturates below 0 and above 255 as the clamp does.
    for (; i + 4 <= n; i += 4, out += 4) {
        const __m128 v = _mm_loadu_ps(&sum[i]);
        __m128i whole = _mm_cvttps_epi32(v);
        const __m128 half = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
        whole = _mm_sub_epi32(whole, _mm_castps_si128(half)); // true is -1
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), _mm_setzero_si128());
        const std::int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &four, 4);
    }
#endif
    std::transform(sum + i, sum + n, out, toByte);
    std::fill(sum, sum + n, 0.0f);
    ++done_;
}

#if defined(__x86_64__) || defined(__i386__)
// downWhole's four rows eight pixels at a time, in 256-bit lanes; gives how many bytes of the
// rows it took (the rest, fewer than 32, go as usual).
__attribute__((target("avx2"))) std::size_t
BilinearRows::downWide(const std::uint8_t* rows, std::size_t stride, std::size_t n,
                       const std::vector<Reach>& reach) {
    struct Weights {
        std::uint16_t* sums;
        bool fresh;
        __m256i w[kRowsAtOnce];
    };
    Weights spread[16];
    const std::size_t targets = std::min<std::size_t>(reach.size(), 16);
    for (std::size_t e = 0; e < targets; ++e) {
        spread[e].sums = reach[e].sums;
        spread[e].fresh = reach[e].fresh;
        for (int j = 0; j < kRowsAtOnce; ++j)
            spread[e].w[j] = _mm256_set1_epi16(reach[e].weights[j]);
    }
    if (targets < reach.size())
        return 0; // more targets than kept here: left to the usual way
    std::size_t i = 0;
    // Weights below 128 fit a signed byte: each pair of rows, their bytes side by side, times
    // their two weights and summed in one step (at most 255 * 128, so nothing saturates).
    bool bytes = true;
    for (std::size_t e = 0; e < targets; ++e)
        for (int j = 0; j < kRowsAtOnce; ++j)
            bytes = bytes && reach[e].weights[j] < 128;
    if (bytes) {
        __m256i pairs[16][2];
        for (std::size_t e = 0; e < targets; ++e)
            for (int k = 0; k < 2; ++k)
                pairs[e][k] = _mm256_set1_epi16(
                    short(reach[e].weights[2 * k] | reach[e].weights[2 * k + 1] << 8));
        for (; i + 32 <= n; i += 32) {
            // Each row's quarters put in the order 0, 2, 1, 3, so that interleaving within
            // halves gives pixels 0 to 3, then 4 to 7, in the sums' order.
            __m256i row[kRowsAtOnce];
#pragma GCC unroll 4
            for (int j = 0; j < kRowsAtOnce; ++j)
                row[j] =
                    _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                 rows + std::size_t(j) * stride + i)),
                                             _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i low01 = _mm256_unpacklo_epi8(row[0], row[1]);
            const __m256i high01 = _mm256_unpackhi_epi8(row[0], row[1]);
            const __m256i low23 = _mm256_unpacklo_epi8(row[2], row[3]);
            const __m256i high23 = _mm256_unpackhi_epi8(row[2], row[3]);
            for (std::size_t e = 0; e < targets; ++e) {
                __m256i* to = reinterpret_cast<__m256i*>(spread[e].sums + i);
                __m256i a = _mm256_add_epi16(_mm256_maddubs_epi16(low01, pairs[e][0]),
                                             _mm256_maddubs_epi16(low23, pairs[e][1]));
                __m256i b = _mm256_add_epi16(_mm256_maddubs_epi16(high01, pairs[e][0]),
                                             _mm256_maddubs_epi16(high23, pairs[e][1]));
                if (!spread[e].fresh) {
                    a = _mm256_add_epi16(a, _mm256_loadu_si256(to));
                    b = _mm256_add_epi16(b, _mm256_loadu_si256(to + 1));
                }
                _mm256_storeu_si256(to, a);
                _mm256_storeu_si256(to + 1, b);
            }
        }
        return i;
    }
    for (; i + 32 <= n; i += 32) {
        __m256i low[kRowsAtOnce], high[kRowsAtOnce];
#pragma GCC unroll 4
        for (int j = 0; j < kRowsAtOnce; ++j) {
            const std::uint8_t* p = rows + std::size_t(j) * stride + i;
            low[j] = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            high[j] =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        }
        for (std::size_t e = 0; e < targets; ++e) {
            __m256i* to = reinterpret_cast<__m256i*>(spread[e].sums + i);
            __m256i a = _mm256_setzero_si256(), b = a;
            if (!spread[e].fresh) {
                a = _mm256_loadu_si256(to);
                b = _mm256_loadu_si256(to + 1);
            }
#pragma GCC unroll 4
            for (int j = 0; j < kRowsAtOnce; ++j) {
                a = _mm256_add_epi16(a, _mm256_mullo_epi16(low[j], spread[e].w[j]));
                b = _mm256_add_epi16(b, _mm256_mullo_epi16(high[j], spread[e].w[j]));
            }
            _mm256_storeu_si256(to, a);
            _mm256_storeu_si256(to + 1, b);
        }
    }
    return i;
}
#endif

// Down first: each source row, times its weight, into the sums of the target rows it reaches,
// in 16-bit lanes (below 2^15, see inWholeNumbers); four rows at a time, so that each sum is
// read and written once for them.
void BilinearRows::downWhole(const std::uint8_t* rows, std::size_t stride, int count) {
    reach_.clear();
    for (int y = done_; y < height_ && firstRow(y) < row_ + count; ++y) {
        Reach reach{&columns_[std::size_t(y % slots_) * columnLanes_], firstRow(y) >= row_, {}};
        for (int k = down_.first[std::size_t(y)];
             k < down_.first[std::size_t(y)] + down_.count[std::size_t(y)]; ++k) {
            const int j = down_.index[std::size_t(k)] - row_;
            if (j >= 0 && j < count) // a row taken twice (at the edges) takes both weights
                reach.weights[j] = std::int16_t(reach.weights[j] + down_.whole[std::size_t(k)]);
        }
        reach_.push_back(reach);
    }
    const std::size_t n = std::size_t(sourceWidth_) * 4;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (count == kRowsAtOnce) {
#if defined(__x86_64__) || defined(__i386__)
        if (hasWideLanes())
            i = downWide(rows, stride, n, reach_);
#endif
        // Each target row's weights spread over the lanes once; then per 4 pixels each row is
        // widened once, and each target's sums read and written once for all four rows. The
        // sums of a target row whose first source row is among these start here, from zero.
        spread_.clear();
        for (const Reach& e : reach_) {
            Spread s{e.sums, e.fresh, {}};
            for (int j = 0; j < kRowsAtOnce; ++j)
                std::fill_n(s.w[j], 8, e.weights[j]);
            spread_.push_back(s);
        }
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= n; i += 16) {
            __m128i low[kRowsAtOnce], high[kRowsAtOnce];
#pragma GCC unroll 4
            for (int j = 0; j < kRowsAtOnce; ++j) {
                const __m128i bytes = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(rows + std::size_t(j) * stride + i));
                low[j] = _mm_unpacklo_epi8(bytes, zero);
                high[j] = _mm_unpackhi_epi8(bytes, zero);
            }
            for (const Spread& e : spread_) {
                __m128i* to = reinterpret_cast<__m128i*>(e.sums + i);
                __m128i a = zero, b = zero;
                if (!e.fresh) {
                    a = _mm_loadu_si128(to);
                    b = _mm_loadu_si128(to + 1);
                }
#pragma GCC unroll 4
                for (int j = 0; j < kRowsAtOnce; ++j) {
                    const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(e.w[j]));
                    a = _mm_add_epi16(a, _mm_mullo_epi16(low[j], w));
                    b = _mm_add_epi16(b, _mm_mullo_epi16(high[j], w));
                }
                _mm_storeu_si128(to, a);
                _mm_storeu_si128(to + 1, b);
            }
        }
    }
#endif
    for (const Reach& e : reach_)
        if (e.fresh)
            std::fill(e.sums + i, e.sums + n, std::uint16_t(0));
    for (; i < n; ++i)
        for (const Reach& e : reach_)
            for (int j = 0; j < count; ++j)
                e.sums[i] =
                    std::uint16_t(e.sums[i] + e.weights[j] * rows[std::size_t(j) * stride + i]);
}

// Each target pixel's weights across, two taps a lane pair for pmaddwd-style sums: the taps of
// a group of four neighbours k to k + 3 are met as k with k + 2, then k + 1 with k + 3.
void BilinearRows::planAcrossWhole(Plan& plan, int sourceWidth, int width) {
    const Taps& across_ = plan.across;
    plan.acrossWhole.resize(std::size_t(width));
    for (int x = 0; x < width; ++x) {
        const std::size_t first = std::size_t(across_.first[std::size_t(x)]);
        const int count = across_.count[std::size_t(x)];
        bool neighbours = true;
        for (int k = 1; k < count; ++k)
            neighbours =
                neighbours && across_.index[first + std::size_t(k)] == across_.index[first] + k;
        Across& a = plan.acrossWhole[std::size_t(x)];
        const int groups = (count + 3) / 4;
        // The last group may reach past the last pixel into the spare ones, which stay zero.
        if (!neighbours || across_.index[first] + 4 * groups > sourceWidth + 4)
            continue;
        a.start = across_.index[first];
        a.groups = groups;
        a.lanes = plan.acrossLanes.size();
        const auto weight = [&](int k) {
            return k < count ? across_.whole[first + std::size_t(k)] : std::int16_t(0);
        };
        for (int g = 0; g < groups; ++g)
            for (int odd = 0; odd < 2; ++odd) {
                Lanes l{};
                for (int c = 0; c < 4; ++c) {
                    l.w[2 * c] = weight(4 * g + odd);
                    l.w[2 * c + 1] = weight(4 * g + odd + 2);
                }
                plan.acrossLanes.push_back(l);
            }
    }
}

// Then across: the target row's bytes from its sums down, rounded as the floats are.
void BilinearRows::finishWhole() {
    std::uint16_t* sums = &columns_[std::size_t(done_ % slots_) * columnLanes_];
    std::uint8_t* out = &out_[std::size_t(done_) * std::size_t(width_) * 4];
    for (int x = 0; x < width_; ++x, out += 4) {
        const Across& a = plan_->acrossWhole[std::size_t(x)];
#if defined(__SSE2__)
        if (a.start >= 0) {
            const __m128i* p = reinterpret_cast<const __m128i*>(sums + std::size_t(a.start) * 4);
            const Lanes* l = &plan_->acrossLanes[a.lanes];
            __m128i total = _mm_setzero_si128();
            for (int g = 0; g < a.groups; ++g, p += 2, l += 2) {
                const __m128i two = _mm_loadu_si128(p), next = _mm_loadu_si128(p + 1);
                total = _mm_add_epi32(
                    total, _mm_madd_epi16(_mm_unpacklo_epi16(two, next),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(l))));
                total = _mm_add_epi32(
                    total, _mm_madd_epi16(_mm_unpackhi_epi16(two, next),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(l + 1))));
            }
            total = _mm_srai_epi32(_mm_add_epi32(total, _mm_set1_epi32(8192)), 14);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(total, total), total);
            const std::int32_t four = _mm_cvtsi128_si32(bytes);
            std::memcpy(out, &four, 4);
            continue;
        }
#endif
        const std::size_t first = std::size_t(across_.first[std::size_t(x)]);
        std::int32_t total[4] = {};
        for (int k = 0; k < across_.count[std::size_t(x)]; ++k) {
            const std::uint16_t* p = sums + std::size_t(across_.index[first + std::size_t(k)]) * 4;
            const std::int32_t w = across_.whole[first + std::size_t(k)];
            for (int c = 0; c < 4; ++c)
                total[c] += w * p[c];
        }
        for (int c = 0; c < 4; ++c)
            out[c] = std::uint8_t(std::min(255, (total[c] + 8192) >> 14));
    }
    ++done_;
}

} // namespace platform::image
