// libFuzzer target: any bytes through the DDS reader; what reads is written and read again.
#include "platform/image/Dds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = platform::image::readDds(std::span(data, size));
    if (!read)
        return 0;
    // A decoded image always has a shape the writer accepts, and its file reads back.
    const auto written = platform::image::writeDds(*read.value);
    if (!written)
        std::abort();
    if (!platform::image::readDds(*written.value))
        std::abort();
    return 0;
}
