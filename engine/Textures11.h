#pragma once

#include "platform/gfx/Gfx.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One cache entry: the view of a loaded texture.
class TTextureContainer {
public:
    std::shared_ptr<gfx::ShaderResourceView> View;
};

// Pixels of a texture file ready for the device: sub-resources face-major, then mip level.
struct TTextureImage {
    gfx::Format Format = gfx::Format::R8G8B8A8_UNorm;
    int Width = 0, Height = 0;
    int MipLevels = 1;
    bool CubeMap = false;
    std::vector<std::vector<std::uint8_t>> Levels;
    std::vector<std::uint32_t> RowPitches;
};

// Decodes a texture file that is not a .tga: .dds as stored, every other format through
// QImage as 32-bit RGBA with a full mip chain. nullopt when it cannot be read.
std::optional<TTextureImage> DecodeTextureFile(const std::string& FileName);

// The key a texture name is cached under: "/" turned into "\" and upper-cased, in
// Windows-1252 for a name in that code page, as Unicode for a UTF-8 one.
std::string TextureCacheKey(const std::string& Name);

// Screen textures are written at run time, so they get one dynamic level: "LCD" or
// "IPAQSCREEN" in the file name (not its folders), unless it also holds "_MM".
bool IsScreenTexture(const std::string& Name);

// The program's texture views, each file loaded once, found through three search folders.
class TTextures11 {
public:
    // Needs D3D11Device and D3D11Context. RootFolder is the install folder with its separator.
    explicit TTextures11(const std::string& RootFolder);

    void SetSearchFolders(const std::string& Folder1, const std::string& Folder2);
    void SetSearchFolder(const std::string& Folder3);
    bool FindOrLoadTexture(const std::string& Name, std::shared_ptr<gfx::ShaderResourceView>& View,
                           bool WithMips, bool AsRenderTarget);
    static bool TextureHasAlpha(const gfx::ShaderResourceView* View);
    bool LoadTextureFile(const std::string& Name, std::shared_ptr<gfx::ShaderResourceView>& View);
    bool LoadTGATexture(const std::string& Name, std::shared_ptr<gfx::ShaderResourceView>& View,
                        bool WithMips, bool AsRenderTarget, bool GenerateMips);
    std::shared_ptr<gfx::ShaderResourceView> CreateTexture(const std::string& Name, int Width,
                                                           int Height, bool WithMips,
                                                           bool AsRenderTarget);

    bool HasKey(const std::string& Key) const { return Names.count(Key) != 0; }
    std::size_t Count() const { return Names.size(); }

    std::string SearchFolder1, SearchFolder2, SearchFolder3;
    std::shared_ptr<gfx::ShaderResourceView> WhiteView, GrayView, CubeMapView;

private:
    std::map<std::string, std::unique_ptr<TTextureContainer>> Names;
};

// The program-wide cache; only the model editor creates it.
extern std::unique_ptr<TTextures11> Textures;
