/*
 * Turns texture files into device views and shares each view through one map of cached entries. A
 * lookup resolves the name against the search folders, folds it into a key and returns the cached
 * view on a hit; on a miss it decodes the file into a TTextureImage by extension and hands that to
 * createView. Blank textures made at run time enter the same map. Failed loads are not cached, so
 * a later lookup tries again. The device and context must exist before the cache is constructed.
 */
#include "engine/Textures11.h"

#include "engine/D3D11Device.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <squish.h>

#include <algorithm>
#include <cstring>

std::unique_ptr<TTextures11> Textures;

// Implemented beside the TGA loader: the 32-bit image with its mip chain when WithMips.
std::optional<TTextureImage> DecodeTgaTexture(const std::string& FileName, bool WithMips);
// Implemented beside the DDS reader.
std::optional<TTextureImage> DecodeDdsTexture(const std::string& FileName);

namespace {

namespace paths = platform::paths;

// Block formats store 4x4 cells instead of pixel rows, so topLevelAsRgba must unpack them and
// cannot copy them row by row.
bool isCompressed(gfx::Format f) {
    return f == gfx::Format::BC1_UNorm || f == gfx::Format::BC2_UNorm ||
           f == gfx::Format::BC3_UNorm;
}

// The top level as 32-bit RGBA, for textures the program writes itself.
std::optional<TTextureImage> topLevelAsRgba(const TTextureImage& image) {
    // A cube map has six faces and so no single top level; the nullopt makes LoadTextureFile fail.
    if (image.Levels.empty() || image.CubeMap)
        return std::nullopt;
    TTextureImage out;
    out.Width = image.Width;
    out.Height = image.Height;
    out.Levels.resize(1);
    // Format and MipLevels keep their defaults, RGBA and 1, which is what the pixels become. A
    // width of 256 gives a pitch of 1024 bytes.
    out.RowPitches = {std::uint32_t(image.Width) * 4};
    auto& pixels = out.Levels[0];
    pixels.resize(std::size_t(image.Width) * image.Height * 4);
    if (isCompressed(image.Format)) {
        // squish uses the older DXT names. The last branch can only mean BC3, because isCompressed
        // lets no fourth format in.
        const int flags = image.Format == gfx::Format::BC1_UNorm   ? squish::kDxt1
                          : image.Format == gfx::Format::BC2_UNorm ? squish::kDxt3
                                                                   : squish::kDxt5;
        squish::DecompressImage(pixels.data(), image.Width, image.Height, image.Levels[0].data(),
                                flags);
        return out;
    }
    for (int y = 0; y < image.Height; ++y) {
        // Source rows may be padded, so they step by the stored pitch, while the output is packed
        // at Width * 4.
        const std::uint8_t* row = image.Levels[0].data() + std::size_t(y) * image.RowPitches[0];
        std::uint8_t* dst = pixels.data() + std::size_t(y) * image.Width * 4;
        std::memcpy(dst, row, std::size_t(image.Width) * 4);
        // Swapping bytes 0 and 2 turns a stored 10, 20, 30, 255 into 30, 20, 10, 255; green and
        // alpha stay put.
        if (image.Format == gfx::Format::B8G8R8A8_UNorm)
            for (int x = 0; x < image.Width; ++x)
                std::swap(dst[x * 4], dst[x * 4 + 2]);
    }
    return out;
}

// A refused texture leaves View as it was, which is why both loaders reset it first.
bool createView(const TTextureImage& image, const gfx::Texture2DDesc& desc,
                std::shared_ptr<gfx::ShaderResourceView>& View) {
    std::vector<gfx::SubresourceData> data;
    // The order of Levels becomes the order of sub-resources, so desc must ask for exactly as
    // many: mipLevels times arraySize. The entries only point into image, which has to live until
    // CreateTexture2D returns.
    for (std::size_t i = 0; i < image.Levels.size(); ++i)
        data.push_back(
            {image.Levels[i].data(), image.RowPitches[i], std::uint32_t(image.Levels[i].size())});
    std::shared_ptr<gfx::Texture2D> texture;
    if (gfx::Failed(D3D11Device->CreateTexture2D(desc, data.data(), texture)))
        return false;
    return gfx::Succeeded(D3D11Device->CreateShaderResourceView(texture, nullptr, View));
}

} // namespace

std::optional<TTextureImage> DecodeTextureFile(const std::string& FileName) {
    if (platform::sameText(paths::extractFileExt(FileName), ".dds"))
        return DecodeDdsTexture(FileName);
    QImage picture;
    if (!picture.load(QString::fromStdString(FileName)))
        return std::nullopt;
    // This format fixes the bytes in memory as R, G, B, A, matching the default Format of
    // TTextureImage.
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    TTextureImage image;
    image.Width = picture.width();
    image.Height = picture.height();
    image.MipLevels = gfx::FullMipCount(image.Width, image.Height);
    for (int level = 0; level < image.MipLevels; ++level) {
        // The shorter side stays at 1 once it is used up: at level 7 a 256x64 picture gives 2 and
        // 0, raised to 2x1.
        const int w = std::max(1, image.Width >> level), h = std::max(1, image.Height >> level);
        // Each smaller level is scaled from the full picture, so rounding does not add up from
        // level to level.
        const QImage scaled =
            level == 0 ? picture
                       : picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(bytes.data() + std::size_t(y) * w * 4, scaled.constScanLine(y),
                        std::size_t(w) * 4);
        image.Levels.push_back(std::move(bytes));
        image.RowPitches.push_back(std::uint32_t(w) * 4);
    }
    return image;
}

namespace {

// Simple (one to one) upper case of each character, so no two names of different letters meet.
std::string upperUtf8(const std::string& Text) {
    if (std::all_of(Text.begin(), Text.end(),
                    [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
        return platform::upperAscii(Text);
    // Works on whole code points, so a character outside the 16-bit range is not split into
    // surrogates. The mapping never lengthens a name: a sharp s stays itself and does not become
    // SS.
    QList<uint> Characters = QString::fromUtf8(Text.data(), qsizetype(Text.size())).toUcs4();
    for (uint& C : Characters)
        C = QChar::toUpper(C);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(Characters.constData()),
                             Characters.size())
        .toStdString();
}

} // namespace

std::string TextureCacheKey(const std::string& Name) {
    // Model files name textures in Windows-1252; folders found on disk are UTF-8. A name that
    // is valid UTF-8 folds as Unicode, any other in the code page.
    std::string key = QByteArrayView(Name.data(), qsizetype(Name.size())).isValidUtf8()
                          ? upperUtf8(Name)
                          : platform::codepage::upperCp1252(Name);
    // Both separators give one key: "Textures/wing.dds" becomes "TEXTURES\WING.DDS". Replacing
    // bytes is sound in UTF-8, where no multi-byte character contains an ASCII byte.
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

bool IsScreenTexture(const std::string& Name) {
    // Upper case first makes the match ignore case: "gps_lcd.dds" counts as a screen, "lcd_mm.dds"
    // does not.
    const std::string file = platform::upperAscii(paths::extractFileName(Name));
    return (file.find("LCD") != std::string::npos ||
            file.find("IPAQSCREEN") != std::string::npos) &&
           file.find("_MM") == std::string::npos;
}

TTextures11::TTextures11(const std::string& RootFolder) {
    const std::uint8_t white[4] = {255, 255, 255, 255}, grey[4] = {127, 127, 127, 255};
    // Both go into the cache as well. If the device refuses one, its view stays null and the
    // upload below is skipped.
    WhiteView = CreateTexture("TexturaWhite", 1, 1, false, false);
    GrayView = CreateTexture("TexturaGray", 1, 1, false, false);
    if (WhiteView)
        D3D11Context->UpdateSubresource(WhiteView->texture, 0, white, 4);
    if (GrayView)
        D3D11Context->UpdateSubresource(GrayView->texture, 0, grey, 4);
    // The search folders are still empty here, so the name is used as a plain path. On failure
    // CubeMapView stays null and construction goes on.
    FindOrLoadTexture(RootFolder + "World/Textures/CubeMap.dds", CubeMapView, false, false);
}

// Folders are put in front of names as they are, so each needs its trailing separator; an empty
// one is skipped. Changing them drops no cached entry, since keys include the folder.
void TTextures11::SetSearchFolders(const std::string& Folder1, const std::string& Folder2) {
    SearchFolder1 = Folder1;
    SearchFolder2 = Folder2;
}

void TTextures11::SetSearchFolder(const std::string& Folder3) {
    SearchFolder3 = Folder3;
}

// The first folder holding the file wins, in the order 1, 2, 3; after them Name is tried as a path
// by itself. When no file is found View is left alone, but after a failed load it is null.
bool TTextures11::FindOrLoadTexture(const std::string& Name,
                                    std::shared_ptr<gfx::ShaderResourceView>& View, bool WithMips,
                                    bool AsRenderTarget) {
    std::string name = Name;
    std::optional<std::string> file;
    for (const std::string* folder : {&SearchFolder1, &SearchFolder2, &SearchFolder3}) {
        if (folder->empty())
            continue;
        if (auto found = paths::resolveExisting(*folder + Name);
            found && paths::fileExists(*found)) {
            name = *folder + Name;
            file = found;
            break;
        }
    }
    if (!file) {
        file = paths::resolveExisting(name);
        if (!file || !paths::fileExists(*file))
            return false;
    }
    // The key comes from the folder and the requested spelling, not from the resolved path. A hit
    // returns the view as first loaded, whatever WithMips and AsRenderTarget say now.
    const std::string key = TextureCacheKey(name);
    if (auto it = Names.find(key); it != Names.end()) {
        View = it->second->View;
        return true;
    }
    // The key is for sharing entries only; the file is read where it was found.
    const bool loaded = platform::upperAscii(paths::extractFileExt(key)) != ".TGA"
                            ? LoadTextureFile(*file, View)
                            : LoadTGATexture(*file, View, WithMips, AsRenderTarget, false);
    if (!loaded || !View) {
        View.reset();
        return false;
    }
    auto entry = std::make_unique<TTextureContainer>();
    entry->View = View;
    Names[key] = std::move(entry);
    return true;
}

// Judges by format alone, never by pixels: an opaque picture decoded through QImage still counts
// as having alpha, and BC1 does not.
bool TTextures11::TextureHasAlpha(const gfx::ShaderResourceView* View) {
    if (!View)
        return false;
    const auto f = View->format();
    return f == gfx::Format::BC2_UNorm || f == gfx::Format::BC3_UNorm ||
           f == gfx::Format::R8G8B8A8_UNorm;
}

// Bypasses the cache; only FindOrLoadTexture stores the result.
bool TTextures11::LoadTextureFile(const std::string& Name,
                                  std::shared_ptr<gfx::ShaderResourceView>& View) {
    View.reset();
    auto image = DecodeTextureFile(Name);
    if (!image)
        return false;
    gfx::Texture2DDesc desc;
    desc.bindFlags = gfx::BindShaderResource;
    // Direct3D 11 allows a dynamic texture just one sub-resource, so the mip chain is dropped, and
    // unpacked RGBA lets the pixels be written directly.
    if (IsScreenTexture(Name)) {
        image = topLevelAsRgba(*image);
        if (!image)
            return false;
        desc.usage = gfx::Usage::Dynamic;
        desc.cpuAccessFlags = gfx::CpuAccessWrite;
    }
    desc.width = image->Width;
    desc.height = image->Height;
    // Levels counts every face: a cube map with 9 mips has 54 entries, and 54 / 6 gives 9.
    desc.mipLevels = int(image->Levels.size()) / (image->CubeMap ? 6 : 1);
    desc.arraySize = image->CubeMap ? 6 : 1;
    desc.format = image->Format;
    if (image->CubeMap)
        desc.miscFlags = gfx::MiscTextureCube;
    return createView(*image, desc, View);
}

bool TTextures11::LoadTGATexture(const std::string& Name,
                                 std::shared_ptr<gfx::ShaderResourceView>& View, bool WithMips,
                                 bool AsRenderTarget, bool GenerateMips) {
    View.reset();
    auto image = DecodeTgaTexture(Name, WithMips);
    if (!image)
        return false;
    gfx::Texture2DDesc desc;
    desc.width = image->Width;
    desc.height = image->Height;
    // WithMips has already decided in the decoder how many levels there are, so the count is taken
    // from the data.
    desc.mipLevels = int(image->Levels.size());
    desc.format = gfx::Format::R8G8B8A8_UNorm;
    desc.bindFlags = gfx::BindShaderResource | (AsRenderTarget ? gfx::BindRenderTarget : 0u);
    desc.miscFlags = GenerateMips ? gfx::MiscGenerateMips : 0u;
    // A texture the device refuses is a failed load, not a cached empty view.
    return createView(*image, desc, View);
}

// The pixels are undefined until the caller fills them. An entry already under the same key is
// replaced, while holders of the old view keep it alive. Returns null, with nothing cached, when
// the device refuses.
std::shared_ptr<gfx::ShaderResourceView> TTextures11::CreateTexture(const std::string& Name,
                                                                    int Width, int Height,
                                                                    bool WithMips,
                                                                    bool AsRenderTarget) {
    gfx::Texture2DDesc desc;
    desc.width = Width;
    desc.height = Height;
    desc.mipLevels = 1;
    // Counted from Width alone: 256 is halved 8 times down to 1, giving 9 levels, and a width of 1
    // gives one.
    if (WithMips)
        for (int w = Width; w > 1; w /= 2)
            ++desc.mipLevels;
    desc.format = gfx::Format::R8G8B8A8_UNorm;
    desc.bindFlags = gfx::BindShaderResource | (AsRenderTarget ? gfx::BindRenderTarget : 0u);
    desc.miscFlags = WithMips ? gfx::MiscGenerateMips : 0u;
    std::shared_ptr<gfx::Texture2D> texture;
    std::shared_ptr<gfx::ShaderResourceView> view;
    if (gfx::Succeeded(D3D11Device->CreateTexture2D(desc, nullptr, texture)))
        D3D11Device->CreateShaderResourceView(texture, nullptr, view);
    if (view) {
        auto entry = std::make_unique<TTextureContainer>();
        entry->View = view;
        Names[TextureCacheKey(Name)] = std::move(entry);
    }
    return view;
}
