#pragma once

#include "engine/KxTypes.h"
#include "landscape_editing/core/Airport.h"
#include "landscape_editing/core/GroundObjs.h"
#include "landscape_editing/core/KorvelSettings.h"
#include "landscape_editing/core/MapDrawCache.h"
#include "landscape_editing/core/MapView.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

// The layers of the window's layer list that show: ticked, or selected (its panel showing).
struct TMapLayers {
    bool GroundObjects = false, HeightMap = false, CalibrationPoints = false, ForestMaps = false,
         AlbedoMap = false, Airports = false;
};

// The airport panel's switches and its list selection.
struct TAirportDisplay {
    bool DrawSurfaces = false, DrawObjects = false, DrawNames = false;
    int Selected = -1;
};

struct TMapTurnpoint {
    std::string Name;
    float X = 0, Y = 0; // metres
};

// Everything one frame of the map shows, as the landscape document holds it. Pictures carry
// the revision of their pixels so that what is made of them can be kept between frames.
struct TMapScene {
    int PatchesX = 0, PatchesY = 0;
    int GridColumns = 0, GridRows = 0;
    int CentrePatchX = 0, CentrePatchY = 0;
    // The texture of a patch; no image (or an empty one) when it holds no data.
    std::function<TMapPicture(int px, int py)> PatchTexture;
    // One of a patch's two forest layers; no image when it is not loaded.
    std::function<TMapPicture(int px, int py, bool big)> ForestLayer;
    // A height tile's sample (k, l) of patch (px, py), 0..191; false when the tile is not loaded.
    std::function<bool(int px, int py, int k, int l, std::uint16_t& height)> HeightSample;
    TMapPicture AlbedoMap, LowResForestS, LowResForestB;
    TPointD SelectionCorner1, SelectionCorner2; // metres
    std::vector<const TPlacedObject*> Objects;
    const TPlacedObject* SelectedObject = nullptr;
    const TDX11File* SelectedMesh = nullptr;
    std::string NameFilter;
    const std::vector<TAirport>* Airports = nullptr;
    std::vector<TMapTurnpoint> Turnpoints;
    std::vector<TPointD> CalibrationPoints; // metres
};

// Renders one frame of the map into image (the view's size), every layer in its order. The
// cache keeps what the next frame can use again; without one, nothing is kept.
void DrawMap(QImage& image, const TMapView& view, const TMapScene& scene,
             const TViewSwitches& switches, const TMapLayers& layers,
             const TAirportDisplay& airports, TMapDrawCache* cache = nullptr);

// The 512 x 512 crop of the patch under view point (sx, sy), mirrored so that pixel (0, 0) is
// the patch corner of lowest x and y, and its file name "Output<px><py>.bmp". Each crop pixel
// takes the view pixel under its place; places outside the view are black.
struct TViewCrop {
    QImage Image;
    std::string FileName;
};
TViewCrop ViewCrop(const QImage& image, const TMapView& view, int sx, int sy);
