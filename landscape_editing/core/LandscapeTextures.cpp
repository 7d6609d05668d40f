#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/LandscapeTextureFiles.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/image/Dds.h"
#include "platform/image/Resize.h"

#include <QDir>
#include <new>
#include <stdexcept>

namespace landscape_textures {

platform::image::DdsPackedLevel ReadTexture(const std::string& path, std::string& error) {
    TBytes bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
    platform::image::ImageResult<platform::image::DdsStored> stored =
        platform::image::readDdsStored(bytes);
    bytes = TBytes();
    if (!stored || stored.value->faces.empty() || stored.value->faces[0].empty() ||
        stored.value->faces[0][0].width <= 0 || stored.value->faces[0][0].height <= 0) {
        error = "\"" + path + "\" is not a readable texture" +
                (stored.error.empty() ? std::string() : ": " + stored.error) + ".";
        return {};
    }
    platform::image::DdsStored& file = *stored.value;
    platform::image::DdsPackedLevel texture;
    texture.format = file.format;
    texture.masks = file.masks;
    texture.level = std::move(file.faces[0][0]);
    return texture;
}

platform::image::DdsPackedLevel Pack(platform::image::RgbaImage image,
                                     platform::image::DdsFormat format,
                                     std::vector<std::uint8_t>& file) {
    file.clear();
    platform::image::DdsImage dds;
    dds.format = format;
    dds.faces = {{}};
    dds.faces[0].push_back(std::move(image));
    // A reduced texture only stands in for the texture on the map until it is seen at full
    // size: end colours from each block's range are close enough and many times quicker to
    // find than the best ones.
    auto bytes = platform::image::writeDds(dds, {1, true});
    if (bytes) {
        auto stored = platform::image::readDdsStored(*bytes.value);
        if (stored && !stored.value->faces.empty() && !stored.value->faces[0].empty()) {
            platform::image::DdsPackedLevel packed;
            packed.format = stored.value->format;
            packed.masks = stored.value->masks;
            packed.level = std::move(stored.value->faces[0][0]);
            file = std::move(*bytes.value);
            return packed;
        }
    }
    return platform::image::DdsPackedLevel::fromRgba(std::move(dds.faces[0][0]));
}

} // namespace landscape_textures

using namespace landscape_textures;

void TLandscape::LoadTextures(bool Force) {
    if (!Force && !(Settings.DrawTextures && PatchTextures.empty()))
        return;
    PatchTextures.assign(std::size_t(PatchesX) * std::size_t(PatchesY), {});
    platform::IProgress& progress = Progress();
    progress.start("Loading textures");
    const int maxSize = EffectiveMaxTextureSize();
    TFolderIndex small(LandscapeDir + "Working/Textures/Small");
    const TFolderIndex full(LandscapeDir + "Textures");
    std::string smallFolder = small.Folder(); // with a trailing separator once known
    for (int px = 0; px < PatchesX; ++px) {
        progress.step(px, PatchesX - 1);
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            patch.Revision = NewRevision();
            const std::string name3 = PatchFileName("t", px, py, 3, ".dds");
            const std::string name2 = PatchFileName("t", px, py, 2, ".dds");
            try {
                // A reduced copy that does not read (cut short when the system stopped while
                // it was written) gives way to the full-size texture, which makes it again.
                std::string error, failed;
                platform::image::DdsPackedLevel texture;
                for (const TFolderIndex* folder :
                     {static_cast<const TFolderIndex*>(&small), &full}) {
                    const std::string path = folder->FindFirst({name3, name2});
                    if (path.empty())
                        continue;
                    error.clear();
                    texture = ReadTexture(path, error);
                    if (error.empty())
                        break;
                    failed = path;
                    // The full-size file is not tried again when it comes into view.
                    patch.LoadFailed = folder == &full;
                }
                if (!error.empty()) {
                    if (FirstReportOf(failed))
                        Warn(error + " The patch is shown without texture.");
                    continue;
                }
                if (texture.width() > maxSize) {
                    // The copy holds the file's own format; the map shows what it holds, as it
                    // does at every later opening.
                    std::vector<std::uint8_t> file;
                    texture =
                        Pack(platform::image::resizeBilinear(texture.decode(), maxSize, maxSize),
                             texture.format, file);
                    if (smallFolder.empty()) {
                        const std::string folder = PathForWrite("Working/Textures/Small");
                        QDir().mkpath(QString::fromStdString(folder));
                        smallFolder = platform::paths::includeTrailingPathDelimiter(folder);
                    }
                    std::string copy = small.Find(name3);
                    if (copy.empty())
                        copy = smallFolder + name3;
                    // A copy is made again from its texture whenever it does not read, so it
                    // need not reach the disk before the next one is written.
                    if (file.empty() ||
                        !platform::writeFileAtomically(
                            copy,
                            std::string_view(reinterpret_cast<const char*>(file.data()),
                                             file.size()),
                            platform::Durability::Cache))
                        Warn("The reduced texture \"" + copy + "\" could not be written.");
                    small.Add(name3);
                }
                patch.Packed = std::move(texture);
            } catch (const std::bad_alloc&) {
                progress.end();
                throw std::runtime_error(
                    "Can't load one of landscape textures. Probably out of memory");
            }
        }
    }
    progress.end();
}
