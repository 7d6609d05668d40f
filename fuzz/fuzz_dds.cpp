// libFuzzer target: any bytes through the DDS reader; what reads is written and read again, and
// its first level, kept packed, gives the pixels the reader decoded and reduces as they do.
#include "platform/image/Dds.h"
#include "platform/image/DdsResize.h"
#include "platform/image/Resize.h"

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
    // The first level kept packed gives every pixel as decoded, picked one by one.
    auto stored = platform::image::readDdsStored(std::span(data, size));
    if (!stored)
        std::abort();
    platform::image::DdsPackedLevel packed{stored.value->format, stored.value->masks,
                                           std::move(stored.value->faces[0][0])};
    const platform::image::RgbaImage& decoded = read.value->faces[0][0];
    if (!(packed.decode() == decoded))
        std::abort();
    platform::image::DdsLevelSampler sampler(packed);
    bool opaque = true;
    for (int y = 0; y < decoded.height && y < 64; ++y)
        for (int x = 0; x < decoded.width && x < 64; ++x) {
            std::uint32_t pixel = 0;
            sampler.readRow(y, &x, 1, &pixel);
            const std::uint8_t* p = decoded.pixel(x, y);
            if (pixel != (std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 |
                          std::uint32_t(p[1]) << 8 | p[2]))
                std::abort();
        }
    for (std::size_t i = 3; i < decoded.rgba.size(); i += 4)
        opaque = opaque && decoded.rgba[i] == 255;
    if (packed.opaque() != opaque)
        std::abort();
    // Reduced straight from the packed level, byte for byte as from its decoded pixels; sizes
    // from the input so that odd ones and enlargements come too.
    if (decoded.width <= 512 && decoded.height <= 512) {
        const int w = 1 + data[size - 1] % 64, h = 1 + data[size / 2] % 64;
        if (!(platform::image::resizeBilinear(packed, w, h) ==
              platform::image::resizeBilinear(decoded, w, h)))
            std::abort();
    }
    return 0;
}
