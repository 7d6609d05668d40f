// Frames per second of a model of about 200,000 triangles drawn with its shadow pass into a
// 1280 x 720 off-screen target, as a ratio to a frame that only clears, measured in the same
// run (OpenGL; Mesa llvmpipe where there is no GPU).

#include "engine/D3D11Device.h"
#include "engine/DX11File.h"
#include "engine/EffectDX11File.h"
#include "engine/KxMatrix.h"
#include "engine/Textures11.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/ShadowMap.h"
#include "platform/gfx/GlDevice.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Scene {
    gfx::OffscreenWindow window{kWidth, kHeight};
    std::unique_ptr<TDX11File> model;
    std::unique_ptr<TShadowMap> shadow;
    bool ok = false;

    Scene() {
        static int argc = 1;
        static char name[] = "bench_render";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        DX11Factory = gfx::CreateOffscreenGlFactory();
        if (!InitDX11Windows(&window) || gfx::Failed(InitDX11Device()))
            return;
        const auto install = std::filesystem::temp_directory_path() / "tarvik-bench-render";
        std::filesystem::create_directories(install / "Effects/fx");
        std::filesystem::copy_file(std::string(TARVIK_SOURCE_DIR) +
                                       "/engine/effects/EffectDX11File.fx",
                                   install / "Effects/fx/EffectDX11File.fx",
                                   std::filesystem::copy_options::overwrite_existing);
        EffectsBaseFolder = install.string() + "/";
        Effects = std::make_unique<TEffects>();
        Textures = std::make_unique<TTextures11>(EffectsBaseFolder);
        model = std::make_unique<TDX11File>(false);
        buildWavySheet(*model, 317, 16);
        model->LODGroups = {{0, int(model->Objects.size())}};
        model->PrepareObjects();
        model->CreateDeviceResources();
        model->World = IdentityMatrix4;
        shadow = std::make_unique<TShadowMap>(2048, 2 * model->MaxVertexDistance, 0.03f);
        setCamera();
        ok = true;
    }
    ~Scene() {
        shadow.reset();
        model.reset();
        Textures.reset();
        Effects.reset();
        ShutdownDX11();
        DX11Windows.reset();
        DX11Factory.reset();
    }

    // An n x n vertex grid (2 (n - 1)^2 triangles) cut into row bands, one object each.
    static void buildWavySheet(TDX11File& m, int n, int bands) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = 10.0f * i / (n - 1) - 5, y = 10.0f * j / (n - 1) - 5;
                m.Vertices.push_back({x, y, 0.3f * std::sin(x * 2) * std::cos(y * 2), 0, 0, 1,
                                      float(i) / n, float(j) / n});
            }
        const int rowsPerBand = (n - 1 + bands - 1) / bands;
        for (int b = 0; b < bands; ++b) {
            TDX11Object o;
            o.Name = "band" + std::to_string(b);
            o.Material.Color = {0.8f, 0.7f, 0.6f, 1};
            o.FirstIndex = int(m.Indices.size());
            for (int j = b * rowsPerBand; j < std::min((b + 1) * rowsPerBand, n - 1); ++j)
                for (int i = 0; i < n - 1; ++i) {
                    const auto k = std::uint32_t(j * n + i), n32 = std::uint32_t(n);
                    for (std::uint32_t idx : {k, k + 1, k + n32 + 1, k, k + n32 + 1, k + n32})
                        m.Indices.push_back(idx);
                }
            o.IndexCount = int(m.Indices.size()) - o.FirstIndex;
            m.Objects.push_back(o);
        }
    }

    void setCamera() {
        TEffectDX11File& fx = *model->Effect;
        const TMatrix44 view = *MatrixLookAtLH({12, -4, 9}, {0, 0, 0}, {0, 0, 1});
        const TMatrix44 projection =
            MatrixPerspectiveFovLH(0.25f * 3.14159265f, float(kWidth) / kHeight, 40, 0.1f);
        fx.View->SetMatrix(view.data());
        fx.Projection->SetMatrix(projection.data());
        const float dir[4] = {-0.066f, 0, -0.998f, 0}, white[4] = {1, 1, 1, 1},
                    ambient[4] = {0.5f, 0.5f, 0.5f, 1}, eye[4] = {12, -4, 9, 1};
        fx.LightDir->SetFloatVector(dir);
        fx.LightColor->SetFloatVector(white);
        fx.AmbientColor->SetFloatVector(ambient);
        fx.CameraPos->SetFloatVector(eye);
    }

    void clearFrame() {
        DX11Windows->SetCurrent(0);
        DX11Windows->BeginFrame();
        D3D11Context->ClearRenderTargetView(CurrentRenderTargetView, {0.2f, 0.3f, 0.5f, 1});
        D3D11Context->ClearDepthStencilView(CurrentDepthStencilView,
                                            gfx::ClearDepth | gfx::ClearStencil, 0, 0);
    }
    void finish() { gfx::GlFinish(*D3D11Device); }

    void fullFrame() {
        clearFrame();
        shadow->BeginPass({1, 0, 15}, {0, 0, 0}, 45);
        model->RenderShadowMap(*shadow, 0);
        shadow->EndPass();
        model->Render(shadow.get(), 0, false);
        DX11Windows->Present(0);
        finish();
    }

    double secondsPerClearFrame(int frames) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            clearFrame();
            DX11Windows->Present(0);
            finish();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               frames;
    }
};

void BM_ModelWithShadowPass(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    scene.fullFrame(); // warm-up: programs and textures ready
    const double clear = scene.secondsPerClearFrame(20);
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.fullFrame();
        ++frames;
    }
    const double full =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
    state.counters["triangles"] = double(scene.model->Indices.size() / 3);
    state.counters["fps"] = 1.0 / full;
    state.counters["clear_only_fps"] = 1.0 / clear;
    state.counters["frame_vs_clear"] = full / clear;
}
BENCHMARK(BM_ModelWithShadowPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
