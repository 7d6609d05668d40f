#pragma once

#include "platform/image/RgbaImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::image {

// How a DDS file stores its pixels. Rgb24 and Rgba32 are uncompressed with bit masks;
// a 32-bit file without an alpha mask reads as Rgba32 with alpha 255.
enum class DdsFormat { Bc1, Bc2, Bc3, Rgb24, Rgba32 };

struct DdsMasks {
    std::uint32_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const DdsMasks&, const DdsMasks&) = default;
};

// Cube faces in file order: +X, -X, +Y, -Y, +Z, -Z.
inline constexpr int kCubeFaces = 6;

// A decoded DDS texture: every face and level as RGBA, the stored format kept.
struct DdsImage {
    DdsFormat format = DdsFormat::Rgba32;
    DdsMasks masks;               // uncompressed files as read; zero for BC formats
    std::uint32_t dxgiFormat = 0; // the DXGI format the data maps to; 0 when none does
    bool cubeMap = false;
    std::vector<std::vector<RgbaImage>> faces; // [face][level], level 0 the largest

    int width() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].width; }
    int height() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].height; }
    int levelCount() const { return faces.empty() ? 0 : int(faces[0].size()); }
};

// A value or the reason there is none.
template <class T> struct ImageResult {
    std::optional<T> value;
    std::string error;

    static ImageResult success(T v) { return {std::move(v), {}}; }
    static ImageResult failure(std::string why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

// One level as the file stores it: BC blocks row by row, or packed uncompressed pixels.
struct DdsStoredLevel {
    int width = 0;
    int height = 0;
    std::size_t rowPitch = 0; // bytes per row of pixels, or per row of 4 x 4 blocks
    std::vector<std::uint8_t> bytes;
    std::size_t offset = 0; // where the level starts in the file it was read from
};

// A DDS texture with its levels undecoded, as a device that takes BC blocks wants them.
struct DdsStored {
    DdsFormat format = DdsFormat::Rgba32;
    DdsMasks masks;
    std::uint32_t dxgiFormat = 0;
    bool cubeMap = false;
    std::vector<std::vector<DdsStoredLevel>> faces; // [face][level]
};

// Checks the whole layout as readDds does and copies out the stored levels: the first
// keepLevels of each face, all of them when it is negative (the others stay in the list, empty).
ImageResult<DdsStored> readDdsStored(std::span<const std::uint8_t> bytes, int keepLevels = -1);

// The BC1, BC2 or BC3 blocks of a width x height level decoded into RGBA rows of width * 4
// bytes.
void decodeBlockLevel(const std::uint8_t* blocks, int width, int height, DdsFormat format,
                      std::uint8_t* rgba);

// One stored level of a file of this format and masks, decoded to RGBA.
RgbaImage decodeDdsLevel(const DdsStoredLevel& level, DdsFormat format, const DdsMasks& masks);

// One level kept as the file stores it, with what it takes to decode it: BC blocks stay a
// quarter or an eighth of their decoded size until a pixel is wanted.
struct DdsPackedLevel {
    DdsFormat format = DdsFormat::Rgba32;
    DdsMasks masks;
    DdsStoredLevel level;

    int width() const { return level.width; }
    int height() const { return level.height; }
    bool empty() const { return level.width <= 0 || level.height <= 0; }
    std::size_t bytes() const { return level.bytes.size(); }
    RgbaImage decode() const;
    // Every pixel's alpha is 255 once decoded.
    bool opaque() const;
    // An RGBA picture kept as it is, without compression.
    static DdsPackedLevel fromRgba(RgbaImage image);
};

// Picks single pixels of a packed level, decoding only the blocks they fall in; the blocks of
// the last row of blocks read are kept, so reading rows in order decodes each block once.
class DdsLevelSampler {
public:
    explicit DdsLevelSampler(const DdsPackedLevel& packed);
    // Pixels (columns[i], row) as 0xAARRGGBB; columns and row inside the level.
    void readRow(int row, const int* columns, int count, std::uint32_t* out);

private:
    const DdsPackedLevel& packed_;
    bool complete_ = false;         // the bytes hold the whole level
    std::size_t blockRowBytes_ = 0; // of a row of blocks
    int blockRow_ = -1;
    std::vector<std::uint8_t> texels_; // 16 RGBA pixels a block of blockRow_ (BC2, BC3)
    std::vector<bool> decoded_;
    std::vector<std::uint32_t> palettes_; // four colours a BC1 block
    std::vector<int> paletteRow_;         // the block row each block's colours are of
};

// Reads the 124-byte header, the DX10 extension when present, every level of every face.
// Formats: BC1, BC2, BC3 (by FourCC or DXGI), uncompressed 24 and 32 bits with any masks.
ImageResult<DdsImage> readDds(std::span<const std::uint8_t> bytes);

// Writes image.faces in image.format (masks and dxgiFormat are ignored: uncompressed files get
// the usual B, G, R (, A) byte order). Levels must halve down from level 0 (each side at least 1),
// and a cube map needs six square faces with the same levels.
struct DdsWriteOptions {
    unsigned threads = 1;  // block compression of large levels is shared among this many threads
    bool fastFit = false;  // end colours from the block's colour range instead of clustering:
                           // many times faster, a little less exact
    bool quickFit = false; // BC1 blocks by encodeBc1Quick (Bc1Encode.h) in place of either:
                           // several times faster again, about as close as fastFit
};
ImageResult<std::vector<std::uint8_t>> writeDds(const DdsImage& image,
                                                const DdsWriteOptions& options = {});

} // namespace platform::image
