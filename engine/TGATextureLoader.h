#pragma once

#include "platform/Messages.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One level of a loaded Targa image: rows top first without gaps, each pixel R, G, B (, A).
struct TTGALevel {
    std::vector<std::uint8_t> Pixels;
    int BitsPerPixel = 0; // 24 or 32 once loaded
    int Width = 0;
    int Height = 0;
};

// NotSupported: another kind of Targa (compressed, colour-mapped, with an identifier, another
// depth, an empty side); Truncated: the bytes end before the header or the pixels do.
enum class TTGAReadStatus { Ok, NotSupported, Truncated };

struct TTGAReadResult {
    TTGAReadStatus Status = TTGAReadStatus::NotSupported;
    TTGALevel Image;
};

// Reads an uncompressed true-colour Targa of 24 or 32 bits per pixel.
TTGAReadResult ReadTGA(std::span<const std::uint8_t> Bytes);

// Numbered as DXGI numbers its formats, so the device layer can pass it straight on.
enum class TTextureFormat : std::uint32_t { R8G8B8A8_UNORM = 28 };

// What a device texture is created from: level 0's size and every level's pixels, largest
// first, each with a row pitch of 4 x its width. The texture cache hands this to the device.
struct TTextureData {
    TTextureFormat Format = TTextureFormat::R8G8B8A8_UNORM;
    int Width = 0;
    int Height = 0;
    std::vector<platform::image::RgbaImage> Levels;
};

// Loads a .tga texture and builds its box-filtered mip chain. Failures to read a file are told
// through Messages; other kinds of Targa are refused without a word.
class TTGATextureLoader {
public:
    explicit TTGATextureLoader(platform::IMessages& Messages);

    // True when the image was read into level 0; any earlier levels are dropped.
    bool LoadFromFile(const std::string& FileName);
    // The same over the file's bytes already in memory; FileName only names it in a message.
    bool LoadFromBytes(std::span<const std::uint8_t> Bytes, const std::string& FileName);
    // Appends halved levels while both sides of the last one are even; returns the level count.
    int GenerateMips();

    const std::vector<TTGALevel>& Levels() const { return FLevels; }

    // The texture a device upload takes: only 32-bit images (the cache refuses 24-bit ones);
    // with WithMips the chain of GenerateMips, otherwise level 0 alone.
    std::optional<TTextureData> TextureData(bool WithMips);

private:
    void reportUnreadable(const std::string& FileName);

    platform::IMessages& FMessages;
    std::vector<TTGALevel> FLevels;
};
