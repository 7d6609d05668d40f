// Any bytes as an MTL file on its own, as an OBJ import reads the file its "mtllib" names.
// A file it reads yields materials whose names fit a model's name fields.
#include "engine/DX11File.h"
#include "engine/ObjImport.h"
#include "fuzz/FuzzTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(FuzzTempFolder() + "f.mtl", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    TDX11File model(true);
    try {
        if (!model.ImportMtlFile(FuzzTempFolder() + "f.mtl"))
            __builtin_trap(); // the file is there
    } catch (const TObjImportError&) {
        return 0;
    }
    if (!model.ObjImport)
        __builtin_trap();
    for (const TMtlMaterial& m : model.ObjImport->Materials)
        for (const std::string* name : {&m.Name, &m.map_Kd, &m.map_Ka, &m.map_Ks, &m.map_Ke})
            if (name->size() > MaxModelNameLength)
                __builtin_trap();
    return 0;
}
