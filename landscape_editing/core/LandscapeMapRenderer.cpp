#include "landscape_editing/core/LandscapeMapRenderer.h"

#include <map>
#include <vector>

namespace {
// Read-only views of the document's pictures for this frame: no pixel is copied.
QImage toQImage(const platform::image::RgbaImage& image) {
    if (image.empty())
        return {};
    return QImage(image.rgba.data(), image.width, image.height, image.width * 4,
                  QImage::Format_RGBA8888);
}

QImage toQImage(const platform::image::Bitmap24& bitmap) {
    if (bitmap.empty())
        return {};
    return QImage(bitmap.bgr.data(), bitmap.width, bitmap.height, bitmap.width * 3,
                  QImage::Format_BGR888);
}
} // namespace

TMapView MapViewOf(const TLandscape& landscape) {
    TMapView view;
    view.Width = landscape.ViewBitmap.width();
    view.Height = landscape.ViewBitmap.height();
    view.Zoom = landscape.Zoom;
    view.ViewCentre = {landscape.ViewCentre[0], landscape.ViewCentre[1]};
    view.Resolution = landscape.Resolution;
    return view;
}

void TLandscapeMapRenderer::Draw(TLandscape& d) {
    if (d.ViewBitmap.isNull())
        return;
    // The views live for this frame only.
    std::vector<QImage> textures(d.PatchTextures.size());
    std::map<std::tuple<int, int, bool>, QImage> forests;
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
    scene.PatchTexture = [&](int px, int py) -> const QImage* {
        if (!d.PatchInGrid(px, py) || d.PatchIndex(px, py) >= d.PatchTextures.size())
            return nullptr;
        const auto& texture = d.PatchTextures[d.PatchIndex(px, py)].Image;
        if (texture.empty())
            return nullptr;
        return &(textures[d.PatchIndex(px, py)] = toQImage(texture));
    };
    scene.ForestLayer = [&](int px, int py, bool big) -> const QImage* {
        if (!d.PatchInGrid(px, py) || d.PatchIndex(px, py) >= d.Forests.size())
            return nullptr;
        const TPatchForest& forest = d.Forests[d.PatchIndex(px, py)];
        if (!forest.Loaded)
            return nullptr;
        return &(forests[{px, py, big}] = toQImage(big ? forest.LayerB : forest.LayerS));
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
    scene.AlbedoMap = albedo.isNull() ? nullptr : &albedo;
    scene.LowResForestS = lowS.isNull() ? nullptr : &lowS;
    scene.LowResForestB = lowB.isNull() ? nullptr : &lowB;
    scene.SelectionCorner1 = {d.SelectionCorner1[0], d.SelectionCorner1[1]};
    scene.SelectionCorner2 = {d.SelectionCorner2[0], d.SelectionCorner2[1]};
    if (d.Objects)
        for (std::size_t i = 0; i < d.Objects->Count(); ++i)
            scene.Objects.push_back(&(*d.Objects)[i]);
    scene.SelectedObject = d.SelectedObject;
    TWireframe selectedMesh;
    if (d.SelectedMesh) {
        selectedMesh = ModelWireframe(*d.SelectedMesh);
        scene.SelectedMesh = &selectedMesh;
    }
    scene.NameFilter = d.NameFilter;
    scene.Airports = &d.Airports;
    for (const TTurnpointMark& t : d.Turnpoints)
        scene.Turnpoints.push_back({t.Name, t.X, t.Y});
    for (const TCalibrationPoint& c : d.CalibrationPoints)
        scene.CalibrationPoints.push_back({c.X, c.Y});

    DrawMap(d.ViewBitmap, MapViewOf(d), scene, Switches, Layers, AirportDisplay);
    if (Show)
        Show(d.ViewBitmap);
}
