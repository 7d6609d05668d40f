/*
 * Gives tests a graphics framework without a real device: a recording factory stands behind it and
 * writes the calls it gets to a log. The globals are cleared before and after each test, because
 * the framework, effects and textures live in program-wide variables. A test either starts the
 * parts itself or calls start() for all of them.
 */
#pragma once

#include "engine/D3D11Device.h"
#include "engine/DX11File.h"
#include "engine/EffectDX11File.h"
#include "engine/Textures11.h"
#include "model_editing/core/KxDX11Windows.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/Recording.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Clears every program-wide graphics variable the framework and engine keep.
inline void ResetGraphicsGlobals() {
    // Textures and effects go first, while the device they were made on still exists.
    Textures.reset();
    Effects.reset();
    ReleaseDX11Framework();
    EffectsBaseFolder.clear();
}

inline std::string ReadEffectSourceOfTree() {
    std::ifstream in(std::string(TARVIK_SOURCE_DIR) + "/engine/effects/EffectDX11File.fx",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The framework started on a recording factory with one adapter and a 64 x 48 window.
class RecordingFramework : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphicsGlobals();
        factory = std::make_shared<gfx::RecordingFactory>();
        factory->adapters = {{{"Recorder", 256}, 1}};
        // The log is shared with the factory, so tests can read it and also name calls that shall
        // fail.
        log = factory->log;
        DX11Factory = factory;
    }
    void TearDown() override { ResetGraphicsGlobals(); }

    // Starts the framework, the effect and the texture cache.
    void start() {
        ASSERT_TRUE(InitDX11Windows(&window));
        ASSERT_EQ(InitDX11Device(), gfx::S_Ok);
        install.write("Effects/fx/EffectDX11File.fx", ReadEffectSourceOfTree());
        EffectsBaseFolder = install.str() + "/";
        Effects = std::make_unique<TEffects>();
        Textures = std::make_unique<TTextures11>(EffectsBaseFolder);
        // Start-up calls are dropped, so a test sees only what it causes itself.
        log->clear();
    }

    gfx::OffscreenWindow window{64, 48};
    platform::testing::TempDir install;
    std::shared_ptr<gfx::RecordingFactory> factory;
    std::shared_ptr<gfx::RecordingLog> log;
};
