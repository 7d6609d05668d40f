/*
 * Tests the tools that pick, move, turn, retype, erase and place objects on the map, together with
 * the calibration points. A test fills the landscape's object list, calls a tool with pixel
 * positions, and then reads the list, the selection and the number of redraws. Two kinds of
 * selection run through it all: the Selected flag, which many objects can carry, and the
 * SelectedObject pointer with its SelectedMesh, which stands for one. Several tools act on
 * SelectedObject alone when it is set and on the flagged objects otherwise. The brush takes its
 * random numbers from lists that the test fills beforehand.
 */
#include "ToolFixture.h"
#include "engine/KxMathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace {

using fixture::GridHeight;

// An object to put at (x, y) metres; in the fixture's view pixel (320, 320) is (1920, 1920) and
// a pixel is 3 m.
struct Placed {
    const char* type;
    double x, y;
    float scale = 1;
    bool selected = false;
};

struct ObjectTools : fixture::ToolFixture, ::testing::Test {
    // Open() can run here because the ToolFixture base is built before the members; land is also
    // destroyed before that base.
    std::unique_ptr<TLandscape> land = Open();

    // Replaces the fixture's objects by these.
    void Put(const std::vector<Placed>& objects) {
        land->Objects->DeleteIf([](const TPlacedObject&) { return true; });
        for (const Placed& p : objects)
            land->Objects->AddObject({float(p.x), float(p.y), 0}, p.type, p.scale, 0).Selected =
                p.selected;
        // The count starts from 0 here, so a test sees only the redraws of its own calls.
        renderer.draws = 0;
    }
    TPlacedObject& Object(std::size_t i) { return (*land->Objects)[i]; }
    // The index is -1 when no object is selected, which the picking cases use as their "none".
    int SelectedIndex() const { return land->Objects->IndexOf(land->SelectedObject); }
    std::set<int> Flagged() {
        std::set<int> flagged;
        for (std::size_t i = 0; i < land->Objects->Count(); ++i)
            if (Object(i).Selected)
                flagged.insert(int(i));
        return flagged;
    }
};

TEST_F(ObjectTools, PickTakesTheFirstObjectStrictlyInsideItsRadius) {
    // A house's pick radius is 13 m at scale 1 (half the diagonal of its 6 x 8 x 24 box).
    const struct {
        // Distances are measured from the object's position: 1933 - 1920 = 13 is not inside 13,
        // while at scale 2 the radius is 26 and a house 25 m away is hit. Of two hits the list
        // order decides, not the distance: the mast wins although the house lies right under the
        // pick point.
        const char* what;
        std::vector<Placed> objects; // around the pick point (1920, 1920)
        int picked;                  // -1: none
    } cases[] = {
        {"exactly at the radius", {{"House", 1933, 1920}}, -1},
        {"just inside", {{"House", 1932.5, 1920}}, 0},
        {"scale widens the radius", {{"House", 1920, 1945, 2}}, 0},
        {"a type the catalogue lacks has no radius", {{"Shed", 1920, 1920}}, -1},
        {"two overlapping: the earlier one", {{"Mast", 1921, 1920}, {"House", 1920, 1920}}, 0},
        {"passing a miss on the way", {{"House", 2100, 1920}, {"House", 1925, 1920}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.objects);
        // An old selection and an old rectangle corner are planted so that a miss, too, must be
        // seen to clear them.
        land->SelectedObject = &Object(0); // an earlier pick
        land->SelectionCorner1[0] = 5;
        land->SelectObjectAt(320, 320);
        EXPECT_EQ(SelectedIndex(), c.picked);
        EXPECT_EQ(Flagged(), c.picked < 0 ? std::set<int>{} : std::set<int>{c.picked});
        if (c.picked >= 0) {
            ASSERT_TRUE(land->SelectedMesh);
            EXPECT_EQ(land->SelectedMesh->Vertices.size(), 8u);
        }
        EXPECT_EQ(land->SelectionCorner1[0], 0);
        EXPECT_EQ(renderer.draws, 1);
    }
}

TEST_F(ObjectTools, PickOnAnEmptyListDoesNothing) {
    Put({});
    // Unlike a miss among existing objects, a pick on an empty list leaves the rectangle as it was
    // and draws nothing.
    land->SelectionCorner1[0] = 5;
    land->SelectObjectAt(320, 320);
    EXPECT_EQ(land->SelectionCorner1[0], 5);
    EXPECT_EQ(renderer.draws, 0);
}

TEST(PointInBox, EdgesBelongToTheBoxAndCornersAreSingles) {
    // The two corners may be any opposite pair: {10, 0} and {0, 10} span the same box as {0, 0}
    // and {10, 10}. Each case ends with whether the point belongs to it.
    const struct {
        const char* what;
        float x, y;
        double c1[2], c2[2];
        bool inside;
    } cases[] = {
        {"lowest corner", 0, 0, {0, 0}, {10, 10}, true},
        {"highest corner", 10, 10, {0, 0}, {10, 10}, true},
        {"corners given the other way round", 0, 10, {10, 10}, {0, 0}, true},
        {"on an edge", 5, 10, {10, 0}, {0, 10}, true},
        {"just beyond an edge", 10.001f, 5, {0, 0}, {10, 10}, false},
        {"below", 5, -0.001f, {0, 0}, {10, 10}, false},
        // 0.1 as a Single lies above 0.1 as a Double: inside only because the corner is a Single.
        {"a corner that is no Single", 0.1f, 0.1f, {0, 0}, {0.1, 0.1}, true},
        {"an empty box", 0, 0, {0, 0}, {0, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TLandscape::PointInBox(c.x, c.y, c.c1, c.c2), c.inside) << c.what;
}

TEST_F(ObjectTools, RubberBandCatchesWhatLiesOnItsEdges) {
    // Pixels (300, 300) and (340, 330) are the points (1980, 1980) and (1860, 1890).
    Put({{"House", 1980, 1950},
         {"House", 1860, 1890},
         {"House", 1980.5, 1950},
         {"Mast", 1920, 1889},
         {"Mast", 1920, 1920},
         {"House", 100, 100, 1, true}});
    land->SelectObjectsInRect({300, 300}, {340, 330});
    EXPECT_EQ(Flagged(), (std::set<int>{0, 1, 4}));
    EXPECT_EQ(land->SelectionCount, 3);
    EXPECT_EQ(land->SelectedObject, nullptr);
    EXPECT_EQ(land->SelectionCorner1[0], 1980);
    EXPECT_EQ(land->SelectionCorner2[1], 1890);
    EXPECT_EQ(renderer.draws, 1);

    // Exactly one caught becomes the selected object, with its model.
    land->SelectObjectsInRect({300, 300}, {320, 320});
    EXPECT_EQ(Flagged(), (std::set<int>{0, 4}));
    EXPECT_EQ(land->SelectedObject, nullptr);
    land->SelectObjectsInRect({320, 320}, {320, 320});
    EXPECT_EQ(SelectedIndex(), 4);
    EXPECT_EQ(Flagged(), (std::set<int>{4}));
    ASSERT_TRUE(land->SelectedMesh);
    EXPECT_FLOAT_EQ(land->SelectedMesh->Vertices[7].z, 40); // the mast's model

    // A filter in capitals skips the other types and clears their flags.
    land->NameFilter = "HOUSE";
    land->SelectObjectsInRect({300, 300}, {340, 330});
    EXPECT_EQ(Flagged(), (std::set<int>{0, 1}));
    EXPECT_EQ(land->SelectionCount, 2);

    land->ClearSelectionRect();
    EXPECT_EQ(land->SelectionCorner1[0], 0);
    EXPECT_EQ(land->SelectionCorner2[1], 0);
}

TEST_F(ObjectTools, DuplicateThenMoveLeavesTheSourcesWhereTheyWere) {
    Put({{"House", 1900, 1900, 1.5, true}, {"Mast", 1950, 1900, 2, true}, {"House", 2000, 2000}});
    // Heading, height and colour get values that a newly made object of the type would not have,
    // so a copy built afresh from the catalogue would be noticed.
    Object(0).Heading = 0.5f;
    Object(0).Position.z = 77;
    Object(1).Color = 0x123456; // not the catalogue's colour: the copy keeps it
    land->SelectedObject = &Object(0);
    land->DuplicateSelection();
    ASSERT_EQ(land->Objects->Count(), 5u);
    // The copies go to the end of the list in the order of their sources, 0 to 3 and 1 to 4, and
    // take over the flags. SelectedObject must still be the source at index 0 although the list
    // has grown.
    EXPECT_EQ(Flagged(), (std::set<int>{3, 4}));
    EXPECT_EQ(SelectedIndex(), 0);
    for (int source : {0, 1}) {
        const TPlacedObject &a = Object(source), &b = Object(source + 3);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Position, a.Position);
        EXPECT_EQ(b.Scale, a.Scale);
        EXPECT_EQ(b.Heading, a.Heading);
        EXPECT_EQ(b.BoundsMax, a.BoundsMax);
        EXPECT_EQ(b.Radius, a.Radius);
        EXPECT_EQ(b.Color, a.Color);
    }

    // Pixel (320, 320) to (310, 330) is 30 m towards +x and 30 m towards -y.
    land->MoveSelection({320, 320}, 310, 330);
    EXPECT_EQ(Object(0).Position, (TVector3{1900, 1900, 77}));
    EXPECT_EQ(Object(1).Position, (TVector3{1950, 1900, 0}));
    EXPECT_EQ(Object(3).Position, (TVector3{1930, 1870, 77}));
    EXPECT_EQ(Object(4).Position, (TVector3{1980, 1870, 0}));
    EXPECT_EQ(Object(2).Position, (TVector3{2000, 2000, 0}));
}

TEST_F(ObjectTools, TurningAGroupTurnsItAboutItsMeanPosition) {
    Put({{"House", 2100, 2000, 1, true}, {"Mast", 1900, 2000, 1, true}, {"House", 5, 5}});
    Object(1).Heading = 1;
    // The arguments are the slider's new and former values in degrees, so the group turns by 100 -
    // 10 = 90. The house 100 m east of the mean point ends 100 m north of it, and 90 degrees are
    // added to each heading.
    land->RotateSelection(100, 10);
    // 90 degrees about (2000, 2000), counter-clockwise seen from above with x to the east.
    EXPECT_NEAR(Object(0).Position.x, 2000, 1e-3);
    EXPECT_NEAR(Object(0).Position.y, 2100, 1e-3);
    EXPECT_NEAR(Object(1).Position.x, 2000, 1e-3);
    EXPECT_NEAR(Object(1).Position.y, 1900, 1e-3);
    EXPECT_NEAR(Object(0).Heading, KxPi / 2, 1e-6);
    EXPECT_NEAR(Object(1).Heading, 1 + KxPi / 2, 1e-6);
    EXPECT_EQ(Object(2).Position, (TVector3{5, 5, 0}));

    // The selected object alone takes the slider's heading.
    land->SelectedObject = &Object(2);
    land->RotateSelection(30, 100);
    EXPECT_FLOAT_EQ(Object(2).Heading, DegToRad(30));
    EXPECT_NEAR(Object(0).Heading, KxPi / 2, 1e-6);

    // Nothing flagged and nothing selected: nothing moves.
    land->SelectedObject = nullptr;
    for (std::size_t i = 0; i < 3; ++i)
        Object(i).Selected = false;
    const TVector3 before = Object(0).Position;
    land->RotateSelection(200, 10);
    EXPECT_EQ(Object(0).Position, before);
}

TEST_F(ObjectTools, SinglePlacementTakesTheSettingsAndTheTerrainHeight) {
    Put({{"Mast", 5, 5, 1, true}});
    land->SelectedObject = &Object(0);
    // This call must come before SetObjectType, as it shows that without a type neither the list
    // nor the picture changes.
    land->PlaceObjects(330, 310, false);
    EXPECT_EQ(land->Objects->Count(), 1u) << "no type chosen: nothing placed";
    EXPECT_EQ(renderer.draws, 0);

    int refreshed = 0;
    land->SelectedObjectChanged = [&] { ++refreshed; };
    land->SetObjectType("House");
    land->Tools.NewObjectSize = 2.5f;
    land->Tools.NewObjectHeading = 0.7f;
    land->PlaceObjects(330, 310, false);
    ASSERT_EQ(land->Objects->Count(), 2u);
    const TPlacedObject& o = Object(1);
    EXPECT_EQ(o.Name, "House");
    // Pixel (330, 310) is the point (1890, 1950); its nearest grid point is (63, 65).
    EXPECT_EQ(o.Position, (TVector3{1890, 1950, float(GridHeight(63, 65))}));
    EXPECT_EQ(o.Scale, 2.5f);
    EXPECT_EQ(o.Heading, 0.7f);
    EXPECT_EQ(land->SelectedObject, &o);
    EXPECT_TRUE(o.Selected);
    EXPECT_FALSE(Object(0).Selected) << "the earlier selected object lets go";
    ASSERT_TRUE(land->SelectedMesh);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(renderer.draws, 1);

    land->SetSelectedSize(0.25f);
    EXPECT_EQ(o.Scale, 0.25f);
    land->SelectedObject = nullptr;
    land->SetSelectedSize(9); // nothing selected: nothing changes
    EXPECT_EQ(o.Scale, 0.25f);
}

TEST_F(ObjectTools, RetypingFollowsTheSelection) {
    const struct {
        const char* what;
        std::optional<int> selected; // SelectedObject
        const char* type;
        std::vector<std::string> names;
    } cases[] = {
        {"the selected object only", 0, "Mast", {"Mast", "House", "House"}},
        {"every flagged object", std::nullopt, "Mast", {"Mast", "Mast", "House"}},
        {"a type the catalogue lacks", std::nullopt, "Tower", {"House", "House", "House"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put({{"House", 1900, 1900, 1, true}, {"House", 1950, 1900, 1, true}, {"House", 5, 5}});
        land->SelectedObject = c.selected ? &Object(std::size_t(*c.selected)) : nullptr;
        land->ChangeSelectionType(c.type);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Object(i).Name, c.names[i]) << i;
            // Bounds and colour come with the type.
            EXPECT_EQ(Object(i).Color, c.names[i] == "Mast" ? 0x00FF00u : 0x0000FFu) << i;
            EXPECT_EQ(Object(i).BoundsMax.z, c.names[i] == "Mast" ? 40 : 24) << i;
        }
        if (c.selected) {
            ASSERT_TRUE(land->SelectedMesh);
            EXPECT_FLOAT_EQ(land->SelectedMesh->Vertices[7].z, 40) << "the new type's model";
        }
        EXPECT_EQ(renderer.draws, 1);
    }
}

TEST_F(ObjectTools, RecolouringMatchesTheTypeNameExactly) {
    Put({{"House", 1, 1}, {"house", 2, 2}, {"Mast", 3, 3}});
    // Upper and lower case count here, so "house" keeps its colour, whereas the name filter of the
    // rubber band takes "HOUSE" for "House".
    land->SetObjectColor("House", 0xABCDEF);
    EXPECT_EQ(Object(0).Color, 0xABCDEFu);
    EXPECT_EQ(Object(1).Color, 0x0000FFu);
    EXPECT_EQ(Object(2).Color, 0x00FF00u);
    EXPECT_EQ(renderer.draws, 1);
}

TEST_F(ObjectTools, EraserTakesWhatLiesStrictlyInsideItsRadius) {
    // 10 units of a 640-pixel-wide view at zoom 1: 30 m.
    land->Tools.EraserRadius = 10;
    // The distances from the centre are 29.9, 30, 0 and about 42.4 m. The house at exactly 30 m
    // stays, so the survivors are the second and the fourth, which move up to places 0 and 1.
    Put({{"House", 1920 + 29.9, 1920},
         {"House", 1920, 1950},
         {"Mast", 1920, 1920},
         {"Mast", 1950, 1950}});
    // The selected mast lies under the eraser, so its pointer and its model must go with it.
    land->SelectedObject = &Object(2);
    land->LoadSelectedObjectMesh();
    ASSERT_TRUE(land->SelectedMesh);
    land->DeleteObjectsInRadius(320, 320);
    ASSERT_EQ(land->Objects->Count(), 2u);
    EXPECT_EQ(Object(0).Position.y, 1950);
    EXPECT_EQ(Object(1).Position.x, 1950);
    EXPECT_EQ(land->SelectedObject, nullptr);
    EXPECT_EQ(land->SelectedMesh, nullptr);
    EXPECT_EQ(renderer.draws, 1);

    // At zoom 2 the same units are half the metres.
    land->Zoom = 2;
    // The radius is now 15 m, and the two houses stand 0.1 m to either side of it.
    Put({{"House", 1920 + 14.9, 1920}, {"House", 1920 + 15.1, 1920}});
    land->DeleteObjectsInRadius(320, 320);
    ASSERT_EQ(land->Objects->Count(), 1u);
    EXPECT_FLOAT_EQ(Object(0).Position.x, 1935.1f);
}

TEST_F(ObjectTools, RemovingTheSelectedObjectInAnyWayLetsGoOfItAndItsModel) {
    const struct {
        const char* what;
        std::function<void(TLandscape&)> remove;
        bool selectedGoes;
    } cases[] = {
        {"the list's own delete", [](TLandscape& l) { l.Objects->Delete(1); }, true},
        {"the list's delete of another object", [](TLandscape& l) { l.Objects->Delete(0); }, false},
        {"the Delete key", [](TLandscape& l) { l.DeleteSelection(); }, true},
        {"the eraser",
         [](TLandscape& l) {
             l.Tools.EraserRadius = 1;
             l.DeleteObjectsInRadius(320, 320);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put({{"House", 100, 100}, {"Mast", 1920, 1920, 1, true}, {"House", 1000, 1000, 1, true}});
        land->SelectedObject = &Object(1);
        land->LoadSelectedObjectMesh();
        c.remove(*land);
        EXPECT_EQ(land->SelectedObject == nullptr, c.selectedGoes);
        EXPECT_EQ(land->SelectedMesh == nullptr, c.selectedGoes);
        if (!c.selectedGoes) {
            // The list has become shorter by an object in front of the selected one, and the
            // pointer must still lead to the same mast.
            EXPECT_EQ(land->SelectedObject->Name, "Mast");
        }
    }
    // The Delete key removed both flagged objects.
    Put({{"House", 100, 100}, {"Mast", 1920, 1920, 1, true}, {"House", 1000, 1000, 1, true}});
    land->DeleteSelection();
    ASSERT_EQ(land->Objects->Count(), 1u);
    EXPECT_EQ(Object(0).Position.x, 100);
}

TEST_F(ObjectTools, CalibrationPointsAreAddedAtTheClickAndDeletedInOrder) {
    land->CalibrationPoints.clear();
    land->AddCalibrationPoint(330, 310, 45.123456789, 7.25);
    land->AddCalibrationPoint(320, 320, 46, 8);
    // A pixel at the left edge and 320 below the centre: 320 * 3 = 960 m are added to x and taken
    // from y.
    land->AddCalibrationPoint(0, 640, -33.5, 151);
    EXPECT_EQ(renderer.draws, 0) << "the window draws";
    ASSERT_EQ(land->CalibrationPoints.size(), 3u);
    EXPECT_EQ(land->CalibrationPoints[0].X, 1890);
    EXPECT_EQ(land->CalibrationPoints[0].Y, 1950);
    EXPECT_EQ(land->CalibrationPoints[0].Latitude, 45.123456789);
    EXPECT_EQ(land->CalibrationPoints[2].X, 1920 + 960);
    EXPECT_EQ(land->CalibrationPoints[2].Y, 1920 - 960);

    land->DeleteCalibrationPoint(0);
    ASSERT_EQ(land->CalibrationPoints.size(), 2u);
    EXPECT_EQ(land->CalibrationPoints[0].Latitude, 46);
    EXPECT_EQ(land->CalibrationPoints[1].Latitude, -33.5);
    // With two points left, 2 is one past the end. An index outside the list is ignored.
    land->DeleteCalibrationPoint(2);
    land->DeleteCalibrationPoint(-1);
    EXPECT_EQ(land->CalibrationPoints.size(), 2u);
}

TEST_F(ObjectTools, BrushPlacesWhereTheRandomNumbersSay) {
    struct Expected {
        double dx, dy; // from the cursor point (1920, 1920)
        float size, heading;
    };
    const struct {
        const char* what;
        float zoom;
        int radius, count;
        bool randomDirection;
        float minSize, maxSize;
        std::vector<double> uniform;
        // Offsets in whole metres, drawn in pairs for x and y. In the first case 11 and 11 give
        // (5, 5), 7.07 m from the cursor and outside the 6 m disc, so the next pair, 6 and 9,
        // gives (0, 3).
        std::vector<int> below;
        std::vector<Expected> placed;
    } cases[] = {
        // Radius 2 units is 6 m: candidates are -6 + [0, 12) metres in x and y.
        {"a candidate outside the disc is drawn again",
         1,
         2,
         1,
         true,
         1,
         3,
         {0.25, 0.5},
         {11, 11, 6, 9},
         {{0, 3, 2, float(0.25 * 6.2831853)}}},
        {"without a random direction no heading is drawn",
         1,
         2,
         2,
         false,
         1,
         3,
         {0.5, 0},
         {6, 6, 0, 6},
         {{0, 0, 2, 0}, {-6, 0, 1, 0}}},
        {"equal sizes give that size",
         1,
         2,
         1,
         false,
         1.7f,
         1.7f,
         {0.9},
         {7, 5},
         {{1, -1, 1.7f, 0}}},
        // At zoom 8 one unit is 0.375 m, which rounds to no metre: the brush draws no point.
        {"a radius that rounds to 0 places at the cursor",
         8,
         1,
         3,
         false,
         1,
         1,
         {0, 0, 0},
         {},
         {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Put({});
        land->Zoom = c.zoom;
        land->SetObjectType("Mast");
        land->Tools.ObjectBrushRadius = c.radius;
        land->Tools.ObjectBrushCount = c.count;
        land->Tools.RandomDirection = c.randomDirection;
        land->Tools.ObjectMinSize = c.minSize;
        land->Tools.ObjectMaxSize = c.maxSize;
        // Both lists must be used up exactly; the check at the end finds a brush that draws fewer
        // numbers than expected.
        random.uniform.assign(c.uniform.begin(), c.uniform.end());
        random.below.assign(c.below.begin(), c.below.end());
        land->PlaceObjects(320, 320, true);
        ASSERT_EQ(land->Objects->Count(), c.placed.size());
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            const Expected& e = c.placed[i];
            const TPlacedObject& o = Object(i);
            EXPECT_EQ(o.Position.x, float(1920 + e.dx)) << i;
            EXPECT_EQ(o.Position.y, float(1920 + e.dy)) << i;
            EXPECT_EQ(o.Position.z, land->HeightAt(1920 + e.dx, 1920 + e.dy)) << i;
            EXPECT_FLOAT_EQ(o.Scale, e.size) << i;
            EXPECT_FLOAT_EQ(o.Heading, e.heading) << i;
            EXPECT_EQ(o.Selected, i + 1 == c.placed.size()) << "only the last one is selected";
        }
        EXPECT_EQ(SelectedIndex(), int(c.placed.size()) - 1);
        EXPECT_TRUE(random.uniform.empty() && random.below.empty()) << "numbers left unused";
    }
}

TEST_F(ObjectTools, BrushWithoutACandidateInItsDiscEnds) {
    // 0.55 m: candidates lie at -0.55 and 0.45 m, all of them outside the disc.
    land->Zoom = 3.0f / 0.55f;
    land->SetObjectType("Mast");
    land->Tools.ObjectBrushRadius = 1;
    land->Tools.ObjectBrushCount = 1;
    land->Tools.RandomDirection = false;
    random.uniform = {0};
    // Ones throughout give the same candidate (0.45, 0.45) again and again, 0.64 m from the
    // cursor. The brush must stop drawing by itself and fall back on the cursor point.
    random.below.assign(100000, 1);
    land->PlaceObjects(320, 320, true);
    // Put was not called, so the three objects the fixture opens with come first and the new one
    // has index 3.
    ASSERT_EQ(land->Objects->Count(), 4u);
    EXPECT_EQ(Object(3).Position.x, 1920);
    EXPECT_EQ(Object(3).Position.y, 1920);
}

} // namespace
