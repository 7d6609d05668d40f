#pragma once

#include "platform/image/RgbaImage.h"

#include <optional>
#include <string>
#include <vector>

// The texture converter korvel starts for each patch: a Windows bitmap in, a DXT1 DDS file with
// its whole mip chain out. Command line: -file SRC -output DST -dxt1c -Cubic.
namespace nvdxt {

struct TOptions {
    std::string Source;
    std::string Output;
};

// The options of the command line (arguments after the program name, letter case of the
// option names ignored); nothing, and error set, for a line it does not take.
std::optional<TOptions> ParseArguments(const std::vector<std::string>& Arguments,
                                       std::string& Error);

// Image resampled to Width x Height (each at most the source's) with a cubic filter
// (Mitchell-Netravali), edges clamped.
platform::image::RgbaImage ReduceCubic(const platform::image::RgbaImage& Image, int Width,
                                       int Height);

// Image and its halvings down to 1 x 1 (an odd side rounds down, never below 1).
std::vector<platform::image::RgbaImage> CubicMipChain(platform::image::RgbaImage Image);

// Reads the bitmap, writes the DDS through a temporary file renamed over the output; the text
// of the fault, or empty on success (no output is left then).
std::string Convert(const TOptions& Options);

} // namespace nvdxt
