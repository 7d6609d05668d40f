/*
 * Gives each GL test its own device and context, with targets bound and a viewport over the whole
 * picture, and reads single pixels back. SetUp goes in order of need: application, factory,
 * adapter, device, textures, views, then binding. Derived fixtures run it before their own setup,
 * as they need the device.
 */
#pragma once

#include "platform/gfx/Effect.h"
#include "platform/gfx/GlDevice.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <array>

// An off-screen GL device with a 64 x 64 colour target and a reversed depth target bound.
class GlFixture : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "platform_gfx_tests";
        static char* argv[] = {name, nullptr};
        // SetUp runs for every test, but a process may hold only one application object.
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv); // lives for the process
        factory = gfx::CreateOffscreenGlFactory();
        std::shared_ptr<gfx::Adapter> adapter;
        ASSERT_EQ(factory->EnumAdapters(0, adapter), gfx::S_Ok) << "no OpenGL 3.3 core context";
        ASSERT_EQ(factory->CreateDevice(adapter, device, context), gfx::S_Ok);
        gfx::Texture2DDesc c;
        c.width = c.height = kSize;
        c.format = gfx::Format::R8G8B8A8_UNorm;
        c.bindFlags = gfx::BindRenderTarget | gfx::BindShaderResource;
        ASSERT_EQ(device->CreateTexture2D(c, nullptr, colour), gfx::S_Ok);
        ASSERT_EQ(device->CreateRenderTargetView(colour, rtv), gfx::S_Ok);
        gfx::Texture2DDesc d = c;
        // Typeless storage: the depth view below names the actual depth and stencil format.
        d.format = gfx::Format::R24G8_Typeless;
        d.bindFlags = gfx::BindDepthStencil | gfx::BindShaderResource;
        ASSERT_EQ(device->CreateTexture2D(d, nullptr, depthTexture), gfx::S_Ok);
        ASSERT_EQ(device->CreateDepthStencilView(
                      depthTexture,
                      {gfx::Format::D24_UNorm_S8_UInt, gfx::ViewDimension::Texture2DMS}, dsv),
                  gfx::S_Ok);
        context->OMSetRenderTargets(rtv, dsv);
        context->RSSetViewports({0, 0, float(kSize), float(kSize), 0, 1});
    }

    std::array<std::uint8_t, 4> pixel(int x, int y) {
        const auto p = gfx::ReadTexturePixels(*device, *colour);
        // Rows run from the top, four bytes a pixel: (10, 50) starts at (50 * 64 + 10) * 4 =
        // 12840. Both coordinates must lie in 0..63.
        const std::size_t i = (std::size_t(y) * kSize + x) * 4;
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }

    std::shared_ptr<gfx::Factory> factory;
    std::shared_ptr<gfx::Device> device;
    std::shared_ptr<gfx::DeviceContext> context;
    std::shared_ptr<gfx::Texture2D> colour, depthTexture;
    std::shared_ptr<gfx::RenderTargetView> rtv;
    std::shared_ptr<gfx::DepthStencilView> dsv;
};
