/*
 * Opens a landscape from its folder and answers questions about its terrain, tiles and view. The
 * constructor reads the terrain first, because the patch grid and the coordinate conversion depend
 * on its header, then fills the other lists and draws once. Placed objects are read by a separate
 * task and joined before anything uses them. Later, the view's loaders look up files through
 * cached folder listings. Warnings pass through one function that collects them during the opening
 * or a hold and otherwise shows them at once.
 */
#include "landscape_editing/core/Landscape.h"

#include "engine/KxMathUtils.h"
#include "engine/KxProjections.h"
#include "landscape_editing/core/CalibrationPoints.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/KxTurnpoints.h"
#include "landscape_editing/core/ModelFiles.h"
#include "landscape_editing/core/TextLines.h"
#include "landscape_editing/core/TrnFile.h"
#include "platform/Codepage.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace {

// Progress for a document created without a window.
class TSilentProgress : public platform::IProgress {
public:
    void start(const std::string&) override {}
    void setText(const std::string&) override {}
    void step(long long, long long) override {}
    void end() override {}
};

TSilentProgress silentProgress;

// Messages for a document created without a window: nobody to show them to.
class TSilentMessages : public platform::IMessages {
public:
    // Answers Ok whatever buttons were offered, so code that asks a question goes on as if Ok had
    // been pressed.
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};

TSilentMessages silentMessages;

// A picture of the view held as large arrays are (platform::LargeArray): the first drawing of a
// fresh one then costs a few faults instead of one every 4 KB.
QImage ViewPicture(int width, int height) {
    using TPixels = platform::LargeArray<uchar>;
    // QImage does not own a buffer passed to it. The cleanup function deletes the array when the
    // last image sharing it goes, so pixels must not be deleted elsewhere. At 820 x 1093 the
    // buffer takes 820 * 1093 * 4 = 3,585,040 bytes.
    auto* pixels = new TPixels(std::size_t(width) * std::size_t(height) * 4);
    return QImage(
        pixels->data(), width, height, width * 4, TLandscape::kViewFormat,
        [](void* p) { delete static_cast<TPixels*>(p); }, pixels);
}

// The placed objects as an opening reads them, with the bytes a save would write of them.
struct TReadObjects {
    std::unique_ptr<TGroundObjs> List;
    std::string Warning;
    TBytes Saved;
};

// Clamps the 64-bit result before narrowing, so 3e9 becomes 2147483647 instead of wrapping to a
// negative number.
int RoundToInt(double v) {
    const std::int64_t r = platform::numbers::roundHalfEven(v);
    return static_cast<int>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

// Trunc that stays defined for huge values and NaN (those give a patch far outside any grid).
int TruncToInt(double v) {
    // Written as a negated range test because every comparison with NaN is false: NaN therefore
    // takes this branch and never reaches the cast, which would be undefined for it.
    if (!(v > -1e9 && v < 1e9))
        return INT32_MIN;
    return static_cast<int>(v);
}

} // namespace

// Callers can use the result without a null test; without a window they all share the one silent
// object.
platform::IProgress& TLandscape::Progress() const {
    return Services.Progress ? *Services.Progress : silentProgress;
}

platform::IMessages& TLandscape::Messages() const {
    return Services.Messages ? *Services.Messages : silentMessages;
}

TLandscape::TLandscape(const std::string& BasePath, TLandscapeSettings settings,
                       TLandscapeServices services)
    : Settings(std::move(settings)), Services(services) {
    LandscapeName = platform::paths::extractFileName(BasePath);
    LandscapeDir = platform::paths::extractFilePath(BasePath);
    // A BasePath that is only a name has no folder part; "./" keeps the later concatenations
    // relative to the current folder.
    if (LandscapeDir.empty())
        LandscapeDir = "./";
    ReadTerrain(LandscapeDir + LandscapeName + ".trn");
    // Whole patches only: the division drops grid points beyond the last multiple of 64, so 130
    // points give 2 patches.
    PatchesX = Header.Width / kPatchPoints;
    PatchesY = Header.Height / kPatchPoints;
    // The placed objects, and the bytes a save would write of them, depend on nothing else the
    // opening reads: they are read meanwhile, and taken in their turn.
    std::future<TReadObjects> objects =
        std::async(std::launch::async | std::launch::deferred, [this] {
            // Runs beside the loaders below, or inside objects.get() if the runtime defers it, so
            // it may only read members that are already set and stay unchanged until then. If a
            // loader throws, the future's destructor waits for a running task before the members
            // it uses are destroyed.
            std::string path = ExistingPath(LandscapeName + ".obj");
            if (path.empty())
                path = PathForWrite(LandscapeName + ".obj");
            TReadObjects read;
            // The warning is kept in the result, since calling Warn here could change OpenWarnings
            // from a second thread.
            read.List = std::make_unique<TGroundObjs>(path, Services.Catalogue, &read.Warning);
            read.Saved = read.List->FileBytes();
            return read;
        });
    LoadAirports();
    LoadTextures(false);
    LoadForestMaps(false);
    const std::size_t patches = std::size_t(PatchesX) * std::size_t(PatchesY);
    Forests.assign(patches, {});
    // Tiles take their 193 x 193 samples when they are loaded, not all at once.
    Tiles.assign(patches, {});
    LoadAlbedoMap();
    if (Settings.ViewWidth > 0 && Settings.ViewHeight > 0) {
        ViewBitmap = ViewPicture(Settings.ViewWidth, Settings.ViewHeight);
        ViewBitmap.fill(Qt::white);
    }
    // Waits for the task and rethrows what it threw, so a failed object read fails the opening.
    TReadObjects read = objects.get();
    Objects = std::move(read.List);
    if (!read.Warning.empty())
        Warn(read.Warning);
    // Whatever removes the selected object takes its model with it.
    Objects->SetRemovalObserver([this](const TPlacedObject& object) {
        // Compares addresses, not contents, so removing an identical copy leaves the selection
        // alone. Without the reset SelectedObject would point to a destroyed object.
        if (&object == SelectedObject) {
            SelectedObject = nullptr;
            SelectedMesh.reset();
        }
    });
    LoadTurnpoints(ExistingPath(LandscapeName + ".cup"));
    LoadCalibrationPoints(ExistingPath("Working/CalibrationPoints.csv"));
    Zoom = 1.0f / 6;
    // Integer division puts the centre on a patch corner: 33 patches give 16, not 16.5.
    ViewCentre[0] = PatchesX / 2;
    ViewCentre[1] = PatchesY / 2;
    ObjectType.clear();
    TrnChanged = false;
    // Comes after the airports and calibration points are loaded, as their state is recorded here
    // too as the baseline for unsaved changes.
    RememberSaved(std::move(read.Saved));
    Draw();

    // Cleared only after Draw, so warnings raised by the first drawing join the same box as those
    // of the loaders.
    creating_ = false;
    ShowWarnings(OpenWarnings);
}

TLandscape::~TLandscape() = default;

void TLandscape::Warn(const std::string& Text) {
    // The opening takes precedence over a hold: its warnings go to OpenWarnings even while
    // warningsHeld_ is above 0.
    if (creating_) {
        OpenWarnings.push_back(Text);
        return;
    }
    if (warningsHeld_ > 0) {
        heldWarnings_.push_back(Text);
        return;
    }
    ShowWarnings({Text});
}

// The reference stays valid when other folders are added to the map, but a later call for the same
// folder may replace the listing behind it, so don't keep it across calls.
const TFolderIndex& TLandscape::ViewListing(const std::string& Relative) {
    namespace fs = std::filesystem;
    TKeptListing& kept = listings_[Relative];
    const auto changedOf = [](const std::optional<TFolderIndex>& index, std::error_code& error) {
        // A folder that was not found has no time to compare; reporting an error here is what
        // forces a new look on the next call.
        if (!index || index->Folder().empty()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return fs::file_time_type();
        }
        return fs::last_write_time(index->Folder(), error);
    };
    std::error_code error;
    const fs::file_time_type changed = changedOf(kept.Index, error);
    // A listing made within two seconds of the folder's last change may have missed a file
    // written in the same tick of the file system's clock: it is made again. A missing folder
    // is looked for again every time.
    if (error || changed != kept.Changed || kept.Made - changed < std::chrono::seconds(2)) {
        // Example: a folder changed at 10:00:00 and listed at 10:00:01 is listed again on the next
        // call, the gap being under two seconds; listed at 10:00:05 it is kept until its time
        // changes.
        kept.Index.emplace(LandscapeDir + Relative);
        kept.Made = fs::file_time_type::clock::now();
        // Read after Made on purpose: a change that falls between the two makes the gap negative,
        // which also leads to a new listing.
        kept.Changed = changedOf(kept.Index, error);
    }
    return *kept.Index;
}

std::string TLandscape::ViewFile(const std::string& Relative,
                                 std::initializer_list<std::string> Names) {
    // The loaders ask on every pan and zoom; a listing of the folder is made only when the first
    // name is not there as spelt.
    if (Names.size() > 0) {
        const std::string exact = platform::paths::includeTrailingPathDelimiter(
                                      platform::paths::toNative(LandscapeDir + Relative)) +
                                  *Names.begin();
        struct stat s {};
        // A folder bearing the wanted name doesn't count as the file; the search then falls
        // through to the listing.
        if (::stat(exact.c_str(), &s) == 0 && !S_ISDIR(s.st_mode))
            return exact;
    }
    return ViewListing(Relative).FindFirst(Names);
}

// The order matters for speed as well as preference: only the first name can be found without a
// listing.
std::string TLandscape::HeightTileFile(int PX, int PY) {
    return ViewFile("HeightMaps",
                    {PatchFileName("h", PX, PY, 3, ".tr3"), PatchFileName("h", PX, PY, 2, ".tr3")});
}

std::vector<std::string> TLandscape::ReleaseWarnings() {
    // Holds nest: after two holds the first release takes the count from 2 to 1 and returns
    // nothing, the second reaches 0 and hands over the texts. A release without a hold leaves the
    // count at 0.
    if (warningsHeld_ > 0 && --warningsHeld_ > 0)
        return {};
    return std::exchange(heldWarnings_, {});
}

void TLandscape::ShowWarnings(const std::vector<std::string>& Texts) {
    if (Texts.empty() || !Services.Messages)
        return;
    std::string text;
    for (const std::string& w : Texts)
        text += (text.empty() ? "" : "\n") + w;
    Services.Messages->show(text, "Warning", platform::Buttons::Ok, platform::Severity::Warning);
}

// An empty result means there is no such file, which the turnpoint and calibration loaders accept
// as nothing to read.
std::string TLandscape::ExistingPath(const std::string& Relative) const {
    return platform::paths::resolveExisting(LandscapeDir + Relative).value_or(std::string());
}

std::string TLandscape::PathForWrite(const std::string& Relative) const {
    return platform::paths::resolveForWrite(platform::paths::toNative(LandscapeDir + Relative));
}

int TLandscape::EffectiveMaxTextureSize() const {
    return Settings.MaxTextureSize > 0 ? Settings.MaxTextureSize : 128;
}

void TLandscape::ReadTerrain(const std::string& TrnPath) {
    const std::optional<std::string> path = platform::paths::resolveExisting(TrnPath);
    if (!path)
        throw std::runtime_error("\"" + TrnPath + "\" does not exist.");
    TTrnGrid grid = ReadTrnFile(*path);
    if (!grid.Error.empty())
        throw std::runtime_error(grid.Error);
    // Members are assigned only after both checks have passed, so a throw leaves the previous
    // terrain values in place.
    Header = grid.Header;
    Resolution = Header.Resolution;
    Heights = std::move(grid.Heights);
    MaxHeight = grid.MaxHeight;
}

void TLandscape::LoadTurnpoints(const std::string& CupPath) {
    Turnpoints.clear();
    if (CupPath.empty())
        return;
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(CupPath));
    if (lines.empty())
        return;
    const TCupColumns columns = CupColumnsFromHeader(lines[0]);
    // Starts at 1 because the first line is always taken as the title line, even if it would parse
    // as a waypoint.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        // A fresh record for each line keeps optional values, or the partial result of a rejected
        // line, from leaking into the next one.
        TTurnpointCUP tp;
        if (!ParseCupWaypoint(lines[n], tp, columns))
            continue;
        // Longitude goes in as x and latitude as y; swapping them would misplace every mark.
        const TVector3 p = LatLonToLocal(TVector3{tp.Longitude, tp.Latitude, 0}, Header);
        Turnpoints.push_back({tp.Name.substr(0, 16), p.x, p.y, 0});
    }
}

void TLandscape::LoadCalibrationPoints(const std::string& CsvPath) {
    CalibrationPoints.clear();
    if (CsvPath.empty())
        return;
    TCalibrationFile file = ParseCalibrationPoints(SplitLines(ReadFileBytes(CsvPath)), CsvPath);
    // Stricter than the turnpoints, where a bad line is merely skipped: an error here stops the
    // opening.
    if (!file.Error.empty())
        throw std::runtime_error(file.Error);
    CalibrationPoints = std::move(file.Points);
}

void TLandscape::LoadVisibleHeightTiles() {
    // The centre patch is updated even when no tiles are loaded, so it follows the view at every
    // zoom.
    CentrePatchX = TruncToInt(ViewCentre[0]);
    CentrePatchY = TruncToInt(ViewCentre[1]);
    if (Zoom < 1 || CentrePatchX == INT32_MIN || CentrePatchY == INT32_MIN)
        return;
    // At zoom 1 a patch is as tall as the view, so a centre of 5.2 shows 4.7 to 5.7 vertically,
    // inside the loaded patches 4 to 6. The INT32_MIN test above also keeps the subtraction here
    // from overflowing.
    for (int px = CentrePatchX - 1; px <= CentrePatchX + 1; ++px)
        for (int py = CentrePatchY - 1; py <= CentrePatchY + 1; ++py) {
            if (!PatchInGrid(px, py))
                continue;
            if (Tiles[PatchIndex(px, py)].Loaded)
                continue;
            LoadHeightTile(px, py, HeightTileFile(px, py));
        }
}

std::uint16_t TLandscape::HeightAt(double X, double Y) const {
    // Takes the nearest grid point without interpolating: at a resolution of 90, X = 200 gives
    // 2.22 and so column 2. Positions off the grid get the height of its edge.
    int ix = RoundToInt(X / Header.Resolution);
    int iy = RoundToInt(Y / Header.Resolution);
    ClampInteger(ix, 0, Header.Width - 1);
    ClampInteger(iy, 0, Header.Height - 1);
    return GridHeightAt(ix, iy);
}

std::uint16_t TLandscape::TileHeightAt(int IX, int IY) const {
    if (PatchesX <= 0 || PatchesY <= 0)
        return 0;
    // Indices outside the tiles are clamped; the far edge is the last tile's sample 192.
    ClampInteger(IX, 0, PatchesX * kTileSamplesPerPatch);
    ClampInteger(IY, 0, PatchesY * kTileSamplesPerPatch);
    // Sample 192 of a tile is the same place as sample 0 of the next. With two patches, IX = 192
    // gives tile 1, sample 0, but IX = 384 gives tile 2, which doesn't exist, and is turned into
    // tile 1, sample 192.
    int tx = IX / kTileSamplesPerPatch, k = IX % kTileSamplesPerPatch;
    int ty = IY / kTileSamplesPerPatch, l = IY % kTileSamplesPerPatch;
    if (tx == PatchesX) {
        tx = PatchesX - 1;
        k = kTileSamplesPerPatch;
    }
    if (ty == PatchesY) {
        ty = PatchesY - 1;
        l = kTileSamplesPerPatch;
    }
    const THeightTile& tile = Tiles[PatchIndex(tx, ty)];
    // A tile that is not loaded reads as 0, which a caller can't tell from a true height of 0.
    return tile.Loaded ? tile.At(k, l) : 0;
}

void TLandscape::LoadSelectedObjectMesh() {
    if (!SelectedObject)
        return;
    // Dropped before the search, so that if neither folder has a loadable model, the previous
    // object's mesh is not left showing for this one.
    SelectedMesh.reset();
    const std::string landscape =
        Settings.ChosenLandscape.empty() ? LandscapeName : Settings.ChosenLandscape;
    const std::string name = platform::codepage::cp1252ToUtf8(SelectedObject->Name);
    // The landscape's own folder comes before the shared one, so its model wins when both have the
    // name.
    for (const std::string& folder :
         {Settings.InstallFolder + "Landscapes/" + landscape + "/World/Objects/",
          Settings.InstallFolder + "World/Objects/"}) {
        auto model = std::make_unique<TDX11File>(true);
        if (LoadModelQuietly(*model, ModelBasePath(folder, name), false)) {
            SelectedMesh = std::move(model);
            return;
        }
    }
}

// Patch x grows to the left and y upwards, so a patch's origin is its right bottom corner. With
// height 1200, zoom 0.5 and centre 3, patch 3 spans 0 to 600 and patch 2 spans 600 to 1200. Both
// axes scale by the view's height, which keeps patches square.
TPatchRect TLandscape::PatchRect(int PX, int PY) const {
    const double h = ViewBitmap.height();
    const double right = h * ((ViewCentre[0] - PX) * Zoom + 0.5);
    const double bottom = h * ((ViewCentre[1] - PY) * Zoom + 0.5);
    const double side = h * Zoom;
    return {RoundToInt(right - side), RoundToInt(bottom - side), RoundToInt(right),
            RoundToInt(bottom)};
}

// The constructor calls this before it returns, so a renderer must cope with a document that is
// still opening.
void TLandscape::Draw() {
    if (Services.Renderer)
        Services.Renderer->Draw(*this);
}
