#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/BitmapFiles.h"
#include "landscape_editing/core/ByteIO.h"
#include "landscape_editing/core/FileBytes.h"

#include <stdexcept>
#include <vector>

using platform::image::Bitmap24;

TAlbedoMap::TAlbedoMap(Bitmap24 colour)
    : width(colour.width), height(colour.height), colour_(std::move(colour)) {}

TAlbedoMap TAlbedoMap::Grey(int width, int height) {
    TAlbedoMap map;
    if (width <= 0 || height <= 0)
        return map;
    map.width = width;
    map.height = height;
    map.grey_.assign(std::size_t(width) * std::size_t(height), 0);
    return map;
}

std::array<std::uint8_t, 3> TAlbedoMap::Pixel(int x, int y) const {
    if (IsGrey()) {
        const std::uint8_t v = grey_[std::size_t(y) * std::size_t(width) + std::size_t(x)];
        return {v, v, v};
    }
    const std::uint8_t* p = colour_.pixel(x, y);
    return {p[0], p[1], p[2]};
}

Bitmap24& TAlbedoMap::Colour() {
    if (IsGrey()) {
        colour_ = Bitmap24(width, height);
        std::uint8_t* to = colour_.bgr.data();
        for (const std::uint8_t v : grey_) {
            to[0] = to[1] = to[2] = v;
            to += 3;
        }
        grey_ = {};
    }
    return colour_;
}

void TLandscape::LoadAlbedoMap() {
    AlbedoMap = TAlbedoMap();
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
        AlbedoMap = TAlbedoMap(std::move(source));
        return;
    }
    const std::string tm3 = ExistingPath(LandscapeName + ".tm3");
    if (tm3.empty())
        return;
    // Read a row at a time straight into the map: the file is as large as the map itself.
    TFileReader file(tm3);
    const std::uint64_t size = file.Size();
    const std::uint64_t points = std::uint64_t(w) * std::uint64_t(h);
    // The thermal-map export writes three bytes a point; older files hold one.
    const std::size_t stride = size == 3 * points ? 3 : 1;
    if (size != points && size != 3 * points)
        Warn("\"" + tm3 + "\" holds " + std::to_string(size) + " bytes, neither " +
             std::to_string(points) + " nor " + std::to_string(3 * points) +
             "; the points it lacks are black.");
    AlbedoMap = TAlbedoMap::Grey(w, h);
    platform::IProgress& progress = Progress();
    std::vector<std::uint8_t> row(std::size_t(w) * stride);
    for (int j = 0; j < h; ++j) {
        progress.step(j, h - 1);
        const std::size_t got = file.Read(row.data(), row.size());
        // Grid point (i, j) is pixel (w - 1 - i, h - 1 - j): the row is filled from its end.
        std::uint8_t* const line = AlbedoMap.GreyRow(h - 1 - j);
        const std::size_t count = (got + stride - 1) / stride;
        for (std::size_t i = 0; i < count; ++i)
            line[std::size_t(w) - 1 - i] = row[i * stride];
        if (got < row.size())
            return;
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
                    TAlbedoMap map = TAlbedoMap::Grey(w, h);
                    const std::uint8_t* data = bytes.data() + 8;
                    for (int r = 0; r < h; ++r) {
                        std::uint8_t* line = map.GreyRow(h - 1 - r);
                        for (int c = 0; c < w; ++c)
                            line[w - 1 - c] = data[std::size_t(r) * std::size_t(w) + c];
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
