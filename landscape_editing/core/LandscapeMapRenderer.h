#pragma once

#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/MapDraw.h"
#include "landscape_editing/core/MapDrawCache.h"

#include <functional>
#include <vector>

// Draws the open document's map into its ViewBitmap with the window's switches and layers,
// then hands the image to the window's map view. What the next frame can use again (scaled
// textures and forest layers) is kept until the document's pictures change.
class TLandscapeMapRenderer : public ILandscapeRenderer {
public:
    void Draw(TLandscape& landscape) override;

    TViewSwitches Switches;
    TMapLayers Layers;
    TAirportDisplay AirportDisplay;
    std::function<void(const QImage&)> Show; // the copy to the view

private:
    TMapDrawCache cache_;
    std::vector<QImage> forestViews_; // two a patch: layer s, then layer b
    QImage spareView_;                // the frame drawn before the one the view shows
};
