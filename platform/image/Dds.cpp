/*
 * Parses DDS texture bytes, decodes them to 8-bit RGBA, samples single rows out of them and writes
 * them back. Reading runs in two stages: readDdsStored checks the header and cuts the data into
 * levels that keep their stored form, and decodeDdsLevel later widens a level to RGBA; readDds
 * chains the two. DdsPackedLevel holds one stored level and decodes or tests it on demand, while
 * DdsLevelSampler fetches chosen pixels of a row and caches block results between calls, so it
 * runs best with rows taken in order. writeDds goes the other way: it checks the shape of the
 * image, fills the header and appends the levels face by face, in the order the reader expects.
 */
#include "platform/image/Dds.h"

#include "platform/image/Bc1Encode.h"
#include "platform/image/ProcessorExtras.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::image {
namespace {

constexpr std::uint32_t kMagic = 0x20534444; // "DDS "
// The size leaves out the four magic bytes in front, so pixel data starts at byte 128, or at 148
// when the DX10 extension follows. The header offsets used below count from the start of the file,
// magic included.
constexpr std::size_t kHeaderSize = 124;
constexpr std::size_t kDx10Size = 20;
constexpr std::size_t kPixelFormatSize = 32;
// Larger sides than any GPU takes; keeps every size computation far from overflow.
constexpr std::uint32_t kMaxSide = 1u << 16;

// Header flags.
constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8,
                        kPixelFormat = 0x1000, kMipMapCount = 0x20000, kLinearSize = 0x80000,
                        kDepth = 0x800000;
// Pixel format flags.
constexpr std::uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRgb = 0x40;
// Caps.
constexpr std::uint32_t kComplex = 0x8, kTexture = 0x1000, kMipMap = 0x400000;
// kAllFaces is six adjacent bits, 0x400 up to 0x8000, one for each face; the reader wants the
// whole set, not just one of them.
constexpr std::uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00, kVolume = 0x200000;
// DX10 extension.
constexpr std::uint32_t kDimensionTexture2D = 3, kMiscTextureCube = 0x4;

// The array reference of length 5 makes the compiler reject a code that is not four characters
// plus the terminator. The first character lands in the lowest byte, as u32 reads it from the
// file, and the cast to an unsigned byte keeps a negative char from spreading into the higher
// bits.
constexpr std::uint32_t fourCC(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// Masks apply to a pixel read as a little-endian word, so the lowest byte of the mask is the first
// byte in the file: here red comes first and alpha last, the same order as RgbaImage, which lets
// some paths below take the bytes as they are.
constexpr DdsMasks kRgbaMasks{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
constexpr DdsMasks kBgraMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
// With no alpha mask the pixel counts as opaque, whatever its fourth byte holds.
constexpr DdsMasks kBgrMasks{0x00FF0000, 0x0000FF00, 0x000000FF, 0};

bool isBc(DdsFormat f) {
    return f == DdsFormat::Bc1 || f == DdsFormat::Bc2 || f == DdsFormat::Bc3;
}

// Whatever is not Bc1 or Bc2 counts as Bc3, so callers settle with isBc first that the format is
// made of blocks. The result is never 0, which leaves 0 free as the mark for encodeBc1Quick.
int squishFlags(DdsFormat f) {
    switch (f) {
    case DdsFormat::Bc1:
        return squish::kDxt1;
    case DdsFormat::Bc2:
        return squish::kDxt3;
    default:
        return squish::kDxt5;
    }
}

// Gives the DXGI code for a layout that came from the older pixel format fields, or 0 when there
// is none: 24-bit pixels, or 32-bit ones whose masks match none of the three known sets. Masks
// play no part for block formats.
std::uint32_t dxgiOf(DdsFormat f, const DdsMasks& m) {
    switch (f) {
    case DdsFormat::Bc1:
        return 71;
    case DdsFormat::Bc2:
        return 74;
    case DdsFormat::Bc3:
        return 77;
    case DdsFormat::Rgba32:
        if (m == kRgbaMasks)
            return 28;
        if (m == kBgraMasks)
            return 87;
        if (m == kBgrMasks)
            return 88;
        return 0;
    case DdsFormat::Rgb24:
        return 0;
    }
    return 0;
}

int blockBytes(DdsFormat f) {
    return f == DdsFormat::Bc1 ? 8 : 16;
}

int bitsPerPixel(DdsFormat f) {
    return f == DdsFormat::Rgb24 ? 24 : 32;
}

// A side halves with rounding down but stops at 1: a side of 5 gives 5, 2, 1 and then stays 1,
// while the other side may still be shrinking.
int levelSide(int side, int level) {
    return std::max(1, side >> level);
}

// Number of levels from the full size down to 1x1, set by the longer side. For 256x64 it is
// bit_width(256) = 9: 256, 128 and so on to 1.
int fullChain(std::uint32_t width, std::uint32_t height) {
    return std::bit_width(std::max(width, height));
}

// Bytes a level takes with its rows packed tight. Block formats round both sides up to whole
// blocks: 5x5 in Bc1 is 2 * 2 * 8 = 32 bytes. Others round the row up to whole bytes: 3x2 at 24
// bits is 9 * 2 = 18. With h = 1 it gives the length of one row of pixels or of blocks, which
// several callers rely on.
std::size_t levelBytes(DdsFormat f, std::size_t w, std::size_t h) {
    if (isBc(f))
        return std::max<std::size_t>(1, (w + 3) / 4) * std::max<std::size_t>(1, (h + 3) / 4) *
               blockBytes(f);
    return (w * bitsPerPixel(f) + 7) / 8 * h;
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : bytes(b) {}
    // Assembles the value from single bytes, so neither alignment nor the byte order of the
    // machine matters. There is no bounds check: the caller has to make sure that at + 4 bytes
    // exist.
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    }
    std::span<const std::uint8_t> bytes;
};

// One mask's place in a pixel and its largest value, to scale a field to 0..255.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    // A zero mask must not reach countr_zero and the division in get; it leaves max at 0, and get
    // returns early for it. Mask 0xF800 gives shift 11 and max 31.
    explicit Field(std::uint32_t m) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    std::uint8_t get(std::uint32_t pixel, std::uint8_t absent) const {
        if (!mask)
            return absent;
        // Scales with rounding to nearest: with max 31 a field of 16 becomes (16 * 255 + 15) / 31
        // = 132, and 31 becomes exactly 255. The 64-bit type is needed because a mask may span 32
        // bits, and such a value times 255 does not fit in 32.
        const std::uint64_t v = (pixel & mask) >> shift;
        return std::uint8_t((v * 255 + max / 2) / max);
    }
};

// Decodes tightly packed 3 or 4-byte pixels of any mask layout. out must already have its size and
// its pixel store; src must hold width * height * bytesPerPixel bytes, which decodeDdsLevel checks
// beforehand. A missing colour channel reads as 0 and a missing alpha as 255.
void decodeMasked(const std::uint8_t* src, const DdsMasks& masks, int bytesPerPixel,
                  RgbaImage& out) {
    const Field r(masks.r), g(masks.g), b(masks.b), a(masks.a);
    std::uint8_t* dst = out.rgba.data();
    const std::size_t count = std::size_t(out.width) * out.height;
    for (std::size_t i = 0; i < count; ++i, src += bytesPerPixel, dst += 4) {
        std::uint32_t pixel = 0;
        for (int k = 0; k < bytesPerPixel; ++k)
            pixel |= std::uint32_t(src[k]) << (8 * k);
        dst[0] = r.get(pixel, 0);
        dst[1] = g.get(pixel, 0);
        dst[2] = b.get(pixel, 0);
        dst[3] = a.get(pixel, 255);
    }
}

struct Layout {
    DdsFormat format;
    DdsMasks masks;
    std::uint32_t dxgi;
};

// Two codes lead to each layout. They decode alike here, and the code itself is passed on in the
// result so that the caller can still tell them apart.
ImageResult<Layout> layoutFromDxgi(std::uint32_t dxgi) {
    switch (dxgi) {
    case 71:
    case 72:
        return ImageResult<Layout>::success({DdsFormat::Bc1, {}, dxgi});
    case 74:
    case 75:
        return ImageResult<Layout>::success({DdsFormat::Bc2, {}, dxgi});
    case 77:
    case 78:
        return ImageResult<Layout>::success({DdsFormat::Bc3, {}, dxgi});
    case 28:
    case 29:
        return ImageResult<Layout>::success({DdsFormat::Rgba32, kRgbaMasks, dxgi});
    case 87:
    case 91:
        return ImageResult<Layout>::success({DdsFormat::Rgba32, kBgraMasks, dxgi});
    case 88:
    case 93:
        return ImageResult<Layout>::success({DdsFormat::Rgba32, kBgrMasks, dxgi});
    }
    return ImageResult<Layout>::failure("unsupported DXGI format " + std::to_string(dxgi));
}

// Reads the 32-byte pixel format block, which sits at byte 76 of the file. The FourCC flag is
// tested first and wins over the RGB flag if both are set. The caller must have checked that the
// whole header is there.
ImageResult<Layout> layoutFromPixelFormat(const Reader& in) {
    constexpr std::size_t pf = 76;
    if (in.u32(pf) != kPixelFormatSize)
        return ImageResult<Layout>::failure("pixel format size is not 32");
    const std::uint32_t flags = in.u32(pf + 4);
    if (flags & kFourCC) {
        const std::uint32_t code = in.u32(pf + 8);
        if (code == fourCC("DXT1"))
            return ImageResult<Layout>::success({DdsFormat::Bc1, {}, 71});
        if (code == fourCC("DXT3"))
            return ImageResult<Layout>::success({DdsFormat::Bc2, {}, 74});
        if (code == fourCC("DXT5"))
            return ImageResult<Layout>::success({DdsFormat::Bc3, {}, 77});
        return ImageResult<Layout>::failure("unsupported FourCC code 0x" + [&] {
            char text[9];
            std::snprintf(text, sizeof text, "%08X", code);
            return std::string(text);
        }());
    }
    if (!(flags & kRgb))
        return ImageResult<Layout>::failure("pixel format is neither FourCC nor RGB");
    const std::uint32_t bits = in.u32(pf + 12);
    if (bits != 24 && bits != 32)
        return ImageResult<Layout>::failure("unsupported bit count " + std::to_string(bits));
    // The alpha mask counts only when the flag announces it; otherwise it is dropped and the
    // pixels decode as opaque, even if the file holds a mask value there.
    DdsMasks m{in.u32(pf + 16), in.u32(pf + 20), in.u32(pf + 24),
               (flags & kAlphaPixels) ? in.u32(pf + 28) : 0u};
    // Only three bytes are gathered for such a pixel, so a mask bit above bit 23 would select bits
    // that are never filled.
    if (bits == 24) {
        const std::uint32_t limit = 0xFFFFFF;
        if ((m.r | m.g | m.b | m.a) & ~limit)
            return ImageResult<Layout>::failure("a mask lies outside the 24-bit pixel");
    }
    const DdsFormat f = bits == 24 ? DdsFormat::Rgb24 : DdsFormat::Rgba32;
    return ImageResult<Layout>::success({f, m, dxgiOf(f, m)});
}

void decodeBlocks(const std::uint8_t* blocks, DdsFormat f, RgbaImage& out) {
    decodeBlockLevel(blocks, out.width, out.height, f, out.rgba.data());
}

// Block rows firstRow up to lastRow (exclusive) of the level; flags 0: encodeBc1Quick.
void encodeBlockRows(const RgbaImage& level, DdsFormat f, std::uint8_t* blocks, int firstRow,
                     int lastRow, int flags) {
    // A block at the right or lower edge fills only part of this buffer, and the rest keeps texels
    // of an earlier block. That does no harm because bit y * 4 + x of mask marks the texels that
    // count: for a level 5 wide and 4 high the second block gets 0x1111, its first column.
    std::uint8_t texels[16 * 4] = {};
    const std::size_t perRow = std::size_t((level.width + 3) / 4) * blockBytes(f);
    // Each call finds its own place in the output from firstRow, so several calls can run side by
    // side on one buffer as long as their row ranges do not overlap.
    blocks += std::size_t(firstRow) * perRow;
    for (int by = firstRow * 4; by < std::min(lastRow * 4, level.height); by += 4)
        for (int bx = 0; bx < level.width; bx += 4, blocks += blockBytes(f)) {
            int mask = 0;
            if (bx + 4 <= level.width && by + 4 <= level.height) { // a whole block: four rows
                for (int y = 0; y < 4; ++y)
                    std::memcpy(&texels[y * 16], level.pixel(bx, by + y), 16);
                mask = 0xFFFF;
            } else {
                for (int y = by; y < std::min(by + 4, level.height); ++y)
                    for (int x = bx; x < std::min(bx + 4, level.width); ++x) {
                        const int i = (y - by) * 4 + (x - bx);
                        std::memcpy(&texels[i * 4], level.pixel(x, y), 4);
                        mask |= 1 << i;
                    }
            }
            if (flags == 0)
                encodeBc1Quick(texels, unsigned(mask), blocks);
            else
                squish::CompressMasked(texels, mask, blocks, flags);
        }
}

// Large levels are shared out among the threads by rows of blocks.
void encodeBlocks(const RgbaImage& level, DdsFormat f, std::uint8_t* blocks,
                  const DdsWriteOptions& options) {
    // Quick fitting exists for Bc1 only and takes precedence over fastFit there; for other formats
    // quickFit has no effect.
    const int flags = f == DdsFormat::Bc1 && options.quickFit
                          ? 0
                          : squishFlags(f) | (options.fastFit ? squish::kColourRangeFit : 0);
    const int rows = (level.height + 3) / 4;
    constexpr int kRowsPerThreadAtLeast = 16;
    // A thread is worth starting only for at least 16 block rows: 40 rows allow 40 / 16 = 2 parts,
    // 15 rows stay on the calling thread. The inner max keeps the upper bound at 1 or more when
    // threads is 0, as clamp needs a bound not below its lower one.
    const int parts =
        std::clamp(rows / kRowsPerThreadAtLeast, 1, int(std::max(1u, options.threads)));
    std::vector<std::thread> workers;
    // Part p covers rows * p / parts up to rows * (p + 1) / parts, so the ranges meet without gap
    // or overlap: 50 rows in 3 parts give 0-16, 16-33 and 33-50. The calling thread does part 0
    // itself.
    for (int p = 1; p < parts; ++p)
        workers.emplace_back(encodeBlockRows, std::cref(level), f, blocks, rows * p / parts,
                             rows * (p + 1) / parts, flags);
    encodeBlockRows(level, f, blocks, 0, rows / parts, flags);
    // The workers hold a reference to level and write into the caller's buffer, so they have to
    // finish before this returns; encodeLevel grows that same vector again for the next level,
    // which may move it.
    for (std::thread& w : workers)
        w.join();
}

// Overwrites four bytes that must already exist; it never grows the vector.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        out[at + k] = std::uint8_t(v >> (8 * k));
}

void encodeLevel(const RgbaImage& level, DdsFormat f, std::vector<std::uint8_t>& out,
                 const DdsWriteOptions& options) {
    // The write position is kept as an offset and turned into a pointer only after resize, since
    // growing the vector may move its storage.
    const std::size_t at = out.size();
    out.resize(at + levelBytes(f, level.width, level.height));
    if (isBc(f)) {
        encodeBlocks(level, f, out.data() + at, options);
        return;
    }
    std::uint8_t* dst = out.data() + at;
    // Uncompressed pixels go out as blue, green, red and, at 32 bits, alpha. writeDds declares
    // matching masks in the header, so the two must change together.
    const bool alpha = f == DdsFormat::Rgba32;
    for (std::size_t i = 0; i < level.rgba.size(); i += 4) {
        *dst++ = level.rgba[i + 2];
        *dst++ = level.rgba[i + 1];
        *dst++ = level.rgba[i];
        if (alpha)
            *dst++ = level.rgba[i + 3];
    }
}

// Returns an empty string when the image can be written, otherwise the reason. The encoders index
// pixels without checks and depend on this having passed: each level must have exactly the halved
// size and width * height * 4 bytes. A 10x4 image may have up to four levels: 10x4, 5x2, 2x1 and
// 1x1.
std::string checkShape(const DdsImage& image) {
    const std::size_t faces = image.cubeMap ? kCubeFaces : 1;
    if (image.faces.size() != faces)
        return image.cubeMap ? "a cube map needs six faces" : "a flat texture needs one face";
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || std::uint32_t(w) > kMaxSide || std::uint32_t(h) > kMaxSide)
        return "level 0 must be between 1 and 65536 pixels on each side";
    if (image.cubeMap && w != h)
        return "cube map faces must be square";
    const int levels = image.levelCount();
    if (levels > fullChain(w, h))
        return "more levels than the sides can halve";
    for (const auto& face : image.faces) {
        if (int(face.size()) != levels)
            return "every face needs the same number of levels";
        for (int i = 0; i < levels; ++i) {
            const RgbaImage& l = face[i];
            if (l.width != levelSide(w, i) || l.height != levelSide(h, i) ||
                l.rgba.size() != std::size_t(l.width) * l.height * 4)
                return "level " + std::to_string(i) + " has the wrong size";
        }
    }
    return {};
}

} // namespace

// Block by block rather than through libsquish's whole-image calls, which fan out to OpenMP
// threads: for small levels the thread start-up, and the threads' spinning afterwards, cost
// far more than the work.
void decodeBlockLevel(const std::uint8_t* blocks, int width, int height, DdsFormat format,
                      std::uint8_t* rgba) {
    std::uint8_t texels[16 * 4];
    for (int by = 0; by < height; by += 4)
        for (int bx = 0; bx < width; bx += 4, blocks += blockBytes(format)) {
            squish::Decompress(texels, blocks, squishFlags(format));
            // A block always decodes to 16 texels, but only those inside the level are copied, so
            // rgba needs just width * height * 4 bytes even when the sides are not multiples of
            // four.
            for (int y = by; y < std::min(by + 4, height); ++y)
                for (int x = bx; x < std::min(bx + 4, width); ++x)
                    std::memcpy(rgba + (std::size_t(y) * width + x) * 4,
                                &texels[((y - by) * 4 + (x - bx)) * 4], 4);
        }
}

// Splits the file into faces and levels without decoding them. A negative keepLevels copies the
// bytes of all levels; otherwise only levels numbered below it get their bytes, and the rest carry
// size, row pitch and file offset with empty bytes. Dropped levels must still lie inside the file.
ImageResult<DdsStored> readDdsStored(std::span<const std::uint8_t> bytes, int keepLevels) {
    using Result = ImageResult<DdsStored>;
    const Reader in(bytes);
    // This has to come before the first field is read, because u32 does not check bounds; the
    // fixed header fields read below all end within these 128 bytes.
    if (bytes.size() < 4 + kHeaderSize)
        return Result::failure("file is shorter than a DDS header");
    if (in.u32(0) != kMagic)
        return Result::failure("not a DDS file");
    if (in.u32(4) != kHeaderSize)
        return Result::failure("header size is not 124");
    const std::uint32_t flags = in.u32(8);
    const std::uint32_t height = in.u32(12), width = in.u32(16);
    const std::uint32_t caps2 = in.u32(112);
    if ((flags & kDepth) || (caps2 & kVolume))
        return Result::failure("volume textures are not supported");
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return Result::failure("width and height must be between 1 and 65536");
    // A stored count of 0 means that only the full-size level is there. The upper limit also keeps
    // the shift in levelSide small: sides of at most 65536 allow no more than 17 levels.
    const std::uint32_t mipCount = std::max<std::uint32_t>(1, in.u32(28));
    if (mipCount > std::uint32_t(fullChain(width, height)))
        return Result::failure("mip count " + std::to_string(mipCount) +
                               " exceeds what the sides can halve");

    std::size_t offset = 4 + kHeaderSize;
    bool cube = false;
    ImageResult<Layout> layout;
    // With the DX10 code the format and the cube flag come from the extension, otherwise from the
    // pixel format block and caps2. Testing layout before the other fields lets an unsupported
    // format be reported ahead of them, through the common check after both branches.
    if ((in.u32(80) & kFourCC) && in.u32(84) == fourCC("DX10")) {
        if (bytes.size() < offset + kDx10Size)
            return Result::failure("file ends inside the DX10 header");
        layout = layoutFromDxgi(in.u32(offset));
        if (layout && in.u32(offset + 4) != kDimensionTexture2D)
            return Result::failure("only 2-D textures are supported");
        if (layout && in.u32(offset + 12) != 1)
            return Result::failure("texture arrays are not supported");
        cube = in.u32(offset + 8) & kMiscTextureCube;
        offset += kDx10Size;
    } else {
        layout = layoutFromPixelFormat(in);
        if (caps2 & kCubeMap) {
            if ((caps2 & kAllFaces) != kAllFaces)
                return Result::failure("cube maps without all six faces are not supported");
            cube = true;
        }
    }
    if (!layout)
        return Result::failure(layout.error);
    if (cube && width != height)
        return Result::failure("cube map faces are not square");

    DdsStored image;
    image.format = layout.value->format;
    image.masks = layout.value->masks;
    image.dxgiFormat = layout.value->dxgi;
    image.cubeMap = cube;
    image.faces.resize(cube ? kCubeFaces : 1);
    // Data is ordered face by face, each with its whole chain from large to small; writeDds writes
    // the same order.
    for (std::size_t face = 0; face < image.faces.size(); ++face) {
        for (std::uint32_t i = 0; i < mipCount; ++i) {
            const int w = levelSide(int(width), int(i)), h = levelSide(int(height), int(i));
            const std::size_t size = levelBytes(image.format, w, h);
            // Comparing with what remains avoids a sum that could wrap. The subtraction itself
            // cannot go below zero, because offset starts within the file and grows only by sizes
            // that passed this test.
            if (size > bytes.size() - offset)
                return Result::failure("file ends inside level " + std::to_string(i) + " of face " +
                                       std::to_string(face));
            DdsStoredLevel level;
            level.width = w;
            level.height = h;
            level.rowPitch = levelBytes(image.format, w, 1); // one row of pixels or of blocks
            level.offset = offset;
            if (keepLevels < 0 || int(i) < keepLevels)
                level.bytes.assign(bytes.begin() + std::ptrdiff_t(offset),
                                   bytes.begin() + std::ptrdiff_t(offset + size));
            image.faces[face].push_back(std::move(level));
            offset += size;
        }
    }
    return Result::success(std::move(image));
}

// Gives a default RgbaImage when the level holds fewer bytes than its size needs, which is also
// what happens to a level that readDdsStored left without bytes. Extra bytes are ignored.
RgbaImage decodeDdsLevel(const DdsStoredLevel& level, DdsFormat format, const DdsMasks& masks) {
    RgbaImage out(level.width, level.height);
    if (level.bytes.size() < levelBytes(format, level.width, level.height))
        return RgbaImage();
    if (isBc(format))
        decodeBlocks(level.bytes.data(), format, out);
    else
        decodeMasked(level.bytes.data(), masks, bitsPerPixel(format) / 8, out);
    return out;
}

// Bytes already in RGBA order are copied as they stand. That path needs the exact length, since
// the bytes become the pixel store of the result; a longer store goes through the general decoder,
// which takes only what it needs.
RgbaImage DdsPackedLevel::decode() const {
    if (format == DdsFormat::Rgba32 && masks == kRgbaMasks &&
        level.bytes.size() == std::size_t(level.width) * std::size_t(level.height) * 4) {
        RgbaImage out;
        out.width = level.width;
        out.height = level.height;
        out.rgba = level.bytes;
        return out;
    }
    return decodeDdsLevel(level, format, masks);
}

// True only when the whole level is present and no pixel inside it has an alpha below 255; an
// empty or short level answers false. Texels that pad edge blocks beyond the level's sides are
// left out of the test.
bool DdsPackedLevel::opaque() const {
    const int w = level.width, h = level.height;
    if (empty() || level.bytes.size() < levelBytes(format, w, h))
        return false;
    switch (format) {
    case DdsFormat::Rgb24:
    case DdsFormat::Rgba32: {
        // Without an alpha mask the decoders fill in 255, so there is nothing to look at.
        if (!masks.a)
            return true;
        if (format == DdsFormat::Rgba32 && masks == kRgbaMasks) {
            for (std::size_t i = 3; i < level.bytes.size(); i += 4)
                if (level.bytes[i] != 255)
                    return false;
            return true;
        }
        // Even a 24-bit pixel may carry an alpha mask.
        const Field a(masks.a);
        const int bytesPerPixel = bitsPerPixel(format) / 8;
        const std::uint8_t* p = level.bytes.data();
        for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n;
             ++i, p += bytesPerPixel) {
            std::uint32_t pixel = 0;
            for (int k = 0; k < bytesPerPixel; ++k)
                pixel |= std::uint32_t(p[k]) << (8 * k);
            if (a.get(pixel, 255) != 255)
                return false;
        }
        return true;
    }
    case DdsFormat::Bc1: {
        // Only a block whose first colour is not above its second has a transparent index (3):
        // both bits of a pixel's index set. Flat blocks are of that kind, so each block is
        // looked at without branching; mask keeps the pixels of a block cut short.
        const auto mask = [](int columns, int rows) {
            // Sets the lower bit of the two index bits of each pixel that lies inside the level,
            // one byte to a row. Two columns and three rows give 0x050505.
            std::uint32_t row = 0, all = 0;
            for (int x = 0; x < std::min(4, columns); ++x)
                row |= 1u << (2 * x);
            for (int y = 0; y < std::min(4, rows); ++y)
                all |= row << (8 * y);
            return all;
        };
        const auto transparent = [](const std::uint8_t* b, std::uint32_t within) {
            std::uint32_t indices;
            std::memcpy(&indices, b + 4, 4);
            const bool threeColours = (b[0] | b[1] << 8) <= (b[2] | b[3] << 8);
            // Index 3 leaves the lower bit of its pair set after the shift and the and.
            // Neighbouring pixels can also leave an upper bit behind: index 2 followed by index 1
            // is 0110 in binary, and 0110 & 0011 = 0010. within holds only lower bits and so
            // removes such leftovers.
            return indices & indices >> 1 & within & (threeColours ? ~0u : 0u);
        };
        const int blocksX = (w + 3) / 4;
        const std::uint8_t* b = level.bytes.data();
        std::uint32_t found = 0;
        for (int by = 0; by < h; by += 4) {
            // The blocks of a row share one mask except the last, which may be cut on the right as
            // well: a width of 10 has three blocks, and the last keeps 10 - 8 = 2 columns.
            const std::uint32_t whole = mask(4, h - by);
            for (int bx = 0; bx + 1 < blocksX; ++bx, b += 8)
                found |= transparent(b, whole);
            found |= transparent(b, mask(w - 4 * (blocksX - 1), h - by));
            b += 8;
        }
        return found == 0;
    }
    case DdsFormat::Bc2:
    case DdsFormat::Bc3:
        break;
    }
    // These two formats store alpha apart from the colours, so the blocks are decoded in full and
    // the scan stops at the first pixel that is not opaque.
    std::uint8_t texels[16 * 4];
    const std::uint8_t* b = level.bytes.data();
    for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4, b += blockBytes(format)) {
            squish::Decompress(texels, b, squishFlags(format));
            for (int y = 0; y < std::min(4, h - by); ++y)
                for (int x = 0; x < std::min(4, w - bx); ++x)
                    if (texels[(y * 4 + x) * 4 + 3] != 255)
                        return false;
        }
    return true;
}

// Takes over the pixel store of the image instead of copying it when the caller moves the image
// in. The masks set here are the ones that decode, opaque and readRow test for their direct paths.
DdsPackedLevel DdsPackedLevel::fromRgba(RgbaImage image) {
    DdsPackedLevel packed;
    packed.format = DdsFormat::Rgba32;
    packed.masks = kRgbaMasks;
    packed.level.width = image.width;
    packed.level.height = image.height;
    packed.level.rowPitch = std::size_t(std::max(image.width, 0)) * 4;
    packed.level.bytes = std::move(image.rgba);
    return packed;
}

namespace {
// BC1 colours as squish decodes them: each 5:6:5 end colour widened by repeating its top bits,
// the middle colours by integer division, and index 3 transparent black where the first colour
// is not above the second. The three channels of a colour are worked on together, in 21-bit
// lanes of one word (red lowest), where weighted sums of the two end colours and their products
// with the divisions' multipliers stay within their lanes.
struct Bc1Lanes {
    // An end colour's lanes are low[its low byte] + high[its high byte].
    std::uint64_t low[256] = {}, high[256] = {};
    // The low byte of a 5:6:5 colour holds blue and the lower three green bits, the high byte red
    // and the upper three. Both green parts are placed where the widened value wants them and
    // share no bit, so adding them never carries. Full green, 0x07E0, gives 28 from the low byte
    // and 227 from the high one, together 255.
    constexpr Bc1Lanes() {
        for (unsigned v = 0; v < 256; ++v) {
            const unsigned b5 = v & 31, r5 = v >> 3, gLow = (v >> 5) << 2;
            const unsigned gHigh = (v & 7) << 5 | (v & 7) >> 1;
            low[v] = std::uint64_t(gLow) << 21 | std::uint64_t(b5 << 3 | b5 >> 2) << 42;
            high[v] = std::uint64_t(r5 << 3 | r5 >> 2) | std::uint64_t(gHigh) << 21;
        }
    }
};
constexpr Bc1Lanes kBc1Lanes;

[[gnu::always_inline]] inline std::uint64_t bc1Lanes(const std::uint8_t* colour) {
    return kBc1Lanes.low[colour[0]] + kBc1Lanes.high[colour[1]];
}

// Lanes of 8-bit values as an opaque 0xAARRGGBB.
[[gnu::always_inline]] inline std::uint32_t bc1Argb(std::uint64_t lanes) {
    return 0xFF000000u | std::uint32_t(lanes & 0xFF) << 16 |
           std::uint32_t(lanes >> 21 & 0xFF) << 8 | std::uint32_t(lanes >> 42 & 0xFF);
}

// Colour index i of a block: (w0 * first + w1 * second) / 3 or / 2 in each lane, divided as
// * multiplier >> 11 (683 for 3, 1024 for 2: exact for sums up to 765); keep clears the
// transparent one. Entry: 4 when the first colour is not above the second, plus the index.
struct Bc1Weight {
    std::uint64_t w0, w1, multiplier;
    std::uint32_t keep;
};
// The first four entries serve blocks with four colours, the others those with three. As an
// example, {2, 1, 683} on 255 and 0 gives 510 * 683 >> 11 = 170. The last entry needs keep = 0
// because bc1Argb sets the alpha bits whatever the lanes hold.
constexpr Bc1Weight kBc1Weights[8] = {
    {3, 0, 683, ~0u},  {0, 3, 683, ~0u},  {2, 1, 683, ~0u},  {1, 2, 683, ~0u},
    {2, 0, 1024, ~0u}, {0, 2, 1024, ~0u}, {1, 1, 1024, ~0u}, {0, 0, 0, 0u},
};

[[gnu::always_inline]] inline const Bc1Weight* bc1Weights(const std::uint8_t* block) {
    const bool threeColours = (block[0] | block[1] << 8) <= (block[2] | block[3] << 8);
    return &kBc1Weights[threeColours ? 4 : 0];
}

[[gnu::always_inline]] inline std::uint32_t bc1Colour(const Bc1Weight& w, std::uint64_t first,
                                                      std::uint64_t second) {
    // The shift moves the division remainders of green and blue into the upper bits of the lane
    // below. bc1Argb takes just 8 bits of each lane and so drops them; the largest product, 765 *
    // 683 = 522495, stays within 21 bits.
    return bc1Argb((w.w0 * first + w.w1 * second) * w.multiplier >> 11) & w.keep;
}

// The four colours of a block as 0xAARRGGBB, by index.
[[gnu::always_inline]] inline void bc1Palette(const std::uint8_t* block, std::uint32_t* palette) {
    const std::uint64_t first = bc1Lanes(block), second = bc1Lanes(block + 2);
    const Bc1Weight* w = bc1Weights(block);
    // Indices 0 and 1 are the end colours themselves in both kinds of block, so they need no
    // weighting.
    palette[0] = bc1Argb(first);
    palette[1] = bc1Argb(second);
    palette[2] = bc1Colour(w[2], first, second);
    palette[3] = bc1Colour(w[3], first, second);
}

// The colour of pixel (x, y) of a block, worked out alone: quicker than the block's four when a
// picture drawn much smaller takes a pixel or two of each block.
[[gnu::always_inline]] inline std::uint32_t bc1Pixel(const std::uint8_t* block, unsigned x,
                                                     unsigned y) {
    // Byte 4 + y holds row y of the indices, two bits a pixel with the leftmost lowest. Indices 0
    // and 1 go through the table too, as 3 / 3 or 2 / 2 of an end colour, which spares a branch.
    return bc1Colour(bc1Weights(block)[block[4 + y] >> (2 * x) & 3], bc1Lanes(block),
                     bc1Lanes(block + 2));
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARVIK_AVX2 __attribute__((target("avx2")))
// A table of eight weights as a vector, entry i in lane i.
TARVIK_AVX2 inline __m256i bc1Lanes8(std::uint64_t Bc1Weight::*field) {
    // The aligned load below requires the 32-byte alignment. The narrowing loses nothing, as no
    // weight or multiplier in the table exceeds 1024.
    alignas(32) std::int32_t v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = std::int32_t(kBc1Weights[i].*field);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

// The field of an end colour at shift, mask bits wide, widened to 8 bits by repeating its top
// bits (5-bit fields by 3, 6-bit ones by 2).
TARVIK_AVX2 inline __m256i bc1Widened(__m256i colour, int shift, int bits) {
    const __m256i v =
        _mm256_and_si256(_mm256_srli_epi32(colour, shift), _mm256_set1_epi32((1 << bits) - 1));
    return _mm256_or_si256(_mm256_slli_epi32(v, 8 - bits), _mm256_srli_epi32(v, 2 * bits - 8));
}

// (a * first + b * second) * m >> 11 in each lane.
TARVIK_AVX2 inline __m256i bc1Mix(__m256i a, __m256i first, __m256i b, __m256i second, __m256i m) {
    const __m256i sum =
        _mm256_add_epi32(_mm256_mullo_epi32(a, first), _mm256_mullo_epi32(b, second));
    return _mm256_srli_epi32(_mm256_mullo_epi32(sum, m), 11);
}

// bc1Pixel for eight pixels of one row at a time, with the processor's vector gathers: the
// weights of each pixel's colour come from the same table, each channel is widened and weighted
// in a 32-bit lane. Returns how many of the count pixels it set, a multiple of eight.
TARVIK_AVX2 int bc1PixelsAvx2(const std::uint8_t* blocks, unsigned y, const int* columns, int count,
                              std::uint32_t* out) {
    // y is the row inside the block, 0 to 3, and blocks points at the start of the block row. The
    // caller must have asked hasWideLanes first, since these instructions are not present on every
    // x86-64 processor.
    const __m256i w0 = bc1Lanes8(&Bc1Weight::w0), w1 = bc1Lanes8(&Bc1Weight::w1);
    const __m256i multiplier = bc1Lanes8(&Bc1Weight::multiplier);
    const __m256i keep = _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, -1, 0);
    const __m256i three = _mm256_set1_epi32(3), four = _mm256_set1_epi32(4);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF), alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i rowShift = _mm256_set1_epi32(int(8 * y));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        // Turns a column into the byte offset of its block: column 13 is in block 3, at byte 24.
        // The two gathers read the two halves of that 8-byte block, so they never reach past it.
        const __m256i offset = _mm256_slli_epi32(_mm256_srli_epi32(x, 2), 3);
        const __m256i ends =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(blocks), offset, 1);
        const __m256i indices =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(blocks + 4), offset, 1);
        // Bit position of the pixel's index among the 32 index bits: column 13 in row 2 gives 16 +
        // 2 * 1 = 18.
        const __m256i shift =
            _mm256_add_epi32(rowShift, _mm256_slli_epi32(_mm256_and_si256(x, three), 1));
        const __m256i index = _mm256_and_si256(_mm256_srlv_epi32(indices, shift), three);
        const __m256i first = _mm256_and_si256(ends, low16);
        const __m256i second = _mm256_srli_epi32(ends, 16);
        // The comparison is a signed one, which is correct here because both colours are at most
        // 0xFFFF in a 32-bit lane. Where it fails the block has three colours, and andnot adds the
        // 4 that selects the second half of the table.
        const __m256i fourColours = _mm256_cmpgt_epi32(first, second);
        const __m256i entry = _mm256_add_epi32(index, _mm256_andnot_si256(fourColours, four));
        // The permutation serves as a table lookup: lane by lane it picks the weight whose number
        // is in entry, which is 0 to 7.
        const __m256i a = _mm256_permutevar8x32_epi32(w0, entry);
        const __m256i b = _mm256_permutevar8x32_epi32(w1, entry);
        const __m256i m = _mm256_permutevar8x32_epi32(multiplier, entry);
        const __m256i red = bc1Mix(a, bc1Widened(first, 11, 5), b, bc1Widened(second, 11, 5), m);
        const __m256i green = bc1Mix(a, bc1Widened(first, 5, 6), b, bc1Widened(second, 5, 6), m);
        const __m256i blue = bc1Mix(a, bc1Widened(first, 0, 5), b, bc1Widened(second, 0, 5), m);
        const __m256i argb = _mm256_or_si256(_mm256_or_si256(alpha, _mm256_slli_epi32(red, 16)),
                                             _mm256_or_si256(_mm256_slli_epi32(green, 8), blue));
        // Entry 7 is the transparent colour: its zero in keep clears the alpha bits as well.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_and_si256(argb, _mm256_permutevar8x32_epi32(keep, entry)));
    }
    return i;
}
#undef TARVIK_AVX2
#endif

} // namespace

// Decides once whether the level has all its bytes, so readRow need not check it on every call.
// Bc2 and Bc3 get room for one row of decoded blocks, 64 bytes each; the Bc1 palettes are set up
// in readRow when first needed.
DdsLevelSampler::DdsLevelSampler(const DdsPackedLevel& packed) : packed_(packed) {
    const DdsStoredLevel& level = packed.level;
    complete_ = !packed.empty() &&
                level.bytes.size() >= levelBytes(packed.format, level.width, level.height);
    if (isBc(packed.format)) {
        blockRowBytes_ = levelBytes(packed.format, level.width, 1);
        const std::size_t blocks = std::size_t(std::max(0, (packed.width() + 3) / 4));
        if (packed.format != DdsFormat::Bc1) {
            texels_.resize(blocks * 64);
            decoded_.resize(blocks);
        }
    }
}

// Writes count pixels of one row as 0xAARRGGBB, taken at the given columns, which may skip, repeat
// or run backwards. Row and columns must lie inside the level, as they are not checked. An
// incomplete level gives transparent black throughout.
void DdsLevelSampler::readRow(int row, const int* columns, int count, std::uint32_t* out) {
    const DdsStoredLevel& level = packed_.level;
    const auto argb = [](const std::uint8_t* rgba) {
        return std::uint32_t(rgba[3]) << 24 | std::uint32_t(rgba[0]) << 16 |
               std::uint32_t(rgba[1]) << 8 | rgba[2];
    };
    if (!complete_) {
        std::fill_n(out, count, 0u);
        return;
    }
    if (isBc(packed_.format)) {
        // Only one block row is cached. Rows 4 to 7 share it; moving to row 8, or back to row 3,
        // marks the decoded blocks as stale, so jumping between block rows repeats the decoding.
        if (row / 4 != blockRow_) {
            blockRow_ = row / 4;
            std::fill(decoded_.begin(), decoded_.end(), false);
        }
        const std::size_t perBlock = std::size_t(blockBytes(packed_.format));
        const std::uint8_t* blocks = level.bytes.data() + std::size_t(blockRow_) * blockRowBytes_;
        // Index of the first texel of this row within a decoded block: row 6 gives 2 * 4 = 8.
        const int within = (row % 4) * 4;
        if (packed_.format == DdsFormat::Bc1) {
            const unsigned y = unsigned(row) % 4;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
            // Eight pixels at a time, each worked out alone, are quicker than picking from
            // block colours worked out once, however many pixels each block gives.
            if (hasWideLanes()) {
                // Handles whole groups of eight. With 13 pixels it sets the first 8, and the call
                // below covers pixels 5 to 12, writing three of them a second time with the same
                // values.
                int done = bc1PixelsAvx2(blocks, y, columns, count, out);
                // The last few as the last eight, some of them again.
                if (done < count && count >= 8) {
                    bc1PixelsAvx2(blocks, y, columns + count - 8, 8, out + count - 8);
                    done = count;
                }
                // Runs only for fewer than eight pixels in total, where no full group exists to
                // fall back on.
                for (int i = done; i < count; ++i) {
                    const unsigned x = unsigned(columns[i]);
                    out[i] = bc1Pixel(blocks + std::size_t(x / 4) * 8, x % 4, y);
                }
                return;
            }
#endif
            // Columns more than two apart take a pixel or two of each block: each is worked out
            // alone. Closer ones take most of each block: its four colours are worked out once
            // for the rows of its block row and each pixel picks one by its index.
            if (count > 1 && std::abs(columns[count - 1] - columns[0]) > 2 * (count - 1)) {
                // The choice rests on the first and last column alone, so it assumes roughly even
                // steps. Five columns spanning 12 come here, as 12 > 8; spanning 8 they use the
                // palettes.
                for (int i = 0; i < count; ++i) {
                    const unsigned x = unsigned(columns[i]);
                    out[i] = bc1Pixel(blocks + std::size_t(x / 4) * 8, x % 4, y);
                }
                return;
            }
            const std::uint8_t* indices = blocks + 4 + y;
            // Allocated on the first call that gets this far, so a sampler served by the paths
            // above never pays for it. No block row is numbered -1, which makes every palette
            // start out as missing.
            if (paletteRow_.empty()) {
                const std::size_t blocksAcross = std::size_t((level.width + 3) / 4);
                palettes_.resize(blocksAcross * 4);
                paletteRow_.assign(blocksAcross, -1);
            }
            for (int i = 0; i < count; ++i) {
                const unsigned x = unsigned(columns[i]);
                const std::size_t bx = x / 4;
                std::uint32_t* palette = &palettes_[4 * bx];
                // Each palette remembers the block row it was made for, so a change of row needs
                // no clearing: an outdated entry simply fails this comparison.
                if (paletteRow_[bx] != blockRow_) {
                    bc1Palette(blocks + bx * 8, palette);
                    paletteRow_[bx] = blockRow_;
                }
                out[i] = palette[indices[bx * 8] >> ((x % 4) << 1) & 3];
            }
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int bx = columns[i] / 4;
            std::uint8_t* texels = &texels_[std::size_t(bx) * 64];
            // A block is decoded when the first pixel from it is asked for, then reused for later
            // columns and for the other rows of the same block row.
            if (!decoded_[std::size_t(bx)]) {
                squish::Decompress(texels, blocks + std::size_t(bx) * perBlock,
                                   squishFlags(packed_.format));
                decoded_[std::size_t(bx)] = true;
            }
            out[i] = argb(texels + (within + columns[i] % 4) * 4);
        }
        return;
    }
    const std::uint8_t* line =
        level.bytes.data() + std::size_t(row) * levelBytes(packed_.format, level.width, 1);
    // The stored bytes are already red, green, blue, alpha and need only reordering into the
    // output word.
    if (packed_.format == DdsFormat::Rgba32 && packed_.masks == kRgbaMasks) {
        for (int i = 0; i < count; ++i)
            out[i] = argb(line + std::size_t(columns[i]) * 4);
        return;
    }
    // The general case follows decodeMasked for single pixels, with the same defaults for missing
    // channels, so sampling and full decoding agree.
    const int bytesPerPixel = bitsPerPixel(packed_.format) / 8;
    const Field r(packed_.masks.r), g(packed_.masks.g), b(packed_.masks.b), a(packed_.masks.a);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = line + std::size_t(columns[i]) * bytesPerPixel;
        std::uint32_t pixel = 0;
        for (int k = 0; k < bytesPerPixel; ++k)
            pixel |= std::uint32_t(p[k]) << (8 * k);
        out[i] = std::uint32_t(a.get(pixel, 255)) << 24 | std::uint32_t(r.get(pixel, 0)) << 16 |
                 std::uint32_t(g.get(pixel, 0)) << 8 | b.get(pixel, 0);
    }
}

// Decodes the levels that readDdsStored delivers and carries over format, masks and DXGI code, so
// the result still tells how the file stored its pixels although they are now RGBA. A failure is
// passed on with its message.
ImageResult<DdsImage> readDds(std::span<const std::uint8_t> bytes) {
    auto stored = readDdsStored(bytes);
    if (!stored)
        return ImageResult<DdsImage>::failure(stored.error);
    DdsStored& file = *stored.value;
    DdsImage image;
    image.format = file.format;
    image.masks = file.masks;
    image.dxgiFormat = file.dxgiFormat;
    image.cubeMap = file.cubeMap;
    for (auto& face : file.faces) {
        image.faces.emplace_back();
        for (auto& level : face) {
            image.faces.back().push_back(decodeDdsLevel(level, file.format, file.masks));
            level.bytes = {}; // keep the peak memory near one copy
        }
    }
    return ImageResult<DdsImage>::success(std::move(image));
}

// Produces the plain header without the DX10 extension. The image's own masks and DXGI code are
// not consulted: 32-bit pixels always go out in BGRA order and 24-bit ones in BGR.
ImageResult<std::vector<std::uint8_t>> writeDds(const DdsImage& image,
                                                const DdsWriteOptions& options) {
    using Result = ImageResult<std::vector<std::uint8_t>>;
    if (std::string why = checkShape(image); !why.empty())
        return Result::failure(why);
    const DdsFormat f = image.format;
    const int w = image.width(), h = image.height(), levels = image.levelCount();

    // The header starts out zeroed, so the fields not set below are written as 0.
    std::vector<std::uint8_t> out(4 + kHeaderSize, 0);
    std::uint32_t flags = kCaps | kHeight | kWidth | kPixelFormat;
    flags |= isBc(f) ? kLinearSize : kPitch;
    if (levels > 1)
        flags |= kMipMapCount;
    put32(out, 0, kMagic);
    put32(out, 4, kHeaderSize);
    put32(out, 8, flags);
    put32(out, 12, std::uint32_t(h));
    put32(out, 16, std::uint32_t(w));
    // This field has two meanings, announced by the flag chosen above: the size of the whole first
    // level for block formats, the length of one pixel row for the others. A 10x4 image gives 24
    // bytes in Bc1 and 40 at 32 bits.
    put32(out, 20, std::uint32_t(isBc(f) ? levelBytes(f, w, h) : levelBytes(f, w, 1)));
    put32(out, 28, std::uint32_t(levels));
    put32(out, 76, kPixelFormatSize);
    if (isBc(f)) {
        put32(out, 80, kFourCC);
        put32(out, 84,
              f == DdsFormat::Bc1   ? fourCC("DXT1")
              : f == DdsFormat::Bc2 ? fourCC("DXT3")
                                    : fourCC("DXT5"));
    } else {
        // These masks describe the byte order that encodeLevel writes.
        const DdsMasks& m = f == DdsFormat::Rgba32 ? kBgraMasks : kBgrMasks;
        put32(out, 80, f == DdsFormat::Rgba32 ? kRgb | kAlphaPixels : kRgb);
        put32(out, 88, std::uint32_t(bitsPerPixel(f)));
        put32(out, 92, m.r);
        put32(out, 96, m.g);
        put32(out, 100, m.b);
        put32(out, 104, m.a);
    }
    std::uint32_t caps = kTexture;
    if (levels > 1)
        caps |= kComplex | kMipMap;
    if (image.cubeMap)
        caps |= kComplex;
    put32(out, 108, caps);
    put32(out, 112, image.cubeMap ? kCubeMap | kAllFaces : 0);

    // Levels are appended without padding, face by face and large to small, because readDdsStored
    // finds each one purely by adding up the sizes before it.
    for (const auto& face : image.faces)
        for (const RgbaImage& level : face)
            encodeLevel(level, f, out, options);
    return Result::success(std::move(out));
}

} // namespace platform::image
