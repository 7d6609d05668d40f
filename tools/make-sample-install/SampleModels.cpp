// The models of the demo install that the model editor opens: a textured glider on a display
// stand with a transparent canopy, a beacon with three levels of detail, a glass lantern, and
// the environment cube map every model reflects.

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

namespace image = platform::image;
constexpr float kPi = std::numbers::pi_v<float>;

TVector3 add(TVector3 a, TVector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
TVector3 sub(TVector3 a, TVector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
TVector3 scale(TVector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float dot(TVector3 a, TVector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
TVector3 cross(TVector3 a, TVector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
TVector3 unit(TVector3 a) {
    const float length = std::sqrt(dot(a, a));
    return length > 0 ? scale(a, 1 / length) : a;
}

struct Corner {
    TVector3 position, normal;
    float u = 0, v = 0;
};

// Builds the objects of one model in its shared arrays. Triangles are wound so that the
// device's front face (clockwise on screen) is the side their normals point to.
class ModelBuilder {
public:
    // Objects added from now on belong to a new LOD group.
    void beginGroup() { groups_.push_back({int(objects_.size()), 0}); }

    void beginObject(const std::string& name, const TModelMaterial& material) {
        if (groups_.empty())
            beginGroup();
        TDX11Object object;
        object.Name = name;
        object.Material = material;
        object.FirstVertex = int(vertices_.size());
        object.FirstIndex = int(indices_.size());
        objects_.push_back(object);
        ++groups_.back().Count;
    }

    void triangle(const Corner& a, const Corner& b, const Corner& c) {
        const TVector3 facing = cross(sub(b.position, a.position), sub(c.position, a.position));
        const TVector3 outward = add(add(a.normal, b.normal), c.normal);
        const bool flip = dot(facing, outward) < 0;
        for (const Corner* k : {&a, flip ? &c : &b, flip ? &b : &c}) {
            indices_.push_back(std::uint32_t(vertices_.size()));
            vertices_.push_back({k->position.x, k->position.y, k->position.z, k->normal.x,
                                 k->normal.y, k->normal.z, k->u, k->v});
        }
        TDX11Object& object = objects_.back();
        object.VertexCount += 3;
        object.IndexCount += 3;
    }
    void quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

    // A box from its centre, half sizes and the directions of its edges; each face mapped
    // whole onto the texture.
    void box(TVector3 centre, TVector3 half, TVector3 ax, TVector3 ay, TVector3 az) {
        const TVector3 axes[3] = {ax, ay, az};
        const float halves[3] = {half.x, half.y, half.z};
        for (int a = 0; a < 3; ++a)
            for (float side : {-1.0f, 1.0f}) {
                const TVector3 n = scale(axes[a], side);
                const TVector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
                const float hu = halves[(a + 1) % 3], hv = halves[(a + 2) % 3];
                const TVector3 c = add(centre, scale(n, halves[a]));
                auto at = [&](float su, float sv) {
                    return Corner{add(c, add(scale(u, su * hu), scale(v, sv * hv))), n,
                                  (su + 1) / 2, (1 - sv) / 2};
                };
                quad(at(-1, -1), at(1, -1), at(1, 1), at(-1, 1));
            }
    }

    // A surface of revolution about axis from base: radius(t) at height t x length, t = 0..1,
    // in segments around; u runs along the axis, v around it from the top.
    void lathe(TVector3 base, TVector3 axis, TVector3 up, float length, int rings, int segments,
               const std::function<float(float)>& radius, float fromAngle = 0,
               float toAngle = 2 * kPi) {
        const TVector3 side = unit(cross(axis, up));
        auto at = [&](int ring, int segment) {
            const float t = float(ring) / rings;
            const float angle = fromAngle + (toAngle - fromAngle) * segment / segments;
            const TVector3 radial = add(scale(up, std::cos(angle)), scale(side, std::sin(angle)));
            return Corner{add(add(base, scale(axis, t * length)), scale(radial, radius(t))), radial,
                          t, (angle - fromAngle) / (toAngle - fromAngle)};
        };
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s)
                quad(at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    }

    // A flat disc facing up, the texture laid over it repeat times.
    void disc(TVector3 centre, float radius, int segments, float repeat) {
        const TVector3 up{0, 0, 1};
        auto at = [&](float x, float y) {
            return Corner{add(centre, {x, y, 0}), up, (x / radius + 1) / 2 * repeat,
                          (1 - y / radius) / 2 * repeat};
        };
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            triangle(at(0, 0), at(radius * std::cos(a0), radius * std::sin(a0)),
                     at(radius * std::cos(a1), radius * std::sin(a1)));
        }
    }

    std::vector<std::uint8_t> bytes() const {
        const TC3DBuildResult built = BuildC3D(groups_, objects_, vertices_, indices_, false);
        if (!built.Ok)
            throw std::runtime_error("sample model: " + built.Refusal);
        return built.Bytes;
    }

private:
    std::vector<TLODGroup> groups_;
    std::vector<TDX11Object> objects_;
    TVertexArray vertices_;
    TIndexArray indices_;
};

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

// A texture with its full mip chain, each level drawn by colour(x, y) over 0..1.
std::vector<std::uint8_t>
textureDds(int size, const std::function<std::array<float, 3>(float, float)>& colour) {
    image::DdsImage dds;
    dds.format = image::DdsFormat::Bc1;
    dds.faces.resize(1);
    for (int s = size; s >= 1; s /= 2) {
        image::RgbaImage level(s, s);
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) {
                const auto c = colour((x + 0.5f) / s, (y + 0.5f) / s);
                std::uint8_t* p = level.pixel(x, y);
                for (int k = 0; k < 3; ++k)
                    p[k] = std::uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255 + 0.5f);
                p[3] = 255;
            }
        dds.faces[0].push_back(std::move(level));
    }
    auto written = image::writeDds(dds);
    if (!written)
        throw std::runtime_error("sample texture: " + written.error);
    return *written.value;
}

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

std::string modelText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

} // namespace

namespace sample {

void writeSampleModels(const std::filesystem::path& root) {
    writeFile(root, "World/Textures/CubeMap.dds", modelText(cubeMapDds(64)));
    writeFile(root, "Models/Kestrel/Kestrel.dds", modelText(textureDds(128, livery)));
    writeFile(root, "Models/Kestrel/Ground.dds", modelText(textureDds(64, grass)));
    writeFile(root, "Models/Kestrel/Kestrel.c3d", modelText(kestrel()));
    writeFile(root, "Models/Beacon/Beacon.c3d", modelText(beacon()));
    writeFile(root, "Models/Lantern/Lantern.c3d", modelText(lantern()));
}

} // namespace sample
