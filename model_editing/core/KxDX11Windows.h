#pragma once

#include "engine/D3D11Device.h"
#include "platform/gfx/Gfx.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
class TIniFile;
}

// The model editor's device, its output window and the default pipeline states. Depth is
// reversed everywhere: targets clear to 0.0 and the test keeps the greater value.

// The graphics system the framework starts on (OpenGL in the program, a recording one in
// tests); set by the host before InitDX11Windows.
extern std::shared_ptr<gfx::Factory> DX11Factory;

// One output window: its swap chain, back buffer, depth buffer and viewport.
class TDX11Window {
public:
    gfx::OutputWindow* Handle = nullptr;
    int Width = 0, Height = 0;
    std::shared_ptr<gfx::SwapChain> SwapChain;
    std::shared_ptr<gfx::RenderTargetView> RenderTargetView;
    std::shared_ptr<gfx::Texture2D> DepthTexture;
    std::shared_ptr<gfx::Texture2D> BackBuffer;
    std::shared_ptr<gfx::DepthStencilView> DepthStencilView;
    gfx::Viewport Viewport;

    gfx::HResult CreateSwapChain(int Width, int Height, int SampleCount);
    // On failure no view is kept: a window is either fully bound or not at all.
    gfx::HResult CreateViews();
    gfx::HResult Resize(bool UseClientSize);
    void ReleaseViews();
};

class TDX11Windows {
public:
    explicit TDX11Windows(int Count);
    void SetCurrent(int Index);
    // Binds the current window's targets and viewport; nothing for a window without views.
    void BeginFrame();
    void Present(int SyncInterval);
    // 1 at the first window that fails (the rest are left alone), else 0.
    int ResizeAll(bool UseClientSize);

    int Current = 0;
    std::vector<std::unique_ptr<TDX11Window>> Windows;
};

extern bool EditorMode;
extern std::unique_ptr<TDX11Windows> DX11Windows;
extern gfx::OutputWindow* MainWindowHandle;
extern std::shared_ptr<gfx::Adapter> SelectedAdapter;
extern std::vector<gfx::OutputDesc> OutputDescs;
extern std::shared_ptr<gfx::RenderTargetView> CurrentRenderTargetView;
extern std::shared_ptr<gfx::DepthStencilView> CurrentDepthStencilView;
extern gfx::Viewport CurrentViewport;
extern std::shared_ptr<gfx::DepthStencilState> DepthStateGreater;
extern std::shared_ptr<gfx::RasterizerState> RasterizerSolid, RasterizerDepthBiased,
    RasterizerWireframe;
extern std::shared_ptr<gfx::BlendState> BlendOpaque, BlendAlpha;

// What adapter choice looks at.
struct TAdapterInfo {
    std::uint64_t DedicatedVideoMemory = 0;
    bool HasOutput = false;
};
// The adapter with the most dedicated memory among those with an output (the later one on a
// tie); -1 when none has an output.
int ChooseAdapter(const std::vector<TAdapterInfo>& Adapters);
std::shared_ptr<gfx::Adapter> SelectAdapter();
void EnumerateOutputs(const gfx::Adapter& Adapter, std::vector<gfx::OutputDesc>& List);

// Chooses the adapter and makes the window set with one window on Handle.
bool InitDX11Windows(gfx::OutputWindow* Handle);
// Device, context, swap chains and views, then the default states. A failure after the
// device was made releases it again, so a context exists only for a usable device.
gfx::HResult InitDX11Device();
void SetDefaultRenderStates();
void ResizeDX11(bool UseClientSize);
void ShutdownDX11();
// ShutdownDX11, then the window set, the adapter choice and the graphics system too, so the
// framework can start again on another window (the program's window, or a test's).
void ReleaseDX11Framework();

// Values an instrument file must hold: raise "Error reading <Key> from <Section> section in
// <file>" when missing, empty, not a number or (floats) 1.0E37 or more.
class TIniRequiredError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
float IniReadRequiredFloat(const platform::TIniFile& Ini, const std::string& Section,
                           const std::string& Key);
std::string IniReadRequiredString(const platform::TIniFile& Ini, const std::string& Section,
                                  const std::string& Key);
