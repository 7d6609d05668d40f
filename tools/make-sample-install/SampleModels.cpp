// The models of the demo install that the model editor opens: a textured glider on a display
// stand with a transparent canopy, a beacon with three levels of detail, a glass lantern, and
// the environment cube map every model reflects.

#include "ModelBuilder.h"
#include "SampleParts.h"

#include "engine/C3DFile.h"
#include "platform/image/Dds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace sample;
namespace image = platform::image;

// The glider's livery: white, a red line along the fuselage and a blue band, faint panel
// lines so the mapping shows.
std::array<float, 3> livery(float u, float v) {
    if (v > 0.42f && v < 0.50f)
        return {0.80f, 0.10f, 0.10f};
    if (v > 0.53f && v < 0.56f)
        return {0.15f, 0.25f, 0.70f};
    const bool panel = std::fmod(u * 8, 1.0f) < 0.03f;
    return panel ? std::array{0.80f, 0.80f, 0.82f} : std::array{0.96f, 0.96f, 0.95f};
}

std::array<float, 3> grass(float u, float v) {
    const bool light = (int(u * 8) + int(v * 8)) % 2 == 0;
    const float n = 0.04f * std::sin(u * 37) * std::cos(v * 29);
    return light ? std::array{0.36f + n, 0.55f + n, 0.25f}
                 : std::array{0.30f + n, 0.47f + n, 0.21f};
}

// Direction of the texel at (s, t), 0..1 over the face, of cube face f (+X, -X, +Y, -Y, +Z,
// -Z): the device's cube addressing read backwards.
TVector3 cubeDirection(int f, float s, float t) {
    const float sc = 2 * s - 1, tc = 2 * t - 1;
    switch (f) {
    case 0:
        return {1, -tc, -sc};
    case 1:
        return {-1, -tc, sc};
    case 2:
        return {sc, 1, tc};
    case 3:
        return {sc, -1, -tc};
    case 4:
        return {sc, -tc, 1};
    default:
        return {-sc, -tc, -1};
    }
}

// Sky above the horizon (z up), warm ground below, a bright sun glow towards the light.
std::array<float, 3> environment(TVector3 d) {
    d = unit(d);
    const TVector3 sun = unit({1, 0, 15});
    const float glow = std::pow(std::max(dot(d, sun), 0.0f), 40.0f);
    if (d.z >= 0) {
        const float h = std::sqrt(d.z);
        return {0.78f - 0.50f * h + glow, 0.85f - 0.40f * h + glow, 0.95f - 0.15f * h + glow};
    }
    const float g = std::sqrt(-d.z);
    return {0.45f - 0.20f * g, 0.40f - 0.18f * g, 0.32f - 0.14f * g};
}

std::vector<std::uint8_t> cubeMapDds(int size) {
    image::DdsImage dds;
    dds.format = image::DdsFormat::Bc1;
    dds.cubeMap = true;
    dds.faces.resize(image::kCubeFaces);
    for (int f = 0; f < image::kCubeFaces; ++f) {
        image::RgbaImage face(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const auto c = environment(cubeDirection(f, (x + 0.5f) / size, (y + 0.5f) / size));
                std::uint8_t* p = face.pixel(x, y);
                for (int k = 0; k < 3; ++k)
                    p[k] = std::uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255 + 0.5f);
                p[3] = 255;
            }
        dds.faces[f].push_back(std::move(face));
    }
    auto written = image::writeDds(dds);
    if (!written)
        throw std::runtime_error("sample cube map: " + written.error);
    return *written.value;
}

// A glider of 10 m span on a stand above a round lawn, turned so the default view sees it
// from the front quarter and its shadow on the lawn.
std::vector<std::uint8_t> kestrel() {
    ModelBuilder b;
    const float turn = 0.5f;
    const TVector3 fore{std::cos(turn), std::sin(turn), 0}; // nose direction
    const TVector3 span{-std::sin(turn), std::cos(turn), 0};
    const TVector3 up{0, 0, 1};
    const std::string skin = "models\\Kestrel\\Kestrel.dds";

    b.beginObject("Fuselage", material(skin, {1, 1, 1, 1}, 0.4f, 0.3f, 0.12f));
    b.lathe(scale(fore, -3.6f), fore, up, 6.2f, 16, 16, [](float t) {
        // Slim tail boom widening to the cockpit, rounded at the nose.
        return t < 0.55f
                   ? 0.12f + 0.30f * t / 0.55f
                   : 0.42f * std::sqrt(std::max(0.0f, 1 - std::pow((t - 0.55f) / 0.45f, 2.0f)));
    });
    b.beginObject("Wing", material(skin, {1, 1, 1, 1}, 0.5f, 0.3f, 0.15f));
    b.box(add(scale(fore, 0.45f), {0, 0, 0.28f}), {5.0f, 0.45f, 0.05f}, span, fore, up);
    b.beginObject("Tail", material(skin, {1, 1, 1, 1}, 0.4f, 0.3f, 0.12f));
    b.box(add(scale(fore, -3.35f), {0, 0, 0.55f}), {0.04f, 0.35f, 0.55f}, span, fore, up);
    b.box(add(scale(fore, -3.45f), {0, 0, 1.08f}), {1.3f, 0.22f, 0.03f}, span, fore, up);
    b.beginObject("Stand", material("", {0.25f, 0.25f, 0.28f, 1}, 0.6f, 0.5f, 0.3f));
    b.box({0, 0, -2.6f}, {0.08f, 0.08f, 2.35f}, {1, 0, 0}, {0, 1, 0}, up);
    b.beginObject("Ground", material("models\\Kestrel\\Ground.dds", {1, 1, 1, 1}, 0.05f, 0.1f, 0));
    b.disc({0, 0, -4.95f}, 6.5f, 48, 3);
    // Last, so it blends over everything behind it.
    b.beginObject("CanopyE", material("", {0.55f, 0.70f, 0.85f, 0.35f}, 0.9f, 0.8f, 0.6f));
    b.lathe(
        add(scale(fore, 0.7f), {0, 0, 0.22f}), fore, up, 1.6f, 8, 12,
        [](float t) { return 0.30f * std::sqrt(std::max(0.0f, std::sin(kPi * t))); }, -0.5f * kPi,
        0.5f * kPi);
    return b.bytes();
}

// A lattice tower with a lamp, in three levels of detail: rounder up close, a square mast far
// away. Each level has the same object names.
std::vector<std::uint8_t> beacon() {
    ModelBuilder b;
    const int segments[] = {24, 10, 4};
    for (int level = 0; level < 3; ++level) {
        b.beginGroup();
        b.beginObject("Tower", material("", {0.85f, 0.30f, 0.20f, 1}, 0.3f, 0.3f, 0.05f));
        b.lathe({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 12, 4, segments[level],
                [](float t) { return 1.2f - 0.8f * t; });
        b.beginObject("Lamp", material("", {1.0f, 0.85f, 0.3f, 0.5f}, 0.8f, 0.6f, 0.3f));
        b.lathe({0, 0, 12}, {0, 0, 1}, {1, 0, 0}, 1.2f, std::max(2, segments[level] / 3),
                segments[level], [](float t) { return 0.6f * std::sin(kPi * t); });
    }
    return b.bytes();
}

// A glass cube round an opaque core.
std::vector<std::uint8_t> lantern() {
    ModelBuilder b;
    b.beginObject("Core", material("", {0.95f, 0.55f, 0.15f, 1}, 0.3f, 0.3f, 0));
    b.box({0, 0, 0}, {0.3f, 0.3f, 0.3f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    b.beginObject("Glass", material("", {0.6f, 0.8f, 1.0f, 0.3f}, 1.0f, 0.9f, 0.7f));
    b.box({0, 0, 0}, {0.8f, 0.8f, 0.8f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    return b.bytes();
}

} // namespace

namespace sample {

void writeSampleModels(const std::filesystem::path& root) {
    writeFile(root, "World/Textures/CubeMap.dds", asText(cubeMapDds(64)));
    writeFile(root, "Models/Kestrel/Kestrel.dds", asText(textureDds(128, livery)));
    writeFile(root, "Models/Kestrel/Ground.dds", asText(textureDds(64, grass)));
    writeFile(root, "Models/Kestrel/Kestrel.c3d", asText(kestrel()));
    writeFile(root, "Models/Beacon/Beacon.c3d", asText(beacon()));
    writeFile(root, "Models/Lantern/Lantern.c3d", asText(lantern()));
}

} // namespace sample
