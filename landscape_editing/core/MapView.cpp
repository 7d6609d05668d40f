#include "landscape_editing/core/MapView.h"

#include "platform/Numbers.h"

namespace {
int roundNearest(double v) {
    // Halves to even, as every rounding of the view does.
    return static_cast<int>(platform::numbers::roundHalfEven(v));
}
} // namespace

TPointD TMapView::ScreenToPatch(int sx, int sy) const {
    if (Height <= 0 || Zoom == 0)
        return ViewCentre;
    const int half = Height / 2;
    return {ViewCentre.x - static_cast<double>(sx - half) / Height / Zoom,
            ViewCentre.y - static_cast<double>(sy - half) / Height / Zoom};
}

TPointD TMapView::ScreenToWorld(int sx, int sy) const {
    const TPointD p = ScreenToPatch(sx, sy);
    return {p.x * PatchMetres(), p.y * PatchMetres()};
}

TPointI TMapView::WorldToScreen(float x, float y) const {
    const int half = Height / 2;
    return {roundNearest(half - Height * (x / PatchMetres() - ViewCentre.x) * Zoom),
            roundNearest(half - Height * (y / PatchMetres() - ViewCentre.y) * Zoom)};
}

TViewRect TMapView::PatchRect(int px, int py, int size) const {
    const double right = Height * ((ViewCentre.x - px) * Zoom + 0.5);
    const double bottom = Height * ((ViewCentre.y - py) * Zoom + 0.5);
    const double edge = Height * Zoom * size;
    return {roundNearest(right - edge), roundNearest(bottom - edge), roundNearest(right),
            roundNearest(bottom)};
}

bool TMapView::ZoomIn(int sx, int sy) {
    if (Zoom > 40)
        return false;
    ViewCentre = ScreenToPatch(sx, sy);
    Zoom *= 2;
    return true;
}

bool TMapView::ZoomOut() {
    if (Zoom < 0.03)
        return false;
    Zoom /= 2;
    return true;
}

void TMapView::Pan(int dx, int dy) {
    if (Height <= 0)
        return;
    ViewCentre.x += static_cast<double>(dx) / Height / Zoom;
    ViewCentre.y += static_cast<double>(dy) / Height / Zoom;
}
