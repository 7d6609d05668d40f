// Wavefront import: the input up to its first NUL byte is the OBJ file, the rest the MTL file
// it may name as "mtllib f.mtl". Both flags are taken from the last byte.
#include "engine/DX11File.h"
#include "engine/ObjImport.h"
#include "fuzz/FuzzTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

void put(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    const std::string_view obj = all.substr(0, nul);
    const std::string_view mtl = nul == all.npos ? std::string_view() : all.substr(nul + 1);
    put(FuzzTempFolder() + "f.obj", obj);
    put(FuzzTempFolder() + "f.mtl", mtl);
    const std::uint8_t flags = size ? data[size - 1] : 0;
    TDX11File model(true);
    bool imported = false;
    try {
        imported = model.ImportObjFile(FuzzTempFolder() + "f.obj", flags & 1, flags & 2);
    } catch (const TObjImportError&) {
    }
    // A failed import (refused or thrown) leaves the model as it was. Which files fail and what
    // material an object without one gets is the importer's choice, so neither is checked.
    if (!imported) {
        if (!model.Objects.empty() || !model.Vertices.empty() || !model.Indices.empty() ||
            !model.LODGroups.empty())
            __builtin_trap();
        return 0;
    }
    for (std::uint32_t index : model.Indices)
        if (index >= model.Vertices.size())
            __builtin_trap();
    for (const TDX11Object& o : model.Objects)
        if (std::size_t(o.FirstVertex) + o.VertexCount > model.Vertices.size() ||
            std::size_t(o.FirstIndex) + o.IndexCount > model.Indices.size())
            __builtin_trap();
    return 0;
}
