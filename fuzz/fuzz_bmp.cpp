#include "platform/image/Bmp.h"

#include <cstddef>
#include <cstdint>
#include <span>

// readBmp must return an image or an error for any bytes; an image it returns must write back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::image::BmpReadResult r = platform::image::readBmp(std::span(data, size));
    if (r && r.image->pixels.bgr.size() < (1u << 24))
        (void)platform::image::writeBmp24(r.image->pixels);
    return 0;
}
