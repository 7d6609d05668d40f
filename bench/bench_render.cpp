// Frames per second of a model of about 200,000 triangles drawn as the model editor draws its
// frame (the edited model loaded from its .c3d, its 2048 x 2048 shadow pass, then the model)
// into a 1280 x 720 off-screen target, as a ratio to a frame that only clears, measured in the
// same run (OpenGL; Mesa llvmpipe where there is no GPU).

#include "engine/D3D11Device.h"
#include "engine/DX11File.h"
#include "engine/EffectDX11File.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/Plane.h"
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
    std::filesystem::path install;
    std::unique_ptr<TPlane> plane;
    TViewState view;
    bool ok = false;

    Scene() {
        static int argc = 1;
        static char name[] = "bench_render";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        DX11Factory = gfx::CreateOffscreenGlFactory();
        EditorMode = true;
        if (!InitDX11Windows(&window) || gfx::Failed(InitDX11Device()))
            return;
        install = std::filesystem::temp_directory_path() / "tarvik-bench-render";
        std::filesystem::create_directories(install / "Effects/fx");
        std::filesystem::copy_file(std::string(TARVIK_SOURCE_DIR) +
                                       "/engine/effects/EffectDX11File.fx",
                                   install / "Effects/fx/EffectDX11File.fx",
                                   std::filesystem::copy_options::overwrite_existing);
        EffectsBaseFolder = install.string() + "/";
        {
            TDX11File sheet(true);
            buildWavySheet(sheet, 317, 16);
            sheet.LODGroups = {{0, int(sheet.Objects.size())}};
            if (!sheet.WriteC3DFile((install / "Sheet.c3d").string(), false))
                return;
        }
        plane = std::make_unique<TPlane>(EffectsBaseFolder);
        if (!plane->Load((install / "Sheet.c3d").string(), false))
            return;
        // As the window sets it after a load, turned so the sheet faces the camera.
        view.Distance = 2 * plane->Model->MaxVertexDistance;
        view.Yaw = 0.3f;
        view.Pitch = 0.7f;
        view.ViewWidth = kWidth;
        view.ViewHeight = kHeight;
        ok = true;
    }
    ~Scene() {
        plane.reset();
        ReleaseDX11Framework();
        std::error_code ignored;
        std::filesystem::remove_all(install, ignored);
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
            // Wound to face up (+z), as the renderer's front face needs.
            for (int j = b * rowsPerBand; j < std::min((b + 1) * rowsPerBand, n - 1); ++j)
                for (int i = 0; i < n - 1; ++i) {
                    const auto k = std::uint32_t(j * n + i), n32 = std::uint32_t(n);
                    for (std::uint32_t idx : {k, k + 1, k + n32 + 1, k, k + n32 + 1, k + n32})
                        m.Indices.push_back(idx);
                }
            o.IndexCount = int(m.Indices.size()) - o.FirstIndex;
            o.VertexCount = int(m.Vertices.size());
            m.Objects.push_back(o);
        }
    }

    void clearFrame() {
        DX11Windows->SetCurrent(0);
        DX11Windows->BeginFrame();
        D3D11Context->ClearRenderTargetView(CurrentRenderTargetView, {0.5f, 0.6f, 0.9f, 1});
        D3D11Context->ClearDepthStencilView(CurrentDepthStencilView, gfx::ClearDepth, 0, 0);
    }
    void finish() { gfx::GlFinish(*D3D11Device); }

    // The window's frame: clear, the plane's own frame (shadow pass and model), present.
    void fullFrame() {
        clearFrame();
        plane->Render(view, false);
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
    state.counters["triangles"] = double(scene.plane->Model->Indices.size() / 3);
    state.counters["fps"] = 1.0 / full;
    state.counters["clear_only_fps"] = 1.0 / clear;
    state.counters["frame_vs_clear"] = full / clear;
}
BENCHMARK(BM_ModelWithShadowPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
