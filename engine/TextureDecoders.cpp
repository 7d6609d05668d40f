#include "engine/Textures11.h"

// Readers of .tga and .dds pixels for the texture cache.

std::optional<TTextureImage> DecodeTgaTexture(const std::string&, bool) {
    return std::nullopt;
}

std::optional<TTextureImage> DecodeDdsTexture(const std::string&) {
    return std::nullopt;
}
