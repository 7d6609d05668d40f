/*
 * Checks the choice of adapter, the life of the graphics device and the reading of required
 * instrument keys. The device tests start the framework in two steps, windows first and then the
 * device, and read the outcome from the global pointers and the log of recorded calls. Failures
 * are forced by naming the call that shall fail. The adapter choice and the key reading need no
 * device and are driven by tables.
 */
#include "FrameworkFixture.h"

#include "platform/Ini.h"

namespace {

TEST(ChooseAdapter, MostMemoryWithAnOutputAndLaterOnATie) {
    // An adapter without an output is passed over whatever its memory, and -1 means none is left.
    // In the fifth row index 1 has 4096 but no output, and 128 at index 2 does not beat 256, so 0
    // is chosen. An adapter with 0 memory still counts if it has an output.
    const struct {
        std::vector<TAdapterInfo> adapters;
        int chosen;
    } cases[] = {
        {{}, -1},
        {{{512, false}}, -1},
        {{{0, true}}, 0},
        {{{256, true}, {256, true}}, 1},
        {{{256, true}, {4096, false}, {128, true}}, 0},
        {{{128, true}, {256, true}, {64, true}}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseAdapter(c.adapters), c.chosen) << c.adapters.size();
}

using Framework = RecordingFramework;

TEST_F(Framework, NoAdapterWithOutputMeansNoWindowsNoDeviceAndHarmlessCalls) {
    // Plenty of memory but zero outputs, so the choice finds nothing.
    factory->adapters = {{{"Headless", 4096}, 0}};
    EXPECT_FALSE(InitDX11Windows(&window));
    EXPECT_EQ(DX11Windows, nullptr);
    EXPECT_TRUE(gfx::Failed(InitDX11Device()));
    EXPECT_EQ(D3D11Device, nullptr);
    EXPECT_EQ(D3D11Context, nullptr);
    ResizeDX11(true);
    ShutdownDX11();
    // The empty log shows that resize and shutdown returned without touching a recorded object.
    EXPECT_TRUE(log->texts().empty());
}

TEST_F(Framework, StartBindsTheDefaultStates) {
    ASSERT_TRUE(InitDX11Windows(&window));
    EXPECT_EQ(MainWindowHandle, &window);
    EXPECT_EQ(OutputDescs.size(), 1u);
    ASSERT_EQ(InitDX11Device(), gfx::S_Ok);
    EXPECT_EQ(SelectedAdapter, nullptr) << "released once the device exists";
    const auto texts = log->texts();
    // Only the last three calls are compared, so the creation calls before them may change freely.
    // Their order is fixed: depth, rasterizer, blend.
    const std::vector<std::string> tail(texts.end() - 3, texts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"OMSetDepthStencilState DepthStateGreater",
                                              "RSSetState RasterizerSolid",
                                              "OMSetBlendState BlendOpaque"}));
    EXPECT_EQ(DepthStateGreater->desc.depthFunc, gfx::ComparisonFunc::Greater);
    EXPECT_EQ(RasterizerDepthBiased->desc.depthBias, 10);
    EXPECT_EQ(RasterizerDepthBiased->desc.slopeScaledDepthBias, 1.0f);
    EXPECT_EQ(RasterizerWireframe->desc.fillMode, gfx::FillMode::Wireframe);
    EXPECT_EQ(RasterizerSolid->desc.cullMode, gfx::CullMode::Back);
    EXPECT_FALSE(BlendOpaque->desc.blendEnable);
    EXPECT_TRUE(BlendAlpha->desc.blendEnable);
    EXPECT_EQ(BlendAlpha->desc.destBlendAlpha, gfx::Blend::Zero);

    const TDX11Window& w = *DX11Windows->Windows[0];
    EXPECT_EQ(w.Viewport, (gfx::Viewport{0, 0, 64, 48, 0, 1}));
    // The texture is typeless, and the view on it names the actual depth and stencil format.
    // Direct3D allows other views on such a texture to read it in another compatible format.
    EXPECT_EQ(w.DepthTexture->desc.format, gfx::Format::R24G8_Typeless);
    EXPECT_EQ(w.DepthStencilView->desc.format, gfx::Format::D24_UNorm_S8_UInt);
}

TEST_F(Framework, FailedSwapChainLeavesNoDeviceBehind) {
    ASSERT_TRUE(InitDX11Windows(&window));
    // The device itself is created before the swap chain is tried, so the failure has to take back
    // what already exists.
    log->failing = {"CreateSwapChain"};
    EXPECT_TRUE(gfx::Failed(InitDX11Device()));
    EXPECT_EQ(D3D11Context, nullptr);
    EXPECT_EQ(D3D11Device, nullptr);
    EXPECT_EQ(DepthStateGreater, nullptr);
    // Callers may keep drawing after a failed start, so the whole frame cycle has to do nothing
    // instead of using a null context.
    DX11Windows->SetCurrent(0);
    DX11Windows->BeginFrame();
    DX11Windows->Present(0);
    ResizeDX11(true);
    ShutdownDX11();
    EXPECT_EQ(CurrentRenderTargetView, nullptr);
}

// The depth view fails after the render target view and the depth texture were made, and both must
// be dropped again.
TEST_F(Framework, FailedViewKeepsNoHalfMadeWindow) {
    ASSERT_TRUE(InitDX11Windows(&window));
    log->failing = {"CreateDepthStencilView"};
    EXPECT_TRUE(gfx::Failed(InitDX11Device()));
    EXPECT_EQ(DX11Windows->Windows[0]->RenderTargetView, nullptr);
    EXPECT_EQ(DX11Windows->Windows[0]->DepthTexture, nullptr);
    EXPECT_EQ(D3D11Context, nullptr);
}

TEST_F(Framework, ResizeGivesNewViewsOfTheNewSize) {
    ASSERT_TRUE(InitDX11Windows(&window));
    ASSERT_EQ(InitDX11Device(), gfx::S_Ok);
    // Binds the old views first, so that the resize has something to let go of.
    DX11Windows->BeginFrame();
    window.width = 200;
    window.height = 100;
    ResizeDX11(true);
    // Swap chain buffers can be resized only when no view refers to them, so the current view is
    // cleared. It stays null until the next BeginFrame binds the new one.
    EXPECT_EQ(CurrentRenderTargetView, nullptr);
    DX11Windows->BeginFrame();
    EXPECT_EQ(CurrentViewport, (gfx::Viewport{0, 0, 200, 100, 0, 1}));
    ASSERT_TRUE(CurrentDepthStencilView);
    EXPECT_EQ(CurrentDepthStencilView->texture->desc.width, 200);
    EXPECT_EQ(CurrentDepthStencilView->texture->desc.height, 100);
    EXPECT_EQ(CurrentRenderTargetView->texture->desc.width, 200);
}

TEST_F(Framework, FailedResizeLeavesTheWindowUnbound) {
    ASSERT_TRUE(InitDX11Windows(&window));
    ASSERT_EQ(InitDX11Device(), gfx::S_Ok);
    log->failing = {"ResizeBuffers"};
    window.width = 10;
    ResizeDX11(true);
    EXPECT_EQ(DX11Windows->Windows[0]->RenderTargetView, nullptr);
    // Empties the log after the failed resize, so that any entry found below must come from
    // BeginFrame.
    log->clear();
    DX11Windows->BeginFrame();
    EXPECT_TRUE(log->texts().empty()) << "nothing half-made is bound";
}

TEST_F(Framework, ShutdownReleasesDeviceSideAndKeepsWindows) {
    ASSERT_TRUE(InitDX11Windows(&window));
    ASSERT_EQ(InitDX11Device(), gfx::S_Ok);
    DX11Windows->BeginFrame();
    log->clear();
    ShutdownDX11();
    // DXGI does not allow a swap chain to be released in full screen, so leaving that mode comes
    // before everything else.
    EXPECT_EQ(log->texts().front(), "SetFullscreenState 0");
    EXPECT_EQ(D3D11Device, nullptr);
    EXPECT_EQ(D3D11Context, nullptr);
    EXPECT_EQ(RasterizerSolid, nullptr);
    EXPECT_EQ(BlendAlpha, nullptr);
    EXPECT_EQ(CurrentRenderTargetView, nullptr);
    // The window keeps its swap chain through the shutdown, while the device, the states and the
    // current views are gone.
    EXPECT_NE(DX11Windows->Windows[0]->SwapChain, nullptr);
    ResizeDX11(true); // after shutdown: nothing
    ShutdownDX11();
}

// Values from 1e37 up count as missing, so 9.9e36 is the row just under the limit. Text that is no
// number, an empty value and an absent key end in the same error.
TEST(IniReadRequired, MissingEmptyAndHugeValuesRaiseTheSameMessage) {
    platform::testing::TempDir dir;
    const auto file =
        dir.write("panel.gau", "[Needle]\nZero=0\nNeg=-3.5\nBig=1e37\nJustBelow=9.9e36\n"
                               "Text=abc\nEmpty=\nName=speed.c3d\n");
    platform::TIniFile ini(file.string());
    const struct {
        const char* key;
        std::optional<float> value;
    } floats[] = {{"Zero", 0.0f},           {"Neg", -3.5f},         {"JustBelow", 9.9e36f},
                  {"Big", std::nullopt},    {"Text", std::nullopt}, {"Empty", std::nullopt},
                  {"Missing", std::nullopt}};
    for (const auto& c : floats) {
        if (c.value) {
            EXPECT_FLOAT_EQ(IniReadRequiredFloat(ini, "Needle", c.key), *c.value) << c.key;
            continue;
        }
        try {
            IniReadRequiredFloat(ini, "Needle", c.key);
            // Reached only when no exception came, which is the failure here.
            ADD_FAILURE() << c.key;
        } catch (const TIniRequiredError& e) {
            EXPECT_EQ(std::string(e.what()), "Error reading " + std::string(c.key) +
                                                 " from Needle section in " + ini.FileName());
        }
    }
    EXPECT_EQ(IniReadRequiredString(ini, "Needle", "Name"), "speed.c3d");
    EXPECT_THROW(IniReadRequiredString(ini, "Needle", "Empty"), TIniRequiredError);
    // A missing section raises the same error type as a missing key.
    EXPECT_THROW(IniReadRequiredString(ini, "Other", "Name"), TIniRequiredError);
}

} // namespace
