/*
 * These tests build small models in memory, run one operation of TDX11File on each and compare the
 * changed objects or vertices with values worked out by hand or by brute force. They cover the
 * search by name within a LOD group, the visibility switch, the transfer of materials from a C3D
 * file and the per-vertex edge length that OptimizeCloud stores in u. The transfer tests share a
 * fixture that first writes the source file into a temporary folder; the others need no files.
 */
#include "ModelFixtures.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

using platform::testing::TempDir;

TEST(FindObject, SearchesOneGroupWithoutRegardToCase) {
    // Results are indices into the whole model, not places within the group: PanelE is the first
    // object of group 1, yet its index is 3 because group 0 holds objects 0 to 2. Group 2 is there
    // but empty.
    auto m = TriangleModel({{"Hull", "PanelE", "PanelE"}, {"PanelE", "Wing"}, {}});
    const struct {
        const char* name;
        int group, found;
    } cases[] = {
        {"panele", 0, 1}, // the first of two in the group
        {"PANELE", 1, 3}, {"wing", 0, -1}, {"Wing", 1, 4},
        {"Hull", 2, -1},  {"Hull", 3, -1}, // beyond the last group
        {"Hull", -1, -1}, {"Hul", 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->FindObject(c.name, c.group), c.found) << c.name << " in " << c.group;
}

TEST(SetObjectVisible, SwitchesOneObjectAndIgnoresNotFound) {
    auto m = TriangleModel({{"a", "b"}});
    m->SetObjectVisible(1, false);
    EXPECT_TRUE(m->Objects[0].Visible);
    EXPECT_FALSE(m->Objects[1].Visible);
    // The -1 that FindObject returns for a missing name can be passed straight on and changes
    // nothing, while an index past the end, such as 2 of two objects, throws.
    m->SetObjectVisible(-1, false);
    EXPECT_TRUE(m->Objects[0].Visible);
    EXPECT_THROW(m->SetObjectVisible(2, true), std::out_of_range);
}

// The material source as a file of our writer: same names, some in other groups, one name
// twice in a group.
class MaterialTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        auto source = TriangleModel({{"hull", "Wing", "Wing"}, {"Tail"}});
        // One entry for each source object in model order: 0 is hull, 1 and 2 are the two Wings, 3
        // is Tail. The two Wings differ in each value, so a test can tell which copy arrived last.
        const TModelMaterial materials[] = {
            {"src\\hull.dds", {0.1f, 0.2f, 0.3f, 0.4f}, 0.5f, 0.6f, 0.7f},
            {"", {0.9f, 0.8f, 0.7f, 1}, 0.25f, 0.5f, 0.75f},
            {"", {0.2f, 0.2f, 0.2f, 1}, 0.125f, 0.25f, 0.375f},
            {"", {0.3f, 0.3f, 0.3f, 1}, 1, 1, 1},
        };
        for (std::size_t i = 0; i < source->Objects.size(); ++i)
            source->Objects[i].Material = materials[i];
        // A fatal assertion here keeps the test body from running against a source file that was
        // not written.
        ASSERT_TRUE(source->WriteC3DFile((dir.path() / "Source.c3d").string(), false));
    }
    TempDir dir;
};

TEST_F(MaterialTransfer, CopiesValuesOfSameNamedObjectsOfTheSameGroup) {
    auto m = TriangleModel({{"Hull", "Wing", "Canopy"}, {"Wing"}, {"Tail"}});
    m->Objects[0].Material.TextureName = "mine.dds";
    // The colour about to arrive has an alpha of 0.4, so a flag that is still false afterwards
    // shows that the load did not derive it again.
    m->Objects[0].Transparent = false;
    const TModelMaterial canopy = m->Objects[2].Material;
    // The path has no extension although the file on disk is Source.c3d; the load has to find it
    // all the same. The source's "hull" must also match "Hull" here.
    ASSERT_TRUE(m->LoadMaterialsFromC3D((dir.path() / "Source").string()));

    const TModelMaterial& hull = m->Objects[0].Material;
    EXPECT_EQ(hull.Color, (TColorRGBA{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(hull.SpecularStrength, 0.5f);
    EXPECT_EQ(hull.SpecularShininess, 0.6f);
    EXPECT_EQ(hull.EnvironmentalStrength, 0.7f);
    EXPECT_EQ(hull.TextureName, "mine.dds") << "the texture stays";
    EXPECT_FALSE(m->Objects[0].Transparent) << "nothing is recomputed";
    // Two source objects named Wing: the one wing receives both copies, the last wins.
    EXPECT_EQ(m->Objects[1].Material.SpecularStrength, 0.125f);
    EXPECT_EQ(m->Objects[2].Material, canopy) << "no partner";
    EXPECT_EQ(m->Objects[3].Material.Color, (TColorRGBA{1, 1, 1, 1})) << "Wing of group 1";
    EXPECT_EQ(m->Objects[4].Material.Color, (TColorRGBA{1, 1, 1, 1}))
        << "the source's Tail is in group 1, this one in group 2";
}

TEST_F(MaterialTransfer, MissingOrUnreadableSourceChangesNothing) {
    dir.write("Broken.c3d", "C3D\x01"); // ends inside the group count
    for (const char* name : {"Nowhere", "Broken"}) {
        // A fresh model for each name, so a change made by one failed load cannot hide in the next
        // check. White is the colour the fixture gives each object.
        auto m = TriangleModel({{"hull"}});
        EXPECT_FALSE(m->LoadMaterialsFromC3D((dir.path() / name).string())) << name;
        EXPECT_EQ(m->Objects[0].Material.Color, (TColorRGBA{1, 1, 1, 1})) << name;
    }
}

// Each vertex takes the longest edge of the triangles it belongs to.
TEST(OptimizeCloud, EachVertexTakesItsLongestEdge) {
    // Only edges that meet at the vertex count. In the first case the sides are 3, 4 and 5: vertex
    // 0 touches 3 and 4 and gets 4, while the other two both touch the side of 5. Where triangles
    // share an edge the maximum runs over both: vertex 1 has edges of 1, 1.41 and 9 and gets 9.
    const struct {
        const char* name;
        TVertexArray positions;
        TIndexArray indices;
        std::vector<float> u;
    } cases[] = {
        {"one triangle", {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}}, {0, 1, 2}, {4, 5, 5}},
        {"a vertex of no triangle",
         {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {9, 9, 9}},
         {0, 1, 2},
         {4, 5, 5, 0}},
        {"no indices", {{0, 0, 0}, {3, 0, 0}}, {}, {0, 0}},
        {"two triangles sharing an edge",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}},
         {0, 1, 2, 1, 3, 2},
         {1, 9, 10.0498757f, 10.0498757f}},
        {"an incomplete last triangle",
         {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}},
         {0, 1, 2, 0, 1},
         {4, 5, 5}},
        {"a repeated corner is no edge", {{0, 0, 0}, {2, 0, 0}}, {0, 0, 1}, {2, 2}},
    };
    for (const auto& c : cases) {
        TDX11File m(true);
        m.Vertices = c.positions;
        // The starting value differs from all expected results, so a vertex without a triangle
        // passes only if it is really set to 0.
        for (TModelVertex& v : m.Vertices)
            v.u = 77; // overwritten
        m.Indices = c.indices;
        m.OptimizeCloud();
        ASSERT_EQ(m.Vertices.size(), c.u.size()) << c.name;
        for (std::size_t i = 0; i < c.u.size(); ++i)
            EXPECT_FLOAT_EQ(m.Vertices[i].u, c.u[i]) << c.name << " vertex " << i;
    }
}

// 100,000 vertices in a grid of 200,000 triangles: the same answer as the definition, for a
// sample of vertices, and far from the quadratic cost.
TEST(OptimizeCloud, LargeCloudMatchesTheDefinitionQuickly) {
    constexpr int n = 316; // 99,856 vertices
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    TDX11File m(true);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m.Vertices.push_back({i + jitter(random), j + jitter(random), jitter(random)});
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // k is the lower left corner of a cell and k + n32 the vertex above it; both triangles
            // share the diagonal from k to k + n32 + 1. With 315 cells a side that makes 198,450
            // triangles.
            const auto k = std::uint32_t(j * n + i), n32 = std::uint32_t(n);
            m.Indices.insert(m.Indices.end(), {k, k + 1, k + n32 + 1, k, k + n32 + 1, k + n32});
        }
    const TVertexArray before = m.Vertices;
    const auto start = std::chrono::steady_clock::now();
    m.OptimizeCloud();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0) << "well under a second for 100,000 vertices";

    // The step of 997 gives 101 samples, each checked against the whole index list. It is no
    // multiple of the row length 316, so the samples move 49 columns on each time instead of
    // staying in one.
    for (std::size_t v = 0; v < before.size(); v += 997) {
        float best = 0;
        for (std::size_t k = 0; k + 2 < m.Indices.size(); k += 3) {
            const std::uint32_t t[3] = {m.Indices[k], m.Indices[k + 1], m.Indices[k + 2]};
            if (t[0] != v && t[1] != v && t[2] != v)
                continue;
            for (std::uint32_t c : t) {
                if (c == v)
                    continue;
                // Differences and root are taken in double and rounded to float once at the end.
                // The comparison below is exact, so OptimizeCloud has to arrive at the same float,
                // not merely a close one.
                const double dx = double(before[v].x) - before[c].x,
                             dy = double(before[v].y) - before[c].y,
                             dz = double(before[v].z) - before[c].z;
                best = std::max(best, float(std::sqrt(dx * dx + dy * dy + dz * dz)));
            }
        }
        EXPECT_EQ(m.Vertices[v].u, best) << "vertex " << v;
    }
}

} // namespace
