#pragma once

#include "platform/image/Bitmap.h"
#include "platform/image/RgbaImage.h"

namespace platform::image {

// Resampling to any size of at least 1 x 1; an empty source or target size gives an empty picture.
//
// Nearest: each target pixel takes the source pixel under its centre.
// Bilinear: a triangle filter on pixel centres; when shrinking, the filter widens with the
// scale so every source pixel contributes (a plain 2 x 2 lookup would alias badly).
RgbaImage resizeNearest(const RgbaImage& source, int width, int height);
RgbaImage resizeBilinear(const RgbaImage& source, int width, int height);
Bitmap24 resizeNearest(const Bitmap24& source, int width, int height);
Bitmap24 resizeBilinear(const Bitmap24& source, int width, int height);

} // namespace platform::image
