// Report lines, tree, counters and ghost rows of every check over the fixture base folder, in
// both languages and at each detail level, against golden files. Set TARVIK_UPDATE_GOLDEN=1 to
// write the golden files again after a deliberate change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "FixtureBase.h"
#include "landscape_checking/core/AirportCheck.h"
#include "landscape_checking/core/InstallationCheck.h"
#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/ObjectListScan.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/UsageCount.h"

namespace checking::testing {
namespace {

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

// The Developer type with every scope ticked, as the window's driver runs it.
void developer(Harness& h, const std::string& scene) {
    TReport& r = h.report;
    TCheckContext& ctx = h.ctx;
    const bool tree = ctx.options.tree;
    auto& slot = r.current();
    r.write("== Developer " + scene);
    if (tree)
        slot.scene = r.addRoot(scene);
    r.write(TextId::ScopeFile, {scene + ".apt"});
    if (tree)
        slot.scope = r.addChild(slot.scene, scene + ".apt");
    const std::string apt = joinPath(ctx.landscape(scene), scene + ".apt");
    if (fs::exists(apt) && !fs::is_directory(apt))
        ChkObjAirports(ctx, scene);
    else
        r.write(TextId::AptMissing, {scene});
    r.write(TextId::ScopeFile, {scene + ".obj"});
    if (tree)
        slot.scope = r.addChild(slot.scene, scene + ".obj");
    ChercheObj(ctx, scene);

    r.resetAll();
    if (ctx.options.fixGhosts)
        ctx.ghosts.clear();
    r.write(TextId::ScopeAutogen);
    if (tree)
        slot.scope = r.addChild(slot.scene, "Autogen");
    const auto autogen = findFiles(joinPath(ctx.landscape(scene), "Autogen"), {".c3d"}, true);
    for (size_t k = 0; k < autogen.size(); ++k) {
        const std::string number = std::to_string(k);
        if (ctx.options.detail > 1)
            r.write(TextId::FileLine, {number, autogen[k]});
        if (tree)
            slot.file = r.addChild(slot.scope, r.tr(TextId::AutogenFileNode, {number, autogen[k]}));
        Presence(ctx, scene, autogen[k]);
    }
    r.write(TextId::ScopeAll);
    const auto all = findFiles(ctx.landscape(scene), {".x", ".cx", ".c3d"}, true);
    r.write(TextId::FoundObjectFiles, {std::to_string(all.size())});
    if (tree)
        slot.scope = r.addChild(slot.scene, r.tr(TextId::AllObjectsNode));
    for (size_t k = 0; k < all.size(); ++k) {
        const std::string number = std::to_string(k);
        if (ctx.options.detail > 1)
            r.write(TextId::FileLine, {number, all[k]});
        if (tree)
            slot.file = r.addChild(slot.scope, r.tr(TextId::FileNode, {number, all[k]}));
        Presence(ctx, scene, all[k]);
    }
    UsageCount(ctx, scene);
}

std::string dump(Harness& h) {
    std::ostringstream out;
    out << "== lines\n";
    for (const auto& line : h.report.lines())
        out << line << "\n";
    out << "== tree\n";
    const auto& nodes = h.report.nodes();
    std::vector<int> depth(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        depth[i] = nodes[i].parent < 0 ? 0 : depth[nodes[i].parent] + 1;
        out << std::string(2 * depth[i], ' ') << nodes[i].caption << " [" << nodes[i].image << "]"
            << (nodes[i].hidden ? " hidden" : "") << "\n";
    }
    out << "== counters\n";
    const char* names[] = {"Processed",  "Present", "NoTexture", "Missing",
                           "Extraneous", "Errors",  "Used",      "Unused"};
    for (int c = 0; c < counterCount; ++c) {
        const auto counter = static_cast<Counter>(c);
        out << names[c] << " " << h.report.counter(counter)
            << " text=" << h.report.label(counter, Tab::Text)
            << " tree=" << h.report.label(counter, Tab::Tree) << "\n";
    }
    out << "== ghosts\n";
    for (const auto& g : h.ghosts.list())
        out << g.landscape << " | " << g.c3dFile << " | " << g.offset << " | " << g.meshIndex
            << " | " << g.textureName << " | " << g.suffix << " | " << g.generic << "\n";
    for (const auto& m : h.host.messages)
        out << "message: " << m << "\n";
    std::string text = out.str();
    text = replaceAll(text, h.work.path(), "<work>/");
    return text;
}

struct Case {
    const char* type;
    Lang lang;
    int detail;
};

std::string caseName(const Case& c) {
    return std::string(c.type) + "_" + langCode(c.lang) + "_" + std::to_string(c.detail);
}

class GoldenReport : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenReport, MatchesGoldenFile) {
    const Case c = GetParam();
    TempDir dir;
    const fs::path base = dir.path() / "Base";
    const fs::path install = dir.path() / "Install";
    buildFixtureBase(base, install);

    Harness h(base.string(), c.lang, c.detail);
    h.ctx.installFolder = install.string();
    h.ctx.options.tree = true;
    h.ctx.options.hexa = true;
    h.ctx.options.fixGhosts = true;
    for (const auto& scene : fixtureScenes()) {
        if (std::string(c.type) == "basic")
            InstallationCheck(h.ctx, scene);
        else
            developer(h, scene);
    }
    std::string text = dump(h);
    text = replaceAll(text, base.string(), "<base>");
    text = replaceAll(text, install.string(), "<install>");

    const std::string golden =
        std::string(TARVIK_SOURCE_DIR) + "/landscape_checking/tests/golden/" + caseName(c) + ".txt";
    if (std::getenv("TARVIK_UPDATE_GOLDEN")) {
        writeText(golden, text);
        GTEST_SKIP() << "written " << golden;
    }
    const Bytes expected = readFile(golden);
    ASSERT_FALSE(expected.empty()) << "no golden file " << golden;
    EXPECT_EQ(std::string(expected.begin(), expected.end()), text) << golden;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const char* type : {"basic", "developer"})
        for (Lang lang : {Lang::French, Lang::English})
            for (int detail : {1, 2, 3})
                cases.push_back({type, lang, detail});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, GoldenReport, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

// The same counts and lines whichever form the base folder is given in.
TEST(GoldenReport, TrailingSeparatorGivesTheSameReport) {
    TempDir dir;
    const fs::path base = dir.path() / "Base";
    buildFixtureBase(base, dir.path() / "Install");
    std::vector<std::string> dumps;
    for (const std::string& form : {base.string(), base.string() + "/", base.string() + "//"}) {
        Harness h(form, Lang::English, 3);
        h.ctx.installFolder = (dir.path() / "Install").string();
        h.ctx.options.tree = true;
        h.ctx.options.hexa = true;
        h.ctx.options.fixGhosts = true;
        for (const auto& scene : fixtureScenes()) {
            InstallationCheck(h.ctx, scene);
            developer(h, scene);
        }
        dumps.push_back(dump(h));
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(dumps[0], dumps[2]);
}

} // namespace
} // namespace checking::testing
