#include <gtest/gtest.h>

#include <memory>

#include "CheckFixture.h"
#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/PathKey.h"

namespace checking::testing {
namespace {

struct Scan : ::testing::Test {
    TempDir dir;
    fs::path base = dir.path() / "Base";
    fs::path install = dir.path() / "Install";
    fs::path L = base / "Landscapes/S";

    std::unique_ptr<Harness> harness(int detail = 3) {
        auto h = std::make_unique<Harness>(base.string(), Lang::English, detail);
        h->ctx.installFolder = install.string();
        h->ctx.options.tree = true;
        return h;
    }
};

// Each reference's status code, as the tree shows it.
TEST_F(Scan, ClassifiesEveryKindOfReference) {
    const Bytes some{1};
    writeFile(L / "World/Textures/t.dds", some);
    writeFile(install / "Textures/t.dds", some);
    writeFile(install / "World/Textures/roof.dds", some);
    writeFile(L / "World/Objects/Textures/local.dds", some);
    writeFile(L / "Airports/apt.dds", some);
    writeFile(base / "Landscapes/secret.dds", some); // reachable only by climbing out
    struct Case {
        MeshSpec mesh;
        int kind;
    } cases[] = {
        {{"a", "Landscapes\\S\\World\\Textures\\t.dds"}, 1},
        {{"b", "Landscapes/S/World/Textures/t.dds"}, 1},
        {{"c", "LANDSCAPES\\s\\world\\textures\\T.DDS"}, 1},
        {{"d", "Textures/t.dds"}, 5},
        {{"e", "foo\\t.dds"}, 6},
        {{"f", "World\\Textures\\t.dds"}, 2},
        {{"POLE", "nowhere.dds"}, 1},
        {{"g", "grass.bmp"}, 1},
        {{"roof", ""}, 1},
        {{"h", ""}, 0},
        {{"i", "Textures\\local.dds"}, 1},
        {{"j", "apt.dds"}, 1},
        {{"k", "..\\secret.dds"}, 6},
        {{"l", "/etc/hostname"}, 6},
    };
    std::vector<MeshSpec> meshes;
    for (const auto& c : cases)
        meshes.push_back(c.mesh);
    writeFile(L / "World/Objects/m.c3d", c3d(meshes));

    auto hp = harness();
    Harness& h = *hp;
    h.report.current().file = h.report.addRoot("m");
    Presence(h.ctx, "S", (L / "World/Objects/m.c3d").string());
    const auto& nodes = h.report.nodes();
    ASSERT_EQ(nodes.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(nodes[i + 1].image, cases[i].kind) << cases[i].mesh.name;
    EXPECT_EQ(nodes[0].image, 6);
    EXPECT_EQ(h.report.counter(Counter::Processed), static_cast<int>(std::size(cases)));
    EXPECT_EQ(h.report.counter(Counter::NoTexture), 1);
    EXPECT_EQ(h.report.counter(Counter::Missing), 4);
    EXPECT_EQ(h.report.counter(Counter::Extraneous), 4);
}

TEST_F(Scan, UntexturedFileIsHiddenWithTheErrorsOption) {
    writeFile(L / "Autogen/Textures/x.dds", {1});
    writeFile(L / "Autogen/m.c3d", c3d({{"a", "Textures\\x.dds"}, {"b", ""}}));
    auto hp = harness(1);
    Harness& h = *hp;
    h.ctx.options.errors = true;
    h.report.current().file = h.report.addRoot("m");
    Presence(h.ctx, "S", (L / "Autogen/m.c3d").string());
    EXPECT_EQ(h.report.nodes()[0].image, 0);
    EXPECT_TRUE(h.report.nodes()[0].hidden);
    EXPECT_EQ(h.report.lines().size(), 1u) << "nothing written at Minimum";
}

TEST_F(Scan, UnreadableModelGetsOneLineAndTheScanGoesOn) {
    writeFile(L / "World/Objects/bad.c3d", Bytes{'C', '3', 'D', 1, 0, 0, 0, 0});
    writeFile(L / "World/Objects/model.x", Bytes{'x', 'o', 'f'});
    auto hp = harness(2);
    Harness& h = *hp;
    Presence(h.ctx, "S", (L / "World/Objects/bad.c3d").string());
    Presence(h.ctx, "S", (L / "World/Objects/model.x").string());
    Presence(h.ctx, "S", (L / "World/Objects/gone.c3d").string());
    const auto& lines = h.report.lines();
    // Each readable-or-not file still ends with its summary line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[1].find("unreadable"), std::string::npos);
    EXPECT_EQ(lines[2].rfind(" Present : 0", 0), 0u);
    EXPECT_NE(lines[3].find("not a .c3d file"), std::string::npos);
    EXPECT_EQ(lines[5], "-- Fichier Absent");
    EXPECT_EQ(h.report.counter(Counter::Missing), 1);
}

TEST_F(Scan, PresenceFicCountsEachReferenceOnce) {
    // One reference that names two files of the list: the first in list order gets it.
    const std::string ref = "Landscapes/S/Autogen/x.dds";
    writeFile(L / "Airports" / ref, {1});
    writeFile(L / "Autogen/x.dds", {1});
    writeFile(L / "Autogen/y.dds", {1});
    writeFile(L / "Autogen/m.c3d", c3d({{"a", ref}, {"b", "y.dds"}, {"c", "y.dds"}}));
    auto hp = harness(1);
    Harness& h = *hp;
    for (const auto& p : {L / "Airports" / ref, L / "Autogen/x.dds", L / "Autogen/y.dds"})
        h.usage.textures.push_back({p.string()});
    h.usage.textureHigh = 2;
    h.usage.textures.push_back({});
    PresenceFic(h.ctx, "S", (L / "Autogen/m.c3d").string());
    EXPECT_EQ(h.usage.textures[0].count, 1);
    EXPECT_EQ(h.usage.textures[1].count, 0);
    EXPECT_EQ(h.usage.textures[2].count, 2);
    EXPECT_EQ(h.report.counter(Counter::Used), 2);
}

} // namespace
} // namespace checking::testing
