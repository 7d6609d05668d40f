#pragma once

#include "engine/D3D11Device.h"
#include "engine/EffectDX11File.h"
#include "engine/Textures11.h"
#include "platform/gfx/Recording.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// The program-wide device, context and effect folder set to a recording device and a fresh
// install folder holding our effect source; all reset afterwards.
class RecordingDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_shared<gfx::RecordingLog>();
        device = std::make_shared<gfx::RecordingDevice>(log);
        D3D11Device = device;
        D3D11Context = std::make_shared<gfx::RecordingContext>(log);
        EffectsBaseFolder = install.str() + "/";
    }
    void TearDown() override {
        Textures.reset();
        Effects.reset();
        D3D11Device.reset();
        D3D11Context.reset();
        EffectsBaseFolder.clear();
    }

    static std::string effectSource() {
        std::ifstream in(std::string(TARVIK_SOURCE_DIR) + "/engine/effects/EffectDX11File.fx",
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void installEffectSource() { install.write("Effects/fx/EffectDX11File.fx", effectSource()); }

    platform::testing::TempDir install;
    std::shared_ptr<gfx::RecordingLog> log;
    std::shared_ptr<gfx::RecordingDevice> device;
};
