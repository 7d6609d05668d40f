/*
 * Builds TEffectDX11File from effect sources written into a temporary install folder and checks
 * which file is chosen, what gets bound and how a failure is reported. A test first writes a plain
 * or scrambled source, then constructs the effect, since the constructor does the searching,
 * reading and binding. Results are read from SourceFile, Effect and the bound members. Failures
 * arrive as TEffectError, whose text is examined.
 */
#include "RecordingDeviceFixture.h"

namespace {

using EffectDX11File = RecordingDeviceFixture;

TEST_F(EffectDX11File, ScrambleIsUndoneFromTheBytesAlone) {
    const std::string plain = effectSource();
    const std::string stored = ScrambleEffectSource(plain);
    EXPECT_EQ(stored.size(), plain.size());
    // A technique name must not be readable in the stored text.
    EXPECT_EQ(stored.find("Render_Solid"), std::string::npos);
    EXPECT_EQ(UnscrambleEffectSource(stored), plain);
    // Covers each possible byte value, including zero and those above 127, so the scrambling may
    // not assume printable text or stop at a zero byte.
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    EXPECT_EQ(UnscrambleEffectSource(ScrambleEffectSource(bytes)), bytes);
}

TEST_F(EffectDX11File, EveryTechniqueAndVariableResolvesAndShadeFactorIsOne) {
    installEffectSource();
    TEffectDX11File effect;
// The list macro applies this check to each name it holds, so a technique added to the list is
// tested without a change here. The pointer is tested first because IsValid is called through it.
#define CHECK_TECHNIQUE(name) EXPECT_TRUE(effect.name&& effect.name->IsValid()) << #name;
    TARVIK_EFFECT_TECHNIQUES(CHECK_TECHNIQUE)
#undef CHECK_TECHNIQUE
#define CHECK_VARIABLE(name, view)                                                                 \
    EXPECT_TRUE(effect.name&& effect.name->view()->IsValid()) << #name;
    TARVIK_EFFECT_VARIABLES(CHECK_VARIABLE)
#undef CHECK_VARIABLE
    EXPECT_EQ(effect.ShadeFactor->values[0], 1.0f);
}

TEST_F(EffectDX11File, PlainSourceWinsOverScrambledOne) {
    installEffectSource();
    // This source declares no technique, so choosing it by mistake would also fail on
    // Render_Solid.
    install.write("Effects/EffectDX11File.fxc", ScrambleEffectSource("@effect 1\n"));
    TEffectDX11File effect;
    EXPECT_NE(effect.SourceFile.find("/Effects/fx/EffectDX11File.fx"), std::string::npos);
}

// The scrambled file is known by its extension in any letter case, as files copied from
// Windows come.
TEST_F(EffectDX11File, ScrambledSourceAloneGivesTheSameEffect) {
    for (const char* name :
         {"EffectDX11File.fxc", "EffectDX11File.Fxc", "effectdx11file.FXC", "EffectDX11File.fxC"}) {
        install.write(std::string("Effects/") + name, ScrambleEffectSource(effectSource()));
        // Must be constructed before the plain source is installed below, because a plain source
        // takes precedence.
        TEffectDX11File fromFxc;
        EXPECT_NE(fromFxc.SourceFile.find(name), std::string::npos) << fromFxc.SourceFile;
        installEffectSource();
        TEffectDX11File fromFx;
        ASSERT_EQ(fromFx.Effect->variables.size(), fromFxc.Effect->variables.size()) << name;
        ASSERT_EQ(fromFx.Effect->techniques.size(), fromFxc.Effect->techniques.size()) << name;
        EXPECT_EQ(fromFx.Effect->source.common, fromFxc.Effect->source.common) << name;
        EXPECT_EQ(fromFx.Effect->source.fragmentStages, fromFxc.Effect->source.fragmentStages)
            << name;
        // Clears both sources; a plain file left behind would win in the next round and hide the
        // next spelling.
        std::filesystem::remove_all(install.path() / "Effects");
    }
}

TEST_F(EffectDX11File, FoldersAreFoundInAnyLetterCase) {
    install.write("effects/FX/effectdx11file.FX", effectSource());
    EXPECT_NO_THROW(TEffectDX11File());
}

TEST_F(EffectDX11File, FailuresNameTheFileAndTheCause) {
    const struct {
        const char* file;
        std::string text;
        const char* expected;
    } cases[] = {
        {nullptr, "", "Cannot open file"},
        {"Effects/fx/EffectDX11File.fx", "technique11 Render_Solid {}\n", "not an effect source"},
        {"Effects/fx/EffectDX11File.fx", "@effect 1\n@variable scalar View\n",
         "no technique Render_Solid"},
        {"Effects/EffectDX11File.fxc", "@effect 1\n", "does not compile"},
    };
    // Each case gets its own folder, so a file from an earlier case cannot be found. A null file
    // writes nothing and tests the missing source.
    for (const auto& c : cases) {
        platform::testing::TempDir folder;
        EffectsBaseFolder = folder.str() + "/";
        if (c.file)
            folder.write(c.file, c.text); // an .fxc written unscrambled is not our format
        try {
            TEffectDX11File effect;
            ADD_FAILURE() << "no error for " << (c.file ? c.file : "a missing file");
        } catch (const TEffectError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            // This name is also the beginning of EffectDX11File.fxc, so one check serves both
            // extensions.
            EXPECT_NE(what.find("EffectDX11File.fx"), std::string::npos) << what;
        }
    }
}

TEST_F(EffectDX11File, VariableOfTheWrongKindIsRefused) {
    std::string source = effectSource();
    const std::string line = "@variable scalar Flex";
    // If the line were absent, find would give npos and replace would throw std::out_of_range, so
    // the test cannot pass on an unchanged source.
    source.replace(source.find(line), line.size(), "@variable vector Flex");
    install.write("Effects/fx/EffectDX11File.fx", source);
    try {
        TEffectDX11File effect;
        ADD_FAILURE() << "a vector Flex was taken";
    } catch (const TEffectError& e) {
        EXPECT_NE(std::string(e.what()).find("variable Flex"), std::string::npos) << e.what();
    }
}

TEST_F(EffectDX11File, HolderMakesOneEffectOnFirstRequest) {
    installEffectSource();
    TEffects holder;
    TEffectDX11File& first = holder.GetEffect();
    // Equal addresses show that the second request returns the existing effect instead of building
    // another.
    EXPECT_EQ(&holder.GetEffect(), &first);
}

} // namespace
