#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/BitmapFiles.h"
#include "landscape_editing/core/ByteIO.h"
#include "landscape_editing/core/FileBytes.h"
#include "platform/ParallelMap.h"
#include "platform/image/ProcessorExtras.h"

#include <algorithm>
#include <stdexcept>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

using platform::image::Bitmap24;

namespace {

// out[-1 - i] = in[i * stride] for i below count: the points of a grid row into its row of the
// mirrored picture, from the row's end.
void ReversedPoints(const std::uint8_t* in, std::size_t stride, std::size_t count,
                    std::uint8_t* outEnd) {
    for (std::size_t i = 0; i < count; ++i)
        outEnd[-1 - std::ptrdiff_t(i)] = in[i * stride];
}

#if defined(__x86_64__) || defined(__i386__)
// The same sixteen points at a time, picked and turned round by byte shuffles.
__attribute__((target("ssse3"))) void ReversedPointsShuffled(const std::uint8_t* in,
                                                             std::size_t stride, std::size_t count,
                                                             std::uint8_t* outEnd) {
    std::size_t i = 0;
    if (stride == 3) {
        // Sixteen points lie in three loads: 0..5 in the first, 6..10 in the second and
        // 11..15 in the third; -1 gives a zero, so the three picks are or-ed together.
        const __m128i first =
            _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 15, 12, 9, 6, 3, 0);
        const __m128i second =
            _mm_setr_epi8(-1, -1, -1, -1, -1, 14, 11, 8, 5, 2, -1, -1, -1, -1, -1, -1);
        const __m128i third =
            _mm_setr_epi8(13, 10, 7, 4, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        for (; i + 16 <= count; i += 16) {
            const auto* from = reinterpret_cast<const __m128i*>(in + 3 * i);
            const __m128i picked =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(_mm_loadu_si128(from), first),
                                          _mm_shuffle_epi8(_mm_loadu_si128(from + 1), second)),
                             _mm_shuffle_epi8(_mm_loadu_si128(from + 2), third));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(outEnd - std::ptrdiff_t(i) - 16), picked);
        }
    } else if (stride == 1) {
        const __m128i backwards =
            _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        for (; i + 16 <= count; i += 16)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(outEnd - std::ptrdiff_t(i) - 16),
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                 backwards));
    }
    ReversedPoints(in + i * stride, stride, count - i, outEnd - std::ptrdiff_t(i));
}
#else
void ReversedPointsShuffled(const std::uint8_t* in, std::size_t stride, std::size_t count,
                            std::uint8_t* outEnd) {
    ReversedPoints(in, stride, count, outEnd);
}
#endif

struct TTm3Albedo {
    platform::LargeArray<std::uint8_t> Grey; // w x h, row by row
    std::string Warning;                     // set when the file's size is not the grid's
};

// The albedo of a w x h grid from the .tm3 at path, one byte a point or the first of three:
// grid point (i, j) is pixel (w - 1 - i, h - 1 - j). Points the file lacks are black. Read on
// every processor a few rows at a time, each piece through a buffer that stays in the
// processor's cache. The progress steps through the rows that were read, at each percent.
TTm3Albedo ReadTm3Albedo(const std::string& path, int w, int h, platform::IProgress& progress) {
    TTm3Albedo albedo;
    const TFileReader file(path);
    const std::uint64_t size = file.Size();
    const std::uint64_t points = std::uint64_t(w) * std::uint64_t(h);
    // The thermal-map export writes three bytes a point; older files hold one.
    const std::size_t stride = size == 3 * points ? 3 : 1;
    if (size != points && size != 3 * points)
        albedo.Warning = "\"" + path + "\" holds " + std::to_string(size) + " bytes, neither " +
                         std::to_string(points) + " nor " + std::to_string(3 * points) +
                         "; the points it lacks are black.";
    albedo.Grey.resize(points);
    const std::size_t width = std::size_t(w), rowBytes = width * stride;
    const int rowsAPiece =
        int(std::clamp<std::size_t>((std::size_t(256) << 10) / rowBytes, 1, std::size_t(h)));
    const bool shuffles = platform::image::hasByteShuffles();
    // Each piece gives the first of its rows that the file does not hold whole, or h.
    const auto readPiece = [&](std::size_t piece) {
        thread_local platform::LargeArray<std::uint8_t> buffer;
        const int first = int(piece) * rowsAPiece, rows = std::min(rowsAPiece, h - first);
        buffer.resize(std::size_t(rows) * rowBytes);
        const std::size_t got =
            file.ReadAt(std::uint64_t(first) * rowBytes, buffer.data(), buffer.size());
        for (int r = 0; r < rows; ++r) {
            // Grid row j is picture row h - 1 - j, filled from its end.
            std::uint8_t* const line = albedo.Grey.data() + std::size_t(h - 1 - first - r) * width;
            const std::size_t at = std::size_t(r) * rowBytes;
            const std::size_t count =
                (std::min(rowBytes, got - std::min(got, at)) + stride - 1) / stride;
            (shuffles ? ReversedPointsShuffled : ReversedPoints)(buffer.data() + at, stride, count,
                                                                 line + width);
            if (count < width) {
                // The file ends here: the rest of this piece's rows are black.
                std::fill(albedo.Grey.data() + std::size_t(h - first - rows) * width,
                          line + (width - count), 0);
                return first + r;
            }
        }
        return h;
    };
    platform::PacedProgress rows(progress);
    bool ended = false;
    platform::parallelMapInOrder(
        std::size_t((h + rowsAPiece - 1) / rowsAPiece), platform::processorCount(), readPiece,
        [&](std::size_t piece, int end) {
            const int first = int(piece) * rowsAPiece;
            for (int j = first; !ended && j < std::min(first + rowsAPiece, h); ++j) {
                rows.step(j, h - 1);
                ended = j == end;
            }
        },
        [&progress] { progress.pump(); });
    return albedo;
}

} // namespace

TAlbedoMap::TAlbedoMap(Bitmap24 colour)
    : width(colour.width), height(colour.height), colour_(std::move(colour)) {}

TAlbedoMap TAlbedoMap::Grey(int width, int height, platform::LargeArray<std::uint8_t> grey) {
    TAlbedoMap map;
    map.width = width;
    map.height = height;
    map.grey_ = std::move(grey);
    return map;
}

TAlbedoMap TAlbedoMap::Grey(int width, int height) {
    TAlbedoMap map;
    if (width <= 0 || height <= 0)
        return map;
    map.width = width;
    map.height = height;
    map.grey_.assign(std::size_t(width) * std::size_t(height), 0);
    return map;
}

std::array<std::uint8_t, 3> TAlbedoMap::Pixel(int x, int y) const {
    if (IsGrey()) {
        const std::uint8_t v = grey_[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return {v, v, v};
    }
    const std::uint8_t* p = colour_.pixel(x, y);
    return {p[0], p[1], p[2]};
}

Bitmap24& TAlbedoMap::Colour() {
    if (IsGrey()) {
        colour_ = Bitmap24(width, height);
        std::uint8_t* to = colour_.bgr.data();
        for (const std::uint8_t v : grey_) {
            to[0] = to[1] = to[2] = v;
            to += 3;
        }
        grey_ = {};
    }
    return colour_;
}

void TLandscape::LoadAlbedoMap() {
    AlbedoMap = TAlbedoMap();
    AlbedoRevision = NewRevision();
    const int w = Header.Width, h = Header.Height;
    if (const std::string bmp = ExistingPath("Working/ThermalMap/Albedo.bmp"); !bmp.empty()) {
        std::string error;
        Bitmap24 source = ReadBitmap24(bmp, error);
        if (!error.empty()) {
            Warn(error + " The albedo map stays empty.");
            return;
        }
        // Grid point (i, j) is pixel (w - 1 - i, h - 1 - j): the grid area turns grey. A
        // picture smaller than the grid is kept as read, so the thermal export refuses it
        // rather than taking black albedo for what it lacks.
        for (int y = 0; y < std::min(h, source.height); ++y)
            for (int x = 0; x < std::min(w, source.width); ++x) {
                std::uint8_t* p = source.pixel(x, y);
                p[1] = p[2] = p[0];
            }
        if (source.width < w || source.height < h)
            Warn("\"" + bmp + "\" is " + std::to_string(source.width) + " x " +
                 std::to_string(source.height) + " pixels, smaller than the grid of " +
                 std::to_string(w) + " x " + std::to_string(h) +
                 " points; the thermal map cannot be exported from it.");
        AlbedoMap = TAlbedoMap(std::move(source));
        return;
    }
    const std::string tm3 = ExistingPath(LandscapeName + ".tm3");
    if (tm3.empty())
        return;
    TTm3Albedo read = ReadTm3Albedo(tm3, w, h, Progress());
    if (!read.Warning.empty())
        Warn(read.Warning);
    AlbedoMap = TAlbedoMap::Grey(w, h, std::move(read.Grey));
}

void TLandscape::ImportTDM() {
    bool ok = false;
    try {
        const std::string path = ExistingPath(LandscapeName + ".tdm");
        if (!path.empty()) {
            const TBytes bytes = ReadFileBytes(path);
            if (bytes.size() >= 8) {
                const std::int32_t w = GetLE<std::int32_t>(bytes.data());
                const std::int32_t h = GetLE<std::int32_t>(bytes.data() + 4);
                if (w > 0 && h > 0 && std::uint64_t(w) * std::uint64_t(h) <= bytes.size() - 8) {
                    TAlbedoMap map = TAlbedoMap::Grey(w, h);
                    const std::uint8_t* data = bytes.data() + 8;
                    for (int r = 0; r < h; ++r) {
                        std::uint8_t* line = map.GreyRow(h - 1 - r);
                        for (int c = 0; c < w; ++c)
                            line[w - 1 - c] = data[std::size_t(r) * std::size_t(w) + c];
                    }
                    AlbedoMap = std::move(map);
                    AlbedoRevision = NewRevision();
                    ok = true;
                }
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (Services.Messages) {
        if (ok)
            Services.Messages->show("TDM file imported.", "Info", platform::Buttons::Ok,
                                    platform::Severity::Information);
        else
            Services.Messages->error("Can't import TDM file, file not present or corrupted.");
    }
    Draw();
}
