#pragma once

#include "platform/image/Dds.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

// The patch textures' files as the landscape's loaders read and write them; functions of their
// arguments alone, so that worker threads may call them.
namespace landscape_textures {

// The first level of the DDS file at path (the only one the map shows) as the file stores it;
// empty when it cannot be read (error then says why, as a sentence). Nothing is decoded.
platform::image::DdsPackedLevel ReadTexture(const std::string& path, std::string& error);

// A reduced texture stored in the format of the texture it stands for, and the DDS file that
// holds it; the file is empty when it cannot be made. By default the end colours come from each
// block's range: a reduced texture only stands in until it is seen at full size.
platform::image::DdsPackedLevel Pack(platform::image::RgbaImage image,
                                     platform::image::DdsFormat format,
                                     std::vector<std::uint8_t>& file,
                                     platform::image::DdsWriteOptions options = {1, true});

} // namespace landscape_textures
