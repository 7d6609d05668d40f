// Frames per second of a model of about 200,000 triangles drawn as the model editor draws its
// frame (the edited model loaded from its .c3d, its 2048 x 2048 shadow pass, then the model)
// into a 1280 x 720 off-screen target, as a ratio to a frame that only clears, measured in the
// same run (OpenGL; Mesa llvmpipe where there is no GPU). The two kinds of frame are drawn in
// alternating slices, each clear-only slice as long as the model slice before it, so both are
// sampled over the same time and the same load of the machine. Without a display it runs on the
// off-screen platform instead of aborting.

#include "engine/D3D11Device.h"
#include "engine/DX11File.h"
#include "engine/EffectDX11File.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/Plane.h"
#include "platform/gfx/GlDevice.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kSliceSeconds = 0.25;

struct Scene {
    gfx::OffscreenWindow window{kWidth, kHeight};
    QTemporaryDir folder;
    std::filesystem::path install;
    std::unique_ptr<TPlane> plane;
    TViewState view;
    bool ok = false;

    Scene() {
        static int argc = 1;
        static char name[] = "bench_render";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) {
            const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
            if (!display && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new QGuiApplication(argc, argv);
        }
        DX11Factory = gfx::CreateOffscreenGlFactory();
        EditorMode = true;
        if (!folder.isValid() || !InitDX11Windows(&window) || gfx::Failed(InitDX11Device()))
            return;
        install = folder.path().toStdString();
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

    void clearOnlyFrame() {
        clearFrame();
        DX11Windows->Present(0);
        finish();
    }

    // Frames drawn until least seconds have passed; the seconds taken go to seconds.
    template <typename Frame> static int slice(Frame&& frame, double least, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        int frames = 0;
        double elapsed = 0;
        do {
            frame();
            ++frames;
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < least);
        seconds += elapsed;
        return frames;
    }
};

// One iteration is a slice of model frames and a slice of clear-only frames; the time reported
// per iteration is the model frames'.
void BM_ModelWithShadowPass(benchmark::State& state) {
    Scene scene;
    if (!scene.ok) {
        // Qt's off-screen platform has OpenGL only through an X display.
        state.SkipWithError(qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen"
                                ? "no OpenGL 3.3 core context on the off-screen platform "
                                  "(xvfb-run -a bench_render gives one)"
                                : "no OpenGL 3.3 core context");
        return;
    }
    scene.fullFrame(); // warm-up: programs and textures ready
    scene.clearOnlyFrame();
    double fullSeconds = 0, clearSeconds = 0;
    long fullFrames = 0, clearFrames = 0;
    double lowest = 1e300, highest = 0;
    for (auto _ : state) {
        double full = 0, clear = 0;
        const int f = Scene::slice([&] { scene.fullFrame(); }, kSliceSeconds, full);
        // As long as the model frames took, however slow they were.
        const int c = Scene::slice([&] { scene.clearOnlyFrame(); }, full, clear);
        state.SetIterationTime(full / f);
        fullSeconds += full;
        clearSeconds += clear;
        fullFrames += f;
        clearFrames += c;
        const double ratio = (full / f) / (clear / c);
        lowest = std::min(lowest, ratio);
        highest = std::max(highest, ratio);
    }
    const double full = fullSeconds / double(fullFrames);
    const double clear = clearSeconds / double(clearFrames);
    state.counters["triangles"] = double(scene.plane->Model->Indices.size() / 3);
    state.counters["fps"] = 1.0 / full;
    state.counters["clear_only_fps"] = 1.0 / clear;
    state.counters["frame_vs_clear"] = full / clear;
    std::printf("A model frame takes %.1f times a clear-only frame (%.2f ms against %.3f ms; "
                "%ld and %ld frames over %.1f s and %.1f s; per slice %.1f to %.1f)\n",
                full / clear, 1000 * full, 1000 * clear, fullFrames, clearFrames, fullSeconds,
                clearSeconds, lowest, highest);
}
BENCHMARK(BM_ModelWithShadowPass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

} // namespace

BENCHMARK_MAIN();
