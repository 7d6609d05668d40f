#pragma once

#include "platform/gfx/Gfx.h"

#include <memory>

// The program-wide device and its immediate context. Only the model editor's window framework
// fills them; the engine core creates its textures, effect and buffers on them.
extern std::shared_ptr<gfx::Device> D3D11Device;
extern std::shared_ptr<gfx::DeviceContext> D3D11Context;
