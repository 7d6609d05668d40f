#include "engine/KxTextUtils.h"
#include "engine/TRNHeader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The .trn header reader and the text parsers take any bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto h = ReadTRNHeader(std::span(data, size)))
        (void)WriteTRNHeader(*h);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)GetCSVField(text, size > 0 ? data[0] % 8 : 1);
    (void)ParseLatLonText(text);
    return 0;
}
