#pragma once

#include "engine/KxTypes.h"

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Device-side objects live in the graphics layer; the model only holds them, so it builds and
// runs geometry-only without any of it.
namespace gfx {
class Buffer;
class InputLayout;
class ShaderResourceView;
} // namespace gfx
class TEffectDX11File;
class TShadowMap;
class TD3DFileObject;
// Scratch lists of a running Wavefront import (positions, texture coordinates, normals, MTL
// materials); defined by the importer.
struct TObjImportScratch;

// Object names and texture names are stored with a length byte and never exceed this.
inline constexpr std::size_t MaxModelNameLength = 128;

struct TColorRGBA {
    float R = 0, G = 0, B = 0, A = 0;
    friend bool operator==(const TColorRGBA&, const TColorRGBA&) = default;
};

// Row-major 4 x 4 matrix of singles.
using TMatrix4 = std::array<float, 16>;
inline constexpr TMatrix4 IdentityMatrix4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A level of detail: a consecutive range of the model's objects.
struct TLODGroup {
    int First = 0;
    int Count = 0;
    friend bool operator==(const TLODGroup&, const TLODGroup&) = default;
};

struct TModelMaterial {
    std::string TextureName; // ANSI bytes, at most MaxModelNameLength; empty for none
    TColorRGBA Color;        // alpha below 1 makes the object transparent
    float SpecularStrength = 0;
    float SpecularShininess = 0;
    float EnvironmentalStrength = 0;
    friend bool operator==(const TModelMaterial&, const TModelMaterial&) = default;
};

// One sub-object of a model: a range of the model's vertex and index arrays with its material.
struct TDX11Object {
    bool Visible = true;
    std::string Name; // ANSI bytes, at most MaxModelNameLength
    int LODGroup = 0;
    bool NameFlagWR = false;
    bool NameFlagZB = false;
    bool NameFlagP2 = false;
    TModelMaterial Material;
    bool Transparent = false;
    float AlphaRef = 0.01f;
    std::shared_ptr<gfx::ShaderResourceView> DiffuseView;
    std::shared_ptr<gfx::ShaderResourceView> AOView;
    int FirstIndex = 0;
    int IndexCount = 0;
    int FirstVertex = 0;
    int VertexCount = 0;
};

// Raised when a model file cannot be opened or created, or ends before a field it announces.
class TModelFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The model of both editing programs: objects sharing one vertex and one index array, grouped
// into levels of detail; loaded from .c3d, converted from .x/.cx or imported from Wavefront OBJ.
class TDX11File {
public:
    // NoDevice: geometry only, never an effect, texture or GPU buffer.
    explicit TDX11File(bool NoDevice);
    ~TDX11File();
    TDX11File(const TDX11File&) = delete;
    TDX11File& operator=(const TDX11File&) = delete;

    // Name is a path without extension. Reads Name.c3d, or converts Name.cx / Name.x (and then
    // writes Name.c3d unless ForceConvert). IndexMode 0: plain index block only; 2: plain or
    // scrambled. Raises TModelFileError when the .c3d cannot be opened or ends early.
    bool LoadModel(const std::string& Name, bool ForceConvert, bool FreeAfterLoad, int IndexMode);
    // False for a file that is not a valid model; the model is changed only on success.
    bool ReadC3DFile(const std::string& FileName, int IndexMode);
    // Replaces FileName through a temporary file. False for a model that no load would accept
    // (no vertices or no indices, names over 128 bytes, ranges or indices outside the arrays);
    // raises when it cannot write.
    bool WriteC3DFile(const std::string& FileName, bool Scramble) const;
    // Bounds, largest vertex distance, LOD membership and name flags.
    void PrepareObjects();
    void FreeGeometry();

    // Device path: texture views, input layout and buffers; provided by the graphics layer.
    void CreateDeviceResources();
    // The model editor's draw passes (defined with its window framework): one LOD into the
    // shadow map, and the opaque then the transparent objects into the bound window.
    void RenderShadowMap(const TShadowMap& ShadowMap, int LOD);
    void Render(const TShadowMap* ShadowMap, int LOD, bool KeepRasterizerState);

    // The model editor's operations (defined with it): the index of the first object of a LOD
    // group named Name without regard to case, or -1; an object's visibility (-1 changes
    // nothing); the material values of a model's same-named objects (Name without extension;
    // false when it does not load); the longest edge at each vertex stored in its u.
    int FindObject(const std::string& Name, int LODGroup) const;
    void SetObjectVisible(int Index, bool Visible);
    bool LoadMaterialsFromC3D(const std::string& FileName);
    void OptimizeCloud();
    // Wavefront OBJ with its .mtl beside it, each replaced through a temporary file.
    void ExportObjFile(const std::string& FileName) const;

    // Conversion from DirectX .x / .cx (Name + ".cx", else Name + ".x"). False, with the model
    // unchanged, when there is no such file, it cannot be read or it holds no mesh.
    bool LoadXModel(const std::string& Name);
    void ConvertFrameTree(const TD3DFileObject& Node);

    // Wavefront import: the file becomes one new LOD group.
    bool ImportObjFile(const std::string& FileName, bool Blender, bool Dedup);
    bool ImportMtlFile(const std::string& FileName);
    // Index of the first vertex at or after Start equal to Vertex within 1e-12, or -1.
    int FindVertex(const TModelVertex& Vertex, int Start) const;

    const bool NoDevice;
    TColorRGBA Color{1, 1, 1, 1};
    std::shared_ptr<gfx::Buffer> VertexBuffer;
    std::shared_ptr<gfx::Buffer> IndexBuffer;
    std::shared_ptr<gfx::InputLayout> InputLayout;
    TEffectDX11File* Effect = nullptr; // the shared effect, not owned; null without a device
    std::string ModelName;
    std::vector<TLODGroup> LODGroups;
    TMatrix4 World{};
    float MaxVertexDistance = 0;
    TVector3 BoundsMin;
    TVector3 BoundsMax;
    bool HasTransparent = false;
    float AlphaRef = 0.01f;
    bool ShowP2 = false;
    std::vector<TDX11Object> Objects;
    TVertexArray Vertices;
    TIndexArray Indices;
    std::shared_ptr<TObjImportScratch> ObjImport; // only while an import runs

private:
    // The shared effect for a model with a device; provided by the graphics layer.
    static TEffectDX11File* AcquireSharedEffect();
};
