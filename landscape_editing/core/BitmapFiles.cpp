#include "landscape_editing/core/BitmapFiles.h"

#include "platform/image/Bmp.h"

platform::image::Bitmap24 ReadBitmap24(const std::string& path, std::string& error) {
    platform::image::BmpReadResult result = platform::image::loadBmpFile(path);
    if (!result) {
        error = "\"" + path + "\" is not a readable bitmap: " + result.error;
        return {};
    }
    error.clear();
    return std::move(result.image->pixels);
}
