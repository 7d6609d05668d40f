/*
 * Tests effect text parsing, lookup by name, stored variable values and recorded calls, with a
 * recording context and device in place of GL ones. One sample text feeds the parsing test and
 * both Effect tests, while the rejection table brings its own short texts. A parse gives a result
 * whose source is set on success; otherwise its error says what was wrong and where.
 */
#include "platform/gfx/Effect.h"
#include "platform/gfx/Recording.h"

#include <gtest/gtest.h>

namespace {

// Tests index into this text by order of declaration: variable 3 is Picture, variable 4 is Sky and
// technique 1 is Second, so an insertion above them shifts those checks.
const char* kSource = R"(@effect 1
// two techniques share one vertex stage
@variable matrix World
@variable vector Colour
@variable scalar Scale
@variable texture2d Picture clamp
@variable texturecube Sky
@common
float twice(float x) { return 2.0 * x; }
@vertex VS
void main() { gl_Position = vec4(0.0); }
@fragment A
out vec4 c;
void main() { c = Colour; }
@fragment B
out vec4 c;
void main() { c = Colour * Scale; }
@technique First VS A
@technique Second VS B
)";

TEST(EffectSource, ParsesVariablesStagesAndTechniques) {
    const auto r = gfx::ParseEffectSource(kSource);
    // Stops the test on failure, because the lines below dereference r.source.
    ASSERT_TRUE(r.source) << r.error;
    ASSERT_EQ(r.source->variables.size(), 5u);
    EXPECT_EQ(r.source->variables[3].kind, gfx::VariableKind::Texture2D);
    EXPECT_TRUE(r.source->variables[3].clampSampler);
    EXPECT_FALSE(r.source->variables[4].clampSampler);
    ASSERT_EQ(r.source->techniques.size(), 2u);
    EXPECT_EQ(r.source->techniques[1].fragmentStage, "B");
    EXPECT_NE(r.source->common.find("twice"), std::string::npos);
}

TEST(EffectSource, RejectsWhatIsNotOurFormat) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "empty"},
        {"technique10 Render { pass P0 {} }\n", "line 1: not an effect source"},
        {"@effect 1\n@variable float X\n", "line 2: expected @variable"},
        {"@effect 1\n@variable scalar X\n@variable vector X\n",
         "line 3: variable X declared twice"},
        {"@effect 1\n@technique T VS PS\n", "technique T: no vertex stage VS"},
        {"@effect 1\n@vertex VS\n@technique T VS PS\n", "technique T: no fragment stage PS"},
        {"@effect 1\nfloat stray;\n", "line 2: text outside a section"},
        {"@effect 1\n@include other\n", "line 2: unknown directive @include"},
        {"@effect 1\n@vertex A\n@vertex A\n", "line 3: stage A defined twice"},
    };
    for (const auto& c : cases) {
        const auto r = gfx::ParseEffectSource(c.text);
        EXPECT_FALSE(r.source) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << " gave " << r.error;
    }
}

TEST(Effect, UnknownNamesGiveInvalidHandlesThatDoNothing) {
    gfx::Effect e(*gfx::ParseEffectSource(kSource).source);
    // A failed lookup still gives a pointer that can be followed, so callers may chain calls and
    // ask IsValid at the end.
    auto* missing = e.GetVariableByName("Nope");
    EXPECT_FALSE(missing->IsValid());
    missing->AsScalar()->SetFloat(3); // harmless
    EXPECT_FALSE(e.GetTechniqueByName("Nope")->IsValid());
    EXPECT_FALSE(e.GetTechniqueByName("Nope")->GetPassByIndex(0)->IsValid());
    // First has a single pass, so index 1 is already past its end.
    EXPECT_FALSE(e.GetTechniqueByName("First")->GetPassByIndex(1)->IsValid());
    // A typed view of the wrong kind is invalid too, and does not write the variable.
    auto* colour = e.GetVariableByName("Colour");
    EXPECT_TRUE(colour->AsVector()->IsValid());
    EXPECT_FALSE(colour->AsMatrix()->IsValid());
    colour->AsScalar()->SetFloat(7);
    // Still the starting zero: the 7 written through the scalar view of a vector was dropped.
    EXPECT_EQ(colour->values[0], 0.0f);
}

TEST(Effect, ValuesStayAcrossTechniquesAndApplies) {
    auto log = std::make_shared<gfx::RecordingLog>();
    gfx::RecordingContext context(log);
    gfx::Effect e(*gfx::ParseEffectSource(kSource).source);
    e.GetVariableByName("Scale")->AsScalar()->SetFloat(0.25f);
    e.GetTechniqueByName("First")->GetPassByIndex(0)->Apply(0, context);
    e.GetTechniqueByName("Second")->GetPassByIndex(0)->Apply(0, context);
    ASSERT_EQ(log->texts(), (std::vector<std::string>{"Apply First", "Apply Second"}));
    // Event 1 is the apply of Second. Scale was set before First was applied, so 0.25 here shows
    // that an apply does not reset it.
    EXPECT_EQ(log->events[1].values.at("Scale")[0], 0.25f);
}

TEST(RecordingDevice, FailingCallLeavesNoObject) {
    auto log = std::make_shared<gfx::RecordingLog>();
    gfx::RecordingDevice device(log);
    log->failing = {"CreateBuffer", "CreateTexture2D"};
    // Starts out non-null on purpose: the null check below then proves that the failing call
    // cleared it.
    std::shared_ptr<gfx::Buffer> buffer = std::make_shared<gfx::Buffer>(gfx::BufferDesc{});
    EXPECT_EQ(
        device.CreateBuffer({32, gfx::Usage::Default, gfx::BindVertexBuffer}, nullptr, buffer),
        gfx::E_Fail);
    EXPECT_EQ(buffer, nullptr);
    std::shared_ptr<gfx::Texture2D> texture;
    gfx::Texture2DDesc d;
    d.width = d.height = 4;
    EXPECT_EQ(device.CreateTexture2D(d, nullptr, texture), gfx::E_Fail);
    EXPECT_EQ(texture, nullptr);
}

} // namespace
