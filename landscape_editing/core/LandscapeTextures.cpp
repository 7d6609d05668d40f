#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/image/Dds.h"
#include "platform/image/Resize.h"

#include <QDir>
#include <new>
#include <stdexcept>

namespace {

// The first level of the DDS file at path, or an empty image when it cannot be read.
platform::image::DdsImage ReadTexture(const std::string& path, std::string& error) {
    TBytes bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
    platform::image::ImageResult<platform::image::DdsImage> dds = platform::image::readDds(bytes);
    if (!dds || dds.value->width() <= 0 || dds.value->height() <= 0) {
        error = "\"" + path + "\" is not a readable texture" +
                (dds.error.empty() ? std::string(".") : ": " + dds.error);
        return {};
    }
    return std::move(*dds.value);
}

} // namespace

void TLandscape::LoadTextures(bool Force) {
    if (!Force && !(Settings.DrawTextures && PatchTextures.empty()))
        return;
    PatchTextures.assign(std::size_t(PatchesX) * std::size_t(PatchesY), {});
    platform::IProgress& progress = Progress();
    progress.start("Loading textures");
    const int maxSize = EffectiveMaxTextureSize();
    const TFolderIndex small(LandscapeDir + "Working/Textures/Small");
    const TFolderIndex full(LandscapeDir + "Textures");
    for (int px = 0; px < PatchesX; ++px) {
        progress.step(px, PatchesX - 1);
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            patch.Revision = NewRevision();
            const std::string name3 = PatchFileName("t", px, py, 3, ".dds");
            const std::string name2 = PatchFileName("t", px, py, 2, ".dds");
            std::string path = small.FindFirst({name3, name2});
            if (path.empty())
                path = full.FindFirst({name3, name2});
            if (path.empty())
                continue;
            try {
                std::string error;
                platform::image::DdsImage dds = ReadTexture(path, error);
                if (!error.empty()) {
                    Warn(error + " The patch is shown without texture.");
                    continue;
                }
                platform::image::RgbaImage image = std::move(dds.faces[0][0]);
                if (image.width > maxSize) {
                    image = platform::image::resizeBilinear(image, maxSize, maxSize);
                    dds.faces.assign(1, {image});
                    dds.cubeMap = false;
                    const std::string copy = PathForWrite("Working/Textures/Small/" + name3);
                    QDir().mkpath(QString::fromStdString(platform::paths::extractFileDir(copy)));
                    const auto bytes = platform::image::writeDds(dds);
                    if (!bytes || !platform::writeFileAtomically(
                                      copy, std::string_view(
                                                reinterpret_cast<const char*>(bytes.value->data()),
                                                bytes.value->size())))
                        Warn("The reduced texture \"" + copy + "\" could not be written.");
                }
                patch.Image = std::move(image);
            } catch (const std::bad_alloc&) {
                progress.end();
                throw std::runtime_error(
                    "Can't load one of landscape textures. Probably out of memory");
            }
        }
    }
    progress.end();
}

void TLandscape::UpdateVisibleTextures() {
    if (!Settings.DrawTextures || PatchTextures.size() != std::size_t(PatchesX) * PatchesY)
        return;
    const int w = ViewBitmap.width();
    const int h = ViewBitmap.height();
    const int maxSize = EffectiveMaxTextureSize();
    std::optional<TFolderIndex> full;
    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            const TPatchRect r = PatchRect(px, py);
            const bool inView = r.Right > 0 && r.Left < w && r.Bottom > 0 && r.Top < h;
            if (!inView || patch.FullResolution || patch.LoadFailed || Zoom < 0.5f)
                continue;
            if (!full)
                full.emplace(LandscapeDir + "Textures");
            const std::string path = full->FindFirst(
                {PatchFileName("t", px, py, 3, ".dds"), PatchFileName("t", px, py, 2, ".dds")});
            if (path.empty())
                continue;
            std::string error;
            platform::image::DdsImage dds = ReadTexture(path, error);
            if (!error.empty()) {
                patch.LoadFailed = true;
                Warn(error);
                continue;
            }
            patch.Image = std::move(dds.faces[0][0]);
            patch.FullResolution = true;
            patch.Revision = NewRevision();
        }
    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            if (!patch.FullResolution)
                continue;
            const TPatchRect r = PatchRect(px, py);
            const bool gone = r.Right < 0 || r.Left > w || r.Bottom < 0 || r.Top > h;
            if (gone || Zoom < 0.5f) {
                patch.Image = platform::image::resizeNearest(patch.Image, maxSize, maxSize);
                patch.FullResolution = false;
                patch.Revision = NewRevision();
            }
        }
}
