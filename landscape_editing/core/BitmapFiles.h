#pragma once

#include "platform/image/Bitmap.h"

#include <string>

// The 24-bit picture of the BMP file at path; on failure an empty picture and error set to a
// text naming the file.
platform::image::Bitmap24 ReadBitmap24(const std::string& path, std::string& error);
