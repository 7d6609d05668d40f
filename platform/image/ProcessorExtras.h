#pragma once

namespace platform::image {

// Whether the picture code may use instructions beyond the x86-64 baseline where this processor
// has them: byte shuffles (SSSE3) and 256-bit integer lanes (AVX2). Every path gives the same
// bytes; tests turn the extras off to check that.
bool hasByteShuffles();
bool hasWideLanes();
void allowProcessorExtras(bool allow);

} // namespace platform::image
