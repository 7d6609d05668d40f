/*
 * Carries out the map input's requests on a landscape, mostly by plain forwarding. Placing,
 * erasing, forest painting, flattening and drawing go through tooled(), which copies the current
 * tool settings into the landscape first; view and selection calls go straight to it. InfoAt and
 * ObjectToolRingRadius do the real conversions, from view pixels to map facts and from a tool
 * radius to view pixels.
 */
#include "landscape_editing/core/MapInputLandscape.h"

#include "engine/KxProjections.h"
#include "landscape_editing/core/Landscape.h"

// Copying at each call means a slider change needs no separate notice to the landscape. A new call
// that depends on tool settings must go through here, or it works with those of the last tooled
// call.
TLandscape& TLandscapeMapDocument::tooled() const {
    landscape_.Tools = tools_;
    return landscape_;
}

IMapDocument::PointInfo TLandscapeMapDocument::InfoAt(int x, int y) const {
    PointInfo info;
    const TPointD p = landscape_.ScreenToWorld(x, y);
    info.X = p.x;
    info.Y = p.y;
    info.Height = landscape_.HeightAt(p.x, p.y);
    // The converted vector holds longitude in x and latitude in y, the reverse of the order in
    // which the status bar shows them. The position is narrowed to float for this call only; X and
    // Y keep their double values.
    const TVector3 lonLat = LocalToLatLon({float(p.x), float(p.y), 0}, landscape_.Header);
    info.Longitude = lonLat.x;
    info.Latitude = lonLat.y;
    info.Resolution = landscape_.Resolution;
    return info;
}

float TLandscapeMapDocument::Zoom() const {
    return landscape_.Zoom;
}

void TLandscapeMapDocument::ZoomIn(int x, int y) {
    landscape_.ZoomIn(x, y);
}

void TLandscapeMapDocument::ZoomOut() {
    landscape_.ZoomOut();
}

void TLandscapeMapDocument::ZoomAbout(int x, int y, bool in) {
    landscape_.ZoomAbout(x, y, in);
}

void TLandscapeMapDocument::Pan(int dx, int dy) {
    landscape_.Pan(dx, dy);
}

void TLandscapeMapDocument::SaveViewCrop(int x, int y) {
    landscape_.SaveViewCrop(x, y);
}

void TLandscapeMapDocument::SelectObjectAt(int x, int y) {
    landscape_.SelectObjectAt(x, y);
}

void TLandscapeMapDocument::SelectObjectsInRect(TPointI a, TPointI b) {
    landscape_.SelectObjectsInRect(a, b);
}

void TLandscapeMapDocument::ClearSelectionRect() {
    landscape_.ClearSelectionRect();
}

void TLandscapeMapDocument::DuplicateSelection() {
    landscape_.DuplicateSelection();
}

void TLandscapeMapDocument::MoveSelection(TPointI from, int x, int y) {
    landscape_.MoveSelection(from, x, y);
}

void TLandscapeMapDocument::PlaceObjects(int x, int y, bool brush) {
    tooled().PlaceObjects(x, y, brush);
}

void TLandscapeMapDocument::DeleteObjectsInRadius(int x, int y) {
    tooled().DeleteObjectsInRadius(x, y);
}

void TLandscapeMapDocument::PaintForest(int x, int y, bool erase) {
    tooled().PaintForest(x, y, erase);
}

void TLandscapeMapDocument::FlattenTerrain(int x, int y) {
    tooled().FlattenTerrain(x, y);
}

void TLandscapeMapDocument::DeleteSelection() {
    landscape_.DeleteSelection();
}

void TLandscapeMapDocument::SetSelectedSize(float size) {
    landscape_.SetSelectedSize(size);
}

void TLandscapeMapDocument::RotateSelection(int position, int previous) {
    landscape_.RotateSelection(position, previous);
}

void TLandscapeMapDocument::Draw() {
    tooled().Draw();
}

int TLandscapeMapDocument::ObjectToolRingRadius(int radius) const {
    const TMapView view = landscape_.View();
    // A patch of PatchMetres spans Height * Zoom pixels.
    return RoundToView(landscape_.ObjectToolMetres(radius) * view.Height * view.Zoom /
                       view.PatchMetres());
}
