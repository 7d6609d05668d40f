#pragma once

#include "engine/TRNHeader.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Small writers of landscape files for the tests.

using Bytes = std::vector<std::uint8_t>;

template <typename T> void Append(Bytes& out, T v) {
    std::uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (std::uint8_t x : b)
        out.push_back(x);
}

// One 152-byte .obj record; the name field is zero-filled after the name, and lengthByte
// (when not -1) overrides the stored length.
Bytes ObjRecord(float x, float y, float z, float scale, float heading, const std::string& name,
                int lengthByte = -1, std::uint8_t fill = 0);

// A .trn of width x height points whose height at (i, j) is heightAt(i, j).
Bytes TrnFile(int width, int height, float resolution,
              const std::function<std::uint16_t(int, int)>& heightAt);
TTRNHeader TestHeader(int width, int height, float resolution);

void WriteFile(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
Bytes ReadFile(const std::string& path);
std::string ReadText(const std::string& path);

// An uncompressed 32-bit DDS of width x height pixels, every pixel B, G, R, A = bgra.
Bytes DdsFile(int width, int height, std::uint32_t bgra);
// A 24-bit BMP whose pixel (x, y) (row 0 at the top) has colour rgb(x, y) = 0xRRGGBB.
Bytes BmpFile(int width, int height, const std::function<std::uint32_t(int, int)>& rgb);
