#pragma once

#include "engine/DX11File.h"

#include <memory>
#include <string>
#include <vector>

// Small models built in memory: object k of the whole model is one triangle of its own three
// vertices, at (k, 0, 0), (k + 1, 0, 0) and (k, 1, 0), with normal (0, 0, 1); Groups[g] names
// the objects of LOD group g in order.
inline std::unique_ptr<TDX11File> TriangleModel(const std::vector<std::vector<std::string>>& Groups,
                                                bool NoDevice = true) {
    auto m = std::make_unique<TDX11File>(NoDevice);
    for (const auto& names : Groups) {
        m->LODGroups.push_back({int(m->Objects.size()), int(names.size())});
        for (const std::string& name : names) {
            const float k = float(m->Objects.size());
            TDX11Object o;
            o.Name = name;
            o.Material.Color = {1, 1, 1, 1};
            o.FirstVertex = int(m->Vertices.size());
            o.VertexCount = 3;
            o.FirstIndex = int(m->Indices.size());
            o.IndexCount = 3;
            const std::pair<float, float> corners[] = {{k, 0.f}, {k + 1, 0.f}, {k, 1.f}};
            for (auto [x, y] : corners) {
                m->Indices.push_back(std::uint32_t(m->Vertices.size()));
                m->Vertices.push_back({x, y, 0, 0, 0, 1, x / 8, y});
            }
            m->Objects.push_back(o);
        }
    }
    m->PrepareObjects();
    m->World = IdentityMatrix4;
    return m;
}

inline std::vector<std::string> ObjectNames(const TDX11File& Model) {
    std::vector<std::string> names;
    for (const TDX11Object& o : Model.Objects)
        names.push_back(o.Name);
    return names;
}
