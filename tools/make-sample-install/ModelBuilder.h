#pragma once

// Builders the demo install's model writers share: vector helpers, a model builder that writes
// .c3d bytes, materials and textures drawn by a colour function.

#include "engine/DX11File.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace sample {

inline constexpr float kPi = std::numbers::pi_v<float>;

inline TVector3 add(TVector3 a, TVector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TVector3 sub(TVector3 a, TVector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TVector3 scale(TVector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(TVector3 a, TVector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline TVector3 cross(TVector3 a, TVector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline TVector3 unit(TVector3 a) {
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

    // The model as a .c3d file.
    std::vector<std::uint8_t> bytes() const;

private:
    std::vector<TLODGroup> groups_;
    std::vector<TDX11Object> objects_;
    TVertexArray vertices_;
    TIndexArray indices_;
};

TModelMaterial material(const std::string& texture, TColorRGBA colour, float specular,
                        float shininess, float environment);

// A texture with its full mip chain, each level drawn by colour(x, y) over 0..1.
std::vector<std::uint8_t>
textureDds(int size, const std::function<std::array<float, 3>(float, float)>& colour);

std::string asText(const std::vector<std::uint8_t>& bytes);

} // namespace sample
