#pragma once

// Effects: techniques (one GLSL program each) and typed variables whose values live in the
// effect, so they keep them across techniques and frames. A back end compiles the programs
// and uploads the values when a pass is applied.

#include "platform/gfx/Gfx.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gfx {

enum class VariableKind { Invalid, Matrix, Vector, Scalar, Texture2D, TextureCube };

struct VariableDecl {
    std::string name;
    VariableKind kind = VariableKind::Invalid;
    bool clampSampler = false; // textures: clamp to edge instead of wrapping
};
struct TechniqueDecl {
    std::string name, vertexStage, fragmentStage;
};

// Our effect source: a first line "@effect 1", then sections opened by lines starting with "@":
//   @variable <matrix|vector|scalar|texture2d|texturecube> <name> [clamp]
//   @common                 GLSL shared by every stage (VERTEX_STAGE or FRAGMENT_STAGE is
//                           defined; ClipFromD3D(p) maps 0..1 clip depth for GL)
//   @vertex <name>          a vertex stage (GLSL without version or uniforms)
//   @fragment <name>        a fragment stage
//   @technique <name> <vertex stage> <fragment stage>
struct EffectSource {
    std::vector<VariableDecl> variables;
    std::string common;
    std::map<std::string, std::string> vertexStages, fragmentStages;
    std::vector<TechniqueDecl> techniques;
};
struct EffectParseResult {
    std::optional<EffectSource> source;
    std::string error;
};
EffectParseResult ParseEffectSource(const std::string& text);

class EffectVariable {
public:
    EffectVariable() = default;
    explicit EffectVariable(const VariableDecl& d) : decl(d) {}

    bool IsValid() const { return decl.kind != VariableKind::Invalid; }
    // Typed views: the variable itself when its kind fits, else an invalid variable.
    EffectVariable* AsMatrix();
    EffectVariable* AsVector();
    EffectVariable* AsScalar();
    EffectVariable* AsShaderResource();

    void SetMatrix(const float* m16);
    void SetFloatVector(const float* v4);
    void SetFloat(float v);
    void SetResource(std::shared_ptr<ShaderResourceView> view);

    const VariableDecl decl{};
    std::array<float, 16> values{};
    std::shared_ptr<ShaderResourceView> resource;
};

class EffectTechnique;
class EffectPass {
public:
    explicit EffectPass(const EffectTechnique* t) : technique_(t) {}
    bool IsValid() const { return technique_ != nullptr; }
    // An invalid pass applies nothing.
    void Apply(std::uint32_t flags, DeviceContext& context) const;

private:
    const EffectTechnique* technique_;
};

class Effect;
class EffectTechnique {
public:
    EffectTechnique(const Effect* effect, TechniqueDecl d, int index)
        : decl(std::move(d)), index(index), effect_(effect), pass_(effect ? this : nullptr) {}
    EffectTechnique(const EffectTechnique&) = delete;
    EffectTechnique& operator=(const EffectTechnique&) = delete;
    bool IsValid() const { return effect_ != nullptr; }
    // Every technique has one pass; any other index gives an invalid pass.
    const EffectPass* GetPassByIndex(int i) const;
    const Effect* effect() const { return effect_; }

    const TechniqueDecl decl;
    const int index;
    std::shared_ptr<DeviceChild> program; // the back end's compiled program

private:
    const Effect* effect_;
    EffectPass pass_;
};

class Effect {
public:
    explicit Effect(const EffectSource& source);
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Never nullptr: an unknown name gives an invalid object, as the by-name lookups do.
    EffectVariable* GetVariableByName(const std::string& name);
    EffectTechnique* GetTechniqueByName(const std::string& name);

    const EffectSource source;
    std::vector<std::unique_ptr<EffectVariable>> variables;
    std::vector<std::unique_ptr<EffectTechnique>> techniques;

private:
    EffectVariable invalidVariable_;
    EffectTechnique invalidTechnique_{nullptr, {}, -1};
};

} // namespace gfx
