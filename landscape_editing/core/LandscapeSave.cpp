/*
 * Writes a landscape back to its folder and tells whether anything is still unsaved. Save keeps
 * numbered copies of the old files if asked, then writes objects, airports, forest layers,
 * calibration points, the height grid and the height tiles in turn. Forest layers, grid and tiles
 * carry change flags that are cleared after their own write; the three lists are compared as file
 * bytes with what RememberSaved kept. An exception on the way leaves the later flags and the kept
 * bytes as they were, so HasUnsavedChanges goes on answering from them.
 */
#include "landscape_editing/core/Landscape.h"

#include "engine/KxBitmapUtils.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/image/Bmp.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

using platform::image::Bitmap24;

// Makes the folder of path; a folder that cannot be made shows up as the write's own error.
void MakeFolderOf(const std::string& path) {
    QDir().mkpath(QString::fromStdString(platform::paths::extractFileDir(path)));
}

void WriteBitmap(const std::string& path, const Bitmap24& bitmap) {
    MakeFolderOf(path);
    // Cleared first, so that a failure which sets no errno is not reported with the reason of some
    // earlier call.
    errno = 0;
    if (!platform::image::saveBmp24File(path, bitmap))
        throw std::runtime_error(platform::cannotWriteText(path, errno));
}

// Ends the progress window when a phase leaves early or late.
class TProgressPhase {
public:
    explicit TProgressPhase(platform::IProgress& progress) : progress_(progress) {}
    ~TProgressPhase() { progress_.end(); }
    TProgressPhase(const TProgressPhase&) = delete;
    TProgressPhase& operator=(const TProgressPhase&) = delete;

private:
    platform::IProgress& progress_;
};

} // namespace

void TLandscape::Save(bool Backup) {
    if (Backup) {
        // A missing Working folder would make every move fail and lose the old files.
        QDir().mkpath(QString::fromStdString(PathForWrite("Working")));
        for (const char* ext : {".trn", ".obj", ".apt"}) {
            // The .trn file is rewritten below only when TrnChanged is set, so without it there is
            // no old version to keep.
            if (std::string(ext) == ".trn" && !TrnChanged)
                continue;
            // Finds the first free number for this extension alone: with _1 and _2 taken, n stops
            // at 3. The .obj and .apt copies of one save may therefore carry different numbers.
            int n = 1;
            while (
                !ExistingPath("Working/" + LandscapeName + "_" + std::to_string(n) + ext).empty())
                ++n;
            const std::string current = ExistingPath(LandscapeName + ext);
            if (current.empty())
                continue;
            // Kept by a second name or a copy, not moved: the landscape is never without the
            // file, which the save replaces only once its new contents are written whole. A
            // backup that cannot be made is left out, as a failed move is.
            platform::keepCopy(
                current, PathForWrite("Working/" + LandscapeName + "_" + std::to_string(n) + ext));
        }
    }

    Objects->SaveToFile(PathForWrite(LandscapeName + ".obj"));
    SaveAirports();

    {
        platform::IProgress& progress = Progress();
        TProgressPhase phase(progress);
        for (int px = 0; px < PatchesX; ++px) {
            progress.setText("Saving forest map");
            progress.step(px, PatchesX - 1);
            for (int py = 0; py < PatchesY; ++py) {
                TPatchForest& forest = Forests[PatchIndex(px, py)];
                if (!forest.Changed)
                    continue;
                for (const char* prefix : {"s", "b"}) {
                    const Bitmap24& layer = prefix[0] == 's' ? forest.LayerS : forest.LayerB;
                    if (layer.empty())
                        continue; // never loaded, so never painted
                    const std::string name = PatchFileName(prefix, px, py, 3, ".bmp");
                    WriteBitmap(PathForWrite("Working/ForestMaps/" + name), layer);
                    Bitmap24 small = layer;
                    bool halved = false;
                    // Reduced until at most 64 pixels wide: halving takes 512 through 256 and 128
                    // to 64. A layer that is 64 or narrower already gets no file under Small.
                    while (small.width > 64) {
                        small = MakeMipMap(small);
                        halved = true;
                    }
                    if (halved)
                        WriteBitmap(PathForWrite("Working/ForestMaps/Small/" + name), small);
                }
                // Cleared after both layers are written; if a write throws, the flag stays set and
                // the next save writes the patch again.
                forest.Changed = false;
            }
        }
    }

    const std::string csvPath = PathForWrite("Working/CalibrationPoints.csv");
    MakeFolderOf(csvPath);
    WriteFileBytes(csvPath, CalibrationFileBytes());

    if (TrnChanged) {
        platform::IProgress& progress = Progress();
        progress.start("Saving Landscape");
        TProgressPhase phase(progress);
        const auto header = WriteTRNHeader(Header);
        // One column holds Height samples of two bytes, 2050 bytes for a Height of 1025. Heights
        // stores column after column, so column i starts i * Height samples into it and i * column
        // bytes behind the file's header.
        const std::size_t column = std::size_t(Header.Height) * 2;
        TBytes bytes(header.begin(), header.end());
        bytes.resize(TRNHeaderSize + column * std::size_t(Header.Width));
        for (int i = 0; i < Header.Width; ++i) {
            progress.step(i, Header.Width - 1);
            std::memcpy(bytes.data() + TRNHeaderSize + column * std::size_t(i),
                        Heights.data() + std::size_t(i) * std::size_t(Header.Height), column);
        }
        WriteFileBytes(PathForWrite(LandscapeName + ".trn"), bytes);
        TrnChanged = false;
    }

    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            THeightTile& tile = Tiles[PatchIndex(px, py)];
            if (!tile.Changed)
                continue;
            if (tile.Heights.size() != std::size_t(THeightTile::kSize) * THeightTile::kSize) {
                tile.Changed = false; // never loaded, so never flattened
                continue;
            }
            const std::string path =
                PathForWrite("HeightMaps/" + PatchFileName("h", px, py, 3, ".tr3"));
            MakeFolderOf(path);
            const auto* data = reinterpret_cast<const std::uint8_t*>(tile.Heights.data());
            WriteFileBytes(path, TBytes(data, data + tile.Heights.size() * 2));
            tile.Changed = false;
        }
    // Comes last, since a throw in a step above must leave the old bytes kept, or the lists would
    // count as saved.
    RememberSaved(Objects->FileBytes());
}

// Gives both the bytes Save writes and those HasUnsavedChanges compares, so equal points must
// format to equal text. No points give no bytes.
TBytes TLandscape::CalibrationFileBytes() const {
    std::string csv;
    for (const TCalibrationPoint& p : CalibrationPoints)
        csv += platform::numbers::formatGeneral(p.X) + "," + platform::numbers::formatGeneral(p.Y) +
               "," + platform::numbers::formatGeneral(p.Latitude) + "," +
               platform::numbers::formatGeneral(p.Longitude) + "\r\n";
    return TBytes(csv.begin(), csv.end());
}

// Takes the object bytes from the caller but builds the other two from the current lists, so it
// must run before these change again.
void TLandscape::RememberSaved(TBytes ObjectBytes) {
    savedObjects_ = std::move(ObjectBytes);
    savedAirports_ = AirportFileBytes();
    savedCalibration_ = CalibrationFileBytes();
}

bool TLandscape::HasUnsavedChanges() const {
    if (TrnChanged)
        return true;
    for (const TPatchForest& forest : Forests)
        if (forest.Changed)
            return true;
    for (const THeightTile& tile : Tiles)
        if (tile.Changed)
            return true;
    // The lists count as changed only when the save would write other bytes.
    return Objects->FileBytes() != savedObjects_ || AirportFileBytes() != savedAirports_ ||
           CalibrationFileBytes() != savedCalibration_;
}
