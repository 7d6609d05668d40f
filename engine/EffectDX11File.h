#pragma once

#include "platform/gfx/Effect.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// The shared effect of every model drawn with a device: its techniques and typed variables,
// looked up once by name.

#define TARVIK_EFFECT_TECHNIQUES(X)                                                                \
    X(Render_Solid)                                                                                \
    X(Render_Moving_Flexing)                                                                       \
    X(Render_Solid_SampleShadowMap)                                                                \
    X(Render_Moving_Flexing_SampleShadowMap)                                                       \
    X(Render_Solid_GroundShadow)                                                                   \
    X(Render_Moving_Flexing_GroundShadow)                                                          \
    X(Render_ShadowMap_Solid)                                                                      \
    X(Render_ShadowMap_Moving_Flexing)                                                             \
    X(Render_AirportSurface)                                                                       \
    X(Render_GroundObject)                                                                         \
    X(Render_Canopy)                                                                               \
    X(Render_Lightning)                                                                            \
    X(Render_AnimationPos2x)                                                                       \
    X(Render_ShadowMap_AnimationPos2x)                                                             \
    X(Render_AnimationPos3x)                                                                       \
    X(Render_ShadowMap_AnimationPos3x)                                                             \
    X(Render_AnimationPos4x)                                                                       \
    X(Render_ShadowMap_AnimationPos4x)                                                             \
    X(Render_AnimationPos6x)                                                                       \
    X(Render_ShadowMap_AnimationPos6x)

// (name, typed view)
#define TARVIK_EFFECT_VARIABLES(X)                                                                 \
    X(View, AsMatrix)                                                                              \
    X(Projection, AsMatrix)                                                                        \
    X(ViewProjLight, AsMatrix)                                                                     \
    X(ViewProjLight1, AsMatrix)                                                                    \
    X(World, AsMatrix)                                                                             \
    X(LWMatrix, AsMatrix)                                                                          \
    X(CameraPos, AsVector)                                                                         \
    X(Move, AsMatrix)                                                                              \
    X(LightDir, AsVector)                                                                          \
    X(LightColor, AsVector)                                                                        \
    X(AmbientDir, AsVector)                                                                        \
    X(AmbientColor, AsVector)                                                                      \
    X(FogColor, AsVector)                                                                          \
    X(Flex, AsScalar)                                                                              \
    X(Flutter, AsScalar)                                                                           \
    X(txDiffuse, AsShaderResource)                                                                 \
    X(txDiffuseShadow, AsShaderResource)                                                           \
    X(txDiffuseShadow1, AsShaderResource)                                                          \
    X(txAO, AsShaderResource)                                                                      \
    X(txReflectionOrDetail, AsShaderResource)                                                      \
    X(txCloudShadow, AsShaderResource)                                                             \
    X(NormalOffset, AsScalar)                                                                      \
    X(txCubeMap, AsShaderResource)                                                                 \
    X(MaterialColor, AsVector)                                                                     \
    X(AlphaRef, AsScalar)                                                                          \
    X(ShadeFactor, AsScalar)                                                                       \
    X(SpecularStrength, AsScalar)                                                                  \
    X(SpecularShininess, AsScalar)                                                                 \
    X(EnvironmentalStrength, AsScalar)                                                             \
    X(Weight1, AsScalar)                                                                           \
    X(Weight2, AsScalar)                                                                           \
    X(Weight3, AsScalar)                                                                           \
    X(Weight4, AsScalar)                                                                           \
    X(ShadowMapFactor, AsScalar)                                                                   \
    X(CockpitView, AsScalar)                                                                       \
    X(WrapScale, AsScalar)                                                                         \
    X(ScaleX, AsScalar)                                                                            \
    X(ScaleY, AsScalar)

// The effect source cannot be found, read, parsed or compiled; the message names the file and
// carries the compiler's log.
class TEffectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The install folder with its trailing separator; the effect is read from below it.
extern std::string EffectsBaseFolder;

inline constexpr const char* EffectFileName = "EffectDX11File.fx";

// The .fxc form: every byte of the source changed by its position, and back.
std::string ScrambleEffectSource(std::string_view Plain);
std::string UnscrambleEffectSource(std::string_view Stored);

// The file the effect comes from: base/Effects/fx/EffectDX11File.fx, else
// base/Effects/EffectDX11File.fxc; empty when neither exists.
std::string FindEffectSourceFile(const std::string& Base);
// The plain source of that file (unscrambled for .fxc). Raises TEffectError.
std::string ReadEffectSource(const std::string& FileName);

class TEffectDX11File {
public:
    // Reads and compiles the source on D3D11Device and resolves every handle; raises
    // TEffectError when the file is missing, not our format, does not compile or lacks one.
    TEffectDX11File();
    TEffectDX11File(const TEffectDX11File&) = delete;
    TEffectDX11File& operator=(const TEffectDX11File&) = delete;

    std::shared_ptr<gfx::Effect> Effect;
    std::string SourceFile; // the file the effect was compiled from

#define TARVIK_DECLARE_TECHNIQUE(name) gfx::EffectTechnique* name = nullptr;
    TARVIK_EFFECT_TECHNIQUES(TARVIK_DECLARE_TECHNIQUE)
#undef TARVIK_DECLARE_TECHNIQUE
#define TARVIK_DECLARE_VARIABLE(name, view) gfx::EffectVariable* name = nullptr;
    TARVIK_EFFECT_VARIABLES(TARVIK_DECLARE_VARIABLE)
#undef TARVIK_DECLARE_VARIABLE

private:
    void LoadEffectSource(const std::string& FileName);
};

// Holder of the one shared effect, made on first request.
class TEffects {
public:
    TEffectDX11File& GetEffect();

private:
    std::unique_ptr<TEffectDX11File> Effect;
};

// The program-wide holder; only the model editor creates it.
extern std::unique_ptr<TEffects> Effects;
