#include "landscape_editing/core/Landscape.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Fills the ellipse inscribed in the box from (x1, y1) to (x2, y2), right and bottom edges
// excluded, with colour; pixels whose centre lies inside belong to it. The parts beyond the
// bitmap are left out. An empty box fills the one pixel at its corner.
void FillEllipse(platform::image::Bitmap24& layer, int x1, int y1, int x2, int y2,
                 const std::uint8_t bgr[3]) {
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
    const auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < layer.width && y < layer.height)
            std::copy_n(bgr, 3, layer.pixel(x, y));
    };
    if (rx <= 0 || ry <= 0) {
        put(x1, y1);
        return;
    }
    for (int y = std::max(y1, 0); y < std::min(y2, layer.height); ++y) {
        const double v = (y + 0.5 - cy) / ry;
        for (int x = std::max(x1, 0); x < std::min(x2, layer.width); ++x) {
            const double u = (x + 0.5 - cx) / rx;
            if (u * u + v * v <= 1)
                put(x, y);
        }
    }
}

} // namespace

void TLandscape::PaintForest(int SX, int SY, bool Erase) {
    const TPointD p = ScreenToPatch(SX, SY);
    LoadPatchForest(p.x, p.y);
    if (!(p.x > -1e9 && p.x < 1e9 && p.y > -1e9 && p.y < 1e9))
        return;
    const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
    if (!PatchInGrid(px, py) || Tools.ForestLayer == TForestLayer::None)
        return;
    TPatchForest& forest = Forests[PatchIndex(px, py)];
    if (!forest.Loaded)
        return;
    const bool big = Tools.ForestLayer == TForestLayer::B;
    platform::image::Bitmap24& layer = big ? forest.LayerB : forest.LayerS;
    // Green (0, 128, 0) on layer s, lime (0, 255, 0) on layer b, black to erase; B, G, R order.
    const std::uint8_t paint[3] = {0, std::uint8_t(Erase ? 0 : big ? 255 : 128), 0};
    const auto pixel = [](double v) {
        return int(
            platform::numbers::roundHalfEven((1 - (v - std::trunc(v))) * TPatchForest::kSize));
    };
    const int qx = pixel(p.x), qy = pixel(p.y);
    const int half = Tools.ForestBrushRadius / 2;
    FillEllipse(layer, qx - half, qy - half, qx + half, qy + half, paint);
    forest.Changed = true;
    forest.Revision = NewRevision();
    Draw();
}
