#pragma once

#include "engine/DX11File.h"
#include "engine/KxTypes.h"
#include "engine/TRNHeader.h"
#include "landscape_editing/core/Airport.h"
#include "landscape_editing/core/CalibrationPoints.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/GroundObjs.h"
#include "landscape_editing/core/LandscapeTools.h"
#include "landscape_editing/core/MapTextureWork.h"
#include "landscape_editing/core/MapView.h"
#include "landscape_editing/core/ObjectCatalogue.h"
#include "platform/LargeArray.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Dds.h"
#include "platform/image/RgbaImage.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TLandscape;

// The map drawing of the window; TLandscape::Draw hands the document to it.
class ILandscapeRenderer {
public:
    virtual ~ILandscapeRenderer() = default;
    virtual void Draw(TLandscape& landscape) = 0;
};

// What the main window decides for the document; the window may change it while it is open.
struct TLandscapeSettings {
    int MaxTextureSize = 128;         // 0 or below: 128
    bool DrawTextures = true;         // View > "Draw textures"
    bool DrawLowResForestMap = false; // View > "Draw low res forest map"
    std::string InstallFolder;        // with a trailing separator
    std::string ChosenLandscape;      // the chooser's text; empty: the document's own name
    std::string ProgramFolder;        // where GenericFiles/ lies; empty: the current folder
    int ViewWidth = 820;              // size of ViewBitmap at creation
    int ViewHeight = 1093;
};

// The window's services; any may be null (a null progress or message sink does nothing).
struct TLandscapeServices {
    platform::IMessages* Messages = nullptr;
    platform::IProgress* Progress = nullptr;
    const TObjectCatalogue* Catalogue = nullptr;
    IAirportPropertiesDialog* AirportDialog = nullptr;
    ILandscapeRenderer* Renderer = nullptr;
    unsigned Threads = 0; // threads that load and reduce textures; 0: one a processor
};

struct TPatchTexture {
    // The first level as its file stores it, empty when the patch has no texture. Compressed
    // blocks stay compressed: the map decodes the pixels it draws, Image() the whole picture.
    platform::image::DdsPackedLevel Packed;
    bool FullResolution = false;
    bool LoadFailed = false; // its full-size file did not load: not tried again, no texture
    // Set while Packed holds the plain pixels of a full-size texture reduced when it left the
    // view: they are packed as this format, as the file was, once the view does not show them.
    std::optional<platform::image::DdsFormat> PackAs;
    std::uint64_t Revision = 0; // TLandscape::NewRevision() whenever Packed changes

    bool Empty() const { return Packed.empty(); }
    int Width() const { return Packed.width(); }
    // Every pixel, decoded on each call.
    platform::image::RgbaImage Image() const { return Packed.decode(); }
};

// The grid-sized albedo map, pixel (0, 0) at the grid point of highest x and y. Grey as the
// landscape's files give it, kept as one byte a point, until the thermal-map export writes its
// two terms into green and red; a bitmap gives it in colour from the start.
class TAlbedoMap {
public:
    TAlbedoMap() = default;
    explicit TAlbedoMap(platform::image::Bitmap24 colour);
    // A black grey map of width x height points.
    static TAlbedoMap Grey(int width, int height);
    // A grey map of width x height points holding grey, row by row.
    static TAlbedoMap Grey(int width, int height, platform::LargeArray<std::uint8_t> grey);

    int width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool IsGrey() const { return !grey_.empty(); }
    // Blue, green and red of pixel (x, y).
    std::array<std::uint8_t, 3> Pixel(int x, int y) const;
    // Row y of a grey map.
    std::uint8_t* GreyRow(int y) { return grey_.data() + std::size_t(y) * std::size_t(width); }
    const platform::LargeArray<std::uint8_t>& GreyBytes() const { return grey_; }
    // The map in colour, made so first when it is grey.
    platform::image::Bitmap24& Colour();
    const platform::image::Bitmap24& ColourBitmap() const { return colour_; }

private:
    platform::LargeArray<std::uint8_t> grey_;
    platform::image::Bitmap24 colour_;
};

struct TPatchForest {
    static constexpr int kSize = 512;
    platform::image::Bitmap24 LayerS; // black is no forest; empty until loaded
    platform::image::Bitmap24 LayerB;
    bool Changed = false;
    bool Loaded = false;
    std::uint64_t Revision = 0; // TLandscape::NewRevision() whenever a layer changes
};

struct THeightTile {
    static constexpr int kSize = 193;
    static constexpr std::size_t kBytes = std::size_t(kSize) * kSize * 2;
    std::vector<std::uint16_t> Heights; // kSize * kSize once loaded, first index x: [k * 193 + l]
    bool Loaded = false;
    bool Changed = false;

    std::uint16_t At(int k, int l) const { return Heights[std::size_t(k) * kSize + l]; }
    std::uint16_t& At(int k, int l) { return Heights[std::size_t(k) * kSize + l]; }
};

struct TTurnpointMark {
    std::string Name; // at most 16 characters
    float X = 0, Y = 0, Z = 0;
};

struct TPatchRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The open landscape: terrain grid, caches of textures, forest layers and height tiles, albedo
// map, placed objects, airports, turnpoints, calibration points and the view state.
class TLandscape {
public:
    static constexpr int kPatchPoints = 64;
    static constexpr int kTileSamplesPerPatch = 192;
    // ViewBitmap's 24-bit colour is kept 32 bits a pixel, as the screen keeps it: neither the
    // drawing nor the map view's paint converts the picture.
    static constexpr QImage::Format kViewFormat = QImage::Format_RGB32;

    // BasePath: the landscape folder followed by the landscape's name, without extension.
    // Throws std::runtime_error naming the file and the fault when the landscape cannot open.
    TLandscape(const std::string& BasePath, TLandscapeSettings Settings,
               TLandscapeServices Services);
    ~TLandscape();
    TLandscape(const TLandscape&) = delete;
    TLandscape& operator=(const TLandscape&) = delete;

    void LoadTextures(bool Force);
    // Full-size textures in and out for the patches in view; then the full-size textures the
    // next pan or zoom may show are read on worker threads, ahead of need.
    void UpdateVisibleTextures();
    // Waits until the texture work started for the view is done: the pause a user makes
    // between two steps.
    void WaitForTextureWork();
    void LoadForestMaps(bool Force);
    void LoadPatchForest(double PX, double PY); // patch units
    void LoadVisibleHeightTiles();
    void LoadAlbedoMap();
    void ImportTDM();
    void LoadSelectedObjectMesh();
    std::uint16_t HeightAt(double X, double Y) const; // metres
    std::uint16_t TileHeightAt(int IX, int IY) const; // Resolution/3 steps from the origin

    void LoadAirports();
    void SaveAirports() const;
    void EditAirport(int Index);
    void DeleteAirport(int Index);
    void UseGenericAirportFiles(int Index);

    // Refits the header's transform to the calibration points and shows one message; on
    // success the next save writes the .trn with the new header.
    void Calibrate();
    // Writes the edits back into the landscape folder; Backup first moves the previous .trn
    // (only when it is to be rewritten), .obj and .apt into Working under numbered names.
    // Throws std::runtime_error naming a file that cannot be written; what was not yet written
    // stays marked as changed.
    void Save(bool Backup);
    // True when the next save would write an edit: placed objects, airports or calibration
    // points other than at the opening or the last save, painted forest layers, flattened height
    // tiles or a recalibrated header.
    bool HasUnsavedChanges() const;
    // The bytes the save writes to the .apt and to Working/CalibrationPoints.csv.
    TBytes AirportFileBytes() const;
    TBytes CalibrationFileBytes() const;

    // Hands the document to the renderer (the window's map drawing).
    void Draw();

    // The hash lists of the landscape folder under the landscape's name, over its patch grid,
    // with the document's messages and progress. False when the export stopped on an error
    // (shown); CheckAutogen returns its error lines, saved to "AutogenErrors.txt" in the
    // current folder.
    bool ExportTHA();
    bool ExportFHA();
    bool ExportOHA();
    bool ExportAHA();
    std::vector<std::string> CheckAutogen();

    // The landscape's .air file cleaned and cut to the landscape, its former lines kept in
    // ".air_orig"; shows where it was saved. Throws std::runtime_error naming a file that
    // cannot be read or written (the .air is then unchanged).
    void ExportClippedAirspace();

    // Exports and imports of the landscape's files: maps, tiles, DDS textures, OBJ meshes.
    // Each shows its progress and its closing message; a failure is shown as an error and
    // gives false. Every file they replace is written through a temporary file.
    bool ExportMap();
    bool ExportThermalMap();
    bool ExportForestMaps();
    // Roughness (standard deviation) and relative height of the grid around (X, Y), over the
    // points Step apart within Radius steps.
    float SlopeTerm(int X, int Y, int Step, int Radius) const;
    float HeightTerm(int X, int Y, int Step, int Radius) const;
    bool ExportTerragenTiles();
    bool ExportHeightmapTextures();
    bool ImportTileTextures();
    bool ImportTileForestMaps();
    bool ExportFieldMapTiles();
    bool ExportRaw();
    // OnlyMissing: patches that already have their DDS texture are left alone.
    bool ExportDDSTextures(bool OnlyMissing);
    bool ExportTRNFromTR3();
    bool ExportAllPatchOBJ();
    bool ExportPatchOBJ(int PX, int PY);
    bool ImportTR3FromOBJ();
    bool ImportTR3fFromOBJ(int PX, int PY);
    bool ExportC3DFromOBJ();
    // The 769 x 769 sample square of one tile's height picture, sized on first use.
    std::vector<std::uint16_t> HeightmapScratch;

    // The view rectangle of patch (px, py) for the current view state.
    TPatchRect PatchRect(int PX, int PY) const;

    int GridWidth() const { return Header.Width; }
    int GridHeight() const { return Header.Height; }
    std::uint16_t GridHeightAt(int I, int J) const {
        return Heights[std::size_t(I) * std::size_t(Header.Height) + std::size_t(J)];
    }
    std::size_t PatchIndex(int PX, int PY) const {
        return std::size_t(PX) * std::size_t(PatchesY) + std::size_t(PY);
    }
    bool PatchInGrid(int PX, int PY) const {
        return PX >= 0 && PY >= 0 && PX < PatchesX && PY < PatchesY;
    }
    // A landscape file's path for writing: LandscapeDir + relative path ("\" or "/").
    std::string PathForWrite(const std::string& Relative) const;
    // The existing file LandscapeDir + relative path names, found ignoring letter case.
    std::string ExistingPath(const std::string& Relative) const;
    int EffectiveMaxTextureSize() const;
    // Shows text as a warning now (after creation), with the others when creation ends, or,
    // while warnings are held, with the others of the hold when it ends.
    void Warn(const std::string& Text);
    // The window holds the warnings of map input and of paints, so that no box opens in the
    // middle of either; the last release gives what was kept, for ShowWarnings.
    void HoldWarnings() { ++warningsHeld_; }
    std::vector<std::string> ReleaseWarnings();
    // Shows texts in one warning box; nothing when there are none.
    void ShowWarnings(const std::vector<std::string>& Texts);

    TLandscapeSettings Settings;
    TLandscapeServices Services;

    std::string LandscapeName;
    std::string LandscapeDir; // with a trailing separator
    TTRNHeader Header;
    float Resolution = 0;
    platform::LargeArray<std::uint16_t> Heights; // Width columns of Height values: [i * Height + j]
    int MaxHeight = 100;
    int PatchesX = 0;
    int PatchesY = 0;
    std::vector<TPatchTexture> PatchTextures; // [PatchIndex]
    std::vector<TPatchForest> Forests;        // [PatchIndex]
    std::vector<THeightTile> Tiles;           // [PatchIndex]
    std::unique_ptr<platform::image::Bitmap24> LowResForestS;
    std::unique_ptr<platform::image::Bitmap24> LowResForestB;
    TAlbedoMap AlbedoMap; // empty when none
    QImage ViewBitmap;
    std::unique_ptr<TGroundObjs> Objects;
    TPlacedObject* SelectedObject = nullptr;
    std::unique_ptr<TDX11File> SelectedMesh;
    int SelectionCount = 0;
    double SelectionCorner1[2] = {0, 0};
    double SelectionCorner2[2] = {0, 0};
    std::string NameFilter;
    std::string ObjectType;
    std::vector<TAirport> Airports;
    std::vector<TTurnpointMark> Turnpoints;
    std::vector<TCalibrationPoint> CalibrationPoints;
    float Zoom = 1.0f / 6;
    double ViewCentre[2] = {0, 0}; // patch units
    int CentrePatchX = 0;
    int CentrePatchY = 0;
    bool TrnChanged = false;
    // Warnings of the opening, shown together when it ends.
    std::vector<std::string> OpenWarnings;

    // ---- Editing tools and view operations ----
    // The window's tool settings; the object brush's random numbers (null: the document's own).
    TToolSettings Tools;
    IRandomSource* Random = nullptr;
    // Called when a tool changed the selected object, its model already loaded.
    std::function<void()> SelectedObjectChanged;

    // The view model of ViewBitmap and the view state.
    TMapView View() const;
    TPointD ScreenToPatch(int SX, int SY) const;
    TPointD ScreenToWorld(int SX, int SY) const;
    TPointI WorldToScreen(float X, float Y) const;
    // Zoom and pan, then load what came into view and draw. The zooms return false and change
    // nothing at their limits.
    bool ZoomIn(int SX, int SY);
    bool ZoomOut();
    // The wheel's zoom: doubles (In) or halves the zoom about view point (SX, SY), which keeps
    // showing the same landscape point.
    bool ZoomAbout(int SX, int SY, bool In);
    void Pan(int DX, int DY);
    // Writes the clicked patch's part of ViewBitmap as "Output<px><py>.bmp" (512 x 512, 24-bit,
    // mirrored) in the current folder and returns its path; throws when it cannot be written.
    std::string SaveViewCrop(int SX, int SY);

    // The metres the object brush and the eraser reach with a radius of Radius tool units.
    double ObjectToolMetres(int Radius) const;
    void SetObjectType(const std::string& Name);
    void PlaceObjects(int SX, int SY, bool Brush);
    void SelectObjectAt(int SX, int SY);
    void SelectObjectsInRect(TPointI P1, TPointI P2);
    void ClearSelectionRect();
    void DeleteObjectsInRadius(int SX, int SY);
    void MoveSelection(TPointI From, int SX, int SY);
    void DuplicateSelection();
    void SetSelectedSize(float Value);
    void RotateSelection(int Position, int Previous); // slider positions in degrees
    void SetObjectColor(const std::string& TypeName, std::uint32_t Color);
    void DeleteSelection();
    void ChangeSelectionType(const std::string& TypeName);
    void AddCalibrationPoint(int SX, int SY, double Latitude, double Longitude);
    void DeleteCalibrationPoint(int Index); // an index outside the list changes nothing
    // The rubber band's test: the corners are taken as Singles.
    static bool PointInBox(float PX, float PY, const double C1[2], const double C2[2]);

    void PaintForest(int SX, int SY, bool Erase);
    void FlattenTerrain(int SX, int SY);
    // The height tile of patch (px, py) in the grid, read from its file first when it is not
    // loaded yet; without a readable file the tile is zero-filled.
    THeightTile& EditableTile(int PX, int PY);
    // Reads the height tile of patch (px, py) from its file Path (empty: it has none); true when
    // the tile is loaded afterwards.
    bool LoadHeightTile(int PX, int PY, const std::string& Path);
    // The height tile file of patch (px, py) in HeightMaps, or empty.
    std::string HeightTileFile(int PX, int PY);

    // A new number for a changed picture of the map (a patch's texture or forest layers, the
    // albedo map, the low-resolution forest maps), unique in the process: what the drawing keeps
    // of a picture stays valid while its number does.
    static std::uint64_t NewRevision();
    std::uint64_t AlbedoRevision = 0;
    std::uint64_t LowResForestRevision = 0;

private:
    // The view centred on Centre (patch units) after a pan or zoom: what came into view is
    // loaded, then drawn.
    void ShowCentre(TPointD Centre);
    void ReadTerrain(const std::string& TrnPath);
    void LoadTurnpoints(const std::string& CupPath);
    void LoadCalibrationPoints(const std::string& CsvPath);
    void LoadAirportModels(TAirport& Airport, const TFolderIndex& Folder);
    platform::IProgress& Progress() const;
    platform::IMessages& Messages() const;
    // The lists as the last opening or save left them in their files; ObjectBytes: what
    // Objects->FileBytes() gives.
    void RememberSaved(TBytes ObjectBytes);

    // The listing of landscape folder Relative for the view's loaders, which ask for it on every
    // pan step: kept while the folder's modification time stays what it was.
    const TFolderIndex& ViewListing(const std::string& Relative);
    // The first existing file of Names in landscape folder Relative for the view's loaders: a
    // file of the first name spelt as asked is found without listing the folder.
    std::string ViewFile(const std::string& Relative, std::initializer_list<std::string> Names);
    std::string TextureFile(int PX, int PY);
    // Asks the workers for the full-size textures the next step may show.
    void PrefetchTextures();
    std::unique_ptr<TMapTextureWork> textureWork_; // made when first needed
    struct TKeptListing {
        std::optional<TFolderIndex> Index;
        std::filesystem::file_time_type Changed;
        std::filesystem::file_time_type Made;
    };
    std::unordered_map<std::string, TKeptListing> listings_;

    // Reports an unreadable texture file once per opening; true the first time.
    bool FirstReportOf(const std::string& Path) { return reportedTextures_.insert(Path).second; }

    bool creating_ = true;
    TBytes savedObjects_, savedAirports_, savedCalibration_;
    int warningsHeld_ = 0;
    std::vector<std::string> heldWarnings_;
    std::unordered_set<std::string> reportedTextures_;
};
