#pragma once

// The OpenGL 3.3 core back end. Depth is reversed as on the original device: targets are
// cleared to 0.0 and tested with GREATER; with GL 4.5 (or ARB_clip_control) clip space depth
// runs 0..1 as there, else the vertex stage maps it.

#include "platform/gfx/Gfx.h"

#include <cstdint>
#include <string>
#include <vector>

class QOpenGLWidget;

namespace gfx {

// A fixed-size output for off-screen swap chains.
class OffscreenWindow : public OutputWindow {
public:
    OffscreenWindow(int width, int height) : width(width), height(height) {}
    int clientWidth() const override { return width; }
    int clientHeight() const override { return height; }
    int width, height;
};

// Whether a QOpenGLWidget can draw here: the platform composes GL widgets and gives an OpenGL
// 3.3 core context. Otherwise one must not be shown: on Qt's offscreen, minimal and VNC
// platforms, or on a display without GL, the window crashes in its first flush.
bool WidgetGlAvailable();

// One adapter ("OpenGL off-screen") with its own context on an off-screen surface; swap
// chains render into textures and Present does nothing. Empty when no GL 3.3 core context can
// be made (EnumAdapters then finds nothing).
std::shared_ptr<Factory> CreateOffscreenGlFactory();

// Draws into a QOpenGLWidget: the device uses the widget's context (made current as needed)
// and Present copies the back buffer into the widget's framebuffer. Call Present from the
// widget's paintGL.
std::shared_ptr<Factory> CreateWidgetGlFactory(QOpenGLWidget* widget);

// The widget as a swap chain's output window (size in device pixels).
std::unique_ptr<OutputWindow> WidgetOutputWindow(QOpenGLWidget* widget);

// Reads a colour texture of a GL device: RGBA bytes, top row first.
std::vector<std::uint8_t> ReadTexturePixels(Device& device, const Texture2D& texture);
// Reads a depth texture of a GL device as floats, top row first.
std::vector<float> ReadDepthPixels(Device& device, const Texture2D& texture);
// GL_RENDERER and GL_VERSION of a GL device; whether clip control is in use.
std::string GlDescription(Device& device);
bool GlUsesClipControl(Device& device);
// Waits until the GPU has done everything asked so far (for timing).
void GlFinish(Device& device);

} // namespace gfx
