/*
 * Moves the landscape's view and saves a patch-sized picture of it. Coordinate conversions and the
 * moves about a point go through a TMapView copied from the current fields, so the landscape
 * itself changes only when the result is stored. Each move then refreshes textures and forest for
 * the new centre and zoom before it draws.
 */
#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/MapDraw.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/image/Bmp.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

// The counter is shared by all landscapes and starts at 1, so equal revisions mean unchanged
// content even when threads draw numbers at once.
std::uint64_t TLandscape::NewRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

TMapView TLandscape::View() const {
    TMapView view;
    view.Width = ViewBitmap.width();
    view.Height = ViewBitmap.height();
    view.Zoom = Zoom;
    view.ViewCentre = {ViewCentre[0], ViewCentre[1]};
    view.Resolution = Resolution;
    return view;
}

TPointD TLandscape::ScreenToPatch(int SX, int SY) const {
    return View().ScreenToPatch(SX, SY);
}

TPointD TLandscape::ScreenToWorld(int SX, int SY) const {
    return View().ScreenToWorld(SX, SY);
}

TPointI TLandscape::WorldToScreen(float X, float Y) const {
    return View().WorldToScreen(X, Y);
}

void TLandscape::ShowCentre(TPointD Centre) {
    ViewCentre[0] = Centre.x;
    ViewCentre[1] = Centre.y;
    UpdateVisibleTextures();
    LoadPatchForest(ViewCentre[0], ViewCentre[1]);
    LoadVisibleHeightTiles();
    Draw();
}

bool TLandscape::ZoomIn(int SX, int SY) {
    if (Zoom > 40)
        return false;
    // Taken before Zoom changes, since the conversion depends on it.
    const TPointD centre = ScreenToPatch(SX, SY);
    Zoom *= 2;
    ShowCentre(centre);
    return true;
}

bool TLandscape::ZoomOut() {
    // Halving from 1, 0.03125 still passes and gives 0.015625, where the next call is refused.
    if (Zoom < 0.03f)
        return false;
    Zoom /= 2;
    UpdateVisibleTextures();
    LoadPatchForest(ViewCentre[0], ViewCentre[1]);
    Draw();
    return true;
}

bool TLandscape::ZoomAbout(int SX, int SY, bool In) {
    TMapView view = View();
    if (!view.ZoomAbout(SX, SY, In))
        return false;
    // Must precede ShowCentre, which picks texture sizes by Zoom.
    Zoom = In ? Zoom * 2 : Zoom / 2;
    ShowCentre(view.ViewCentre);
    return true;
}

void TLandscape::Pan(int DX, int DY) {
    TMapView view = View();
    view.Pan(DX, DY);
    ShowCentre(view.ViewCentre);
}

std::string TLandscape::SaveViewCrop(int SX, int SY) {
    const TViewCrop crop = ViewCrop(ViewBitmap, View(), SX, SY);
    const QImage rgb = crop.Image.convertToFormat(QImage::Format_BGR888);
    platform::image::Bitmap24 bitmap(rgb.width(), rgb.height());
    // Copied row by row because QImage pads its scan lines to four bytes.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap.pixel(0, y), rgb.constScanLine(y), std::size_t(rgb.width()) * 3);
    const std::string path =
        platform::paths::includeTrailingPathDelimiter(QDir::currentPath().toStdString()) +
        crop.FileName;
    // Cleared so that the message cannot report an earlier call's error.
    errno = 0;
    if (!platform::image::saveBmp24File(path, bitmap))
        throw std::runtime_error(platform::cannotWriteText(path, errno));
    return path;
}
