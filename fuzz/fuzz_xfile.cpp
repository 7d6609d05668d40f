// Every "xof " form through the .x reader and the conversion into a model: text, binary and
// both compressed forms share the header, so the fuzzer reaches each from the first 16 bytes.
// The last byte chooses between the .x and the coded .cx reading.
#include "engine/D3DFile.h"
#include "engine/DX11File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool coded = size > 0 && (data[size - 1] & 1);
    TD3DFile reader;
    try {
        if (reader.LoadXData({data, size}, coded ? "fuzz.cx" : "fuzz.x") != D3DFileOK)
            return 0;
    } catch (const TD3DFileError&) {
        return 0;
    }
    TDX11File model(true);
    model.ConvertFrameTree(*reader.Root);
    for (std::uint32_t index : model.Indices)
        if (index >= model.Vertices.size())
            __builtin_trap();
    return 0;
}
