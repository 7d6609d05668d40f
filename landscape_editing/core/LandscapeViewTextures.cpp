#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/LandscapeTextureFiles.h"
#include "landscape_editing/core/ModelFiles.h"

#include <algorithm>
#include <utility>

namespace {

// Full-size textures read ahead of need at most at once: those nearest the view.
constexpr std::size_t kPrefetched = 48;

// The texture reduced to size x size with the nearest-neighbour filter, as resizeNearest gives it
// from the whole decoded picture; only the blocks holding the pixels it takes are decoded.
platform::image::RgbaImage ReducedNearest(const platform::image::DdsPackedLevel& texture,
                                          int size) {
    const int width = texture.width(), height = texture.height();
    if (width <= 0 || height <= 0 || size <= 0)
        return {};
    std::vector<int> columns(std::size_t(size), 0);
    for (int x = 0; x < size; ++x)
        columns[std::size_t(x)] = int((std::int64_t(x) * 2 + 1) * width / (std::int64_t(size) * 2));
    platform::image::DdsLevelSampler sampler(texture);
    platform::image::RgbaImage reduced(size, size);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        sampler.readRow(int((std::int64_t(y) * 2 + 1) * height / (std::int64_t(size) * 2)),
                        columns.data(), size, row.data());
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = row[std::size_t(x)];
            std::uint8_t* p = reduced.pixel(x, y);
            p[0] = std::uint8_t(argb >> 16);
            p[1] = std::uint8_t(argb >> 8);
            p[2] = std::uint8_t(argb);
            p[3] = std::uint8_t(argb >> 24);
        }
    }
    return reduced;
}

// Whether patch rectangle r overlaps the view rectangle from (x0, y0) to (x1, y1).
bool Overlaps(const TPatchRect& r, int x0, int y0, int x1, int y1) {
    return r.Right > x0 && r.Left < x1 && r.Bottom > y0 && r.Top < y1;
}

} // namespace

std::string TLandscape::TextureFile(int PX, int PY) {
    return ViewFile("Textures",
                    {PatchFileName("t", PX, PY, 3, ".dds"), PatchFileName("t", PX, PY, 2, ".dds")});
}

void TLandscape::UpdateVisibleTextures() {
    if (!Settings.DrawTextures || PatchTextures.size() != std::size_t(PatchesX) * PatchesY)
        return;
    const int w = ViewBitmap.width();
    const int h = ViewBitmap.height();
    const int maxSize = EffectiveMaxTextureSize();
    const auto inView = [&](int px, int py) { return Overlaps(PatchRect(px, py), 0, 0, w, h); };

    // Reduced copies packed meanwhile take the place of their plain pixels where the view does
    // not show them, so that the map never changes under the user's eyes.
    if (textureWork_)
        for (TMapTextureWork::TPacked& done : textureWork_->TakePacked()) {
            if (done.Patch >= PatchTextures.size())
                continue;
            TPatchTexture& patch = PatchTextures[done.Patch];
            const int px = int(done.Patch / std::size_t(PatchesY));
            const int py = int(done.Patch % std::size_t(PatchesY));
            if (!patch.PackAs || patch.Revision != done.Revision || inView(px, py))
                continue;
            patch.Packed = std::move(done.Texture);
            patch.PackAs.reset();
            patch.Revision = NewRevision();
        }

    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            if (patch.FullResolution || patch.LoadFailed || Zoom < 0.5f || !inView(px, py))
                continue;
            const std::string path = TextureFile(px, py);
            if (path.empty())
                continue;
            std::optional<TMapTextureWork::TRead> ahead;
            if (textureWork_)
                ahead = textureWork_->Take(PatchIndex(px, py), path);
            std::string error;
            platform::image::DdsPackedLevel texture =
                ahead ? std::move(ahead->Texture) : landscape_textures::ReadTexture(path, error);
            if (ahead)
                error = std::move(ahead->Error);
            if (!error.empty()) {
                // Shown without texture from now on, and reported once per opening: this file
                // may have been listed when the landscape opened.
                patch.LoadFailed = true;
                patch.Packed = {};
                patch.PackAs.reset();
                patch.Revision = NewRevision();
                if (FirstReportOf(path))
                    Warn(error + " The patch is shown without texture.");
                continue;
            }
            patch.Packed = std::move(texture);
            patch.PackAs.reset();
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
                // Kept as plain pixels until the view does not show them; then packed as the
                // reduced copies are, so that a long session at close zoom does not leave every
                // patch it passed decoded.
                patch.PackAs = patch.Packed.format;
                patch.Packed = platform::image::DdsPackedLevel::fromRgba(
                    ReducedNearest(patch.Packed, maxSize));
                patch.FullResolution = false;
                patch.Revision = NewRevision();
            }
        }

    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            const TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            if (!patch.PackAs || inView(px, py))
                continue;
            if (!textureWork_)
                textureWork_ = std::make_unique<TMapTextureWork>();
            if (!textureWork_->Packing(PatchIndex(px, py)))
                textureWork_->Pack(PatchIndex(px, py), patch.Revision, patch.Packed.decode(),
                                   *patch.PackAs);
        }

    PrefetchTextures();
}

void TLandscape::PrefetchTextures() {
    const int w = ViewBitmap.width();
    const int h = ViewBitmap.height();
    // Where the next step may take the view, in pixels of this one: a zoom in shows part of
    // this view; a pan brings the patches beside it; a zoom out about any point of it shows up
    // to a view's width and height more on every side. Only the steps that reach zoom 0.5 or
    // more show full-size textures.
    bool any = false;
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (Zoom * 2 >= 0.5f)
        any = true;
    if (Zoom >= 0.5f) {
        const int patch = int(h * Zoom);
        x0 -= patch;
        y0 -= patch;
        x1 += patch;
        y1 += patch;
    }
    if (Zoom / 2 >= 0.5f) {
        x0 = std::min(x0, -w);
        y0 = std::min(y0, -h);
        x1 = std::max(x1, 2 * w);
        y1 = std::max(y1, 2 * h);
    }
    std::vector<std::pair<double, std::size_t>> near; // distance from the view's middle, patch
    if (any)
        for (int px = 0; px < PatchesX; ++px)
            for (int py = 0; py < PatchesY; ++py) {
                const TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
                const TPatchRect r = PatchRect(px, py);
                if (patch.FullResolution || patch.LoadFailed || !Overlaps(r, x0, y0, x1, y1))
                    continue;
                const double dx = (r.Left + r.Right - w) / 2.0, dy = (r.Top + r.Bottom - h) / 2.0;
                near.emplace_back(dx * dx + dy * dy, PatchIndex(px, py));
            }
    if (near.empty() && !textureWork_)
        return;
    std::sort(near.begin(), near.end());
    near.resize(std::min(near.size(), kPrefetched));
    std::vector<std::size_t> patches;
    for (const auto& [distance, index] : near)
        patches.push_back(index);
    if (!textureWork_)
        textureWork_ = std::make_unique<TMapTextureWork>();
    textureWork_->Prefetch(patches, [this](std::size_t index) {
        return TextureFile(int(index / std::size_t(PatchesY)), int(index % std::size_t(PatchesY)));
    });
}

void TLandscape::WaitForTextureWork() {
    if (textureWork_)
        textureWork_->Wait();
}
