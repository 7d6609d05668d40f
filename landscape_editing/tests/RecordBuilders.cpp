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
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            const std::uint16_t v = heightAt(i, j);
            out[at++] = std::uint8_t(v);
            out[at++] = std::uint8_t(v >> 8);
        }
    return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, Bytes(text.begin(), text.end()));
}

Bytes ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
