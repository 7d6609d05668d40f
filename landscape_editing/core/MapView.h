#pragma once

// The view model of the map: view pixels, patch units and landscape metres. The view height
// is the only scale: a patch is a square of Height * Zoom pixels, the view centre sits at
// pixel (Height div 2, Height div 2), landscape x grows to the left and y upwards.
struct TPointD {
    double x = 0, y = 0;
};

struct TPointI {
    int x = 0, y = 0;
    friend bool operator==(const TPointI&, const TPointI&) = default;
};

struct TViewRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TViewRect&, const TViewRect&) = default;
};

#include "platform/Numbers.h"

#include <cmath>

// A view coordinate: halves to even, as every rounding of the view does. Inline: the map
// rounds every point it draws.
inline int RoundToView(double v) {
    const double r = std::nearbyint(v); // default rounding mode: halves to even
    if (r >= -2147483648.0 && r <= 2147483647.0)
        return static_cast<int>(r);
    return static_cast<int>(platform::numbers::roundHalfEven(v));
}

class TMapView {
public:
    static constexpr double kStartZoom = 1.0 / 6.0;

    int Width = 0;
    int Height = 0;
    double Zoom = kStartZoom;
    TPointD ViewCentre;     // patch units
    double Resolution = 30; // metres between grid points

    TPointD ScreenToPatch(int sx, int sy) const;
    TPointD ScreenToWorld(int sx, int sy) const;
    TPointI WorldToScreen(float x, float y) const {
        const int half = Height / 2;
        return {RoundToView(half - Height * (x / PatchMetres() - ViewCentre.x) * Zoom),
                RoundToView(half - Height * (y / PatchMetres() - ViewCentre.y) * Zoom)};
    }
    // The view rectangle of patch (px, py); a 4 x 4 tile passes its corner patch and size 4.
    TViewRect PatchRect(int px, int py, int size = 1) const;

    // Doubles the zoom around the clicked point; false (nothing changes) above zoom 40.
    bool ZoomIn(int sx, int sy);
    // Halves the zoom; false (nothing changes) below zoom 0.03.
    bool ZoomOut();
    // Doubles (in) or halves the zoom, with the limits of ZoomIn and ZoomOut, keeping the point
    // under view pixel (sx, sy) there: the wheel's zoom.
    bool ZoomAbout(int sx, int sy, bool in);
    // The map follows the mouse by (dx, dy) pixels. Nothing without a view height.
    void Pan(int dx, int dy);

    // The metres one patch spans.
    double PatchMetres() const { return 64 * Resolution; }
};
