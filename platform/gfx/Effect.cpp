/*
 * Parses effect source text and builds from it the variables and techniques a renderer looks up by
 * name. ParseEffectSource gives an EffectSource or an error with a line number, and the Effect
 * constructor turns the source into objects it owns. The caller narrows a variable by kind and
 * sets its value, then applies pass 0 of a technique, which hands effect and technique to the
 * device context. Failed lookups give invalid objects instead of null, and the setters ignore
 * these, so calls can be chained without checks.
 */
#include "platform/gfx/Effect.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace gfx {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

std::optional<VariableKind> kindOf(const std::string& w) {
    if (w == "matrix")
        return VariableKind::Matrix;
    if (w == "vector")
        return VariableKind::Vector;
    if (w == "scalar")
        return VariableKind::Scalar;
    if (w == "texture2d")
        return VariableKind::Texture2D;
    if (w == "texturecube")
        return VariableKind::TextureCube;
    return std::nullopt;
}

bool isIdentifier(const std::string& w) {
    if (w.empty() || std::isdigit(static_cast<unsigned char>(w[0])))
        return false;
    // The cast matters: isalnum is undefined for the negative values a plain char can have.
    return std::all_of(w.begin(), w.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace

EffectParseResult ParseEffectSource(const std::string& text) {
    EffectParseResult result;
    EffectSource src;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // The section text being filled, or null outside a section. It points into src, so it must not
    // be used once src is moved out.
    std::string* body = nullptr;
    std::set<std::string> names;
    // Leaves result.source empty: it is set only after the last check, so a failed parse gives no
    // partial source.
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        return result;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline keeps the "\r" of CRLF text, which would otherwise end up in the GLSL.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNo == 1) {
            if (words(line) != std::vector<std::string>{"@effect", "1"})
                return fail("not an effect source (first line must be \"@effect 1\")");
            continue;
        }
        if (line.empty() || line[0] != '@') {
            // Inside a section each line is kept as it is, blank lines and comments too, so line
            // counts stay in step with the source. Outside, only blank lines and lines starting
            // with "//" may stand.
            if (body)
                *body += line + "\n";
            else if (!words(line).empty() && line.rfind("//", 0) != 0)
                return fail("text outside a section");
            continue;
        }
        const auto w = words(line);
        // The line starts with "@", so there is at least one word.
        const std::string& directive = w[0];
        if (directive == "@variable") {
            if (w.size() < 3 || w.size() > 4 || !kindOf(w[1]) || !isIdentifier(w[2]) ||
                (w.size() == 4 && w[3] != "clamp"))
                return fail("expected @variable <kind> <name> [clamp]");
            if (!names.insert(w[2]).second)
                return fail("variable " + w[2] + " declared twice");
            src.variables.push_back({w[2], *kindOf(w[1]), w.size() == 4});
            // Closes the open section: text after a one-line directive belongs to nothing and is
            // refused.
            body = nullptr;
        } else if (directive == "@common") {
            // A second @common section appends to the first.
            body = &src.common;
        } else if (directive == "@vertex" || directive == "@fragment") {
            if (w.size() != 2 || !isIdentifier(w[1]))
                return fail("expected " + directive + " <name>");
            auto& stages = directive == "@vertex" ? src.vertexStages : src.fragmentStages;
            if (stages.count(w[1]))
                return fail("stage " + w[1] + " defined twice");
            body = &stages[w[1]];
            *body = "#line " + std::to_string(lineNo + 1) + "\n";
        } else if (directive == "@technique") {
            if (w.size() != 4)
                return fail("expected @technique <name> <vertex stage> <fragment stage>");
            // The stage names are checked after the loop, since a technique may stand before its
            // stages.
            src.techniques.push_back({w[1], w[2], w[3]});
            body = nullptr;
        } else {
            return fail("unknown directive " + directive);
        }
    }
    if (lineNo == 0)
        return fail("empty effect source");
    for (const auto& t : src.techniques) {
        if (!src.vertexStages.count(t.vertexStage))
            return fail("technique " + t.name + ": no vertex stage " + t.vertexStage);
        if (!src.fragmentStages.count(t.fragmentStage))
            return fail("technique " + t.name + ": no fragment stage " + t.fragmentStage);
    }
    result.source = std::move(src);
    return result;
}

// The static object is shared by all mismatched calls. Its const decl keeps it invalid, so the
// setters never change it.
EffectVariable* EffectVariable::AsMatrix() {
    static EffectVariable invalid;
    return decl.kind == VariableKind::Matrix ? this : &invalid;
}
EffectVariable* EffectVariable::AsVector() {
    static EffectVariable invalid;
    return decl.kind == VariableKind::Vector ? this : &invalid;
}
EffectVariable* EffectVariable::AsScalar() {
    static EffectVariable invalid;
    return decl.kind == VariableKind::Scalar ? this : &invalid;
}
EffectVariable* EffectVariable::AsShaderResource() {
    static EffectVariable invalid;
    const bool texture =
        decl.kind == VariableKind::Texture2D || decl.kind == VariableKind::TextureCube;
    return texture ? this : &invalid;
}

// Copies 16 floats in the order given, so m16 need not outlive the call. A variable of another
// kind ignores the call, as in the other setters.
void EffectVariable::SetMatrix(const float* m16) {
    if (decl.kind == VariableKind::Matrix)
        std::copy(m16, m16 + 16, values.begin());
}
void EffectVariable::SetFloatVector(const float* v4) {
    if (decl.kind == VariableKind::Vector)
        std::copy(v4, v4 + 4, values.begin());
}
void EffectVariable::SetFloat(float v) {
    if (decl.kind == VariableKind::Scalar)
        values[0] = v;
}
// The variable shares ownership of the view until another one, or an empty pointer, replaces it.
void EffectVariable::SetResource(std::shared_ptr<ShaderResourceView> view) {
    if (decl.kind == VariableKind::Texture2D || decl.kind == VariableKind::TextureCube)
        resource = std::move(view);
}

// Values must be set before this call, as the context reads them from the effect here. The flags
// are not used.
void EffectPass::Apply(std::uint32_t, DeviceContext& context) const {
    if (technique_)
        context.ApplyEffectPass(*technique_->effect(), *technique_);
}

const EffectPass* EffectTechnique::GetPassByIndex(int i) const {
    static const EffectPass invalid(nullptr);
    return i == 0 && IsValid() ? &pass_ : &invalid;
}

// Techniques keep a pointer to this effect, so it must outlive them and cannot be copied. Their
// index is their position in the source.
Effect::Effect(const EffectSource& s) : source(s) {
    for (const auto& v : source.variables)
        variables.push_back(std::make_unique<EffectVariable>(v));
    int index = 0;
    for (const auto& t : source.techniques)
        techniques.push_back(std::make_unique<EffectTechnique>(this, t, index++));
}

// The effect owns the result, which is valid only as long as the effect itself.
EffectVariable* Effect::GetVariableByName(const std::string& name) {
    for (auto& v : variables)
        if (v->decl.name == name)
            return v.get();
    return &invalidVariable_;
}

// If a name is repeated, the technique declared first is found.
EffectTechnique* Effect::GetTechniqueByName(const std::string& name) {
    for (auto& t : techniques)
        if (t->decl.name == name)
            return t.get();
    return &invalidTechnique_;
}

// The larger side decides: 256 x 64 is halved 8 times to reach 1, giving 9 levels. Odd sizes round
// down, so 5 x 3 goes 5, 2, 1 and gives 3.
int FullMipCount(int width, int height) {
    int levels = 1;
    for (int s = std::max(width, height); s > 1; s /= 2)
        ++levels;
    return levels;
}

} // namespace gfx
