#include <gtest/gtest.h>

#include <QString>
#include <functional>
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
    // The texture usage list of a usage scope over these files, with its spare entry.
    static void useTextures(Harness& h, const std::vector<fs::path>& files) {
        for (const auto& f : files)
            h.usage.textures.push_back({f.string()});
        h.usage.textureHigh = static_cast<int>(files.size()) - 1;
        h.usage.textures.push_back({});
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
    writeFile(L / "World/Textures/up.dds", some);
    writeFile(base / "inside.dds", some);
    writeFile(dir.path() / "outside.dds", some);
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
        // ".." resolved without the disk, never above the base folder; a leading separator
        // joins like any other.
        {{"m", "..\\Textures\\up.dds"}, 1},
        {{"n", "\\Textures\\local.dds"}, 1},
        {{"o", "..\\..\\..\\..\\..\\outside.dds"}, 6},
        {{"p", "..\\..\\..\\..\\inside.dds"}, 1},
        {{"q", "C:\\Textures\\local.dds"}, 6},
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
    EXPECT_EQ(h.report.counter(Counter::Missing), 6);
    EXPECT_EQ(h.report.counter(Counter::Extraneous), 6);
}

// A model scanned again after the base folder moved is looked up from the new base, not from
// where the first scan found its textures.
TEST_F(Scan, ASecondScanAfterTheBaseMovedLooksUpAgain) {
    const fs::path other = dir.path() / "Other";
    fs::create_directories(other);
    writeFile(base / "inside.dds", {1});
    const fs::path model = dir.path() / "Models/m.c3d";
    writeFile(model, c3d({{"a", "inside.dds"}}));
    auto hp = harness();
    Harness& h = *hp;
    Presence(h.ctx, "S", model.string());
    Presence(h.ctx, "S", model.string());
    EXPECT_EQ(h.report.counter(Counter::Missing), 0);
    h.ctx.setBaseDir(other.string());
    Presence(h.ctx, "S", model.string());
    EXPECT_EQ(h.report.counter(Counter::Missing), 1);
}

// Each scan of a model shows where its textures were found by its own lookups: for another
// folder, another landscape, another base folder, or once a file is gone, not the places kept
// from an earlier scan.
TEST_F(Scan, RescansShowThePlacesOfTheirOwnLookups) {
    const fs::path other = dir.path() / "Other";
    for (const fs::path& b : {base, other})
        for (const char* scene : {"S", "T"})
            for (const char* place : {"Airports", "World/Objects"})
                writeFile(b / "Landscapes" / scene / place / "apt.dds", {1});
    for (const char* folder : {"Models", "More"}) {
        writeFile(dir.path() / folder / "Textures/own.dds", {1});
        writeFile(dir.path() / folder / "m.c3d",
                  c3d({{"a", "apt.dds"}, {"b", "Textures\\own.dds"}}));
    }
    const struct {
        fs::path base;
        const char* scene;
        const char* folder;
        bool airportGone; // the airport's copy removed first: the objects' one is found
    } scans[] = {
        {base, "S", "Models", false}, {base, "S", "Models", false},  {base, "S", "More", false},
        {base, "T", "Models", false}, {other, "S", "Models", false}, {other, "S", "Models", true},
    };
    auto hp = harness();
    Harness& h = *hp;
    for (const auto& scan : scans) {
        const fs::path landscape = scan.base / "Landscapes" / scan.scene;
        if (scan.airportGone) {
            fs::remove(landscape / "Airports/apt.dds");
            h.ctx.files.forget();
        }
        if (h.ctx.baseDir() != scan.base.string())
            h.ctx.setBaseDir(scan.base.string());
        h.report.current().file = h.report.addRoot("m");
        const size_t before = h.report.nodes().size();
        Presence(h.ctx, scan.scene, (dir.path() / scan.folder / "m.c3d").string());
        const auto& nodes = h.report.nodes();
        ASSERT_EQ(nodes.size(), before + 2);
        const fs::path apt =
            landscape / (scan.airportGone ? "World/Objects" : "Airports") / "apt.dds";
        EXPECT_EQ(nodes[before].caption, "a == " + apt.string());
        EXPECT_EQ(nodes[before + 1].caption,
                  "b == " + (dir.path() / scan.folder / "Textures/own.dds").string());
    }
    EXPECT_EQ(h.report.counter(Counter::Missing), 0);
}

// What one scan shows: its lines, its tree nodes, every counter and label, its ghost rows.
std::string shown(const Harness& h) {
    std::string out;
    for (const auto& line : h.report.lines())
        out += line + "\n";
    for (size_t i = 0; i < h.report.nodes().size(); ++i) {
        const TreeNode& node = h.report.nodes()[i];
        out += std::string(node.caption) + " [" + std::to_string(node.image) +
               (node.hidden ? " hidden" : "") + "]\n";
    }
    for (int c = 0; c < counterCount; ++c)
        for (Tab tab : {Tab::Text, Tab::Tree})
            out += std::to_string(h.report.counter(static_cast<Counter>(c), tab)) + "/" +
                   std::to_string(h.report.label(static_cast<Counter>(c), tab)) + " ";
    for (const auto& g : h.ghosts.rows())
        out += "\n" + g.c3dFile + " " + std::to_string(g.offset) + " " + g.textureName + " " +
               g.generic + " " + g.autogenFolder;
    return out;
}

// A model scanned again shows what a first scan under the same options, folders, language and
// files shows: what an earlier scan worked out is not shown once any of them changed.
TEST_F(Scan, RescanShowsWhatAFreshScanShows) {
    const fs::path other = dir.path() / "Other";
    const fs::path otherInstall = dir.path() / "OtherInstall";
    const fs::path model = L / "Autogen/m.c3d";
    const auto files = [&] {
        const Bytes some{1};
        for (const fs::path& b : {base, other}) {
            writeFile(b / "Landscapes/S/World/Textures/t.dds", some);
            writeFile(b / "Landscapes/S/Airports/apt.dds", some);
        }
        fs::remove(other / "Landscapes/S/World/Textures/t.dds");
        writeFile(L / "Autogen/Textures/baked_aaaaaa_r1.dds", some);
        writeFile(L / "Autogen/Textures/baked_cccccc_r1.dds", some);
        writeFile(install / "World/Textures/roof.dds", some);
        fs::create_directories(otherInstall);
        writeFile(model, c3d({{"a", "Landscapes\\S\\World\\Textures\\t.dds"},
                              {"b", "Textures\\baked_aaaaaa_r1.dds"},
                              {"c", "Textures\\baked_bbbbbb_r1.dds"},
                              {"d", "foo\\\\x.dds"},
                              {"roof", ""},
                              {"POLE", "x.dds"},
                              {"h", ""},
                              {"j", "apt.dds"}}));
    };
    const auto everyOption = [](Harness& h) {
        h.ctx.options.detail = 3;
        h.ctx.options.hexa = h.ctx.options.fixGhosts = h.ctx.options.errors = true;
        h.ctx.options.expert = h.ctx.options.debugGhosts = true;
    };
    const struct {
        const char* change;
        std::function<void(Harness&)> apply;
        const char* scene = "S";
    } cases[] = {
        {"every option", everyOption},
        {"no tree", [](Harness& h) { h.ctx.options.tree = false; }},
        {"base folder", [&](Harness& h) { h.ctx.setBaseDir(other.string()); }},
        {"install folder", [&](Harness& h) { h.ctx.installFolder = otherInstall.string(); }},
        {"language", [](Harness& h) { h.report.setLang(Lang::French); }},
        {"file gone",
         [&](Harness& h) {
             everyOption(h);
             fs::remove(L / "Autogen/Textures/baked_aaaaaa_r1.dds");
             h.ctx.files.forget();
         }},
        {"scene", [](Harness&) {}, "T"},
    };
    for (const auto& c : cases) {
        files();
        const auto scan = [&](Harness& h, const char* scene) {
            h.report.clearLines();
            h.report.startTree();
            h.report.resetAll();
            h.ghosts.clear();
            h.report.current().file = h.report.addRoot("m");
            Presence(h.ctx, scene, model.string());
        };
        auto again = harness(1);
        scan(*again, "S");
        c.apply(*again);
        scan(*again, c.scene);

        files();
        auto fresh = harness(1);
        c.apply(*fresh);
        scan(*fresh, c.scene);
        EXPECT_EQ(shown(*again), shown(*fresh)) << c.change;
    }
}

// A model shown again shows its objects' captions as first shown; once the tree was cleared
// they are made anew, each model's its own.
TEST_F(Scan, ModelsShownAgainKeepTheirObjectsCaptions) {
    const struct {
        const char* model;
        std::vector<MeshSpec> meshes;
    } models[] = {
        {"one.c3d", {{"m", "t.dds"}, {"ab", "c.dds"}}},
        {"two.c3d", {{"m", "t.dds"}, {"a", "bc.dds"}}},
        {"three.c3d", {{"a", "bc.dds"}, {"abc", ".dds"}, {"m", "t.dds"}}},
    };
    for (const auto& m : models)
        writeFile(L / "Autogen" / m.model, c3d(m.meshes));
    auto hp = harness(1);
    Harness& h = *hp;
    for (const bool cleared : {false, true, false}) {
        if (cleared)
            h.report.startTree();
        for (const auto& m : models) {
            h.report.current().file = h.report.addRoot(m.model);
            const size_t before = h.report.nodes().size();
            Presence(h.ctx, "S", (L / "Autogen" / m.model).string());
            ASSERT_EQ(h.report.nodes().size(), before + m.meshes.size()) << m.model;
            for (size_t i = 0; i < m.meshes.size(); ++i)
                EXPECT_EQ(h.report.nodes()[before + i].caption,
                          m.meshes[i].name + " == " + m.meshes[i].texture)
                    << m.model << " " << i << (cleared ? " after clearing" : "");
        }
    }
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

// The two lookups of the usage count, one after the other: the first in the folders where
// textures are kept, the second from the base folder, each with its own lines; only the second
// moves the Used counter. A reference that each lookup finds in another entry credits both.
TEST_F(Scan, PresenceFicLooksUpInTwoPasses) {
    const std::string ref = "Landscapes/S/Autogen/x.dds";
    const fs::path inAirports = L / "Airports" / ref;
    writeFile(inAirports, {1});
    writeFile(L / "Autogen/x.dds", {1});
    writeFile(L / "Autogen/y.dds", {1});
    writeFile(L / "Autogen/m.c3d", c3d({{"a", ref}, {"b", "y.dds"}, {"c", "y.dds"}}));
    auto hp = harness(3);
    Harness& h = *hp;
    const std::vector<fs::path> list{inAirports, L / "Autogen/x.dds", L / "Autogen/y.dds"};
    useTextures(h, list);
    PresenceFic(h.ctx, "S", (L / "Autogen/m.c3d").string());
    EXPECT_EQ(h.usage.textures[0].count, 1);
    EXPECT_EQ(h.usage.textures[1].count, 1);
    EXPECT_EQ(h.usage.textures[2].count, 2);
    EXPECT_EQ(h.report.counter(Counter::Used), 1);
    const std::string upper = QString::fromStdString(list[1].string()).toUpper().toStdString();
    const std::vector<std::string> lines{
        "",
        "  File found " + list[0].string() + " current occurence = 1",
        "  File found " + list[2].string() + " current occurence = 1",
        "  File found " + list[2].string() + " current occurence = 2",
        "Found object (1 ) = " + upper,
        list[1].string() + " found : 1 times",
    };
    EXPECT_EQ(h.report.lines(), lines);

    // At Standard only the second lookup writes, and only its first line.
    auto standard = harness(2);
    standard->usage = h.usage;
    PresenceFic(standard->ctx, "S", (L / "Autogen/m.c3d").string());
    EXPECT_EQ(standard->report.lines(),
              (std::vector<std::string>{"", "Found object (1 ) = " + upper}));
    EXPECT_EQ(standard->report.counter(Counter::Used), 0) << "the entry had its first use already";
}

// The usage list keeps its answers across checks, each numbering references its own way: a
// second check's answers are its own references', not those the first gave the same numbers.
TEST_F(Scan, PresenceFicAnswersEachCheckForItsOwnReferences) {
    for (const char* name : {"x", "y"}) {
        writeFile(L / "Autogen" / (std::string(name) + ".dds"), {1});
        writeFile(L / "Autogen" / (std::string(name) + ".c3d"),
                  c3d({{"a", std::string(name) + ".dds"}}));
    }
    auto first = harness(1);
    useTextures(*first, {L / "Autogen/x.dds", L / "Autogen/y.dds"});
    PresenceFic(first->ctx, "S", (L / "Autogen/x.c3d").string());
    auto second = harness(1);
    TCheckContext again(second->report, second->work, second->ghosts, first->usage, second->host);
    again.setBaseDir(base.string());
    again.installFolder = install.string();
    PresenceFic(again, "S", (L / "Autogen/y.c3d").string());
    EXPECT_EQ(first->usage.textures[0].count, 1);
    EXPECT_EQ(first->usage.textures[1].count, 1);
}

// The usage count finds references that climb with ".." or start with a separator as the
// scan does, and never counts what lies above the base folder.
TEST_F(Scan, PresenceFicResolvesClimbingReferencesWithinTheBase) {
    writeFile(L / "World/Textures/t.dds", {1});
    writeFile(L / "Autogen/Textures/x.dds", {1});
    writeFile(L / "Autogen/m.c3d",
              c3d({{"a", "..\\World\\Textures\\t.dds"},
                   {"b", "\\Textures\\x.dds"},
                   {"c", "..\\..\\..\\..\\Base\\Landscapes\\S\\Autogen\\Textures\\x.dds"}}));
    auto hp = harness(1);
    Harness& h = *hp;
    useTextures(h, {L / "World/Textures/t.dds", L / "Autogen/Textures/x.dds"});
    PresenceFic(h.ctx, "S", (L / "Autogen/m.c3d").string());
    EXPECT_EQ(h.usage.textures[0].count, 1);
    EXPECT_EQ(h.usage.textures[1].count, 1);
}

} // namespace
} // namespace checking::testing
