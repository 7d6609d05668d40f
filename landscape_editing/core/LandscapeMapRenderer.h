#pragma once

#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/MapDraw.h"

#include <functional>

// Draws the open document's map into its ViewBitmap with the window's switches and layers,
// then hands the image to the window's map view.
class TLandscapeMapRenderer : public ILandscapeRenderer {
public:
    void Draw(TLandscape& landscape) override;

    TViewSwitches Switches;
    TMapLayers Layers;
    TAirportDisplay AirportDisplay;
    std::function<void(const QImage&)> Show; // the copy to the view
};

// The document's view state as the view model holds it.
TMapView MapViewOf(const TLandscape& landscape);
