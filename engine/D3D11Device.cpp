/*
 * Defines the two shared graphics pointers, null until other code assigns them.
 */
#include "engine/D3D11Device.h"

std::shared_ptr<gfx::Device> D3D11Device;
std::shared_ptr<gfx::DeviceContext> D3D11Context;
