/*
 * Checks TDX11File without a graphics device: its defaults, the values PrepareObjects derives, and
 * how LoadModel finds, converts or refuses files. The load tests write small models into a
 * temporary folder and pass LoadModel a name without an extension. A load can end in three ways:
 * true, false for a missing or refused model, or an exception for a file that is cut short.
 */
#include "engine/DX11File.h"
#include "engine/tests/C3DFixture.h"
#include "engine/tests/XFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DX11FileTest, NewModelHoldsTheDocumentedDefaults) {
    const TDX11File Model(true);
    EXPECT_TRUE(Model.NoDevice);
    EXPECT_EQ(Model.Color, (TColorRGBA{1, 1, 1, 1}));
    EXPECT_EQ(Model.Effect, nullptr);
    // World gets the identity matrix only from a successful load, so a model that was never loaded
    // can be told apart by it.
    EXPECT_EQ(Model.World, TMatrix4{});
    EXPECT_EQ(Model.AlphaRef, 0.01f);
    EXPECT_FALSE(Model.HasTransparent);
    EXPECT_FALSE(Model.ShowP2);
    const TDX11Object Object;
    EXPECT_TRUE(Object.Visible);
    EXPECT_EQ(Object.AlphaRef, 0.01f);
    EXPECT_EQ(Object.Material, TModelMaterial{});
}

TEST(DX11FileTest, BoundsAlwaysHoldTheOriginAndTheFarthestVertexIsKept) {
    TDX11File Model(true);
    Model.Vertices = {{11, 12, 13}, {20, 15, 11}, {12, 30, 14}};
    Model.PrepareObjects();
    // Every vertex here has positive coordinates, so the minimum can only come from the origin.
    EXPECT_EQ(Model.BoundsMin, (TVector3{0, 0, 0}));
    EXPECT_EQ(Model.BoundsMax, (TVector3{20, 30, 14}));
    // The squared distances are 434, 746 and 1240, so the third vertex decides and the result is
    // about 35.2.
    EXPECT_FLOAT_EQ(Model.MaxVertexDistance, std::sqrt(12.f * 12 + 30 * 30 + 14 * 14));

    Model.Vertices = {{-3, -4, -0.5f}};
    Model.PrepareObjects();
    EXPECT_EQ(Model.BoundsMin, (TVector3{-3, -4, -0.5f}));
    EXPECT_EQ(Model.BoundsMax, (TVector3{0, 0, 0}));
    // The new vertex is only about 5.02 from the origin, so the old 35.2 stays, while the bounds
    // are worked out afresh on each call.
    EXPECT_FLOAT_EQ(Model.MaxVertexDistance, std::sqrt(12.f * 12 + 30 * 30 + 14 * 14))
        << "the largest distance is never lowered";
}

// The flags look for _wr, _zb and _P2 anywhere in the name, not just at its end: x_zbody_wrap_wr
// gets its ZB flag from the start of _zbody. Other spellings such as _WR or _p2 do not count.
TEST(DX11FileTest, ObjectsLearnTheirGroupAndCaseSensitiveNameFlags) {
    struct Case {
        const char* Name;
        bool WR, ZB, P2;
    };
    const Case Cases[] = {
        {"Wing", false, false, false},          {"wing_wr_zb", true, true, false},
        {"x_zbody_wrap_wr", true, true, false}, {"Seat_P2", false, false, true},
        {"WING_WR", false, false, false},       {"Seat_p2_ZB", false, false, false},
    };
    TDX11File Model(true);
    for (const Case& C : Cases) {
        TDX11Object O;
        O.Name = C.Name;
        Model.Objects.push_back(O);
    }
    // Each pair is a first object and a count, so objects 0 and 1 are in group 0, objects 2 to 4
    // in group 1 and object 5 in group 2.
    Model.LODGroups = {{0, 2}, {2, 3}, {5, 1}};
    Model.PrepareObjects();
    const int Groups[] = {0, 0, 1, 1, 1, 2};
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        const TDX11Object& O = Model.Objects[I];
        EXPECT_EQ(O.LODGroup, Groups[I]) << Cases[I].Name;
        EXPECT_EQ((std::array{O.NameFlagWR, O.NameFlagZB, O.NameFlagP2}),
                  (std::array{Cases[I].WR, Cases[I].ZB, Cases[I].P2}))
            << Cases[I].Name;
    }
}

TEST(DX11FileTest, FreeGeometryEmptiesTheArraysOnly) {
    TDX11File Model(true);
    Model.Vertices = {{1, 2, 3}};
    Model.Indices = {0, 0, 0};
    Model.Objects.emplace_back();
    Model.FreeGeometry();
    EXPECT_TRUE(Model.Vertices.empty());
    EXPECT_TRUE(Model.Indices.empty());
    EXPECT_EQ(Model.Objects.size(), 1u);
}

class LoadModelTest : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so each starts with an empty folder
    // that is removed afterwards.
    QTemporaryDir Dir;
    std::string Base(const char* Name) const { return Dir.filePath(Name).toStdString(); }
};

TEST_F(LoadModelTest, LoadsTheC3DBesideTheNameAndPreparesIt) {
    C3DFixture F;
    F.Objects[0].Name = "Body_wr";
    // An alpha below 1 on the only object is what HasTransparent should report.
    F.Objects[0].Color[3] = 0.5f;
    WriteBytes(Dir.filePath("glider.c3d"), F.Bytes());
    for (const bool FreeAfterLoad : {false, true}) {
        TDX11File Model(true);
        ASSERT_TRUE(Model.LoadModel(Base("glider"), false, FreeAfterLoad, 0));
        EXPECT_EQ(Model.ModelName, Base("glider"));
        EXPECT_EQ(Model.World, IdentityMatrix4);
        EXPECT_TRUE(Model.Objects[0].NameFlagWR);
        EXPECT_TRUE(Model.HasTransparent);
        // The lowest z among the vertices is 3, so the 0 here comes from the origin being part of
        // the bounds.
        EXPECT_EQ(Model.BoundsMin, (TVector3{-4, -8, 0}));
        EXPECT_EQ(Model.BoundsMax, (TVector3{7, 5, 9}));
        EXPECT_EQ(Model.Vertices.size(), 3u) << "a model without a device keeps its geometry";
        EXPECT_EQ(Model.Indices.size(), 3u);
    }
}

TEST_F(LoadModelTest, FindsTheModelWhateverItsCaseAndSeparators) {
    QDir(Dir.path()).mkpath("World/Objects");
    WriteBytes(Dir.filePath("World/Objects/Hangar.C3D"), C3DFixture().Bytes());
    TDX11File Model(true);
    EXPECT_TRUE(
        Model.LoadModel(Dir.path().toStdString() + "\\world\\OBJECTS/hangar", false, false, 0));
    EXPECT_EQ(Model.Objects.size(), 1u);
}

TEST_F(LoadModelTest, FailsWithoutAModelAndOnARefusedFile) {
    TDX11File Missing(true);
    EXPECT_FALSE(Missing.LoadModel(Base("nothing"), false, false, 0));
    EXPECT_EQ(Missing.World, TMatrix4{});

    C3DFixture Scrambled;
    // Only vertices 0 to 2 exist, so index 77 gets the file refused. That makes LoadModel return
    // false and leave no objects behind; it does not throw.
    Scrambled.Indices[0] = 77;
    WriteBytes(Dir.filePath("c3dx.c3d"), Scrambled.Bytes());
    TDX11File Refused(true);
    EXPECT_FALSE(Refused.LoadModel(Base("c3dx"), false, false, 0));
    EXPECT_TRUE(Refused.Objects.empty());
}

TEST_F(LoadModelTest, ForcedConversionIgnoresTheC3DAndWritesNothing) {
    WriteBytes(Dir.filePath("glider.c3d"), C3DFixture().Bytes());
    TDX11File Model(true);
    // The second argument forces conversion, so the valid .c3d must not serve as a fallback when
    // there is no source to convert.
    EXPECT_FALSE(Model.LoadModel(Base("glider"), true, false, 0))
        << "there is no .x or .cx beside it";
    EXPECT_TRUE(Model.Objects.empty());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"glider.c3d"});
}

// The .c3d written beside a converted model is a cache: when it cannot be written the load
// still succeeds, and no partial or temporary file is left behind.
TEST_F(LoadModelTest, ConvertedModelLoadsWhenItsC3DCannotBeWritten) {
    xfixture::write(Base("hangar.x"), xfixture::file(xfixture::text(xfixture::Mesh{})));
    // A folder under the cache's name blocks the write even for a user whom file permissions would
    // not stop.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("hangar.c3d")); // in the way, whoever runs the test
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadModel(Base("hangar"), false, false, 0));
    EXPECT_EQ(Model.Objects.size(), 1u);
    EXPECT_EQ(Model.World, IdentityMatrix4);
    // The listing covers all entries, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"hangar.c3d", "hangar.x"}));
    EXPECT_TRUE(QFileInfo(Dir.filePath("hangar.c3d")).isDir());
}

TEST_F(LoadModelTest, ScrambledModelLoadsInIndexMode2) {
    TDX11File Source(true);
    WriteBytes(Dir.filePath("plain.c3d"), C3DFixture().Bytes());
    ASSERT_TRUE(Source.ReadC3DFile(Base("plain.c3d"), 0));
    // The second argument writes the indices in the changed form that a load in mode 2 has to
    // undo, so the twin must end up with the indices of the source.
    ASSERT_TRUE(Source.WriteC3DFile(Base("twin.c3d"), true));
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadModel(Base("twin"), false, true, 2));
    // The load asked for the geometry to be freed, but without a device it stays, so the indices
    // can still be compared.
    EXPECT_EQ(Model.Indices, Source.Indices);
}

TEST_F(LoadModelTest, CutFileRaisesOutOfLoadModel) {
    std::vector<std::uint8_t> Bytes = C3DFixture().Bytes();
    // Three bytes of magic and two of the four count bytes remain. Running out of data raises
    // TModelFileError, while a complete file with a bad index just gives false.
    Bytes.resize(5); // inside the group count
    WriteBytes(Dir.filePath("cut.c3d"), Bytes);
    TDX11File Model(true);
    EXPECT_THROW(Model.LoadModel(Base("cut"), false, false, 0), TModelFileError);
}

} // namespace
