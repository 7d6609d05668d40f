#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/BitmapFiles.h"
#include "landscape_editing/core/ByteIO.h"

#include <stdexcept>

using platform::image::Bitmap24;

void TLandscape::LoadAlbedoMap() {
    AlbedoMap = Bitmap24();
    AlbedoRevision = NewRevision();
    const int w = Header.Width, h = Header.Height;
    if (const std::string bmp = ExistingPath("Working/ThermalMap/Albedo.bmp"); !bmp.empty()) {
        std::string error;
        Bitmap24 source = ReadBitmap24(bmp, error);
        if (!error.empty()) {
            Warn(error + " The albedo map stays empty.");
            return;
        }
        // Grid point (i, j) is pixel (w - 1 - i, h - 1 - j): the grid area turns grey. A
        // picture smaller than the grid is kept as read, so the thermal export refuses it
        // rather than taking black albedo for what it lacks.
        for (int y = 0; y < std::min(h, source.height); ++y)
            for (int x = 0; x < std::min(w, source.width); ++x) {
                std::uint8_t* p = source.pixel(x, y);
                p[1] = p[2] = p[0];
            }
        if (source.width < w || source.height < h)
            Warn("\"" + bmp + "\" is " + std::to_string(source.width) + " x " +
                 std::to_string(source.height) + " pixels, smaller than the grid of " +
                 std::to_string(w) + " x " + std::to_string(h) +
                 " points; the thermal map cannot be exported from it.");
        AlbedoMap = std::move(source);
        return;
    }
    const std::string tm3 = ExistingPath(LandscapeName + ".tm3");
    if (tm3.empty())
        return;
    const TBytes bytes = ReadFileBytes(tm3);
    const std::uint64_t points = std::uint64_t(w) * std::uint64_t(h);
    // The thermal-map export writes three bytes a point; older files hold one.
    const std::size_t stride = bytes.size() == 3 * points ? 3 : 1;
    if (bytes.size() != points && bytes.size() != 3 * points)
        Warn("\"" + tm3 + "\" holds " + std::to_string(bytes.size()) + " bytes, neither " +
             std::to_string(points) + " nor " + std::to_string(3 * points) +
             "; the points it lacks are black.");
    AlbedoMap = Bitmap24(w, h);
    platform::IProgress& progress = Progress();
    std::size_t at = 0;
    for (int j = 0; j < h; ++j) {
        progress.step(j, h - 1);
        for (int i = 0; i < w; ++i, at += stride) {
            if (at >= bytes.size())
                return;
            std::uint8_t* p = AlbedoMap.pixel(w - 1 - i, h - 1 - j);
            p[0] = p[1] = p[2] = bytes[at];
        }
    }
}

void TLandscape::ImportTDM() {
    bool ok = false;
    try {
        const std::string path = ExistingPath(LandscapeName + ".tdm");
        if (!path.empty()) {
            const TBytes bytes = ReadFileBytes(path);
            if (bytes.size() >= 8) {
                const std::int32_t w = GetLE<std::int32_t>(bytes.data());
                const std::int32_t h = GetLE<std::int32_t>(bytes.data() + 4);
                if (w > 0 && h > 0 && std::uint64_t(w) * std::uint64_t(h) <= bytes.size() - 8) {
                    Bitmap24 map(w, h);
                    const std::uint8_t* data = bytes.data() + 8;
                    for (int r = 0; r < h; ++r)
                        for (int c = 0; c < w; ++c) {
                            std::uint8_t* p = map.pixel(w - 1 - c, h - 1 - r);
                            p[0] = p[1] = p[2] = data[std::size_t(r) * std::size_t(w) + c];
                        }
                    AlbedoMap = std::move(map);
                    AlbedoRevision = NewRevision();
                    ok = true;
                }
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (Services.Messages) {
        if (ok)
            Services.Messages->show("TDM file imported.", "Info", platform::Buttons::Ok,
                                    platform::Severity::Information);
        else
            Services.Messages->error("Can't import TDM file, file not present or corrupted.");
    }
    Draw();
}
