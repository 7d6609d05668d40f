#include "landscape_editing/core/LandscapeMapRenderer.h"

#include <utility>
#include <vector>

namespace {
// Read-only views of the document's pictures: no pixel is copied.
QImage toQImage(const platform::image::Bitmap24& bitmap) {
    if (bitmap.empty())
        return {};
    return QImage(bitmap.bgr.data(), bitmap.width, bitmap.height, bitmap.width * 3,
                  QImage::Format_BGR888);
}

// A grey map as one byte a pixel with a grey colour table, which the map draws as it draws
// the same map in colour.
QImage toQImage(const TAlbedoMap& map) {
    if (map.empty())
        return {};
    if (!map.IsGrey())
        return toQImage(map.ColourBitmap());
    // The view only reads the bytes.
    QImage image(const_cast<std::uint8_t*>(map.GreyBytes().data()), map.width, map.height,
                 map.width, QImage::Format_Indexed8);
    static const QList<QRgb> greys = [] {
        QList<QRgb> table;
        for (int v = 0; v < 256; ++v)
            table.push_back(qRgb(v, v, v));
        return table;
    }();
    image.setColorTable(greys);
    return image;
}

// A view of the picture kept from earlier frames while it shows the same pixels in memory.
template <typename Picture>
const QImage& viewOf(QImage& kept, const Picture& picture, const void* bits) {
    if (kept.constBits() != bits || kept.width() != picture.width ||
        kept.height() != picture.height)
        kept = toQImage(picture);
    return kept;
}
} // namespace

void TLandscapeMapRenderer::Draw(TLandscape& d) {
    if (d.ViewBitmap.isNull())
        return;
    // The view keeps the frame it shows, so drawing into that one would copy it first. Every
    // pixel is drawn anew, so the frame before it, which the view has let go of, serves.
    if (!d.ViewBitmap.isDetached()) {
        if (!spareView_.isDetached() || spareView_.size() != d.ViewBitmap.size() ||
            spareView_.format() != d.ViewBitmap.format())
            spareView_ = QImage(d.ViewBitmap.size(), d.ViewBitmap.format());
        std::swap(d.ViewBitmap, spareView_);
    }
    // Views of the many patch pictures are kept, as making them is a good part of a frame.
    forestViews_.resize(2 * d.Forests.size());
    const QImage albedo = Layers.AlbedoMap ? toQImage(d.AlbedoMap) : QImage();
    QImage lowS, lowB;
    if (Switches.DrawLowResForestMap) {
        if (d.LowResForestS)
            lowS = toQImage(*d.LowResForestS);
        if (d.LowResForestB)
            lowB = toQImage(*d.LowResForestB);
    }

    TMapScene scene;
    scene.PatchesX = d.PatchesX;
    scene.PatchesY = d.PatchesY;
    scene.GridColumns = d.GridWidth();
    scene.GridRows = d.GridHeight();
    scene.CentrePatchX = d.CentrePatchX;
    scene.CentrePatchY = d.CentrePatchY;
    scene.PatchTexture = [&](int px, int py) -> TMapPicture {
        if (!d.PatchInGrid(px, py) || d.PatchIndex(px, py) >= d.PatchTextures.size())
            return {};
        const TPatchTexture& texture = d.PatchTextures[d.PatchIndex(px, py)];
        if (texture.Empty())
            return {};
        return {nullptr, texture.Revision, &texture.Packed};
    };
    scene.ForestLayer = [&](int px, int py, bool big) -> TMapPicture {
        if (!d.PatchInGrid(px, py) || d.PatchIndex(px, py) >= d.Forests.size())
            return {};
        const TPatchForest& forest = d.Forests[d.PatchIndex(px, py)];
        if (!forest.Loaded)
            return {};
        const platform::image::Bitmap24& layer = big ? forest.LayerB : forest.LayerS;
        if (layer.empty())
            return {};
        return {&viewOf(forestViews_[2 * d.PatchIndex(px, py) + big], layer, layer.bgr.data()),
                forest.Revision};
    };
    scene.HeightSample = [&](int px, int py, int k, int l, std::uint16_t& height) {
        if (d.PatchIndex(px, py) >= d.Tiles.size())
            return false;
        const THeightTile& tile = d.Tiles[d.PatchIndex(px, py)];
        if (!tile.Loaded)
            return false;
        height = tile.At(k, l);
        return true;
    };
    scene.AlbedoMap = {&albedo, d.AlbedoRevision};
    scene.LowResForestS = {&lowS, d.LowResForestRevision};
    scene.LowResForestB = {&lowB, d.LowResForestRevision};
    scene.SelectionCorner1 = {d.SelectionCorner1[0], d.SelectionCorner1[1]};
    scene.SelectionCorner2 = {d.SelectionCorner2[0], d.SelectionCorner2[1]};
    if (d.Objects) {
        scene.Objects.reserve(d.Objects->Count());
        for (std::size_t i = 0; i < d.Objects->Count(); ++i)
            scene.Objects.push_back(&(*d.Objects)[i]);
    }
    scene.SelectedObject = d.SelectedObject;
    scene.SelectedMesh = d.SelectedMesh.get();
    scene.NameFilter = d.NameFilter;
    scene.Airports = &d.Airports;
    for (const TTurnpointMark& t : d.Turnpoints)
        scene.Turnpoints.push_back({t.Name, t.X, t.Y});
    for (const TCalibrationPoint& c : d.CalibrationPoints)
        scene.CalibrationPoints.push_back({c.X, c.Y});

    DrawMap(d.ViewBitmap, d.View(), scene, Switches, Layers, AirportDisplay, &cache_);
    if (Show)
        Show(d.ViewBitmap);
    // The next frame goes into the one the view lets go of: the first of them is made with this
    // one (the landscape's opening, a resize), its memory taken from the system now rather than
    // in the user's first step.
    if (spareView_.size() != d.ViewBitmap.size() || spareView_.format() != d.ViewBitmap.format()) {
        spareView_ = QImage(d.ViewBitmap.size(), d.ViewBitmap.format());
        spareView_.fill(0u);
    }
}
