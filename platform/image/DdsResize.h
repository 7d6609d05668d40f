#pragma once

#include "platform/image/Dds.h"
#include "platform/image/RgbaImage.h"

namespace platform::image {

// The level resized as resizeBilinear(level.decode(), width, height) resizes it, byte for byte,
// without decoding the whole picture first: it is decoded a row of blocks (or of pixels) at a
// time straight into the filter, which holds only the target rows those rows reach. A 1024-pixel
// texture reduced for the map thus never takes its 4 MB decoded.
RgbaImage resizeBilinear(const DdsPackedLevel& level, int width, int height);

// The same of a level left where it lies, in the file read whole, say: nothing is copied out.
struct DdsLevelView {
    DdsFormat format = DdsFormat::Rgba32;
    DdsMasks masks;
    int width = 0, height = 0;
    std::span<const std::uint8_t> bytes;
};
RgbaImage resizeBilinear(const DdsLevelView& level, int width, int height);

} // namespace platform::image
