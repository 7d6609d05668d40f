/*
 * Keeps the one model being edited and carries out the commands on it: load, import, save, sort
 * and draw. Load and LoadOBJ replace Model at once but set Loaded only on success, so after a
 * failure the new, incomplete model stays with Loaded false. The saves and sorts test Model alone.
 * The four part positions point into the object list, so a change of its order has to go through
 * FollowSort. Render hands camera and light to the effect, fills the shadow map and then draws the
 * model.
 */
#include "model_editing/core/Plane.h"

#include "engine/D3D11Device.h"
#include "engine/EffectDX11File.h"
#include "engine/ObjImport.h"
#include "engine/Textures11.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/ModelNames.h"
#include "model_editing/core/ModelSort.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kShadowMapSize = 2048;
constexpr float kShadowZNear = 45.0f;

// W is 0 for the directions and 1 for the colours and the camera position.
void setVector(gfx::EffectVariable* Variable, float X, float Y, float Z, float W) {
    const float Value[4] = {X, Y, Z, W};
    Variable->SetFloatVector(Value);
}

std::string quotedList(const std::vector<std::string>& Names) {
    std::string Out;
    for (const std::string& Name : Names)
        Out += (Out.empty() ? "\"" : ", \"") + ModelNameText(Name) + "\"";
    return Out;
}

} // namespace

std::string MissingMaterialsText(const std::string& File, const TObjMissingMaterials& Missing) {
    std::string Text;
    if (!Missing.Libraries.empty())
        Text += File + ": material library " + quotedList(Missing.Libraries) + " not found.\n";
    if (!Missing.Materials.empty())
        Text += File + ": no material library defines " + quotedList(Missing.Materials) + ".\n";
    return Text;
}

float ZoomAfterWheel(float Zoom, int Delta) {
    // One notch forward, Delta 120, takes a Zoom of 1 to 0.88. A Delta of 1000 or more would make
    // the factor zero or negative, which the lower limit catches.
    return std::clamp(Zoom * (1.0f - float(Delta) * 0.001f), MinZoom, MaxZoom);
}

float DistanceAfterDrag(float Distance, int DeltaY, float MaxVertexDistance) {
    const float Moved = Distance + Distance * 0.03f * float(DeltaY);
    // At distance 100, two pixels down give 106. Dragging up 34 pixels in one step would give -2,
    // so the lower limit also keeps the camera from passing through the model.
    return std::clamp(Moved, 0.011f * MaxVertexDistance, 30.0f * MaxVertexDistance);
}

std::string ModelBaseName(const std::string& FileName) {
    return platform::paths::changeFileExt(FileName, "");
}

bool IsOnlyAnExtension(const std::string& FileName) {
    // The folder is removed first, so "models/.obj" is recognised as well as ".obj".
    return platform::paths::changeFileExt(platform::paths::extractFileName(FileName), "").empty();
}

TNamelessFileRefused::TNamelessFileRefused(const std::string& FileName)
    : TModelFileError("The file name \"" + platform::paths::extractFileName(FileName) +
                      "\" is only an extension: nothing was written.") {}

TPlane::TPlane(std::string InstallFolder) : InstallFolder_(std::move(InstallFolder)) {
    // The device is looked for only now, so it has to exist before the TPlane is made if textures
    // and effects are wanted.
    if (HasDevice()) {
        Textures = std::make_unique<TTextures11>(InstallFolder_);
        Effects = std::make_unique<TEffects>();
    }
}

TPlane::~TPlane() {
    if (HasDevice()) {
        // These two are program-wide, so nothing may draw with them once the TPlane is gone.
        Effects.reset();
        Textures.reset();
    }
    ShadowMap.reset();
    Model.reset();
}

bool TPlane::HasDevice() const {
    return D3D11Device && D3D11Context;
}

bool TPlane::Load(const std::string& FileName, bool PlaneMode) {
    // Cleared first, so that an exception from the loader cannot leave the flag of the previous
    // model standing.
    Loaded = false;
    if (Textures)
        Textures->SetSearchFolders(InstallFolder_, "");
    Model = std::make_unique<TDX11File>(!HasDevice());
    const std::string Extension = platform::upperAscii(platform::paths::extractFileExt(FileName));
    // The extension is compared in upper case, so "plane.x" is converted too. It is read here
    // because the loader gets the name without it.
    const bool Convert = Extension == ".X" || Extension == ".CX";
    Loaded = Model->LoadModel(ModelBaseName(FileName), Convert, false, PlaneMode ? 2 : 0);
    if (Loaded) {
        ShadowMap.reset();
        if (HasDevice()) {
            // Made anew for each model because its extent comes from that model's largest vertex
            // distance.
            ShadowMap =
                std::make_unique<TShadowMap>(kShadowMapSize, 2 * Model->MaxVertexDistance, 0.03f);
            if (Model->MaxVertexDistance < 0.5f)
                ShadowMap->NormalOffset = 0.002f;
        }
        // Only a loaded model is searched, and positions found in the previous object list are
        // replaced.
        FindParts();
    }
    return Loaded;
}

bool TPlane::LoadOBJ(const std::vector<std::string>& Files, bool Blender) {
    Loaded = false;
    if (Textures)
        Textures->SetSearchFolders(InstallFolder_, "");
    Model = std::make_unique<TDX11File>(!HasDevice());
    MaterialWarning.clear();
    for (const std::string& File : Files) {
        // The files add to one model, so only growth of the index array tells whether this file
        // brought triangles.
        const std::size_t IndicesBefore = Model->Indices.size();
        const TObjMissingMaterials Missing = ImportObjFileReporting(*Model, File, Blender, true);
        // Nothing to show, as a .c3d without geometry: an empty file, another text encoding
        // or no OBJ at all.
        if (Model->Indices.size() == IndicesBefore)
            throw TModelFileError("no triangles in " + File);
        MaterialWarning += MissingMaterialsText(File, Missing);
    }
    if (!MaterialWarning.empty())
        MaterialWarning += "Their objects are shown in plain white.";
    // Runs once, after the last file, so that the device resources are made from the complete
    // model.
    Model->PrepareObjects();
    if (HasDevice())
        Model->CreateDeviceResources();
    Model->World = IdentityMatrix4;
    Loaded = true;
    return true;
}

void TPlane::FindParts() {
    PanelE = Model->FindObject("PanelE", 0);
    PanelI = Model->FindObject("PanelI", 0);
    CanopyI = Model->FindObject("CanopyI", 0);
    CanopyE = Model->FindObject("CanopyE", 0);
}

void TPlane::LoadMaterials(const std::string& FileName) {
    if (Model)
        Model->LoadMaterialsFromC3D(ModelBaseName(FileName));
}

bool TPlane::SaveC3D(const std::string& FileName, bool Scramble) {
    // Tested before Model, so such a name is refused even when there is no model to save.
    if (IsOnlyAnExtension(FileName))
        throw TNamelessFileRefused(FileName);
    return Model && Model->WriteC3DFile(FileName, Scramble);
}

void TPlane::SaveOBJ(const std::string& FileName) {
    if (IsOnlyAnExtension(FileName))
        throw TNamelessFileRefused(FileName);
    if (Model)
        Model->ExportObjFile(FileName);
}

void TPlane::SortByName() {
    // The table has to be applied right after the sort, or the stored positions would name other
    // objects and Render would hide the wrong ones.
    if (Model)
        FollowSort(SortObjectsByName(*Model));
}

void TPlane::SortByRenderOrder() {
    if (Model)
        FollowSort(SortObjectsByRenderOrder(*Model));
}

void TPlane::FollowSort(const std::vector<int>& NewPosition) {
    // A part follows its object; one that was never looked for (an OBJ model) stays -1.
    for (int* Part : {&PanelE, &PanelI, &CanopyI, &CanopyE})
        if (*Part >= 0 && *Part < int(NewPosition.size()))
            *Part = NewPosition[std::size_t(*Part)];
}

void TPlane::Render(TViewState& State, bool Wireframe) {
    if (!Model || !Model->Effect || !HasDevice())
        return;
    TDX11File& M = *Model;
    TEffectDX11File& Fx = *M.Effect;
    const float Reach = M.MaxVertexDistance;

    D3D11Context->RSSetState(Wireframe ? RasterizerWireframe : RasterizerSolid);

    // Reversed depth: 0 beyond the model, 1 right in front of the camera.
    const float Fov = 0.25f * std::numbers::pi_v<float> * State.Zoom;
    // Near takes the larger distance on purpose: with Reach 10 and Distance 50 it is 60, and Far
    // is 0.1.
    const float Near = State.Distance + Reach, Far = 0.01f * Reach;
    // A view without height would otherwise divide by zero in the aspect ratio.
    const float Width = float(std::max(State.ViewWidth, 1));
    const float Height = float(std::max(State.ViewHeight, 1));
    // For a depth range or angle too small to divide by, the last frame's Projection stays. At
    // Zoom 0.02 half the angle is about 0.0079, below the limit of 0.01.
    if (!(std::fabs(Far - Near) < 0.01f || std::fabs(std::sin(Fov / 2)) < 0.01f))
        Projection = MatrixPerspectiveFovLH(Fov, Width / Height, Near, Far);

    const bool Cockpit = State.ViewMode == 1;
    // In object view the camera stays on the x axis and looks at the origin; orbiting turns the
    // model through World instead.
    const TVector3 Eye = Cockpit ? State.EyePosition : TVector3{State.Distance, 0, 0};
    const TVector3 At = Cockpit
                            ? TVector3{Eye.x + std::cos(State.Yaw) * std::cos(State.Pitch),
                                       Eye.y - std::sin(State.Yaw), Eye.z + std::sin(State.Pitch)}
                            : TVector3{0, 0, 0};
    // A line of sight along z has no sideways direction against an up of z, so y is tried next. If
    // neither gives a matrix, View keeps its last value.
    for (const TVector3& Up : {TVector3{0, 0, 1}, TVector3{0, 1, 0}})
        if (const auto Looking = MatrixLookAtLH(Eye, At, Up)) {
            View = *Looking;
            break;
        }

    // The outer panel and canopy are for the object view, the inner ones for the cockpit.
    M.SetObjectVisible(PanelE, !Cockpit);
    M.SetObjectVisible(CanopyE, !Cockpit);
    M.SetObjectVisible(PanelI, Cockpit);
    M.SetObjectVisible(CanopyI, Cockpit);
    M.ShowP2 = true;

    TVector3 ShadowTarget{1, 0, 0};
    M.World = IdentityMatrix4;
    if (!Cockpit) {
        const TVector3& O = State.ModelOffset;
        // The order of the product is offset, yaw about z, pitch about y; another order would
        // change the point the model turns about.
        M.World = MatrixMultiply(
            MatrixMultiply(MatrixTranslation(O.x, O.y, O.z), MatrixRotationZ(State.Yaw)),
            MatrixRotationY(State.Pitch));
        ShadowTarget = O;
    }

    TVector3 Light{1, 0, 15};
    if (State.OrbitLight) {
        // A fixed step per frame, so the light orbits faster at a higher frame rate.
        State.LightAngle1 += 0.01f;
        State.LightAngle2 += 0.02f;
        Light = {std::cos(State.LightAngle1) * std::cos(State.LightAngle2),
                 -std::sin(State.LightAngle1), std::sin(State.LightAngle2)};
    }
    // Truncated: a distance of 39 gives level 1 and 40 gives level 2.
    const int LOD = int(State.Distance / 20);

    // The orbiting light is not a unit vector: its length runs from 1 to the square root of 2, so
    // it has to be normalised but can never divide by zero.
    const float Length = std::sqrt(Light.x * Light.x + Light.y * Light.y + Light.z * Light.z);
    // The effect gets the reversed unit vector, while BeginPass below takes Light as it is.
    setVector(Fx.LightDir, -Light.x / Length, -Light.y / Length, -Light.z / Length, 0);
    setVector(Fx.LightColor, 1, 1, 1, 1);
    setVector(Fx.AmbientColor, 0.5f, 0.5f, 0.5f, 1);
    setVector(Fx.AmbientDir, 0, 0, -1, 0);
    setVector(Fx.CameraPos, Eye.x, Eye.y, Eye.z, 1);
    Fx.View->SetMatrix(View.data());
    Fx.Projection->SetMatrix(Projection.data());
    Fx.ShadeFactor->SetFloat(1.0f);
    Fx.CockpitView->SetFloat(Cockpit ? 1.0f : 0.0f);

    // The shadow pass has to be finished before the main pass, which is given its map. Without a
    // map the main pass gets a null pointer.
    if (ShadowMap) {
        ShadowMap->BeginPass(Light, ShadowTarget, kShadowZNear);
        M.RenderShadowMap(*ShadowMap, LOD);
        ShadowMap->EndPass();
    }
    M.Render(ShadowMap.get(), LOD, Wireframe);
}
