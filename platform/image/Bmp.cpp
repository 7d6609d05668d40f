#include "platform/image/Bmp.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::image {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t CoreHeaderSize = 12;
constexpr std::size_t InfoHeaderSize = 40;
// The info header with the three colour masks, and with the alpha mask too.
constexpr std::uint32_t V2InfoHeaderSize = 52;
constexpr std::uint32_t V3InfoHeaderSize = 56;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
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

// Qt refuses to decode pictures above its allocation limit. A file whose pixel data was found
// to be all there may need more (a 24-bit picture of 8192 x 8192 pixels decodes to 256 MiB);
// the limit is raised for it alone. Run-length files can claim any size in a few bytes and keep
// the limit.
class AllocationLimitScope {
public:
    explicit AllocationLimitScope(std::uint64_t decodedBytes)
        : old_(QImageReader::allocationLimit()) {
        const std::uint64_t needed = (decodedBytes >> 20) + 1;
        if (old_ > 0 && needed > std::uint64_t(old_))
            QImageReader::setAllocationLimit(int(std::min<std::uint64_t>(needed, INT32_MAX)));
    }
    ~AllocationLimitScope() { QImageReader::setAllocationLimit(old_); }
    AllocationLimitScope(const AllocationLimitScope&) = delete;
    AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

private:
    int old_;
};

// Whether the runs of a run-length bitmap cover it: they reach an end-of-bitmap mark, or the end
// of its last row, before the bytes end. Qt stops quietly where they end, and the pixels never
// reached would read as palette entry 0; a jump or an early end mark skips pixels on purpose.
bool runsCoverTheBitmap(std::span<const std::uint8_t> runs, std::uint64_t width,
                        std::uint64_t height, bool fourBits) {
    std::uint64_t x = 0, row = 0;
    const auto covered = [&] { return row >= height || (row + 1 == height && x >= width); };
    std::size_t at = 0;
    while (runs.size() - at >= 2) {
        const std::uint8_t count = runs[at], value = runs[at + 1];
        at += 2;
        if (count > 0) {
            x += count;
        } else if (value == 0) { // end of row
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // jump right and up
            if (runs.size() - at < 2)
                break;
            x += runs[at];
            row += runs[at + 1];
            at += 2;
        } else { // pixels stored as they are, padded to a 16-bit word
            const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
            if (runs.size() - at < bytes)
                break;
            x += value;
            at += std::min(runs.size() - at, (bytes + 1) & ~std::size_t(1));
        }
    }
    return covered();
}

// One colour of a bit-field pixel, widened to 8 bits: a narrower channel by repeating its bits,
// so its largest value reads 255 (5-bit 31 -> 255, 6-bit 32 -> 130), a wider one by keeping its
// top 8 bits (10-bit 1023 -> 255). Qt shifts the narrow ones (31 -> 248) and reads the wide ones
// as black.
class BitFieldChannel {
public:
    explicit BitFieldChannel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0),
          bits_(int(std::bit_width(mask >> shift_))) {
        if (bits_ > 8 || bits_ == 0)
            return;
        for (std::uint32_t v = 0; v < (1u << bits_); ++v) {
            std::uint32_t wide = 0;
            int filled = 0;
            for (; filled < 8; filled += bits_)
                wide = wide << bits_ | v;
            narrow_[v] = std::uint8_t(wide >> (filled - 8));
        }
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return bits_ > 8 ? std::uint8_t(v >> (bits_ - 8)) : narrow_[v & 0xFF];
    }

private:
    std::uint32_t mask_;
    int shift_;
    int bits_;
    std::array<std::uint8_t, 256> narrow_{}; // all 0 for an empty mask
};

// The pixels of a 16 or 32-bit file, whose rows the caller found all there.
Bitmap24 decodeBitFields(std::span<const std::uint8_t> bytes, std::uint32_t dataOffset, int width,
                         int height, bool topDown, int bits,
                         const std::array<std::uint32_t, 3>& masks) {
    const BitFieldChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    const std::size_t stride = rowStride(std::uint64_t(width), bits);
    const std::size_t step = std::size_t(bits) / 8;
    Bitmap24 out(width, height);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* in = bytes.data() + dataOffset + std::size_t(row) * stride;
        std::uint8_t* p = out.pixel(0, topDown ? row : height - 1 - row);
        for (int x = 0; x < width; ++x, in += step, p += 3) {
            std::uint32_t pixel = std::uint32_t(in[0] | in[1] << 8);
            if (step == 4)
                pixel |= std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
            p[0] = blue(pixel);
            p[1] = green(pixel);
            p[2] = red(pixel);
        }
    }
    return out;
}

} // namespace

BmpReadResult readBmp(std::span<const std::uint8_t> bytes) {
    // The header fields are read here, for the checks of the callers and to refuse files that
    // are cut short; Qt decodes the palette and 24-bit pixels.
    if (bytes.size() < FileHeaderSize + CoreHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return failure("not a BMP file");
    std::uint32_t dataOffset = u32(bytes, 10);
    const std::uint32_t headerSize = u32(bytes, 14);
    const bool core = headerSize == CoreHeaderSize;
    if (!core && headerSize < InfoHeaderSize)
        return failure("unknown BMP header size " + std::to_string(headerSize));
    if (FileHeaderSize + std::uint64_t(headerSize) > bytes.size())
        return failure("BMP header is cut short");

    std::int64_t width, height;
    int bits;
    std::uint32_t compression = BiRgb;
    if (core) {
        width = u16(bytes, 18);
        height = u16(bytes, 20);
        bits = u16(bytes, 24);
    } else {
        width = std::int32_t(u32(bytes, 18));
        height = std::int32_t(u32(bytes, 22));
        bits = u16(bytes, 28);
        compression = u32(bytes, 30);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0)
        return failure("BMP has no pixels");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return failure("unsupported BMP bit count " + std::to_string(bits));

    const bool bitfields = compression == BiBitfields || compression == BiAlphaBitfields;
    const bool runLength =
        (compression == BiRle8 && bits == 8) || (compression == BiRle4 && bits == 4);
    if (!(compression == BiRgb || runLength || (bitfields && (bits == 16 || bits == 32))))
        return failure("unsupported BMP compression " + std::to_string(compression) + " with " +
                       std::to_string(bits) + " bits");
    if (runLength && topDown)
        return failure("a run-length BMP cannot be stored top-down");
    if (dataOffset > bytes.size())
        return failure("BMP pixel data is cut short");
    if (!runLength) {
        // The last row needs only its pixels, not its padding.
        const std::size_t stride = rowStride(std::uint64_t(width), bits);
        const std::uint64_t lastRow = (std::uint64_t(width) * std::uint64_t(bits) + 7) / 8;
        if (lastRow > bytes.size() - dataOffset ||
            std::uint64_t(height - 1) > (bytes.size() - dataOffset - lastRow) / stride)
            return failure("BMP pixel data is cut short");
    }

    if (bits == 16 || bits == 32) {
        // Plain pixels are 5-5-5 in 16 bits and 8-8-8 in 32; bit-field masks stand right after
        // the 40 header bytes, inside a longer header or after a short one.
        std::array<std::uint32_t, 3> masks =
            bits == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                       : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
        if (bitfields) {
            constexpr std::size_t MasksAt = FileHeaderSize + InfoHeaderSize;
            if (bytes.size() < MasksAt + 12)
                return failure("BMP bit-field masks are cut short");
            masks = {u32(bytes, MasksAt), u32(bytes, MasksAt + 4), u32(bytes, MasksAt + 8)};
        }
        return {BmpImage{decodeBitFields(bytes, dataOffset, int(width), int(height), topDown, bits,
                                         masks),
                         bits},
                {}};
    }

    // Qt knows the 40, 108 and 124-byte headers, not the 52 and 56-byte ones between, which
    // only add masks that palette and 24-bit pixels do not use: it is shown the same file with
    // those bytes left out.
    std::vector<std::uint8_t> shortened;
    if (headerSize == V2InfoHeaderSize || headerSize == V3InfoHeaderSize) {
        const std::uint32_t cut = headerSize - std::uint32_t(InfoHeaderSize);
        if (dataOffset < FileHeaderSize + headerSize)
            return failure("BMP pixel data overlaps its header");
        shortened.assign(bytes.begin(), bytes.begin() + FileHeaderSize + InfoHeaderSize);
        shortened.insert(shortened.end(), bytes.begin() + FileHeaderSize + headerSize, bytes.end());
        const auto put = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                shortened[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
        };
        dataOffset -= cut;
        put(10, dataOffset);
        put(14, InfoHeaderSize);
        bytes = shortened;
    }

    QImage decoded;
    const uchar* prepared = nullptr;
    if (runLength) {
        // Qt decodes a run-length file into the picture it is given when that has the right
        // size and format, and leaves the pixels a jump or an early end skips as they were:
        // they are index 0 here, as the zero bits of a fresh bitmap.
        // A few bytes of runs can claim any size: Qt's own limit holds for these pictures.
        const std::uint64_t limit = std::uint64_t(std::max(QImageReader::allocationLimit(), 0))
                                    << 20;
        if (limit && std::uint64_t(width) * std::uint64_t(height) > limit)
            return failure("run-length BMP too large to decode");
        if (!runsCoverTheBitmap(bytes.subspan(dataOffset), std::uint64_t(width),
                                std::uint64_t(height), compression == BiRle4))
            return failure("BMP run-length data is cut short");
        decoded = QImage(int(width), int(height), QImage::Format_Indexed8);
        if (decoded.isNull())
            return failure("BMP too large to decode");
        decoded.fill(0);
        prepared = decoded.constBits();
    }
    {
        const AllocationLimitScope limit(
            runLength ? 0 : std::uint64_t(width) * std::uint64_t(height) * 4);
        QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                  qsizetype(bytes.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "bmp");
        if (!reader.read(&decoded))
            return failure("BMP pixels cannot be decoded: " + reader.errorString().toStdString());
    }
    // Had Qt made a picture of its own, the skipped pixels would hold whatever its memory held.
    if (prepared && decoded.constBits() != prepared)
        return failure("BMP run-length pixels were not decoded in place");
    if (decoded.width() != width || decoded.height() != height)
        return failure("BMP pixels do not match the header's size");
    // Palette indices past the palette read as black.
    if (decoded.format() == QImage::Format_Indexed8 || decoded.format() == QImage::Format_Mono ||
        decoded.format() == QImage::Format_MonoLSB) {
        QList<QRgb> table = decoded.colorTable();
        const qsizetype entries = decoded.format() == QImage::Format_Indexed8 ? 256 : 2;
        if (table.size() < entries) {
            table.resize(entries, qRgb(0, 0, 0));
            decoded.setColorTable(table);
        }
    }
    decoded = decoded.convertToFormat(QImage::Format_BGR888);
    if (decoded.isNull())
        return failure("BMP pixels cannot be converted");

    BmpImage out;
    out.bitsPerPixel = bits;
    out.pixels = Bitmap24(int(width), int(height));
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int y = 0; y < int(height); ++y)
        std::memcpy(out.pixels.pixel(0, y), decoded.constScanLine(y), rowBytes);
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
