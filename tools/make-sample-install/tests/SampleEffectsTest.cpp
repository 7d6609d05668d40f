/*
 * Checks that the effect source written into an install matches the source tree's copy byte for
 * byte.
 */
#include "tools/make-sample-install/SampleParts.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SampleEffects, InstallCarriesTheTreesEffectSource) {
    platform::testing::TempDir dir;
    sample::writeEffects(dir.path());
    const std::string written = readAll(dir.path() / "Effects/fx/EffectDX11File.fx");
    EXPECT_EQ(written,
              readAll(std::string(TARVIK_SOURCE_DIR) + "/engine/effects/EffectDX11File.fx"));
    // An unreadable file reads as an empty string, so two missing files would compare equal; this
    // start-of-text check rules that out.
    EXPECT_EQ(written.rfind("@effect 1", 0), 0u);
}

} // namespace
