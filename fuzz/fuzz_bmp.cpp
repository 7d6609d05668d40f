#include "platform/image/Bmp.h"

#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <span>

// readBmp must return an image or an error for any bytes; an image it returns must write back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A run-length file of a few bytes may claim a picture up to Qt's allocation limit, which
    // the reader then fills: at 4 MiB rather than 256 the fuzzer spends its time on the runs.
    static const bool limited = (QImageReader::setAllocationLimit(4), true);
    (void)limited;
    const platform::image::BmpReadResult r = platform::image::readBmp(std::span(data, size));
    if (r && r.image->pixels.bgr.size() < (1u << 24))
        (void)platform::image::writeBmp24(r.image->pixels);
    return 0;
}
