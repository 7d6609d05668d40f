#include "engine/D3DFile.h"
#include "engine/DX11File.h"

#include "platform/Paths.h"

#include <exception>

// Conversion of a DirectX .x / .cx model into the model's objects, LOD groups and arrays.

namespace {

std::optional<std::string> existingFile(const std::string& Path) {
    if (!platform::paths::fileExists(Path))
        return std::nullopt;
    return platform::paths::resolveExisting(Path);
}

} // namespace

bool TDX11File::LoadXModel(const std::string& Name) {
    std::optional<std::string> File = existingFile(Name + ".cx");
    if (!File)
        File = existingFile(Name + ".x");
    if (!File)
        return false;
    TD3DFile Reader;
    // A mesh the reader cannot convert raises out of here, to the caller of LoadModel.
    if (Reader.LoadXFile(*File) != D3DFileOK || !Reader.Root)
        return false;
    // A failed conversion leaves the model as it was.
    const std::size_t ObjectCount = Objects.size(), VertexCount = Vertices.size(),
                      IndexCount = Indices.size();
    const std::vector<TLODGroup> Groups = LODGroups;
    const bool Transparent = HasTransparent;
    const auto Undo = [&] {
        Objects.resize(ObjectCount);
        Vertices.resize(VertexCount);
        Indices.resize(IndexCount);
        LODGroups = Groups;
        HasTransparent = Transparent;
        return false;
    };
    try {
        ConvertFrameTree(*Reader.Root);
    } catch (const std::exception&) {
        return Undo();
    }
    // A file without a mesh (only a header, materials or empty frames) is no model.
    if (Objects.size() == ObjectCount)
        return Undo();
    return true;
}

void TDX11File::ConvertFrameTree(const TD3DFileObject& Node) {
    // Depth-first: the node, its children's subtrees, then its next siblings (walked in a loop
    // so a long sibling chain does not deepen the stack).
    for (const TD3DFileObject* N = &Node; N; N = N->NextSibling.get()) {
        if (N->Name.compare(0, 3, "LOD") == 0)
            LODGroups.push_back({static_cast<int>(Objects.size()), 0});
        if (N->IsMesh) {
            if (Vertices.size() + N->Vertices.size() > 0x7FFFFFFF ||
                Indices.size() + N->Indices.size() > 0x7FFFFFFF)
                throw TModelFileError("Model too large: " + N->Name);
            if (LODGroups.empty())
                LODGroups.push_back({0, 0});
            TDX11Object Object;
            Object.Name = N->Name.substr(0, MaxModelNameLength);
            Object.FirstVertex = static_cast<int>(Vertices.size());
            Object.VertexCount = N->VertexCount;
            Object.FirstIndex = static_cast<int>(Indices.size());
            Object.IndexCount = N->IndexCount;
            const TD3DFileMaterial& First = N->Materials.front();
            Object.Material.TextureName = First.TextureName;
            const float* D = First.Material.Diffuse;
            Object.Material.Color = {D[0], D[1], D[2], D[3]};
            Object.Material.SpecularStrength = 0;
            Object.Material.SpecularShininess = 1.0f;
            Object.Material.EnvironmentalStrength = 0;
            if (Object.Material.Color.A < 1) {
                Object.Transparent = true;
                HasTransparent = true;
            }
            Vertices.insert(Vertices.end(), N->Vertices.begin(), N->Vertices.end());
            const auto Base = static_cast<std::uint32_t>(Object.FirstVertex);
            for (std::uint32_t I : N->Indices)
                Indices.push_back(I + Base);
            Objects.push_back(std::move(Object));
            ++LODGroups.back().Count;
        }
        if (N->FirstChild)
            ConvertFrameTree(*N->FirstChild);
    }
}
