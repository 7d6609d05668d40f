/*
 * Converts between view pixels, patch units and metres, and moves the view by changing ViewCentre
 * and Zoom. The conversions read Height, Zoom and ViewCentre afresh, so a zoom or pan takes effect
 * at the next call.
 */
#include "landscape_editing/core/MapView.h"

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

TViewRect TMapView::PatchRect(int px, int py, int size) const {
    // Landscape x grows leftwards, so px itself lies on the right edge: with Height 600, Zoom 0.5
    // and centre 10, patch 9 spans pixels 300 to 600.
    const double right = Height * ((ViewCentre.x - px) * Zoom + 0.5);
    const double bottom = Height * ((ViewCentre.y - py) * Zoom + 0.5);
    const double edge = Height * Zoom * size;
    return {RoundToView(right - edge), RoundToView(bottom - edge), RoundToView(right),
            RoundToView(bottom)};
}

bool TMapView::ZoomIn(int sx, int sy) {
    // Tested before doubling: from 1/6 the zoom still reaches 42.67, and the next step is refused.
    if (Zoom > 40)
        return false;
    // Must precede the doubling, because ScreenToPatch divides by the current zoom.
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

bool TMapView::ZoomAbout(int sx, int sy, bool in) {
    if (in ? Zoom > 40 : Zoom < 0.03)
        return false;
    const TPointD under = ScreenToPatch(sx, sy);
    Zoom = in ? Zoom * 2 : Zoom / 2;
    if (Height > 0) {
        const int half = Height / 2;
        // ScreenToPatch solved for the centre at the new zoom.
        ViewCentre = {under.x + static_cast<double>(sx - half) / Height / Zoom,
                      under.y + static_cast<double>(sy - half) / Height / Zoom};
    }
    return true;
}

void TMapView::Pan(int dx, int dy) {
    if (Height <= 0)
        return;
    ViewCentre.x += static_cast<double>(dx) / Height / Zoom;
    ViewCentre.y += static_cast<double>(dy) / Height / Zoom;
}
