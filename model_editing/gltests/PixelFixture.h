/*
 * Sets up an off-screen graphics framework for each test and offers the steps for building a
 * model, aiming the camera, drawing a frame and reading its pixels. A test adds squares, calls
 * finish, then setCamera, beginFrame, its own render calls and frame. The matrix returned by
 * setCamera goes to project, which predicts the pixel to look up with at. Device, context and
 * current targets are globals shared with the engine, so they are built up and released around
 * every test.
 */
#pragma once

#include "GlApplication.h"
#include "engine/D3D11Device.h"
#include "engine/DX11File.h"
#include "engine/EffectDX11File.h"
#include "engine/KxMatrix.h"
#include "engine/Textures11.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/ShadowMap.h"
#include "platform/gfx/GlDevice.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

// Whole frames drawn by the framework, the shared effect and the model passes on OpenGL, into
// an off-screen window of kWidth x kHeight cleared to blue.

constexpr int kWidth = 160, kHeight = 120;
using Rgba = std::array<std::uint8_t, 4>;

class ModelPixels : public ::testing::Test {
protected:
    // The order matters: the factory is set before the window and device are initialised, and the
    // effect file and base folder are in place before Effects and Textures are made. If an
    // assertion fails here, GoogleTest skips the test body but still runs TearDown.
    void SetUp() override {
        EnsureGlApplication();
        DX11Factory = gfx::CreateOffscreenGlFactory();
        ASSERT_TRUE(InitDX11Windows(&window)) << "no OpenGL 3.3 core context";
        ASSERT_EQ(InitDX11Device(), gfx::S_Ok);
        std::filesystem::create_directories(install.path() / "Effects/fx");
        std::filesystem::copy_file(std::string(TARVIK_SOURCE_DIR) +
                                       "/engine/effects/EffectDX11File.fx",
                                   install.path() / "Effects/fx/EffectDX11File.fx");
        EffectsBaseFolder = install.str() + "/";
        Effects = std::make_unique<TEffects>();
        Textures = std::make_unique<TTextures11>(EffectsBaseFolder);
    }
    void TearDown() override {
        // Textures and effects go first, while the framework they were made under still exists.
        Textures.reset();
        Effects.reset();
        ReleaseDX11Framework();
        EffectsBaseFolder.clear();
    }

    // A square of side 2 h around Centre in the plane spanned by U and V, both windings.
    static void square(TDX11File& m, TVector3 c, TVector3 u, TVector3 v, TVector3 n, float h) {
        // Indices are relative to the whole model, so a second square starts at vertex 4.
        const int base = int(m.Vertices.size());
        for (auto [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}})
            m.Vertices.push_back({c.x + h * (a * u.x + b * v.x), c.y + h * (a * u.y + b * v.y),
                                  c.z + h * (a * u.z + b * v.z), n.x, n.y, n.z, 0, 0});
        TDX11Object o;
        o.Name = "square" + std::to_string(m.Objects.size());
        o.Material.Color = {0.8f, 0.8f, 0.8f, 1};
        o.FirstIndex = int(m.Indices.size());
        // The last six indices repeat the two triangles in reverse order, so the square shows from
        // either side. Both sides share the normal n, which is not derived from u and v.
        for (int i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
            m.Indices.push_back(std::uint32_t(base + i));
        o.IndexCount = 12;
        m.Objects.push_back(o);
    }

    std::unique_ptr<TDX11File> finish(std::unique_ptr<TDX11File> m) {
        // One group covers all objects, so every square must be added before this call.
        m->LODGroups = {{0, int(m->Objects.size())}};
        m->PrepareObjects();
        m->CreateDeviceResources();
        m->World = IdentityMatrix4;
        return m;
    }

    // Camera and light as the editor sets them; returns World x View x Projection.
    TMatrix44 setCamera(TDX11File& m, TVector3 eye, TVector3 light) {
        // Needs the effect and World, so the model must have gone through finish.
        TEffectDX11File& fx = *m.Effect;
        // The result is dereferenced unchecked: the eye must not lie straight above or below the
        // origin, where the up vector gives no view.
        const TMatrix44 view = *MatrixLookAtLH(eye, {0, 0, 0}, {0, 0, 1});
        const TMatrix44 projection =
            MatrixPerspectiveFovLH(0.25f * 3.14159265f, float(kWidth) / kHeight, 30, 0.1f);
        fx.View->SetMatrix(view.data());
        fx.Projection->SetMatrix(projection.data());
        const float len = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
        // The caller's vector points towards the light and the effect gets the opposite: {1, 0,
        // 0.5} becomes about {-0.894, 0, -0.447}. A zero vector would divide by zero.
        const float dir[4] = {-light.x / len, -light.y / len, -light.z / len, 0};
        const float white[4] = {1, 1, 1, 1}, ambient[4] = {0.5f, 0.5f, 0.5f, 1},
                    down[4] = {0, 0, -1, 0};
        const float camera[4] = {eye.x, eye.y, eye.z, 1};
        fx.LightDir->SetFloatVector(dir);
        fx.LightColor->SetFloatVector(white);
        fx.AmbientColor->SetFloatVector(ambient);
        fx.AmbientDir->SetFloatVector(down);
        fx.CameraPos->SetFloatVector(camera);
        fx.ShadeFactor->SetFloat(1);
        return MatrixMultiply(MatrixMultiply(m.World, view), projection);
    }

    void beginFrame() {
        DX11Windows->SetCurrent(0);
        DX11Windows->BeginFrame();
        // The window is made current first, because the clears act on the current target globals.
        // This colour must agree with kClear.
        D3D11Context->ClearRenderTargetView(CurrentRenderTargetView, {0, 0, 1, 1});
        D3D11Context->ClearDepthStencilView(CurrentDepthStencilView,
                                            gfx::ClearDepth | gfx::ClearStencil, 0, 0);
    }

    std::vector<std::uint8_t> frame() {
        DX11Windows->Present(0);
        return gfx::ReadTexturePixels(*D3D11Device, *DX11Windows->Windows[0]->BackBuffer);
    }
    static Rgba at(const std::vector<std::uint8_t>& pixels, int x, int y) {
        // Rows are kWidth pixels of four bytes, top row first: pixel (10, 2) starts at byte 1320.
        // Coordinates are not checked, so they must lie inside the frame.
        const std::size_t i = (std::size_t(y) * kWidth + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // Pixel a world point lands on.
    static std::pair<int, int> project(TVector3 p, const TMatrix44& wvp) {
        // Dividing by w gives -1 to 1 on both axes, with y flipped because pixel rows run
        // downwards; the centre lands on (80, 60). The point must be in front of the camera.
        const auto c = TransformPoint(p, wvp);
        return {int(std::floor((c[0] / c[3] * 0.5f + 0.5f) * kWidth)),
                int(std::floor((0.5f - c[1] / c[3] * 0.5f) * kHeight))};
    }

    // The framework is given a pointer to this window; as a member it outlives the release in
    // TearDown.
    gfx::OffscreenWindow window{kWidth, kHeight};
    platform::testing::TempDir install;
};

inline const Rgba kClear{0, 0, 255, 255};
