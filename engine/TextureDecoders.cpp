/*
 * Turns a texture file into a TTextureImage with a format, a size and, for each level, its pixels
 * and row pitch. Targa files go through TTGATextureLoader, which can also build mips; DDS files
 * keep the levels they were stored with. Both decoders answer nullopt on failure and move the
 * pixel buffers into the result instead of copying them.
 */
#include "engine/TGATextureLoader.h"
#include "engine/Textures11.h"
#include "platform/image/Dds.h"

#include <QFile>

#include <algorithm>

// Readers of .tga and .dds pixels for the texture cache.

namespace {

namespace image = platform::image;

// The cache has no way to the user; a file it cannot read is simply not loaded.
class QuietMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};

std::optional<QByteArray> readWhole(const std::string& FileName) {
    QFile file(QString::fromStdString(FileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Unknown doubles as the sign that the levels must be decoded to 8-bit pixels rather than passed
// on as blocks.
gfx::Format blockFormat(image::DdsFormat f) {
    switch (f) {
    case image::DdsFormat::Bc1:
        return gfx::Format::BC1_UNorm;
    case image::DdsFormat::Bc2:
        return gfx::Format::BC2_UNorm;
    case image::DdsFormat::Bc3:
        return gfx::Format::BC3_UNorm;
    default:
        return gfx::Format::Unknown;
    }
}

} // namespace

std::optional<TTextureImage> DecodeTgaTexture(const std::string& FileName, bool WithMips) {
    // Declared before the loader, which keeps a reference to it, so it is destroyed after it.
    QuietMessages quiet;
    TTGATextureLoader loader(quiet);
    if (!loader.LoadFromFile(FileName))
        return std::nullopt;
    auto data = loader.TextureData(WithMips);
    // Images that are not 32-bit end here, although they loaded successfully.
    if (!data)
        return std::nullopt;
    TTextureImage out;
    // The cast carries the bare number across, so both enums must give this format the same value.
    out.Format = gfx::Format(data->Format);
    out.Width = data->Width;
    out.Height = data->Height;
    out.MipLevels = int(data->Levels.size());
    for (auto& level : data->Levels) {
        out.RowPitches.push_back(std::uint32_t(level.width) * 4);
        out.Levels.push_back(std::move(level.rgba));
    }
    return out;
}

// BC files go to the device as stored; uncompressed ones as 8-bit RGBA, or as BGRA when the
// file is A8R8G8B8 or has no alpha, the formats whose views do not count as having alpha.
std::optional<TTextureImage> DecodeDdsTexture(const std::string& FileName) {
    const auto bytes = readWhole(FileName);
    if (!bytes)
        return std::nullopt;
    auto read = image::readDdsStored(std::span(
        reinterpret_cast<const std::uint8_t*>(bytes->constData()), std::size_t(bytes->size())));
    if (!read)
        return std::nullopt;
    image::DdsStored& dds = *read.value;
    TTextureImage out;
    out.Width = dds.faces[0][0].width;
    out.Height = dds.faces[0][0].height;
    // Counts the levels of one face, not of the whole cube map.
    out.MipLevels = int(dds.faces[0].size());
    out.CubeMap = dds.cubeMap;
    const gfx::Format blocks = blockFormat(dds.format);
    const bool bgra =
        dds.masks.a == 0 || dds.dxgiFormat == std::uint32_t(gfx::Format::B8G8R8A8_UNorm);
    out.Format = blocks != gfx::Format::Unknown ? blocks
                 : bgra                         ? gfx::Format::B8G8R8A8_UNorm
                                                : gfx::Format::R8G8B8A8_UNorm;
    // Levels are appended face by face, largest first within each face. When every face has 3
    // levels, level 1 of face 2 lands at index 2 * 3 + 1 = 7, the order in which Direct3D 11
    // numbers subresources. RowPitches grows in step with Levels, so one index serves both.
    for (auto& face : dds.faces)
        for (auto& level : face) {
            if (blocks != gfx::Format::Unknown) {
                // A block-compressed level keeps its stored pitch, which spans a row of blocks and
                // not 4 bytes per pixel.
                out.RowPitches.push_back(std::uint32_t(level.rowPitch));
                out.Levels.push_back(std::move(level.bytes));
                continue;
            }
            image::RgbaImage pixels = image::decodeDdsLevel(level, dds.format, dds.masks);
            // Decoding yields R, G, B, A, so red and blue trade places to match the BGRA format
            // chosen above.
            if (bgra)
                for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
                    std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
            out.RowPitches.push_back(std::uint32_t(pixels.width) * 4);
            out.Levels.push_back(std::move(pixels.rgba));
        }
    return out;
}
