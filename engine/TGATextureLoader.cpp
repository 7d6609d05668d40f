/*
 * Turns uncompressed Targa bytes into rows stored top first and derives smaller levels from them.
 * LoadFromFile hands the file's bytes to LoadFromBytes, which drops the old chain, lets ReadTGA
 * parse and stores the image as level 0. GenerateMips extends the chain from its last level, and
 * TextureData copies levels out for upload. The level list holds at least one entry at all times,
 * so FLevels[0] and back() need no check.
 */
#include "engine/TGATextureLoader.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// No identifier, no colour map, uncompressed true colour, origin (0, 0).
constexpr std::uint8_t kHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::size_t kPixelsAt = 18;
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopDown = 0x20;

// Little-endian: bytes 00 04 give 1024. The caller makes sure that at + 1 lies inside b.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

} // namespace

TTGAReadResult ReadTGA(std::span<const std::uint8_t> Bytes) {
    TTGAReadResult result;
    if (Bytes.size() < sizeof kHeader) {
        result.Status = TTGAReadStatus::Truncated;
        return result;
    }
    // The result still holds its default status, NotSupported, so a mismatch in these 12 bytes is
    // refused as another kind of Targa.
    if (std::memcmp(Bytes.data(), kHeader, sizeof kHeader) != 0)
        return result;
    if (Bytes.size() < kPixelsAt) {
        result.Status = TTGAReadStatus::Truncated;
        return result;
    }
    const int width = u16(Bytes, 12), height = u16(Bytes, 14), bits = Bytes[16];
    const bool topDown = Bytes[17] & kTopDown;
    const bool rightToLeft = Bytes[17] & kRightToLeft;
    if ((bits != 24 && bits != 32) || width == 0 || height == 0)
        return result;
    const std::size_t rowBytes = std::size_t(width) * (bits / 8);
    // Dividing avoids the overflow a product could have, and rowBytes is nonzero after the check
    // above. Two 24-bit pixels make 6-byte rows, so 20 bytes hold 3 rows and a height of 4 is
    // Truncated. Surplus bytes are ignored.
    if ((Bytes.size() - kPixelsAt) / rowBytes < std::size_t(height)) {
        result.Status = TTGAReadStatus::Truncated;
        return result;
    }

    TTGALevel& image = result.Image;
    image.Width = width;
    image.Height = height;
    image.BitsPerPixel = bits;
    image.Pixels.resize(rowBytes * height);
    // Files hold the bottom row first and each row left to right unless the descriptor says
    // otherwise.
    const std::size_t step = bits / 8;
    for (int row = 0; row < height; ++row) {
        const int target = topDown ? row : height - 1 - row;
        std::uint8_t* out = &image.Pixels[std::size_t(target) * rowBytes];
        const std::uint8_t* in = Bytes.data() + kPixelsAt + std::size_t(row) * rowBytes;
        // Mirroring moves whole pixels, so the channel order inside each one survives for the swap
        // below. With 12-byte rows of 4-byte pixels, x = 0 reads from offset 8.
        if (!rightToLeft)
            std::memcpy(out, in, rowBytes);
        else
            for (std::size_t x = 0; x < rowBytes; x += step)
                std::memcpy(out + x, in + rowBytes - step - x, step);
    }
    for (std::size_t i = 0; i < image.Pixels.size(); i += step)
        std::swap(image.Pixels[i], image.Pixels[i + 2]); // B, G, R to R, G, B
    result.Status = TTGAReadStatus::Ok;
    return result;
}

TTGATextureLoader::TTGATextureLoader(platform::IMessages& Messages)
    : FMessages(Messages), FLevels(1) {}

bool TTGATextureLoader::LoadFromFile(const std::string& FileName) {
    QFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::ReadOnly)) {
        FLevels.assign(1, TTGALevel());
        reportUnreadable(FileName);
        return false;
    }
    const QByteArray bytes = file.readAll();
    return LoadFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   std::size_t(bytes.size())),
                         FileName);
}

bool TTGATextureLoader::LoadFromBytes(std::span<const std::uint8_t> Bytes,
                                      const std::string& FileName) {
    // Cleared before parsing, so a failed load leaves one empty level instead of the previous
    // image.
    FLevels.assign(1, TTGALevel());
    TTGAReadResult read = ReadTGA(Bytes);
    switch (read.Status) {
    case TTGAReadStatus::Ok:
        FLevels[0] = std::move(read.Image);
        return true;
    case TTGAReadStatus::Truncated:
        reportUnreadable(FileName);
        return false;
    case TTGAReadStatus::NotSupported:
        break;
    }
    return false;
}

void TTGATextureLoader::reportUnreadable(const std::string& FileName) {
    FMessages.show("Could not open texture file: " + FileName, "ERROR", platform::Buttons::Ok,
                   platform::Severity::Error);
}

int TTGATextureLoader::GenerateMips() {
    // Sides of 0 (nothing loaded) are even too: they must not start the loop.
    auto halvable = [](const TTGALevel& l) {
        return l.Width > 0 && l.Height > 0 && l.Width % 2 == 0 && l.Height % 2 == 0;
    };
    try {
        // Continues from the last level, so a repeated call adds nothing. A 12 x 8 image yields 6
        // x 4 and 3 x 2, then stops because 3 is odd.
        while (halvable(FLevels.back())) {
            // Valid only until the push_back below, which may move the list's storage.
            const TTGALevel& src = FLevels.back();
            TTGALevel dst;
            dst.BitsPerPixel = src.BitsPerPixel;
            dst.Width = src.Width / 2;
            dst.Height = src.Height / 2;
            const std::size_t bpp = src.BitsPerPixel / 8;
            const std::size_t srcRow = std::size_t(src.Width) * bpp;
            const std::size_t dstRow = std::size_t(dst.Width) * bpp;
            dst.Pixels.resize(dstRow * dst.Height);
            for (int y = 0; y < dst.Height; ++y) {
                const std::uint8_t* top = &src.Pixels[std::size_t(2 * y) * srcRow];
                const std::uint8_t* bottom = top + srcRow;
                std::uint8_t* out = &dst.Pixels[std::size_t(y) * dstRow];
                for (std::size_t i = 0; i < dstRow; ++i) {
                    // Finds the same channel in the left pixel of the 2 x 2 source block: with bpp
                    // 4, i = 5 is channel 1 of pixel 1, so a = 9 and the right neighbour is 13.
                    // Four bytes sum to at most 1020 as an int, so the shifted result fits a byte.
                    const std::size_t a = (i / bpp) * 2 * bpp + i % bpp;
                    out[i] =
                        std::uint8_t((top[a] + top[a + bpp] + bottom[a] + bottom[a + bpp]) >> 2);
                }
            }
            FLevels.push_back(std::move(dst));
        }
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("TTGATextureLoader.GenerateMips -> GetMem returned nil.");
    }
    return int(FLevels.size());
}

std::optional<TTextureData> TTGATextureLoader::TextureData(bool WithMips) {
    // An empty level has depth 0 and is refused here too.
    if (FLevels[0].BitsPerPixel != 32)
        return std::nullopt;
    if (WithMips)
        GenerateMips();
    TTextureData data;
    data.Width = FLevels[0].Width;
    data.Height = FLevels[0].Height;
    const std::size_t count = WithMips ? FLevels.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
        platform::image::RgbaImage level;
        level.width = FLevels[i].Width;
        level.height = FLevels[i].Height;
        level.rgba = FLevels[i].Pixels;
        data.Levels.push_back(std::move(level));
    }
    return data;
}
