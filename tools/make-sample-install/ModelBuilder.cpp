/*
 * Turns the geometry a builder has gathered, and pictures given as colour functions, into the
 * bytes of .c3d and DDS files. When either writer refuses its input, its reason is thrown as
 * std::runtime_error, so callers need no result check. asText then copies such bytes into a
 * string.
 */
#include "ModelBuilder.h"

#include "engine/C3DFile.h"
#include "platform/image/Dds.h"

#include <algorithm>
#include <stdexcept>

namespace sample {

std::vector<std::uint8_t> ModelBuilder::bytes() const {
    const TC3DBuildResult built = BuildC3D(groups_, objects_, vertices_, indices_, false);
    if (!built.Ok)
        throw std::runtime_error("sample model: " + built.Refusal);
    return built.Bytes;
}

TModelMaterial material(const std::string& texture, TColorRGBA colour, float specular,
                        float shininess, float environment) {
    TModelMaterial m;
    m.TextureName = texture;
    m.Color = colour;
    m.SpecularStrength = specular;
    m.SpecularShininess = shininess;
    m.EnvironmentalStrength = environment;
    return m;
}

std::vector<std::uint8_t>
textureDds(int size, const std::function<std::array<float, 3>(float, float)>& colour) {
    platform::image::DdsImage dds;
    dds.format = platform::image::DdsFormat::Bc1;
    dds.faces.resize(1);
    // Halving ends after the 1 x 1 level: 64 gives seven levels, 64 down to 1.
    for (int s = size; s >= 1; s /= 2) {
        platform::image::RgbaImage level(s, s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                // Sampled at pixel centres: with s = 4, x runs 0.125 to 0.875.
                const auto c = colour((x + 0.5f) / s, (y + 0.5f) / s);
                std::uint8_t* p = level.pixel(x, y);
                // Clamping keeps the cast within a byte, and adding 0.5 rounds to nearest: 0.5
                // becomes 128.
                for (int k = 0; k < 3; ++k)
                    p[k] = std::uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255 + 0.5f);
                p[3] = 255;
            }
        dds.faces[0].push_back(std::move(level));
    }
    auto written = platform::image::writeDds(dds);
    if (!written)
        throw std::runtime_error("sample texture: " + written.error);
    return *written.value;
}

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace sample
