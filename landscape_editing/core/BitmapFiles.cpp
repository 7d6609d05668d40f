#include "landscape_editing/core/BitmapFiles.h"

#include "landscape_editing/core/FileBytes.h"
#include "platform/Paths.h"
#include "platform/image/Bmp.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

std::uint32_t U32(const TBytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The pixels of a plain 24-bit file (the common header, no compression), whose rows are the
// picture's as they lie; nothing for any other kind of file, which Qt decodes. A forest layer
// is read while the map pans, and copying its rows is many times quicker.
std::optional<platform::image::Bitmap24> PlainBitmap24(const TBytes& bytes) {
    constexpr std::size_t kHeaders = 14 + 40;
    if (bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M' || U32(bytes, 14) != 40 ||
        (bytes[28] | bytes[29] << 8) != 24 || U32(bytes, 30) != 0)
        return std::nullopt;
    const std::int64_t width = std::int32_t(U32(bytes, 18));
    const std::int64_t stored = std::int32_t(U32(bytes, 22));
    const std::int64_t height = stored < 0 ? -stored : stored;
    const std::uint64_t offset = U32(bytes, 10);
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 || offset < kHeaders)
        return std::nullopt;
    const std::uint64_t row = std::uint64_t(width) * 3, stride = (row + 3) / 4 * 4;
    // The last row needs only its pixels, not its padding.
    if (offset + stride * std::uint64_t(height - 1) + row > bytes.size())
        return std::nullopt;
    platform::image::Bitmap24 picture(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < int(height); ++y) {
        const std::uint64_t from = stored < 0 ? std::uint64_t(y) : std::uint64_t(height - 1 - y);
        std::memcpy(picture.pixel(0, y), bytes.data() + offset + from * stride, row);
    }
    return picture;
}

} // namespace

platform::image::Bitmap24 ReadBitmap24(const std::string& path, std::string& error) {
    // Read whole in one go: a forest layer is read while the map pans.
    const std::optional<std::string> found = platform::paths::resolveExisting(path);
    TBytes bytes;
    platform::image::BmpReadResult result;
    try {
        if (!found)
            throw std::runtime_error("file not found: " + path);
        bytes = ReadFileBytes(*found);
        if (std::optional<platform::image::Bitmap24> plain = PlainBitmap24(bytes)) {
            error.clear();
            return std::move(*plain);
        }
        result = platform::image::readBmp(bytes);
    } catch (const std::runtime_error& e) {
        result.error = e.what();
    }
    if (!result) {
        // A full sentence: callers append what becomes of the patch.
        error = "\"" + path + "\" is not a readable bitmap: " + result.error + ".";
        return {};
    }
    error.clear();
    return std::move(result.image->pixels);
}
