/*
 * Turns an nvdxt command line into two paths, then a bitmap into an encoded texture. Convert loads
 * the picture, reorders its channels, passes it to CubicMipChain and touches the output path only
 * once all bytes are encoded in memory. CubicMipChain calls ReduceCubic per level, feeding it the
 * level before. ReduceCubic filters the two axes separately, with weights that Taps derives from
 * Mitchell. Faults come back as text, through Error or as Convert's result.
 */
#include "tools/nvdxt/Convert.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SameText.h"
#include "platform/image/Bmp.h"
#include "platform/image/Dds.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace nvdxt {

using platform::image::RgbaImage;

// Scans left to right, so a repeated option overrides the earlier one. The argument after -file or
// -output is taken as its value even if it looks like an option. -dxt1c and -Cubic are accepted
// but change nothing in the options.
std::optional<TOptions> ParseArguments(const std::vector<std::string>& Arguments,
                                       std::string& Error) {
    TOptions options;
    bool haveSource = false, haveOutput = false;
    for (std::size_t i = 0; i < Arguments.size(); ++i) {
        // Refers to the option itself, so it still names it after ++i has moved on to the value.
        const std::string& a = Arguments[i];
        const bool takesValue = platform::sameText(a, "-file") || platform::sameText(a, "-output");
        if (takesValue) {
            if (i + 1 >= Arguments.size()) {
                Error = a + " needs a file name";
                return std::nullopt;
            }
            (platform::sameText(a, "-file") ? options.Source : options.Output) = Arguments[++i];
            (platform::sameText(a, "-file") ? haveSource : haveOutput) = true;
        } else if (!platform::sameText(a, "-dxt1c") && !platform::sameText(a, "-Cubic")) {
            Error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (!haveSource || !haveOutput || options.Source.empty() || options.Output.empty()) {
        Error = "both -file and -output must name a file";
        return std::nullopt;
    }
    return options;
}

namespace {

// Mitchell-Netravali with B = C = 1/3: smooth, with little ringing.
double Mitchell(double x) {
    x = std::fabs(x);
    // The two pieces meet at x = 1 with 1/18, and the second reaches 0 at x = 2. Between 1 and 2
    // it is negative, so filtered values can leave 0..255.
    if (x < 1)
        return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
    if (x < 2)
        return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
    return 0;
}

// For each target position along one axis, its source positions and weights (summing to 1).
struct TTaps {
    int Count = 0;           // taps per target position
    std::vector<int> Source; // [target * Count + k], clamped into the source
    std::vector<float> Weight;
};

// Reducing stretches the filter by the scale so that it covers all source pixels being merged. For
// 64 to 32 the scale is 2, support 4 and Count 9; target 0 has centre 1 and first -3, so its taps
// run from -3 to 5 and the three below 0 read pixel 0.
TTaps Taps(int sourceSize, int targetSize) {
    const double scale = double(sourceSize) / targetSize;
    const double support = 2 * std::max(1.0, scale);
    TTaps taps;
    // One extra tap because the window starts at a rounded-down position.
    taps.Count = int(std::ceil(2 * support)) + 1;
    for (int t = 0; t < targetSize; ++t) {
        const double centre = (t + 0.5) * scale;
        const int first = int(std::floor(centre - support));
        double sum = 0;
        std::vector<double> w(std::size_t(taps.Count));
        for (int k = 0; k < taps.Count; ++k) {
            w[std::size_t(k)] = Mitchell((first + k + 0.5 - centre) / std::max(1.0, scale));
            sum += w[std::size_t(k)];
        }
        // Raw weights add up to roughly the scale, not 1; dividing by their sum keeps brightness
        // unchanged.
        for (int k = 0; k < taps.Count; ++k) {
            taps.Source.push_back(std::clamp(first + k, 0, sourceSize - 1));
            taps.Weight.push_back(float(w[std::size_t(k)] / sum));
        }
    }
    return taps;
}

} // namespace

RgbaImage ReduceCubic(const RgbaImage& Image, int Width, int Height) {
    const TTaps across = Taps(Image.width, Width), down = Taps(Image.height, Height);
    // Rows first into a float picture of Width x source height, then columns.
    std::vector<float> rows(std::size_t(Width) * std::size_t(Image.height) * 4);
    for (int y = 0; y < Image.height; ++y)
        for (int x = 0; x < Width; ++x) {
            float* out = &rows[(std::size_t(y) * Width + x) * 4];
            for (int k = 0; k < across.Count; ++k) {
                const std::size_t at = std::size_t(x) * across.Count + k;
                const std::uint8_t* p = Image.pixel(across.Source[at], y);
                const float w = across.Weight[at];
                for (int c = 0; c < 4; ++c)
                    out[c] += w * p[c];
            }
        }
    // The intermediate values stay unrounded and unclamped, so overshoot from the first pass can
    // still cancel out in the second.
    RgbaImage result(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < down.Count; ++k) {
                const std::size_t at = std::size_t(y) * down.Count + k;
                const float* p = &rows[(std::size_t(down.Source[at]) * Width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += down.Weight[at] * p[c];
            }
            std::uint8_t* out = result.pixel(x, y);
            // Clamped before narrowing, since 260 would otherwise wrap to 4.
            for (int c = 0; c < 4; ++c)
                out[c] = std::uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    return result;
}

std::vector<RgbaImage> CubicMipChain(RgbaImage Image) {
    std::vector<RgbaImage> chain;
    chain.push_back(std::move(Image));
    while (chain.back().width > 1 || chain.back().height > 1) {
        // The reference is read only while the argument is built, before push_back can reallocate
        // the chain and invalidate it.
        const RgbaImage& last = chain.back();
        chain.push_back(
            ReduceCubic(last, std::max(1, last.width / 2), std::max(1, last.height / 2)));
    }
    return chain;
}

std::string Convert(const TOptions& Options) {
    const platform::image::BmpReadResult bmp = platform::image::loadBmpFile(Options.Source);
    if (!bmp)
        return "cannot read \"" + Options.Source + "\": " + bmp.error;
    const platform::image::Bitmap24& pixels = bmp.image->pixels;
    RgbaImage top(pixels.width, pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint8_t* s = pixels.pixel(x, y);
            std::uint8_t* d = top.pixel(x, y);
            // The bitmap stores blue first, RgbaImage red first.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    dds.faces.push_back(CubicMipChain(std::move(top)));
    // libsquish's colour-range fit: on a landscape texture its error stays below that of
    // nvcompress's default, in a third of its time (bench/bench_nvdxt.cpp measures both).
    const auto bytes =
        platform::image::writeDds(dds, {std::thread::hardware_concurrency(), /*fastFit=*/true});
    if (!bytes)
        return "cannot encode \"" + Options.Source + "\": " + bytes.error;
    const std::string target = platform::paths::resolveForWrite(Options.Output);
    if (!platform::writeFileAtomically(
            target, std::string_view(reinterpret_cast<const char*>(bytes.value->data()),
                                     bytes.value->size())))
        return "cannot write \"" + target + "\"";
    return {};
}

} // namespace nvdxt
