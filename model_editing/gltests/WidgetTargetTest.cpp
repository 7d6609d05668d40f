/*
 * Runs the graphics framework on the GL context of a real widget and reads its pixels back. The
 * view makes the factory, window and device when Qt initialises GL, then clears and presents in
 * each paint, and the test grabs a frame on either side of a resize. The framework's state is
 * global, so the device is shut down while the view still exists.
 */
#include "GlApplication.h"
#include "engine/D3D11Device.h"
#include "model_editing/core/KxDX11Windows.h"
#include "platform/gfx/GlDevice.h"

#include <QOpenGLWidget>
#include <gtest/gtest.h>

// The framework drawing into a QOpenGLWidget the way the editor's 3-D view hosts it.

namespace {

class View : public QOpenGLWidget {
public:
    std::unique_ptr<gfx::OutputWindow> output;
    bool started = false;
    gfx::DeviceContext::Color colour{1, 0, 0, 1};

protected:
    void initializeGL() override {
        DX11Factory = gfx::CreateWidgetGlFactory(this);
        output = gfx::WidgetOutputWindow(this);
        started = InitDX11Windows(output.get()) && InitDX11Device() == gfx::S_Ok;
    }
    void resizeGL(int, int) override { ResizeDX11(true); }
    void paintGL() override {
        if (!D3D11Context)
            return;
        DX11Windows->SetCurrent(0);
        DX11Windows->BeginFrame();
        D3D11Context->ClearRenderTargetView(CurrentRenderTargetView, colour);
        D3D11Context->ClearDepthStencilView(CurrentDepthStencilView, gfx::ClearDepth, 0, 0);
        DX11Windows->Present(0);
    }
};

TEST(WidgetTarget, FramesAndResizesReachTheWidget) {
    EnsureGlApplication();
    {
        View view;
        view.resize(80, 60);
        view.show();
        const QImage first = view.grabFramebuffer();
        ASSERT_TRUE(view.started) << "device on the widget's context";
        EXPECT_EQ(first.pixelColor(40, 30), QColor(255, 0, 0));
        // The point (110, 80) checked below lies outside the first 80 x 60 frame, so green there
        // needs a buffer of the new size.
        view.resize(120, 90);
        view.colour = {0, 1, 0, 1};
        const QImage second = view.grabFramebuffer();
        EXPECT_EQ(second.size(), QSize(120, 90) * view.devicePixelRatio());
        EXPECT_EQ(second.pixelColor(110, 80), QColor(0, 255, 0))
            << "the resized buffer covers the view";
        ShutdownDX11();
    }
    // ShutdownDX11 leaves the windows and the factory in place, so they are released here.
    DX11Windows.reset();
    DX11Factory.reset();
}

} // namespace
