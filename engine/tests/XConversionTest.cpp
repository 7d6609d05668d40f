/*
 * Writes small .x files into a temporary folder, loads them into a TDX11File and checks the
 * objects, vertices, indices and LOD groups that result. LoadXModel and LoadModel take the path
 * without its extension, while ReadC3DFile takes the full file name. LoadXModel only converts;
 * LoadModel also chooses between source files and saves a .c3d unless told to force the
 * conversion. A second fixture runs the same loader over installed sample models and skips its
 * tests when they are absent.
 */
#include "engine/D3DFile.h"
#include "engine/DX11File.h"
#include "engine/tests/XFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace xfixture;

namespace {

// Comparing the whole list checks the number of objects and their order at once.
std::vector<std::string> objectNames(const TDX11File& Model) {
    std::vector<std::string> Names;
    for (const TDX11Object& O : Model.Objects)
        Names.push_back(O.Name);
    return Names;
}

// Keeps the fixture's default shape of three vertices and one triangle, which the index arithmetic
// in the tests below relies on.
Mesh named(const std::string& Name) {
    Mesh M;
    M.Name = Name;
    return M;
}

class XConversion : public ::testing::Test {
protected:
    // Each test gets a new folder, deleted with the fixture, so a .c3d written by one test cannot
    // be picked up by another.
    QTemporaryDir Dir;
    std::string path(const std::string& Name) const {
        return Dir.filePath(QString::fromStdString(Name)).toStdString();
    }
};

} // namespace

// A group is a pair of first object and count. Early precedes the first LOD frame and forms group
// {0, 1}. A and B share {1, 2} because the nested frame Inner starts no group, and D joins C in
// {3, 2}.
TEST_F(XConversion, LodFramesStartGroupsAndEarlierMeshesGoToGroupZero) {
    write(path("lods.x"),
          file(text(named("Early")) + "Frame LOD0 {\n" + text(named("A")) + "Frame Inner {\n" +
               text(named("B")) + "}\n}\n" + "Frame LOD1 {\n" + text(named("C")) + "}\n" +
               "Frame lod2 {\n" + text(named("D")) + "}\n"));
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadXModel(path("lods")));
    EXPECT_EQ(objectNames(Model), (std::vector<std::string>{"Early", "A", "B", "C", "D"}));
    // "lod2" is not a group: the name test is case-sensitive.
    EXPECT_EQ(Model.LODGroups, (std::vector<TLODGroup>{{0, 1}, {1, 2}, {3, 2}}));

    // With no mesh ahead of LOD0 there is no extra group, so LOD0 itself becomes group 0.
    write(path("plain.x"), file("Frame LOD0 {\n" + text(named("A")) + text(named("B")) +
                                "}\nFrame LOD1 {\n" + text(named("C")) + "}\n"));
    TDX11File Plain(true);
    ASSERT_TRUE(Plain.LoadXModel(path("plain")));
    EXPECT_EQ(Plain.LODGroups, (std::vector<TLODGroup>{{0, 2}, {2, 1}}));
}

TEST_F(XConversion, ObjectsTakeAbsoluteIndicesAndTheFirstMaterial) {
    Mesh A = named("First");
    Mesh B = named("Second");
    B.Positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    B.Faces = {{0, 1, 2}, {0, 2, 3}};
    // The list gives face 0 material 1 and face 1 material 0, so file order and material order
    // differ.
    B.Children = "MeshMaterialList { 2; 2; 1, 0;;\n" +
                 material(0.2f, 0.3f, 0.4f, 0.5f, "glass.dds") + material(1, 1, 1, 1, "other.dds") +
                 "}\n";
    write(path("two.x"), file(text(A) + text(B)));
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadXModel(path("two")));
    ASSERT_EQ(Model.Objects.size(), 2u);
    EXPECT_EQ(Model.Vertices.size(), 7u);
    // First owns vertices 0 to 2, so 3 is added to the indices of Second. Its faces come out in
    // material order: {0, 2, 3} with material 0 becomes 3, 5, 6 and precedes {0, 1, 2}, which
    // becomes 3, 4, 5.
    EXPECT_EQ(Model.Indices, (TIndexArray{0, 1, 2, 3, 5, 6, 3, 4, 5}));
    const TDX11Object& S = Model.Objects[1];
    EXPECT_EQ(S.FirstVertex, 3);
    EXPECT_EQ(S.VertexCount, 4);
    EXPECT_EQ(S.FirstIndex, 3);
    EXPECT_EQ(S.IndexCount, 6);
    // One object carries one material, so material 0 stands for both faces. The specular values in
    // the file are not taken over: its power of 5.0 still gives a shininess of 1.
    EXPECT_EQ(S.Material.TextureName, "glass.dds");
    EXPECT_EQ(S.Material.Color, (TColorRGBA{0.2f, 0.3f, 0.4f, 0.5f}));
    EXPECT_EQ(S.Material.SpecularStrength, 0.0f);
    EXPECT_EQ(S.Material.SpecularShininess, 1.0f);
    EXPECT_EQ(S.Material.EnvironmentalStrength, 0.0f);
    // The alpha of 0.5 makes the object transparent, and one such object is enough to set the flag
    // of the model.
    EXPECT_TRUE(S.Transparent);
    EXPECT_FALSE(Model.Objects[0].Transparent) << "the default material is opaque white";
    EXPECT_EQ(Model.Objects[0].Material.Color, (TColorRGBA{1, 1, 1, 1}));
    EXPECT_TRUE(Model.HasTransparent);
}

TEST_F(XConversion, LongNamesAreCutTo128AndBigMeshesKeepTheirIndices) {
    Mesh Big = named(std::string(300, 'n'));
    Big.Positions.assign(70000, TVector3{0, 0, 0});
    Big.Positions[69999] = {1, 0, 0};
    // Indices above 65535 would wrap in 16 bits, where 65536 would turn into 0.
    Big.Faces = {{0, 1, 2}, {69999, 0, 65536}};
    write(path("big.x"), file(text(named("Small")) + text(Big)));
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadXModel(path("big")));
    ASSERT_EQ(Model.Objects.size(), 2u);
    EXPECT_EQ(Model.Objects[1].Name, std::string(128, 'n'));
    // Small takes three indices and the first face of Big three more, so the face under test
    // starts at 6. Its vertices are shifted by the 3 of Small.
    EXPECT_EQ(std::vector<std::uint32_t>(Model.Indices.begin() + 6, Model.Indices.end()),
              (std::vector<std::uint32_t>{3 + 69999, 3, 3 + 65536}));
}

TEST_F(XConversion, LoadModelConvertsAndWritesTheC3dUnlessForced) {
    write(path("ship.x"), file(text(named("Hull"))));
    {
        // The forced load runs first, while no .c3d exists, so finding none afterwards proves that
        // it wrote none.
        TDX11File Forced(true);
        ASSERT_TRUE(Forced.LoadModel(path("ship"), true, false, 0));
        EXPECT_FALSE(std::filesystem::exists(path("ship.c3d")));
        EXPECT_EQ(Forced.World, IdentityMatrix4);
    }
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadModel(path("ship"), false, false, 0));
    ASSERT_TRUE(std::filesystem::exists(path("ship.c3d")));
    // Reading the written file back into a fresh object shows that the .c3d holds the same
    // geometry as the conversion that produced it.
    TDX11File Reread(true);
    ASSERT_TRUE(Reread.ReadC3DFile(path("ship.c3d"), 0));
    EXPECT_EQ(objectNames(Reread), std::vector<std::string>{"Hull"});
    EXPECT_EQ(Reread.Vertices, Model.Vertices);
    EXPECT_EQ(Reread.Indices, Model.Indices);

    TDX11File None(true);
    EXPECT_FALSE(None.LoadModel(path("missing"), false, false, 0));
}

TEST_F(XConversion, CxWinsOverXAndExtensionsMatchInAnyCase) {
    write(path("both.x"), file(text(named("FromX"))));
    Mesh Coded = named("FromCx");
    Coded.Coded = true;
    write(path("both.cx"), file(text(Coded)));
    TDX11File Model(true);
    ASSERT_TRUE(Model.LoadModel(path("both"), true, false, 0));
    EXPECT_EQ(objectNames(Model), std::vector<std::string>{"FromCx"});
    // The default second vertex is (0, 1, 0), and the file stores its numbers coded, so 1 appears
    // here only if the reader has decoded them.
    EXPECT_EQ(Model.Vertices[1].y, 1.0f) << "numbers decoded";

    // The loader is given no extension and must find the capital X itself, even where the file
    // system tells case apart.
    write(path("upper.X"), file(text(named("Upper"))));
    TDX11File Upper(true);
    ASSERT_TRUE(Upper.LoadXModel(path("upper")));
    EXPECT_EQ(objectNames(Upper), std::vector<std::string>{"Upper"});
}

TEST_F(XConversion, UnreadableFilesFailQuietlyAndMeshErrorsReachTheCaller) {
    write(path("junk.x"), "this is not a model");
    TDX11File Junk(true);
    EXPECT_FALSE(Junk.LoadModel(path("junk"), false, false, 0));
    EXPECT_FALSE(std::filesystem::exists(path("junk.c3d")));

    Mesh Empty = named("Empty");
    // Two corners make no triangle. Unlike junk, which just returns false, this mesh error is
    // thrown through LoadModel, and the model must still be without objects.
    Empty.Faces = {{0, 1}};
    write(path("empty.x"), file(text(Empty)));
    TDX11File Model(true);
    EXPECT_THROW(Model.LoadModel(path("empty"), false, false, 0), TModelFileError);
    EXPECT_TRUE(Model.Objects.empty());
}

// A file that DirectX File reads but that holds no mesh is no model: the conversion fails and
// no .c3d is left for the next load to refuse.
TEST_F(XConversion, FileWithoutAMeshIsNoModel) {
    const struct {
        const char* Name;
        std::string Content;
    } Cases[] = {
        {"header", file("")},
        {"materials", file(material(1, 0, 0, 1, "a.dds", "Red") + material(0, 1, 0, 1))},
        {"frames", file("Frame LOD0 {\n Frame Inner {\n }\n}\nFrame LOD1 {\n}\n")},
    };
    for (const auto& C : Cases) {
        write(path(C.Name) + ".x", C.Content);
        TDX11File Model(true);
        EXPECT_FALSE(Model.LoadXModel(path(C.Name))) << C.Name;
        // The frames case names two LOD groups, yet none may remain when the load fails.
        EXPECT_TRUE(Model.LODGroups.empty() && Model.Objects.empty()) << C.Name;
        EXPECT_FALSE(Model.LoadModel(path(C.Name), false, false, 0)) << C.Name;
        EXPECT_FALSE(std::filesystem::exists(path(C.Name) + ".c3d")) << C.Name;
    }
}

// Sample files of Debian's assimp-testmodels package, read in place.
class XConversionSamples : public ::testing::Test {
protected:
    static constexpr const char* Dir = "/usr/share/assimp/models/";
    // GTEST_SKIP in SetUp keeps the test body from running. One file stands for the whole package.
    void SetUp() override {
        if (!std::filesystem::exists(std::string(Dir) + "X/test_cube_text.x"))
            GTEST_SKIP() << "assimp-testmodels not installed";
    }
};

TEST_F(XConversionSamples, CubeGivesTheSameModelInEveryForm) {
    for (const char* Name : {"test_cube_text", "test_cube_binary", "test_cube_compressed"}) {
        TDX11File Model(true);
        ASSERT_TRUE(Model.LoadXModel(std::string(Dir) + "X/" + Name)) << Name;
        ASSERT_EQ(objectNames(Model), std::vector<std::string>{"Cube"}) << Name;
        // Four vertices for each of the six sides give 24; each side is split into two triangles,
        // so 6 * 2 * 3 gives 36 indices.
        EXPECT_EQ(Model.Vertices.size(), 24u) << Name;
        EXPECT_EQ(Model.Indices.size(), 36u) << Name;
        EXPECT_EQ(Model.Objects[0].IndexCount, 36) << Name;
        EXPECT_EQ(Model.LODGroups, (std::vector<TLODGroup>{{0, 1}})) << Name;
        const TColorRGBA& C = Model.Objects[0].Material.Color;
        EXPECT_NEAR(C.R, 0.639216, 1e-6) << Name;
        EXPECT_NEAR(C.G, 0.639216, 1e-6) << Name;
        EXPECT_NEAR(C.B, 0.639216, 1e-6) << Name;
        EXPECT_EQ(C.A, 1.0f) << Name;
        EXPECT_NEAR(Model.Vertices[4].ny, 1.0f, 1e-6) << Name;
    }
}

TEST_F(XConversionSamples, OtherModelsLoadAndBrokenOnesFail) {
    for (const char* Name : {"X/fromtruespace_bin32", "X/BCN_Epileptic", "X/Testwuson", "X/test",
                             "X/anim_test", "X/kwxport_test_cubewithvcolors"}) {
        TDX11File Model(true);
        EXPECT_TRUE(Model.LoadXModel(std::string(Dir) + Name)) << Name;
        EXPECT_FALSE(Model.Objects.empty()) << Name;
        // Exact contents are not pinned for these models, but an index past the vertices would
        // make a draw read outside the buffer. ASSERT stops at the first bad one instead of
        // reporting thousands.
        for (std::uint32_t I : Model.Indices)
            ASSERT_LT(I, Model.Vertices.size()) << Name;
    }
    TDX11File Empty(true);
    EXPECT_FALSE(Empty.LoadXModel(std::string(Dir) + "invalid/empty"));
}
