#pragma once

#include "engine/DX11File.h"
#include "engine/KxMatrix.h"
#include "model_editing/core/ShadowMap.h"

#include <memory>
#include <string>
#include <vector>

// What the main window holds for drawing the model: its camera, its light and the size of the
// 3-D view.
struct TViewState {
    int ViewMode = 0; // 0: object view, orbiting the model; 1: cockpit view from EyePosition
    float Yaw = 0, Pitch = 0;
    float Distance = 0; // object view: camera distance; also picks the level of detail
    float Zoom = 1;     // factor on the field of view
    TVector3 EyePosition;
    TVector3 ModelOffset;
    float LightAngle1 = 0, LightAngle2 = 0; // advanced by each frame while OrbitLight is on
    bool OrbitLight = false;
    int ViewWidth = 1, ViewHeight = 1;
};

// Limits that keep the field of view, 0.25 pi x Zoom, between 0 and pi.
inline constexpr float MinZoom = 0.01f;
inline constexpr float MaxZoom = 3.96f;
// One wheel turn of Delta (120 a notch, forward positive) narrows the field of view by
// Delta x 0.1 %, within the limits above.
float ZoomAfterWheel(float Zoom, int Delta);
// A right-button drag of DeltaY pixels (down positive) moves the camera away by 3 % of its
// distance per pixel, kept within 0.011 and 30 times the model's largest vertex distance.
float DistanceAfterDrag(float Distance, int DeltaY, float MaxVertexDistance);

struct TObjMissingMaterials;
// The lines of the warning that name what File's import could not find; empty for nothing.
std::string MissingMaterialsText(const std::string& File, const TObjMissingMaterials& Missing);

// The path of a model file without its extension, as the model loader takes it; folders with
// dots in their names stay whole.
std::string ModelBaseName(const std::string& FileName);

// A file name that is nothing but an extension (".c3d", ".obj"): a model saved under it would
// be a hidden file without a name, beside an equally nameless ".mtl". The saves refuse it.
bool IsOnlyAnExtension(const std::string& FileName);

class TNamelessFileRefused : public TModelFileError {
public:
    explicit TNamelessFileRefused(const std::string& FileName);
};

// The model the editor shows and edits: one model with its shadow map, the plane's four
// special parts, and the matrices of the last frame. With the program's device it also owns
// the program-wide texture cache and effect holder (made new for every model); without one it
// holds geometry only, which every command but drawing works on.
class TPlane {
public:
    // InstallFolder (with its separator) is the first texture search folder and the place of
    // the environment cube map.
    explicit TPlane(std::string InstallFolder);
    ~TPlane();
    TPlane(const TPlane&) = delete;
    TPlane& operator=(const TPlane&) = delete;

    // A .c3d, .x or .cx model; a C3Dx file only in plane mode. Model read errors pass through.
    bool Load(const std::string& FileName, bool PlaneMode);
    // Each file becomes one LOD group in list order. The importer's errors pass through; a
    // file from which no triangle was read raises "no triangles in <file>". Materials the
    // files name but their libraries lack are told in MaterialWarning.
    bool LoadOBJ(const std::vector<std::string>& Files, bool Blender);
    // Material values of the same-named objects of another model.
    void LoadMaterials(const std::string& FileName);
    // Both raise TNamelessFileRefused, writing nothing, for a name that is only an extension.
    bool SaveC3D(const std::string& FileName, bool Scramble);
    void SaveOBJ(const std::string& FileName);
    void SortByName();
    void SortByRenderOrder();
    // One frame with the camera and light of State (whose light angles advance while the light
    // orbits); nothing without the program's device.
    void Render(TViewState& State, bool Wireframe);

    bool Loaded = false;
    std::unique_ptr<TDX11File> Model;
    // After LoadOBJ: the missing material libraries and materials, one line each and a last
    // one saying how the objects are shown; empty when nothing was missing.
    std::string MaterialWarning;
    std::unique_ptr<TShadowMap> ShadowMap;
    TMatrix44 View{};
    TMatrix44 Projection{};
    // Positions in the object list of these parts in LOD group 0; -1 when absent, and always
    // for a model imported from OBJ. A sort moves them with their objects.
    int PanelE = -1, PanelI = -1, CanopyI = -1, CanopyE = -1;

private:
    void FindParts();
    void FollowSort(const std::vector<int>& NewPosition);
    bool HasDevice() const;

    std::string InstallFolder_;
};
