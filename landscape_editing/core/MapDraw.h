#pragma once

#include "engine/KxTypes.h"
#include "landscape_editing/core/Airport.h"
#include "landscape_editing/core/GroundObjs.h"
#include "landscape_editing/core/KorvelSettings.h"
#include "landscape_editing/core/MapView.h"

#include <QImage>

#include <array>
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

// A triangle wireframe in model coordinates.
using TWireframe = std::vector<std::array<TVector3, 3>>;

// Every triangle of a model's index array; indices outside the vertices are skipped.
TWireframe ModelWireframe(const TDX11File& model);

// Everything one frame of the map shows, as the landscape document holds it.
struct TMapScene {
    int PatchesX = 0, PatchesY = 0;
    int GridColumns = 0, GridRows = 0;
    int CentrePatchX = 0, CentrePatchY = 0;
    // The texture of a patch; null or empty when it holds no data.
    std::function<const QImage*(int px, int py)> PatchTexture;
    // A patch's two forest layers (either may be null when not loaded).
    std::function<const QImage*(int px, int py, bool big)> ForestLayer;
    // A height tile's sample (k, l) of patch (px, py), 0..191; false when the tile is not loaded.
    std::function<bool(int px, int py, int k, int l, std::uint16_t& height)> HeightSample;
    const QImage* AlbedoMap = nullptr;
    const QImage* LowResForestS = nullptr;
    const QImage* LowResForestB = nullptr;
    TPointD SelectionCorner1, SelectionCorner2; // metres
    std::vector<const TPlacedObject*> Objects;
    const TPlacedObject* SelectedObject = nullptr;
    const TWireframe* SelectedMesh = nullptr;
    std::string NameFilter;
    const std::vector<TAirport>* Airports = nullptr;
    std::vector<TMapTurnpoint> Turnpoints;
    std::vector<TPointD> CalibrationPoints; // metres
};

// Renders one frame of the map into image (the view's size) from scratch.
void DrawMap(QImage& image, const TMapView& view, const TMapScene& scene,
             const TViewSwitches& switches, const TMapLayers& layers,
             const TAirportDisplay& airports);

// The 512 x 512 crop of the patch under view point (sx, sy), mirrored so that pixel (0, 0) is
// the patch corner of lowest x and y, and its file name "Output<px><py>.bmp".
struct TViewCrop {
    QImage Image;
    std::string FileName;
};
TViewCrop ViewCrop(const QImage& image, const TMapView& view, int sx, int sy);
