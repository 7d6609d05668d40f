/*
 * Builds terrain, object, DDS and BMP files as byte buffers in memory and moves such buffers to
 * and from disk, so that tests can feed loaders input with known contents. The builders touch no
 * file themselves; their result goes to WriteFile, which WriteText also uses. Numbers added with
 * Append or memcpy keep the host's byte order, so the little-endian formats need a little-endian
 * host.
 */
#include "RecordBuilders.h"

#include <QDir>
#include <QFileInfo>
#include <fstream>
#include <iterator>
#include <stdexcept>

Bytes ObjRecord(float x, float y, float z, float scale, float heading, const std::string& name,
                int lengthByte, std::uint8_t fill) {
    Bytes out;
    for (float v : {x, y, z, scale, heading})
        Append(out, v);
    out.push_back(std::uint8_t(lengthByte >= 0 ? lengthByte : int(name.size())));
    for (char c : name)
        out.push_back(std::uint8_t(c));
    // The five floats fill bytes 0 to 19, the length is byte 20 and the name starts at 21. For
    // "Barn", fill covers bytes 25 to 151. A name over 131 characters is cut here, though the
    // length byte still counts all of it.
    out.resize(152, fill);
    return out;
}

TTRNHeader TestHeader(int width, int height, float resolution) {
    TTRNHeader h;
    h.Width = width;
    h.Height = height;
    h.Resolution = resolution;
    // One landscape metre per UTM metre, the origin at easting 400000, northing 5000000.
    h.ScaleX = resolution;
    h.ScaleY = resolution;
    h.TranslateX = 400000;
    h.TranslateY = 5000000;
    h.ZoneNumber = 32;
    h.Hemisphere = 'N';
    return h;
}

Bytes TrnFile(int width, int height, float resolution,
              const std::function<std::uint16_t(int, int)>& heightAt) {
    const auto header = WriteTRNHeader(TestHeader(width, height, resolution));
    Bytes out(header.size() + std::size_t(width) * height * 2);
    std::copy(header.begin(), header.end(), out.begin());
    std::size_t at = header.size();
    // The second index runs fastest: with height 3, point (1, 2) lies 2 * (1 * 3 + 2) = 10 bytes
    // past the header.
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            const std::uint16_t v = heightAt(i, j);
            out[at++] = std::uint8_t(v);
            out[at++] = std::uint8_t(v >> 8);
        }
    return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    // An ofstream creates no directories, so the parent path must exist before the open.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both open
    // and write.
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened gives an empty buffer, the same as an empty file.
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

Bytes DdsFile(int width, int height, std::uint32_t bgra) {
    Bytes out;
    Append(out, std::uint32_t(0x20534444)); // "DDS "
    // The unlisted elements are zero. Magic and header together take 128 bytes, and the later
    // patches overwrite them in place, so the pixels start at 128.
    const std::uint32_t header[31] = {124, 0x100F, std::uint32_t(height), std::uint32_t(width),
                                      std::uint32_t(width) * 4};
    for (std::uint32_t v : header)
        Append(out, v);
    // The pixel format starts at byte 76: size, flags (RGB | ALPHAPIXELS), FourCC, bits, masks.
    const std::uint32_t format[8] = {32,         0x41,       0,          32,
                                     0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int i = 0; i < 8; ++i)
        std::memcpy(out.data() + 76 + 4 * i, &format[i], 4);
    const std::uint32_t caps = 0x1000;
    std::memcpy(out.data() + 108, &caps, 4);
    for (long long n = 0; n < (long long)width * height; ++n)
        Append(out, bgra);
    return out;
}

Bytes BmpFile(int width, int height, const std::function<std::uint32_t(int, int)>& rgb) {
    // Rows are padded to a multiple of 4 bytes: width 3 needs 9 and takes 12.
    const int stride = (width * 3 + 3) & ~3;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Append(out, std::uint32_t(54 + stride * height));
    Append(out, std::uint32_t(0));
    Append(out, std::uint32_t(54));
    Append(out, std::uint32_t(40));
    Append(out, std::int32_t(width));
    Append(out, std::int32_t(height));
    Append(out, std::uint16_t(1));
    Append(out, std::uint16_t(24));
    for (int i = 0; i < 6; ++i)
        Append(out, std::uint32_t(0));
    // A positive height in the header means the bottom row is stored first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = rgb(x, y);
            out.push_back(std::uint8_t(c));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c >> 16));
        }
        for (int p = width * 3; p < stride; ++p)
            out.push_back(0);
    }
    return out;
}
