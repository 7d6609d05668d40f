#include "platform/image/Bmp.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <array>
#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::image {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t CoreHeaderSize = 12;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiBitfields = 3;
constexpr std::uint32_t BiAlphaBitfields = 6;

std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, std::uint16_t(v));
    put16(out, std::uint16_t(v >> 16));
}

BmpReadResult failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (!max)
            return 0;
        return std::uint8_t(((pixel & mask) >> shift) * 255u / max);
    }
};

std::size_t rowStride(std::uint64_t width, int bits) {
    return std::size_t((width * std::uint64_t(bits) + 31) / 32 * 4);
}

void writeFileHeader(std::vector<std::uint8_t>& out, std::uint32_t fileSize,
                     std::uint32_t dataOffset) {
    out.push_back('B');
    out.push_back('M');
    put32(out, fileSize);
    put32(out, 0);
    put32(out, dataOffset);
}

void writeInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits,
                     std::uint32_t imageSize, std::uint32_t colours) {
    put32(out, InfoHeaderSize);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height));
    put16(out, 1);
    put16(out, std::uint16_t(bits));
    put32(out, BiRgb);
    put32(out, imageSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, colours);
    put32(out, 0);
}

void requireConsistent(int width, int height, std::size_t stored, std::size_t perPixel) {
    if (width < 0 || height < 0 || stored != std::size_t(width) * std::size_t(height) * perPixel)
        throw std::invalid_argument("bitmap pixel store does not match its size");
}

// Files past 4 GiB cannot be described by the header's 32-bit sizes.
void requireFits(std::uint64_t fileSize) {
    if (fileSize > 0xFFFFFFFFu)
        throw std::invalid_argument("bitmap too large for a BMP file");
}

} // namespace

BmpReadResult readBmp(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < FileHeaderSize + CoreHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return failure("not a BMP file");
    const std::uint32_t dataOffset = u32(bytes, 10);
    const std::uint32_t headerSize = u32(bytes, 14);
    const bool core = headerSize == CoreHeaderSize;
    if (!core && headerSize < InfoHeaderSize)
        return failure("unknown BMP header size " + std::to_string(headerSize));
    if (FileHeaderSize + std::uint64_t(headerSize) > bytes.size())
        return failure("BMP header is cut short");

    std::int64_t width, height;
    int bits;
    std::uint32_t compression = BiRgb;
    std::uint32_t coloursUsed = 0;
    if (core) {
        width = u16(bytes, 18);
        height = u16(bytes, 20);
        bits = u16(bytes, 24);
    } else {
        width = std::int32_t(u32(bytes, 18));
        height = std::int32_t(u32(bytes, 22));
        bits = u16(bytes, 28);
        compression = u32(bytes, 30);
        coloursUsed = u32(bytes, 46);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0)
        return failure("BMP has no pixels");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return failure("unsupported BMP bit count " + std::to_string(bits));

    const bool bitfields = compression == BiBitfields || compression == BiAlphaBitfields;
    if (compression != BiRgb && !(bitfields && bits == 32))
        return failure("unsupported BMP compression " + std::to_string(compression));

    // Where the header does not hold the masks, they follow it.
    std::array<std::uint32_t, 3> masks{0xFF0000, 0x00FF00, 0x0000FF};
    std::size_t afterHeader = FileHeaderSize + headerSize;
    if (bitfields) {
        std::size_t at = FileHeaderSize + InfoHeaderSize;
        if (headerSize == InfoHeaderSize)
            afterHeader += compression == BiAlphaBitfields ? 16 : 12;
        if (at + 12 > bytes.size())
            return failure("BMP colour masks are cut short");
        masks = {u32(bytes, at), u32(bytes, at + 4), u32(bytes, at + 8)};
    }

    std::vector<std::array<std::uint8_t, 3>> palette; // B, G, R
    if (bits <= 8) {
        const std::size_t entrySize = core ? 3 : 4;
        const std::size_t maxEntries = std::size_t(1) << bits;
        std::size_t count = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
        if (afterHeader + count * entrySize > bytes.size())
            return failure("BMP palette is cut short");
        palette.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = afterHeader + i * entrySize;
            palette[i] = {bytes[at], bytes[at + 1], bytes[at + 2]};
        }
    }

    // The last row needs only its pixels, not its padding.
    const std::size_t stride = rowStride(std::uint64_t(width), bits);
    const std::uint64_t lastRow = (std::uint64_t(width) * std::uint64_t(bits) + 7) / 8;
    if (dataOffset > bytes.size() || lastRow > bytes.size() - dataOffset ||
        std::uint64_t(height - 1) > (bytes.size() - dataOffset - lastRow) / stride)
        return failure("BMP pixel data is cut short");

    BmpImage out;
    out.bitsPerPixel = bits;
    out.pixels = Bitmap24(int(width), int(height));
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t fileRow = topDown ? y : height - 1 - y;
        const std::span<const std::uint8_t> row =
            bytes.subspan(dataOffset + std::size_t(fileRow) * stride, std::size_t(lastRow));
        std::uint8_t* dst = out.pixels.pixel(0, int(y));
        for (std::int64_t x = 0; x < width; ++x, dst += 3) {
            switch (bits) {
            case 24: {
                const std::size_t at = std::size_t(x) * 3;
                dst[0] = row[at];
                dst[1] = row[at + 1];
                dst[2] = row[at + 2];
                break;
            }
            case 32: {
                const std::uint32_t pixel = u32(row, std::size_t(x) * 4);
                dst[0] = blue(pixel);
                dst[1] = green(pixel);
                dst[2] = red(pixel);
                break;
            }
            default: {
                const std::size_t bit = std::size_t(x) * std::size_t(bits);
                const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the palette reads as black.
                if (index < palette.size()) {
                    dst[0] = palette[index][0];
                    dst[1] = palette[index][1];
                    dst[2] = palette[index][2];
                }
            }
            }
        }
    }
    return {std::move(out), {}};
}

std::vector<std::uint8_t> writeBmp24(const Bitmap24& bitmap) {
    requireConsistent(bitmap.width, bitmap.height, bitmap.bgr.size(), 3);
    const std::size_t stride = rowStride(std::uint64_t(bitmap.width), 24);
    const std::uint64_t imageSize = std::uint64_t(stride) * std::uint64_t(bitmap.height);
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize;
    requireFits(offset + imageSize);

    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(offset + imageSize));
    writeFileHeader(out, std::uint32_t(offset + imageSize), offset);
    writeInfoHeader(out, bitmap.width, bitmap.height, 24, std::uint32_t(imageSize), 0);
    for (int y = bitmap.height - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap.pixel(0, y);
        out.insert(out.end(), row, row + std::size_t(bitmap.width) * 3);
        out.resize(out.size() + stride - std::size_t(bitmap.width) * 3, 0);
    }
    return out;
}

std::vector<std::uint8_t> writeBmp1(const Bitmap1& bitmap) {
    requireConsistent(bitmap.width, bitmap.height, bitmap.bits.size(), 1);
    const std::size_t stride = rowStride(std::uint64_t(bitmap.width), 1);
    const std::uint64_t imageSize = std::uint64_t(stride) * std::uint64_t(bitmap.height);
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize + 2 * 4;
    requireFits(offset + imageSize);

    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(offset + imageSize));
    writeFileHeader(out, std::uint32_t(offset + imageSize), offset);
    writeInfoHeader(out, bitmap.width, bitmap.height, 1, std::uint32_t(imageSize), 2);
    for (std::uint32_t rgb : bitmap.palette) {
        out.push_back(std::uint8_t(rgb));
        out.push_back(std::uint8_t(rgb >> 8));
        out.push_back(std::uint8_t(rgb >> 16));
        out.push_back(0);
    }
    for (int y = bitmap.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        out.resize(start + stride, 0);
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.at(x, y))
                out[start + std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    return out;
}

BmpReadResult loadBmpFile(std::string_view path) {
    const auto found = paths::resolveExisting(path);
    if (!found)
        return failure("file not found: " + std::string(path));
    std::ifstream in(*found, std::ios::binary);
    if (!in)
        return failure("cannot open " + *found);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (in.bad())
        return failure("cannot read " + *found);
    BmpReadResult result = readBmp(bytes);
    if (!result)
        result.error = *found + ": " + result.error;
    return result;
}

namespace {

bool save(std::string_view path, const std::vector<std::uint8_t>& bytes) {
    return writeFileAtomically(
        paths::resolveForWrite(path),
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

bool saveBmp24File(std::string_view path, const Bitmap24& bitmap) {
    return save(path, writeBmp24(bitmap));
}

bool saveBmp1File(std::string_view path, const Bitmap1& bitmap) {
    return save(path, writeBmp1(bitmap));
}

} // namespace platform::image
