/*
 * These tests check that sorting reorders objects only within their LOD group and leaves group
 * ranges and geometry alone. The first ones call the two sort functions directly on models built
 * in memory. The last two go through TPlane, which also keeps the indices of its named parts, and
 * check that these follow the objects after a C3D load and stay at -1 after an OBJ load.
 */
#include "ModelFixtures.h"

#include "model_editing/core/ModelSort.h"
#include "model_editing/core/Plane.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Names = std::vector<std::string>;

// Which triangle each object draws, by name: a sort moves objects, never their geometry.
std::map<std::string, float> firstVertexX(const TDX11File& m) {
    // The names must be unique, as a later object would overwrite an earlier one of the same name.
    // In a fixture model the value is the object's original index: z0, m0 and a0 give 0, 1 and 2,
    // and must still do so once a0 stands first.
    std::map<std::string, float> where;
    for (const TDX11Object& o : m.Objects)
        where[o.Name] = m.Vertices[m.Indices[o.FirstIndex]].x;
    return where;
}

// Twelve groups of three objects named after their group in reverse order. A sort that
// compared group numbers as text put group 10 and 11 between groups 1 and 2.
TEST(ModelSort, TwelveGroupsEachSortedInPlace) {
    std::vector<Names> groups;
    Names expected;
    for (int g = 0; g < 12; ++g) {
        const std::string n = std::to_string(g);
        groups.push_back({"z" + n, "m" + n, "a" + n});
        expected.insert(expected.end(), {"a" + n, "m" + n, "z" + n});
    }
    // Both sorts share one expected order because none of these names belongs to a special render
    // class, which leaves the name to decide. Each sort gets its own unsorted model.
    for (auto sort : {&SortObjectsByName, &SortObjectsByRenderOrder}) {
        auto m = TriangleModel(groups);
        const auto geometry = firstVertexX(*m);
        const auto lods = m->LODGroups;
        sort(*m);
        EXPECT_EQ(ObjectNames(*m), expected);
        EXPECT_EQ(m->LODGroups, lods);
        // Each group has three objects, so objects 30 to 32 must still carry group 10.
        for (std::size_t i = 0; i < m->Objects.size(); ++i)
            EXPECT_EQ(m->Objects[i].LODGroup, int(i / 3)) << m->Objects[i].Name;
        EXPECT_EQ(firstVertexX(*m), geometry);
    }
}

// Case matters only between names that are otherwise equal: aileron comes before Body, but wing
// before Wing. The render classes do look at case, so canopye sorts among the ordinary objects
// while CanopyE goes last. Within a class the name decides, as with DVpanel before DVpanel_P2.
TEST(ModelSort, OrdersAndTheirTies) {
    const struct {
        const char* name;
        std::vector<int> (*sort)(TDX11File&);
        Names before, after;
    } cases[] = {
        {"names: symbols, digits, letters, lower case first",
         &SortObjectsByName,
         {"Wing", "wing", "Body", "aileron", "2nd", "_x"},
         {"_x", "2nd", "aileron", "Body", "wing", "Wing"}},
        {"render order classes",
         &SortObjectsByRenderOrder,
         {"CanopyE", "HeadLenses", "Hull", "DVpanel_P2", "Aileron", "canopye", "HeadLenses_P2",
          "DVpanel"},
         {"Aileron", "canopye", "Hull", "HeadLenses", "HeadLenses_P2", "DVpanel", "DVpanel_P2",
          "CanopyE"}},
    };
    for (const auto& c : cases) {
        auto m = TriangleModel({c.before});
        c.sort(*m);
        EXPECT_EQ(ObjectNames(*m), c.after) << c.name;
    }
}

TEST(ModelSort, ObjectsOfNoGroupKeepTheirPlaces) {
    auto m = TriangleModel({{"d", "c"}, {"b", "a"}});
    // A group is its first object and its count, so this one covers objects 2 and 3. Only b and a
    // change places; d and c would too if they were taken for a group.
    m->LODGroups = {{2, 2}}; // the first two objects belong to no group
    SortObjectsByName(*m);
    EXPECT_EQ(ObjectNames(*m), (Names{"d", "c", "a", "b"}));
}

TEST(ModelSort, PlanePartsFollowTheirObjects) {
    platform::testing::TempDir dir;
    auto m = TriangleModel({{"Wing", "PanelE", "CanopyE", "Aaa", "PanelI"}, {"CanopyI"}});
    ASSERT_TRUE(m->WriteC3DFile((dir.path() / "Plane.c3d").string(), false));
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.Load((dir.path() / "Plane.c3d").string(), false));
    // CanopyI exists as object 5 but lies in group 1, hence the -1.
    EXPECT_EQ((std::array{plane.PanelE, plane.PanelI, plane.CanopyI, plane.CanopyE}),
              (std::array{1, 4, -1, 2}))
        << "only LOD group 0 is searched";
    plane.SortByName();
    EXPECT_EQ(ObjectNames(*plane.Model),
              (Names{"Aaa", "CanopyE", "PanelE", "PanelI", "Wing", "CanopyI"}));
    EXPECT_EQ((std::array{plane.PanelE, plane.PanelI, plane.CanopyI, plane.CanopyE}),
              (std::array{2, 3, -1, 1}));
    // This sort starts from the order by name. CanopyE moves to the end of its own group, which is
    // index 4, and not past CanopyI at 5.
    plane.SortByRenderOrder();
    EXPECT_EQ(plane.CanopyE, 4);
}

// An OBJ model has no parts: a sort leaves every part index at -1, so an object named like a
// part is never hidden by the view.
TEST(ModelSort, AnObjModelKeepsNoPartsAfterASort) {
    platform::testing::TempDir dir;
    // PanelI and CanopyE are names the C3D test above finds as parts, so a sort that searched for
    // parts here would give indices other than -1.
    const auto obj = dir.write("panel.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                            "o Wing\nf 1// 2// 3//\n"
                                            "o PanelI\nf 1// 3// 2//\n"
                                            "o CanopyE\nf 2// 1// 3//\n");
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.LoadOBJ({obj.string()}, true));
    // The second sort runs on the model the first one has already sorted.
    for (void (TPlane::*sort)() : {&TPlane::SortByName, &TPlane::SortByRenderOrder}) {
        (plane.*sort)();
        EXPECT_EQ((std::array{plane.PanelE, plane.PanelI, plane.CanopyI, plane.CanopyE}),
                  (std::array{-1, -1, -1, -1}));
    }
}

} // namespace
