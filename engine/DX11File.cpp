/*
 * Loads a model from its .c3d or by conversion, then derives the bounds, LOD membership and name
 * flags that the file data does not hold. LoadModel runs the steps in a fixed order: geometry,
 * device resources, PrepareObjects, and only then FreeGeometry, since the bounds are computed from
 * the vertices in memory.
 */
#include "engine/DX11File.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

TDX11File::TDX11File(bool NoDevice) : NoDevice(NoDevice) {
    if (!NoDevice)
        Effect = AcquireSharedEffect();
}

TDX11File::~TDX11File() = default;

bool TDX11File::LoadModel(const std::string& Name, bool ForceConvert, bool FreeAfterLoad,
                          int IndexMode) {
    ModelName = Name;
    const std::string ModelFile = Name + ".c3d";
    if (!ForceConvert && platform::paths::fileExists(ModelFile)) {
        if (!ReadC3DFile(ModelFile, IndexMode))
            return false;
    } else {
        if (!LoadXModel(Name))
            return false;
        // The .c3d beside a converted model only saves the next load a conversion; the load
        // itself succeeded, so failing to write it (read-only folder, full disk) changes nothing.
        if (!ForceConvert) {
            try {
                WriteC3DFile(ModelFile, false);
            } catch (const TModelFileError&) {
            }
        }
    }
    if (!NoDevice)
        CreateDeviceResources();
    PrepareObjects();
    // A model without a device keeps its arrays whatever the caller asks, as they are its only
    // geometry.
    if (FreeAfterLoad && !NoDevice)
        FreeGeometry();
    World = IdentityMatrix4;
    return true;
}

void TDX11File::PrepareObjects() {
    // The box starts as the origin and only grows, so it always contains it: x values from 2 to 5
    // give 0 to 5.
    BoundsMin = BoundsMax = TVector3{};
    for (const TModelVertex& V : Vertices) {
        BoundsMin = {std::fmin(BoundsMin.x, V.x), std::fmin(BoundsMin.y, V.y),
                     std::fmin(BoundsMin.z, V.z)};
        BoundsMax = {std::fmax(BoundsMax.x, V.x), std::fmax(BoundsMax.y, V.y),
                     std::fmax(BoundsMax.z, V.z)};
        const float Distance = std::sqrt(V.x * V.x + V.y * V.y + V.z * V.z);
        if (Distance > MaxVertexDistance)
            MaxVertexDistance = Distance;
    }
    for (std::size_t G = 0; G < LODGroups.size(); ++G) {
        const TLODGroup& Group = LODGroups[G];
        // Clamped so a group that reaches past the list (an importer's fault) cannot write past it.
        const auto First = static_cast<std::size_t>(std::max(Group.First, 0));
        // With First 2, Count 5 and 4 objects, End is 4. A First beyond the list gives End below
        // First and the loop does not run.
        const std::size_t End =
            std::min(Objects.size(), First + static_cast<std::size_t>(std::max(Group.Count, 0)));
        for (std::size_t O = First; O < End; ++O)
            Objects[O].LODGroup = static_cast<int>(G);
    }
    for (TDX11Object& Object : Objects) {
        const auto Has = [&Object](const char* Flag) {
            return Object.Name.find(Flag) != std::string::npos;
        };
        // Flags are only ever added, so one set beforehand survives. The match is case-sensitive
        // and may be anywhere in the name.
        Object.NameFlagWR = Object.NameFlagWR || Has("_wr");
        Object.NameFlagZB = Object.NameFlagZB || Has("_zb");
        Object.NameFlagP2 = Object.NameFlagP2 || Has("_P2");
    }
}

void TDX11File::FreeGeometry() {
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    TVertexArray().swap(Vertices);
    TIndexArray().swap(Indices);
}
