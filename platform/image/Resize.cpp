/*
 * Scales both picture types with one set of filters. The public functions pass their pixel vector
 * and channel count to the resize template, which rejects empty sizes, allocates the result and
 * hands the filter a Plane over the source bytes. The filters see only packed rows of bytes, so
 * the channel order plays no part.
 */
#include "platform/image/Resize.h"

#include "platform/image/BilinearRows.h"

#include <algorithm>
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

// Takes the source pixel under each target centre: (2x + 1) * source / (2 * target), rounded down.
// Going from 5 pixels to 2 picks columns 1 (5 / 4) and 3 (15 / 4). The result stays below the
// source size, and 64-bit products keep large sizes from overflowing. Columns are worked out once,
// as they are the same for every row.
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

void bilinear(const Plane& src, int width, int height, std::uint8_t* out) {
    BilinearRows rows(src.width, src.height, width, height, src.channels);
    const std::size_t n = std::size_t(src.width) * std::size_t(src.channels);
    // Source rows go in from top to bottom in batches; the last batch is cut to the rows left, so
    // nothing is read past the picture.
    for (int y = 0; y < src.height; y += BilinearRows::kRowsAtOnce)
        rows.add(src.data + std::size_t(y) * n, n,
                 std::min(BilinearRows::kRowsAtOnce, src.height - y));
    std::copy(rows.pixels().begin(), rows.pixels().end(), out);
}

using Pixels = std::vector<std::uint8_t>;

template <class Picture, class Resampler>
Picture resize(const Picture& source, Pixels Picture::*pixels, int channels, int width, int height,
               Resampler resample) {
    // Must come before the filters run, since nearest divides by the target size and the Picture
    // constructor sizes its vector from it.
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
