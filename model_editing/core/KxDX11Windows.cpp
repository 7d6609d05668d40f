/*
 * Starts and stops the editor's graphics device, its window targets and the pipeline states that
 * drawing falls back on. InitDX11Windows must run before InitDX11Device, which takes the adapter
 * and the window set from the globals that the first call fills. In each frame BeginFrame binds
 * the current window's views and Present shows the result; ResizeDX11 unbinds them before the
 * windows rebuild theirs. The two readers of required ini values at the end share none of this
 * state.
 */
#include "model_editing/core/KxDX11Windows.h"

#include "platform/Ini.h"

std::shared_ptr<gfx::Factory> DX11Factory;
bool EditorMode = false;
std::unique_ptr<TDX11Windows> DX11Windows;
gfx::OutputWindow* MainWindowHandle = nullptr;
std::shared_ptr<gfx::Adapter> SelectedAdapter;
std::vector<gfx::OutputDesc> OutputDescs;
std::shared_ptr<gfx::RenderTargetView> CurrentRenderTargetView;
std::shared_ptr<gfx::DepthStencilView> CurrentDepthStencilView;
gfx::Viewport CurrentViewport;
std::shared_ptr<gfx::DepthStencilState> DepthStateGreater;
std::shared_ptr<gfx::RasterizerState> RasterizerSolid, RasterizerDepthBiased, RasterizerWireframe;
std::shared_ptr<gfx::BlendState> BlendOpaque, BlendAlpha;

namespace {
constexpr gfx::DeviceContext::Color kWindowBlendFactor = {1, 1, 1, 1};
constexpr std::uint32_t kWindowAllSamples = 0xFFFFFFFF;
} // namespace

int ChooseAdapter(const std::vector<TAdapterInfo>& Adapters) {
    int best = -1;
    // Starting at 0 and comparing with >= lets an adapter that reports no dedicated memory still
    // be chosen. With outputs on all of them, memories of 2, 8 and 8 give index 2.
    std::uint64_t bestMemory = 0;
    for (int i = 0; i < int(Adapters.size()); ++i)
        if (Adapters[i].HasOutput && Adapters[i].DedicatedVideoMemory >= bestMemory) {
            best = i;
            bestMemory = Adapters[i].DedicatedVideoMemory;
        }
    return best;
}

std::shared_ptr<gfx::Adapter> SelectAdapter() {
    if (!DX11Factory)
        return nullptr;
    std::vector<TAdapterInfo> infos;
    std::shared_ptr<gfx::Adapter> adapter;
    // Only the not-found code ends the loop; after any other result it goes on to the next index.
    for (int i = 0; DX11Factory->EnumAdapters(i, adapter) != gfx::DxgiErrorNotFound; ++i) {
        TAdapterInfo info;
        if (adapter) {
            gfx::OutputDesc output;
            info.DedicatedVideoMemory = adapter->GetDesc().dedicatedVideoMemory;
            info.HasOutput = adapter->EnumOutputs(0, output) != gfx::DxgiErrorNotFound;
        }
        // A null adapter still gets an entry, without an output, so that a position in infos is
        // also the index EnumAdapters takes below.
        infos.push_back(info);
    }
    // The loop has moved adapter past the chosen one, so it is fetched again by index.
    const int best = ChooseAdapter(infos);
    if (best < 0 || gfx::Failed(DX11Factory->EnumAdapters(best, adapter)))
        return nullptr;
    return adapter;
}

// Appends to List without clearing it; InitDX11Windows empties OutputDescs first.
void EnumerateOutputs(const gfx::Adapter& Adapter, std::vector<gfx::OutputDesc>& List) {
    gfx::OutputDesc output;
    for (int i = 0; Adapter.EnumOutputs(i, output) != gfx::DxgiErrorNotFound; ++i)
        List.push_back(output);
}

bool InitDX11Windows(gfx::OutputWindow* Handle) {
    // A failed call leaves DX11Windows and MainWindowHandle as they were, but SelectedAdapter has
    // already been replaced by then.
    SelectedAdapter = SelectAdapter();
    if (!SelectedAdapter)
        return false;
    OutputDescs.clear();
    EnumerateOutputs(*SelectedAdapter, OutputDescs);
    if (OutputDescs.empty())
        return false;
    DX11Windows = std::make_unique<TDX11Windows>(1);
    // The handle has to be in place before InitDX11Device, since CreateSwapChain copies it into
    // the swap chain's description.
    DX11Windows->Windows[0]->Handle = Handle;
    MainWindowHandle = Handle;
    return true;
}

gfx::HResult InitDX11Device() {
    const int width = MainWindowHandle ? MainWindowHandle->clientWidth() : 0;
    const int height = MainWindowHandle ? MainWindowHandle->clientHeight() : 0;
    if (!DX11Factory)
        return gfx::E_Fail;
    gfx::HResult hr = DX11Factory->CreateDevice(SelectedAdapter, D3D11Device, D3D11Context);
    // The choice is used up whether or not the device was made, so another call needs
    // SelectedAdapter filled again first.
    SelectedAdapter.reset();
    if (gfx::Failed(hr))
        return hr;
    if (DX11Windows)
        for (auto& window : DX11Windows->Windows) {
            // Every window starts at the main window's client size with one sample per pixel.
            hr = window->CreateSwapChain(width, height, 1);
            if (gfx::Failed(hr)) {
                // No half-made device: without a context the host draws nothing.
                for (auto& w : DX11Windows->Windows) {
                    w->ReleaseViews();
                    w->SwapChain.reset();
                }
                D3D11Context.reset();
                D3D11Device.reset();
                return hr;
            }
        }
    // Comes last because it uses the device and the context without checking them.
    SetDefaultRenderStates();
    return gfx::S_Ok;
}

void SetDefaultRenderStates() {
    gfx::DepthStencilDesc depth;
    depth.depthEnable = true;
    depth.depthWriteAll = true;
    // The comparison is strict: over a stored 0.4, a depth of 0.7 is drawn and another 0.4 is not.
    depth.depthFunc = gfx::ComparisonFunc::Greater;
    depth.stencilEnable = false;
    D3D11Device->CreateDepthStencilState(depth, DepthStateGreater);

    gfx::RasterizerDesc solid;
    solid.fillMode = gfx::FillMode::Solid;
    solid.cullMode = gfx::CullMode::Back;
    solid.frontCounterClockwise = false;
    solid.depthClipEnable = true;
    solid.multisampleEnable = true;
    solid.antialiasedLineEnable = true;
    gfx::RasterizerDesc biased = solid;
    // A positive bias raises the depth value, which under the Greater test brings a surface
    // towards the viewer, so it wins over one lying in the same plane.
    biased.depthBias = 10;
    biased.slopeScaledDepthBias = 1.0f;
    gfx::RasterizerDesc wireframe = solid;
    wireframe.fillMode = gfx::FillMode::Wireframe;
    D3D11Device->CreateRasterizerState(solid, RasterizerSolid);
    D3D11Device->CreateRasterizerState(biased, RasterizerDepthBiased);
    D3D11Device->CreateRasterizerState(wireframe, RasterizerWireframe);

    gfx::BlendDesc opaque;
    opaque.blendEnable = false;
    // These factors have no effect while blending is off; they are set here for the copy below,
    // which only switches blending on. A source alpha of 0.25 then weighs the new colour by 0.25
    // and the old one by 0.75, while zero factors on both sides leave no alpha in the target.
    opaque.srcBlend = gfx::Blend::SrcAlpha;
    opaque.destBlend = gfx::Blend::InvSrcAlpha;
    opaque.srcBlendAlpha = gfx::Blend::Zero;
    opaque.destBlendAlpha = gfx::Blend::Zero;
    gfx::BlendDesc alpha = opaque;
    alpha.blendEnable = true;
    D3D11Device->CreateBlendState(opaque, BlendOpaque);
    D3D11Device->CreateBlendState(alpha, BlendAlpha);

    const std::pair<gfx::DeviceChild*, const char*> names[] = {
        {DepthStateGreater.get(), "DepthStateGreater"},
        {RasterizerSolid.get(), "RasterizerSolid"},
        {RasterizerDepthBiased.get(), "RasterizerDepthBiased"},
        {RasterizerWireframe.get(), "RasterizerWireframe"},
        {BlendOpaque.get(), "BlendOpaque"},
        {BlendAlpha.get(), "BlendAlpha"}};
    for (const auto& [object, name] : names)
        if (object)
            object->debugName = name;

    // TDX11File::Render sets its own blend state but no plain rasterizer state at its start, so it
    // relies on the one bound here or by its caller.
    D3D11Context->OMSetDepthStencilState(DepthStateGreater, 0);
    D3D11Context->RSSetState(RasterizerSolid);
    D3D11Context->OMSetBlendState(BlendOpaque, kWindowBlendFactor, kWindowAllSamples);
}

gfx::HResult TDX11Window::CreateSwapChain(int W, int H, int SampleCount) {
    // Stored before the checks, so the requested size is kept even when creation fails.
    Width = W;
    Height = H;
    if (!D3D11Device || !DX11Factory)
        return gfx::E_Fail;
    gfx::SwapChainDesc desc;
    desc.width = W;
    desc.height = H;
    desc.format = gfx::Format::R8G8B8A8_UNorm;
    desc.sampleCount = SampleCount;
    desc.bufferCount = 1;
    desc.outputWindow = Handle;
    desc.windowed = true;
    const gfx::HResult hr = DX11Factory->CreateSwapChain(D3D11Device, desc, SwapChain);
    if (gfx::Failed(hr))
        return hr;
    return CreateViews();
}

void TDX11Window::ReleaseViews() {
    RenderTargetView.reset();
    DepthTexture.reset();
    DepthStencilView.reset();
    BackBuffer.reset();
}

gfx::HResult TDX11Window::CreateViews() {
    // Also lets CreateViews be called again on a window that already has views.
    ReleaseViews();
    if (!SwapChain || !D3D11Device)
        return gfx::E_Fail;
    const auto fail = [this](gfx::HResult hr) {
        ReleaseViews();
        return hr;
    };
    gfx::HResult hr = SwapChain->GetBuffer(0, BackBuffer);
    // A success code with no buffer is turned into E_Fail, so the caller never takes it for a
    // usable window.
    if (gfx::Failed(hr) || !BackBuffer)
        return fail(gfx::Failed(hr) ? hr : gfx::E_Fail);
    if (gfx::Failed(hr = D3D11Device->CreateRenderTargetView(BackBuffer, RenderTargetView)))
        return fail(hr);
    gfx::Texture2DDesc depth;
    // Size and sample count come from the real back buffer, not from Width and Height, because
    // Direct3D needs the colour and depth targets to match when they are bound together.
    depth.width = BackBuffer->desc.width;
    depth.height = BackBuffer->desc.height;
    depth.sampleCount = BackBuffer->desc.sampleCount;
    depth.mipLevels = 1;
    depth.arraySize = 1;
    // A typeless format lets one texture serve both as a depth target and as a shader resource;
    // the view made below gives it its depth and stencil meaning.
    depth.format = gfx::Format::R24G8_Typeless;
    depth.bindFlags = gfx::BindDepthStencil | gfx::BindShaderResource;
    if (gfx::Failed(hr = D3D11Device->CreateTexture2D(depth, nullptr, DepthTexture)))
        return fail(hr);
    if (gfx::Failed(hr = D3D11Device->CreateDepthStencilView(
                        DepthTexture,
                        {gfx::Format::D24_UNorm_S8_UInt, gfx::ViewDimension::Texture2DMS},
                        DepthStencilView)))
        return fail(hr);
    RenderTargetView->debugName = "WindowTarget";
    DepthStencilView->debugName = "WindowDepth";
    Viewport = {0, 0, float(BackBuffer->desc.width), float(BackBuffer->desc.height), 0.0f, 1.0f};
    return gfx::S_Ok;
}

// Without UseClientSize, or without a handle, the stored Width and Height are used again.
gfx::HResult TDX11Window::Resize(bool UseClientSize) {
    if (UseClientSize && Handle) {
        Width = Handle->clientWidth();
        Height = Handle->clientHeight();
    }
    // DXGI refuses to resize while the back buffer is still referenced, so the views go first. If
    // the resize then fails the window stays without views and BeginFrame skips it.
    ReleaseViews();
    if (!SwapChain)
        return gfx::E_Fail;
    // In DXGI a count of 0 and the Unknown format mean that the existing buffer count and format
    // are kept.
    const gfx::HResult hr = SwapChain->ResizeBuffers(0, Width, Height, gfx::Format::Unknown);
    if (gfx::Failed(hr))
        return hr;
    return CreateViews();
}

TDX11Windows::TDX11Windows(int Count) {
    for (int i = 0; i < Count; ++i)
        Windows.push_back(std::make_unique<TDX11Window>());
}

// The index is stored unchecked; BeginFrame and Present test its range and do nothing when it is
// outside.
void TDX11Windows::SetCurrent(int Index) {
    Current = Index;
}

void TDX11Windows::BeginFrame() {
    if (Current < 0 || Current >= int(Windows.size()) || !D3D11Context)
        return;
    const TDX11Window& window = *Windows[Current];
    // On this early return the targets bound before stay bound, and the Current globals still
    // describe them.
    if (!window.RenderTargetView)
        return;
    CurrentViewport = window.Viewport;
    CurrentRenderTargetView = window.RenderTargetView;
    CurrentDepthStencilView = window.DepthStencilView;
    D3D11Context->OMSetRenderTargets(CurrentRenderTargetView, CurrentDepthStencilView);
    D3D11Context->RSSetViewports(CurrentViewport);
}

void TDX11Windows::Present(int SyncInterval) {
    if (Current < 0 || Current >= int(Windows.size()) || !Windows[Current]->SwapChain)
        return;
    Windows[Current]->SwapChain->Present(SyncInterval, 0);
}

int TDX11Windows::ResizeAll(bool UseClientSize) {
    for (auto& window : Windows)
        if (gfx::Failed(window->Resize(UseClientSize)))
            return 1;
    return 0;
}

void ResizeDX11(bool UseClientSize) {
    if (!D3D11Context)
        return;
    // The context and the two Current globals hold references to the old views, so all of them
    // must let go before ResizeAll. Afterwards no target is bound until the next BeginFrame.
    D3D11Context->OMSetRenderTargets(nullptr, nullptr);
    CurrentRenderTargetView.reset();
    CurrentDepthStencilView.reset();
    if (DX11Windows)
        DX11Windows->ResizeAll(UseClientSize);
}

void ShutdownDX11() {
    // DXGI requires a swap chain to leave fullscreen before it is released, so this comes ahead of
    // everything else.
    if (DX11Windows)
        for (auto& window : DX11Windows->Windows)
            if (window->SwapChain)
                window->SwapChain->SetFullscreenState(false);
    if (D3D11Context) {
        // Unbinding first drops the context's own references, so that the resets below can really
        // free the objects.
        D3D11Context->ClearState();
        D3D11Context->OMSetBlendState(nullptr, kWindowBlendFactor, kWindowAllSamples);
        D3D11Context->RSSetState(nullptr);
        D3D11Context->OMSetDepthStencilState(nullptr, 0);
        D3D11Context->OMSetRenderTargets(nullptr, nullptr);
    }
    RasterizerSolid.reset();
    RasterizerDepthBiased.reset();
    RasterizerWireframe.reset();
    BlendOpaque.reset();
    BlendAlpha.reset();
    DepthStateGreater.reset();
    CurrentDepthStencilView.reset();
    CurrentRenderTargetView.reset();
    // The context and the device go after the states made from them. The windows keep their swap
    // chains and views until ReleaseDX11Framework drops the window set.
    D3D11Context.reset();
    D3D11Device.reset();
}

// Works on a framework that was only partly started, since ShutdownDX11 tests for null and a reset
// of an empty pointer does nothing. DX11Factory is dropped as well, so the host must set it again
// before the next start.
void ReleaseDX11Framework() {
    ShutdownDX11();
    DX11Windows.reset();
    SelectedAdapter.reset();
    OutputDescs.clear();
    MainWindowHandle = nullptr;
    CurrentViewport = {};
    DX11Factory.reset();
}

namespace {
[[noreturn]] void missing(const platform::TIniFile& Ini, const std::string& Section,
                          const std::string& Key) {
    throw TIniRequiredError("Error reading " + Key + " from " + Section + " section in " +
                            Ini.FileName());
}
} // namespace

float IniReadRequiredFloat(const platform::TIniFile& Ini, const std::string& Section,
                           const std::string& Key) {
    // The default for a missing key, 1.0E38, still fits in a float and lies above the limit tested
    // next, so absence shows up as a value that is too large.
    const float value = static_cast<float>(Ini.ReadFloat(Section, Key, 1.0E38));
    // Written as a negated less-than so that NaN, which fails every comparison, is reported too.
    // Only large positive values are refused; negative ones pass.
    if (!(value < 1.0E37f))
        missing(Ini, Section, Key);
    return value;
}

std::string IniReadRequiredString(const platform::TIniFile& Ini, const std::string& Section,
                                  const std::string& Key) {
    // With an empty default, a key that is absent and one that has no value end in the same error.
    std::string value = Ini.ReadString(Section, Key, "");
    if (value.empty())
        missing(Ini, Section, Key);
    return value;
}
