/*
 * Brings the forest bitmaps into memory at two sizes. LoadForestMaps builds two pictures of the
 * whole landscape, one per layer, with 64 x 64 pixels for each patch, and stores reduced copies on
 * disk that later loads look for first. LoadPatchForest reads the full-size layers of the patch at
 * the view centre, once per patch. Both keep the s and b layers apart, place pixels with Blit, and
 * go on with a warning when a file cannot be read.
 */
#include "landscape_editing/core/Landscape.h"

#include "engine/KxBitmapUtils.h"
#include "landscape_editing/core/BitmapFiles.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Paths.h"
#include "platform/image/Bmp.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

using platform::image::Bitmap24;

// Copies source onto target with its top-left pixel at (x, y), clipped to both pictures and to
// a block of at most blockWidth x blockHeight pixels.
void Blit(const Bitmap24& source, Bitmap24& target, int x, int y, int blockWidth, int blockHeight) {
    // The size is limited by the source, the block and the room left in the target. A negative
    // position is not clipped: nothing is copied at all.
    const int w = std::min({source.width, blockWidth, target.width - x});
    const int h = std::min({source.height, blockHeight, target.height - y});
    if (w <= 0 || h <= 0 || x < 0 || y < 0)
        return;
    for (int row = 0; row < h; ++row)
        std::copy_n(source.pixel(0, row), std::size_t(w) * 3, target.pixel(x, y + row));
}

} // namespace

void TLandscape::LoadForestMaps(bool Force) {
    // Without Force there is work only when the low-resolution map is switched on and its first
    // picture does not exist yet.
    if (!Force && !(Settings.DrawLowResForestMap && !LowResForestS))
        return;
    platform::IProgress& progress = Progress();
    progress.start("Loading forest textures");
    const int width = PatchesX * 64, height = PatchesY * 64;
    LowResForestRevision = NewRevision();
    try {
        for (auto* layer : {&LowResForestS, &LowResForestB})
            if (!*layer)
                *layer = std::make_unique<Bitmap24>(width, height);
    } catch (const std::bad_alloc&) {
        // The progress display is already running, so it has to be ended by hand before throwing,
        // here and in the loop below.
        progress.end();
        throw std::runtime_error("Can't load one of forestmap textures. Probably out of memory");
    }
    const TFolderIndex small(LandscapeDir + "Working/ForestMaps/Small");
    const TFolderIndex full(LandscapeDir + "Working/ForestMaps");
    for (int px = 0; px < PatchesX; ++px) {
        progress.step(px, PatchesX - 1);
        try {
            for (int py = 0; py < PatchesY; ++py)
                for (const char* prefix : {"s", "b"}) {
                    Bitmap24& target = *(prefix[0] == 's' ? LowResForestS : LowResForestB);
                    const std::string name3 = PatchFileName(prefix, px, py, 3, ".bmp");
                    const std::string name2 = PatchFileName(prefix, px, py, 2, ".bmp");
                    // The reduced copy is preferred; the full-size folder is searched only when
                    // neither name is found among the small ones.
                    std::string path = small.FindFirst({name3, name2});
                    if (path.empty())
                        path = full.FindFirst({name3, name2});
                    if (path.empty())
                        continue;
                    std::string error;
                    Bitmap24 layer = ReadBitmap24(path, error);
                    if (!error.empty()) {
                        Warn(error + " The patch's low-resolution forest stays empty.");
                        continue;
                    }
                    bool halved = false;
                    // Only the width is tested: a layer 512 wide is halved three times, through
                    // 256 and 128, to 64. One that is already 64 wide passes unchanged, so it is
                    // not written back below.
                    while (layer.width > 64) {
                        layer = MakeMipMap24(layer);
                        halved = true;
                    }
                    if (halved) {
                        const std::string copy = PathForWrite("Working/ForestMaps/Small/" + name3);
                        QDir().mkpath(
                            QString::fromStdString(platform::paths::extractFileDir(copy)));
                        // Cleared first so that the warning does not quote a reason left over from
                        // some earlier call.
                        errno = 0;
                        if (!platform::image::saveBmp24File(copy, layer))
                            Warn("The reduced forest map \"" + copy + "\" could not be written" +
                                 (errno ? std::string(": ") + std::strerror(errno) : "") + ".");
                    }
                    // Patches count from the bottom right corner of the picture: with PatchesX =
                    // 4, px = 0 lands at x = 192 and px = 3 at x = 0.
                    Blit(layer, target, (PatchesX - 1 - px) * 64, (PatchesY - 1 - py) * 64, 64, 64);
                }
        } catch (const std::bad_alloc&) {
            progress.end();
            throw std::runtime_error(
                "Can't load one of forestmap textures. Probably out of memory");
        }
    }
    progress.end();
}

void TLandscape::LoadPatchForest(double PX, double PY) {
    // The centre patch is stored even when nothing gets loaded, and FlattenTerrain picks its tiles
    // from it. Converting a NaN or a huge double to int is undefined, so such values become
    // INT32_MIN, which is no patch number.
    CentrePatchX = PX > -1e9 && PX < 1e9 ? static_cast<int>(PX) : INT32_MIN;
    CentrePatchY = PY > -1e9 && PY < 1e9 ? static_cast<int>(PY) : INT32_MIN;
    if (!PatchInGrid(CentrePatchX, CentrePatchY) || Zoom < 1)
        return;
    TPatchForest& forest = Forests[PatchIndex(CentrePatchX, CentrePatchY)];
    if (forest.Loaded)
        return;
    // Set before reading, so a missing or unreadable file is not tried again on the next call; its
    // layer stays the blank bitmap made below and can still be painted on.
    forest.Loaded = true;
    forest.Revision = NewRevision();
    for (const char* prefix : {"s", "b"}) {
        Bitmap24& layer = prefix[0] == 's' ? forest.LayerS : forest.LayerB;
        layer = Bitmap24(TPatchForest::kSize, TPatchForest::kSize);
        const std::string path = ViewFile(
            "Working/ForestMaps", {PatchFileName(prefix, CentrePatchX, CentrePatchY, 3, ".bmp"),
                                   PatchFileName(prefix, CentrePatchX, CentrePatchY, 2, ".bmp")});
        if (path.empty())
            continue;
        std::string error;
        const Bitmap24 file = ReadBitmap24(path, error);
        if (!error.empty()) {
            Warn(error + " The layer starts empty.");
            continue;
        }
        if (file.width != TPatchForest::kSize || file.height != TPatchForest::kSize)
            Warn("\"" + path + "\" is " + std::to_string(file.width) + " x " +
                 std::to_string(file.height) +
                 " pixels, not 512 x 512; what lies outside is empty.");
        // The layer keeps its full size whatever the file's size: a smaller file fills the top
        // left part and a larger one is cut.
        Blit(file, layer, 0, 0, TPatchForest::kSize, TPatchForest::kSize);
    }
}
