#include "engine/DX11File.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// What the model editor adds to the model class: object search, visibility, material transfer
// and the cloud measure.

int TDX11File::FindObject(const std::string& Name, int LODGroup) const {
    if (LODGroup < 0 || LODGroup >= int(LODGroups.size()))
        return -1;
    const TLODGroup& Group = LODGroups[LODGroup];
    const int End = std::min(Group.First + Group.Count, int(Objects.size()));
    const std::string Wanted = platform::codepage::upperCp1252(Name);
    for (int I = std::max(Group.First, 0); I < End; ++I)
        if (platform::codepage::upperCp1252(Objects[I].Name) == Wanted)
            return I;
    return -1;
}

void TDX11File::SetObjectVisible(int Index, bool Visible) {
    if (Index < 0)
        return;
    if (Index >= int(Objects.size()))
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    Objects[Index].Visible = Visible;
}

bool TDX11File::LoadMaterialsFromC3D(const std::string& FileName) {
    TDX11File Source(true);
    try {
        if (!Source.LoadModel(FileName, false, true, 2))
            return false;
    } catch (const TModelFileError&) {
        return false; // unreadable: nothing copied, as for a missing one
    }
    for (int G = 0; G < int(Source.LODGroups.size()); ++G) {
        const TLODGroup& Group = Source.LODGroups[G];
        const int End = std::min(Group.First + Group.Count, int(Source.Objects.size()));
        for (int S = std::max(Group.First, 0); S < End; ++S) {
            const int I = FindObject(Source.Objects[S].Name, G);
            if (I < 0)
                continue;
            const TModelMaterial& From = Source.Objects[S].Material;
            TModelMaterial& To = Objects[I].Material;
            To.Color = From.Color;
            To.SpecularStrength = From.SpecularStrength;
            To.SpecularShininess = From.SpecularShininess;
            To.EnvironmentalStrength = From.EnvironmentalStrength;
        }
    }
    return true;
}

// Each vertex takes the longest edge of the triangles it belongs to. One pass over the
// triangles gives every corner its edges, instead of a pass over all indices per vertex.
void TDX11File::OptimizeCloud() {
    std::vector<float> Longest(Vertices.size(), 0.0f);
    const auto Count = std::uint32_t(Vertices.size());
    const auto EdgeLength = [this](std::uint32_t A, std::uint32_t B) {
        const TModelVertex &P = Vertices[A], &Q = Vertices[B];
        const double DX = double(P.x) - Q.x, DY = double(P.y) - Q.y, DZ = double(P.z) - Q.z;
        return float(std::sqrt(DX * DX + DY * DY + DZ * DZ));
    };
    for (std::size_t K = 0; K + 2 < Indices.size(); K += 3) {
        const std::uint32_t Corner[3] = {Indices[K], Indices[K + 1], Indices[K + 2]};
        if (Corner[0] >= Count || Corner[1] >= Count || Corner[2] >= Count)
            continue; // a dangling index belongs to no vertex of this model
        for (int A = 0; A < 3; ++A)
            for (int B = A + 1; B < 3; ++B) {
                // A corner repeated in a degenerate triangle is the vertex itself, no edge.
                if (Corner[A] == Corner[B])
                    continue;
                const float D = EdgeLength(Corner[A], Corner[B]);
                Longest[Corner[A]] = std::max(Longest[Corner[A]], D);
                Longest[Corner[B]] = std::max(Longest[Corner[B]], D);
            }
    }
    for (std::size_t V = 0; V < Vertices.size(); ++V)
        Vertices[V].u = Longest[V];
}
