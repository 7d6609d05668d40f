/*
 * Checks the import of Wavefront OBJ and MTL text into a TDX11File, with no graphics device. Most
 * tests write small files into a temporary folder, import them and compare the model's vertices,
 * indices, objects, materials and LOD groups with values worked out by hand. Larger generated
 * files check line handling, de-duplication, number parsing and fixed digests of the whole result.
 * Failed imports must throw TObjImportError and leave the model as it was. The last test reads
 * sample files if they are installed.
 */
#include "engine/ObjImport.h"
#include "engine/DX11File.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Each test gets its own temporary folder, which QTemporaryDir deletes with the fixture, so files
// of one test cannot reach another.
class ObjImport : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string path(const std::string& Name) const {
        return Dir.filePath(QString::fromStdString(Name)).toStdString();
    }
    // The temporary stream closes at the end of its statement, so the content is on disk before
    // the path is handed on. Binary mode keeps "\r\n" and "\r" as written. An existing file is
    // replaced, which lets loops reuse one name.
    std::string write(const std::string& Name, const std::string& Content) const {
        std::ofstream(path(Name), std::ios::binary) << Content;
        return path(Name);
    }
    // Imports Content as one OBJ file into Model.
    bool import(TDX11File& Model, const std::string& Content, bool Blender = true,
                bool Dedup = false, const std::string& Name = "model.obj") const {
        return Model.ImportObjFile(write(Name, Content), Blender, Dedup);
    }
};

TVector3 position(const TModelVertex& V) {
    return {V.x, V.y, V.z};
}
TVector3 vertexNormal(const TModelVertex& V) {
    return {V.nx, V.ny, V.nz};
}

// The numbers differ from corner to corner, so a swapped axis, a wrong corner or an index that is
// off by one changes the result.
const char* const Triangle = "o Tri\n"
                             "v 1 2 3\nv 4 5 6\nv 7 8 9\n"
                             "vt 0.25 0.75\nvt 1 0\nvt 0 1\n"
                             "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\n"
                             "f 1/1/1 2/2/2 3/3/3\n";

} // namespace

TEST_F(ObjImport, AxisConventionsAndCornerOrder) {
    struct Case {
        bool Blender;
        // With Blender set, file (x, y, z) becomes (y, x, z): (1, 2, 3) gives (2, 1, 3). Otherwise
        // it becomes (z, -x, y), giving (3, -1, 2). Normals take the same mapping as positions,
        // without which lighting would not fit the turned shape.
        TVector3 First, FirstNormal;
    } Cases[] = {
        {true, {2, 1, 3}, {0, 1, 0}},
        {false, {3, -1, 2}, {0, -1, 0}},
    };
    for (const Case& C : Cases) {
        TDX11File Model(true);
        Model.Vertices.resize(5); // the new object's vertices start after these
        ASSERT_TRUE(import(Model, Triangle, C.Blender));
        ASSERT_EQ(Model.Objects.size(), 1u);
        const TDX11Object& O = Model.Objects[0];
        EXPECT_EQ(O.Name, "Tri");
        EXPECT_EQ(O.FirstVertex, 5);
        EXPECT_EQ(O.VertexCount, 3);
        EXPECT_EQ(O.IndexCount, 3);
        EXPECT_EQ(O.Material.Color, (TColorRGBA{1, 1, 1, 1}));
        // Vertices keep the file's corner order; only the indices swap the last two. Both axis
        // mappings mirror space, so the swap is what keeps the winding in step with the normals.
        EXPECT_EQ(Model.Indices, (TIndexArray{5, 7, 6})) << "first, third, second";
        EXPECT_EQ(position(Model.Vertices[5]), C.First) << C.Blender;
        EXPECT_EQ(vertexNormal(Model.Vertices[5]), C.FirstNormal) << C.Blender;
        EXPECT_EQ(Model.Vertices[5].u, 0.25f);
        // The v coordinate is flipped on import: 1 - 0.75 = 0.25 here, and 1 - 0 = 1 for the
        // second corner below.
        EXPECT_EQ(Model.Vertices[5].v, 0.25f);
        EXPECT_EQ(Model.Vertices[6].v, 1.0f);
        EXPECT_FALSE(Model.ObjImport) << "scratch lists are emptied";
    }
}

TEST_F(ObjImport, CornerFormsAndNegativeIndices) {
    struct Case {
        // Each face names item 2 in its first corner. Position 2 is (4, 5, 6), or (5, 4, 6) on
        // Blender axes; normal 2 is (0, 1, 0), which turns into (1, 0, 0). A part left out of the
        // corner gives zeros. In the last case three items are read before the face, so -2 means 3
        // - 2 + 1 = 2; counted over the whole file it would be item 3.
        const char* Face;
        TVector3 Position; // of the first corner, Blender axes
        float U;
        TVector3 Normal;
    } Cases[] = {
        {"f 2/2/2 1/1/1 3/3/3", {5, 4, 6}, 1, {1, 0, 0}},
        {"f 2//2 1//1 3//3", {5, 4, 6}, 0, {1, 0, 0}},
        {"f 2/2/ 1/1/ 3/3/", {5, 4, 6}, 1, {0, 0, 0}},
        {"f 2/2 1/1 3/3", {5, 4, 6}, 1, {0, 0, 0}},
        {"f 2 1 3", {5, 4, 6}, 0, {0, 0, 0}},
        {"f   2/2/2\t1/1/1  3/3/3  ", {5, 4, 6}, 1, {1, 0, 0}},
        // Counted back from the items read before the face line, not from the whole file.
        {"f -2/-2/-2 -3/-3/-3 -1/-1/-1\nv 0 0 0\nvt 0 0\nvn 0 0 0", {5, 4, 6}, 1, {1, 0, 0}},
    };
    for (const Case& C : Cases) {
        TDX11File Model(true);
        const std::string Text = std::string("o A\nv 1 2 3\nv 4 5 6\nv 7 8 9\n"
                                             "vt 0 0\nvt 1 0\nvt 0 1\n"
                                             "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\n") +
                                 C.Face + "\n";
        ASSERT_TRUE(import(Model, Text)) << C.Face;
        // Vertices are made from face corners, not from v lines, so the extra v after the face in
        // the last case adds none.
        ASSERT_EQ(Model.Vertices.size(), 3u) << C.Face;
        const TModelVertex& V = Model.Vertices[Model.Indices[0]];
        EXPECT_EQ(position(V), C.Position) << C.Face;
        EXPECT_EQ(V.u, C.U) << C.Face;
        EXPECT_EQ(vertexNormal(V), C.Normal) << C.Face;
    }
}

TEST_F(ObjImport, ExtraNumbersAreIgnored) {
    TDX11File Model(true);
    // Vertex colours, a fourth coordinate, a third texture number and a fourth normal number are
    // all legal extras that must not shift the values in front of them.
    ASSERT_TRUE(import(Model, "o A\nv 1 2 3 0.5 0.5 0.5\nv 4 5 6 1\nv 7 8 9\n"
                              "vt 0.5 0.25 0\nvn 0 0 1 9\nf 1/1/1 2/1/1 3/1/1\n"));
    EXPECT_EQ(position(Model.Vertices[0]), (TVector3{2, 1, 3}));
    EXPECT_EQ(Model.Vertices[0].v, 0.75f);
}

TEST_F(ObjImport, DedupReusesEqualVerticesOfTheSameObjectOnly) {
    // The two faces of A share corners 1 and 3, so six corners need four vertices. B repeats three
    // of them but gets new ones, because an object's vertices must form one unbroken range from
    // FirstVertex: 4 + 3 = 7 with de-duplication, 6 + 3 = 9 without.
    const std::string Quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                             "o A\nf 1/1/1 2/1/1 3/1/1\nf 1/1/1 3/1/1 4/1/1\n"
                             "o B\nf 1/1/1 2/1/1 3/1/1\n";
    struct Case {
        bool Dedup;
        std::size_t Vertices, FirstOfB;
        // Indices count from the start of the model's vertex array, not from the object's
        // FirstVertex, so B's face reads 4, 6, 5. In A, corners 1, 3, 4 are vertices 0, 2, 3 and
        // come out as 0, 3, 2 after the winding swap.
        TIndexArray Indices;
    } Cases[] = {
        {true, 7, 4, {0, 2, 1, 0, 3, 2, 4, 6, 5}},
        {false, 9, 6, {0, 2, 1, 3, 5, 4, 6, 8, 7}},
    };
    for (const Case& C : Cases) {
        TDX11File Model(true);
        ASSERT_TRUE(import(Model, Quad, true, C.Dedup));
        EXPECT_EQ(Model.Vertices.size(), C.Vertices) << C.Dedup;
        EXPECT_EQ(Model.Objects[0].VertexCount, int(C.FirstOfB)) << C.Dedup;
        EXPECT_EQ(Model.Objects[1].FirstVertex, int(C.FirstOfB)) << C.Dedup;
        EXPECT_EQ(Model.Indices, C.Indices) << C.Dedup;
        EXPECT_EQ(Model.Objects[1].FirstIndex, 6);
    }
}

// A file of some hundred kilobytes with every kind of line end, a byte order mark and a line
// longer than the importer reads at once. De-duplication keeps exactly one vertex per distinct
// value in each object: -0 equals 0 and "1.0" equals "1", a different normal does not.
TEST_F(ObjImport, LongFilesKeepEveryLineAndDedupKeepsOneVertexPerValue) {
    const char* const Ends[] = {"\n", "\r\n", "\r"};
    std::string Text = "\xEF\xBB\xBF";
    int Lines = 0;
    // Line ends take turns line by line, so one file mixes all three. Lines counts what was
    // written and later gives the expected line number of an error; "\r\n" must count as one line
    // end.
    const auto Line = [&](const std::string& L) { Text += L + Ends[Lines++ % 3]; };
    constexpr int Side = 60, Points = Side * Side;
    // The grid is written twice, 3600 points with z as 0 and then the same points with -0, so
    // point P also exists as P + 3600.
    for (const char* Zero : {"0", "-0"})
        for (int P = 0; P < Points; ++P)
            Line("v " + std::to_string(P % Side) + " " + std::to_string(P / Side) + " " + Zero);
    for (int P = 0; P < Points; ++P)
        Line("vt 0." + std::to_string(P % 10) + " 0.5");
    Line("vn 0 0 1");
    Line("vn 0 0 1.0");
    Line("vn 0 1 0");
    Line("# " + std::string(300000, 'c'));
    int Faces = 0;
    for (int Y = 0; Y + 1 < Side; ++Y)
        for (int X = 0; X + 1 < Side; ++X) {
            // There are 59 * 59 = 3481 faces, and a new object every 1000 gives Part0 to Part3,
            // the four objects expected below.
            if (Faces % 1000 == 0)
                Line("o Part" + std::to_string(Faces / 1000));
            // OBJ indices start at 1, hence the + 1. B is the next point in the row and C the
            // point one row on, which makes one triangle per grid cell.
            const int A = Y * Side + X + 1, B = A + 1, C = A + Side;
            // Either copy of a position, either spelling of the normal, now and then another.
            const auto Corner = [&](int P) {
                // Because the choice depends on P + Faces, neighbouring faces reach the same point
                // through different copies and normal spellings. These must merge, while normal 3,
                // used by every seventh face, must stay apart.
                const int Copy = (P + Faces) % 2 ? Points : 0;
                const int Normal = Faces % 7 == 0 ? 3 : 1 + (P + Faces) % 2;
                return std::to_string(P + Copy) + "/" + std::to_string(P) + "/" +
                       std::to_string(Normal);
            };
            Line("f " + Corner(A) + " " + Corner(B) + " " + Corner(C));
            ++Faces;
        }
    // One more line will be added to this text further down, and it gets this number.
    const int BadLine = Lines + 1;
    const std::string File = write("long.obj", Text);

    TDX11File Plain(true), Dedup(true);
    ASSERT_TRUE(Plain.ImportObjFile(File, true, false));
    ASSERT_TRUE(Dedup.ImportObjFile(File, true, true));
    ASSERT_EQ(Plain.Indices.size(), 3u * Faces);
    ASSERT_EQ(Plain.Vertices.size(), 3u * Faces);
    ASSERT_EQ(Dedup.Indices.size(), Plain.Indices.size());
    ASSERT_EQ(Dedup.Objects.size(), 4u);
    ASSERT_EQ(Plain.Objects.size(), 4u);
    // The first line counts, though it follows the byte order mark: the first corner names the
    // first "-0" position, (0, 0, -0).
    EXPECT_EQ(position(Plain.Vertices[Plain.Indices[0]]), (TVector3{0, 0, 0}));
    // De-duplication may renumber vertices but must not change what a corner looks like, so both
    // imports are compared corner by corner through their indices.
    for (std::size_t K = 0; K < Plain.Indices.size(); ++K)
        ASSERT_EQ(Dedup.Vertices.at(Dedup.Indices[K]), Plain.Vertices[Plain.Indices[K]]) << K;
    for (std::size_t O = 0; O < 4; ++O) {
        const TDX11Object &P = Plain.Objects[O], &D = Dedup.Objects[O];
        // A second, independent count of the different vertices in the object. Matching it exactly
        // rules out both missed duplicates and vertices merged by mistake.
        std::set<std::array<float, 8>> Distinct;
        for (int V = P.FirstVertex; V < P.FirstVertex + P.VertexCount; ++V) {
            const TModelVertex& X = Plain.Vertices[V];
            // Adding 0 turns -0 into 0.
            Distinct.insert(
                {X.x + 0, X.y + 0, X.z + 0, X.nx + 0, X.ny + 0, X.nz + 0, X.u + 0, X.v + 0});
        }
        EXPECT_EQ(std::size_t(D.VertexCount), Distinct.size()) << O;
        // An index outside the object's own range would mean that a vertex was taken over from
        // another object.
        for (int I = D.FirstIndex; I < D.FirstIndex + D.IndexCount; ++I) {
            EXPECT_GE(int(Dedup.Indices[I]), D.FirstVertex);
            EXPECT_LT(int(Dedup.Indices[I]), D.FirstVertex + D.VertexCount);
        }
    }

    // Lines are counted across the whole file.
    TDX11File Broken(true);
    try {
        // A face of two corners is an error, and it stands after several hundred kilobytes. The
        // number in the message is right only if line counting carries on across blocks, mixed
        // line ends and the very long comment.
        Broken.ImportObjFile(write("broken.obj", Text + "f 1 2\n"), true, true);
        ADD_FAILURE() << "no error";
    } catch (const TObjImportError& E) {
        EXPECT_NE(std::string(E.what()).find("line " + std::to_string(BadLine) + ":"),
                  std::string::npos)
            << E.what();
    }
}

TEST_F(ObjImport, EveryFileBecomesOneLodGroup) {
    TDX11File Model(true);
    ASSERT_TRUE(
        import(Model, std::string(Triangle) + "o Second\nf 1//1 2//2 3//3\n", true, true, "a.obj"));
    ASSERT_TRUE(import(Model, Triangle, false, true, "b.obj"));
    // A group holds the first object and the number of objects: the first file adds two, {0, 2},
    // the second adds one, {2, 1}.
    EXPECT_EQ(Model.LODGroups, (std::vector<TLODGroup>{{0, 2}, {2, 1}}));
    // The second file's indices start again at 1 for its own positions, yet its object begins
    // after the 3 + 3 vertices and indices already in the model.
    EXPECT_EQ(Model.Objects[2].FirstVertex, 6);
    EXPECT_EQ(Model.Objects[2].FirstIndex, 6);
    for (std::uint32_t I : Model.Indices)
        EXPECT_LT(I, Model.Vertices.size());
}

TEST_F(ObjImport, MaterialsComeFromTheMtlFiles) {
    // Order matters in this library: a value belongs to the latest newmtl, and d may come before
    // or after Kd. The blanks around the map_Kd name must be trimmed, while its backslash stays.
    write("mats.mtl", "Kd 9 9 9\n" // before any material: belongs to none
                      "newmtl Glass\n"
                      "Kd 0.25 0.5 0.75\n"
                      "d 0.5\n" // after Kd: the colour still takes it
                      "Ns 32\nKs 0.125 0 0\nKe 0.375 0 0\nillum 2\n"
                      "map_Kd   tex\\glass.tga  \n"
                      "newmtl Solid\n"
                      "d 1\nKd 1 0 0\n"
                      "newmtl Plain\n" // no "d" line: opaque
                      "Kd 0 0 1\nKs 0.5 0.5 0.5\n");
    TDX11File Model(true);
    ASSERT_TRUE(import(Model, std::string("mtllib mats.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n") +
                                  "o A\nusemtl Glass\nf 1 2 3\n"
                                  "o B\nusemtl Solid\nf 1 2 3\n"
                                  "o C\nusemtl Nowhere\nf 1 2 3\n"
                                  "o D\nusemtl Plain\nf 1 2 3\n"));
    ASSERT_EQ(Model.Objects.size(), 4u);
    const TModelMaterial& Glass = Model.Objects[0].Material;
    EXPECT_EQ(Glass.TextureName, "tex\\glass.tga");
    EXPECT_EQ(Glass.Color, (TColorRGBA{0.25f, 0.5f, 0.75f, 0.5f}));
    // The strength comes from Ks 0.125 0 0, the shininess from Ns 32 and the environment value
    // from Ke 0.375 0 0.
    EXPECT_EQ(Glass.SpecularStrength, 0.125f);
    EXPECT_EQ(Glass.SpecularShininess, 32.0f);
    EXPECT_EQ(Glass.EnvironmentalStrength, 0.375f);
    // A d of 0.5 makes the object transparent. Solid, with d 1, and Plain, with no d, stay opaque.
    EXPECT_TRUE(Model.Objects[0].Transparent);
    EXPECT_EQ(Model.Objects[0].AlphaRef, 0.0f);
    EXPECT_FALSE(Model.Objects[1].Transparent);
    EXPECT_EQ(Model.Objects[1].Material.Color, (TColorRGBA{1, 0, 0, 1}));
    // A name no library defines gives the default material, not the previous one.
    EXPECT_EQ(Model.Objects[2].Material.Color, (TColorRGBA{1, 1, 1, 1}));
    EXPECT_EQ(Model.Objects[2].Material.TextureName, "");
    EXPECT_EQ(Model.Objects[3].Material.Color, (TColorRGBA{0, 0, 1, 1}));
    EXPECT_FALSE(Model.Objects[3].Transparent);
    // One transparent object is enough to set the flag for the whole model.
    EXPECT_TRUE(Model.HasTransparent);
}

// A library that is not there, or a material that no library defines: the objects keep the
// default material, opaque white (not a zero one with alpha 0, which hid them), and the
// import tells what it could not find, each name once.
TEST_F(ObjImport, MissingLibrariesAndMaterialsLeaveTheDefaultAndAreReported) {
    write("some.mtl", "newmtl Red\nKd 1 0 0\nd 1\n");
    const struct {
        const char* What;
        std::string Text;
        // Names are listed in the order they are first used: Blue, Green, Blue gives Blue and
        // Green. A missing library does not stop the import, and its materials are reported as
        // well.
        std::vector<std::string> Libraries, Materials;
    } Cases[] = {
        {"missing library",
         "mtllib missing.mtl\nv 0 0 0\no A\nusemtl X\nf 1 1 1\no B\nusemtl X\n",
         {"missing.mtl"},
         {"X"}},
        {"material the library lacks",
         "mtllib some.mtl\nv 0 0 0\no A\nusemtl Blue\nf 1 1 1\no B\nusemtl Green\nusemtl Blue\n",
         {},
         {"Blue", "Green"}},
    };
    for (const auto& C : Cases) {
        TDX11File Model(true);
        const TObjMissingMaterials Missing =
            ImportObjFileReporting(Model, write("model.obj", C.Text), true, false);
        EXPECT_EQ(Missing.Libraries, C.Libraries) << C.What;
        EXPECT_EQ(Missing.Materials, C.Materials) << C.What;
        for (const TDX11Object& O : Model.Objects) {
            EXPECT_EQ(O.Material.Color, (TColorRGBA{1, 1, 1, 1})) << C.What << " " << O.Name;
            EXPECT_FALSE(O.Transparent) << C.What;
        }
        EXPECT_FALSE(Model.HasTransparent) << C.What;
    }
    TDX11File Model(true);
    EXPECT_TRUE(ImportObjFileReporting(Model,
                                       write("model.obj", "mtllib some.mtl\nv 0 0 0\no A\n"
                                                          "usemtl Red\nf 1 1 1\n"),
                                       true, false)
                    .empty());
    EXPECT_EQ(Model.Objects[0].Material.Color, (TColorRGBA{1, 0, 0, 1}));
    // A missing library is reported by the return value false, whereas a missing OBJ file throws
    // TObjImportError.
    EXPECT_FALSE(Model.ImportMtlFile(path("missing.mtl")));
}

TEST_F(ObjImport, LinesBeforeAnyObjectGoToOneNamedAfterTheFile) {
    TDX11File Model(true);
    ASSERT_TRUE(import(Model, "v 0 0 0\r\nusemtl none\r\nf 1 1 1\r\nf 1 1 1\r\no Next\r\nf 1 1 1",
                       true, false, "Hangar.obj"));
    ASSERT_EQ(Model.Objects.size(), 2u);
    // The name is the file name without folder and extension. Both faces before the first o line
    // belong to this object, hence 2 * 3 = 6 indices.
    EXPECT_EQ(Model.Objects[0].Name, "Hangar");
    EXPECT_EQ(Model.Objects[0].IndexCount, 6);
    EXPECT_EQ(Model.Objects[1].Name, "Next");
}

TEST_F(ObjImport, ObjectLinesNameObjects) {
    TDX11File Model(true);
    // A "# object" comment starts an object too. The text after that prefix and one more character
    // is the name, so "# objects in file: 1" also matches, with its s skipped. Objects without
    // faces are kept, and names are cut at 128 characters.
    ASSERT_TRUE(
        import(Model, "# object Box01\n# objects in file: 1\no " + std::string(200, 'n') + "\n"));
    ASSERT_EQ(Model.Objects.size(), 3u);
    EXPECT_EQ(Model.Objects[0].Name, "Box01");
    EXPECT_EQ(Model.Objects[1].Name, " in file: 1") << "the name starts one character after";
    EXPECT_EQ(Model.Objects[2].Name, std::string(128, 'n'));
}

// Every spelling of a number comes out as the standard parser reads it, bit for bit: short and
// long decimals, exponents, signs, and decimals that lie on or next to the midpoint of two
// singles, where a parser that rounds twice goes wrong.
TEST_F(ObjImport, NumbersReadAsTheStandardParserReadsThem) {
    // 16777217 is 2^24 + 1, halfway between the singles 16777216 and 16777218, and goes to the
    // even one, 16777216. Signs, bare points and both cases of the exponent letter are covered as
    // well.
    std::vector<std::string> Numbers = {"0",
                                        "-0",
                                        "+1.5",
                                        ".5",
                                        "-.5",
                                        "5.",
                                        "1e5",
                                        "1E-5",
                                        "-2.5e+3",
                                        "0.000000",
                                        "-0.000000",
                                        "16777217",
                                        "123456789012345678901234567890",
                                        "3.4028234e38",
                                        "0.1",
                                        "0.30000001192092896",
                                        "1.00000005960464477539"};
    // A fixed seed gives a repeatable series, so a failing number can be found again. The unsigned
    // arithmetic wraps by definition.
    std::uint32_t Seed = 7;
    const auto Next = [&Seed] { return Seed = Seed * 1664525u + 1013904223u; };
    char Text[64];
    for (int K = 0; K < 3000; ++K) {
        // Dividing by a power of two between 1 and 2^31 spreads the values over many exponents,
        // from fractions up to about 4.3e9, with either sign.
        const double Value = double(Next()) / double(1u << (Next() % 32)) * (Next() % 2 ? 1 : -1);
        for (const char* Format : {"%.6f", "%.3f", "%.9g", "%.17g"}) {
            std::snprintf(Text, sizeof Text, Format, Value);
            Numbers.push_back(Text);
        }
        // The midpoint of two neighbouring singles, exactly and a little either side.
        const float Low = float(Value), High = std::nextafter(Low, INFINITY);
        // The sum and its half are exact in double, because a midpoint needs just one bit more
        // than a single holds. The closest doubles on both sides must then round to different
        // singles.
        const double Mid = (double(Low) + double(High)) / 2;
        for (const double Near : {Mid, std::nextafter(Mid, 0.0), std::nextafter(Mid, 1e300)}) {
            std::snprintf(Text, sizeof Text, "%.25g", Near);
            Numbers.push_back(Text);
            std::snprintf(Text, sizeof Text, "%.17g", Near);
            Numbers.push_back(Text);
        }
    }
    // A v line takes three numbers, so the list is filled up to a multiple of three. The 17 + 3000
    // * 10 = 30017 numbers need one more.
    while (Numbers.size() % 3)
        Numbers.push_back("1");
    std::string Obj = "o Numbers\n";
    // Each position is used by a face that names it three times. Without de-duplication this makes
    // three vertices for three numbers, so the vertex count equals the count of numbers.
    for (std::size_t K = 0; K < Numbers.size(); K += 3)
        Obj += "v " + Numbers[K] + " " + Numbers[K + 1] + " " + Numbers[K + 2] + "\nf " +
               std::to_string(K / 3 + 1) + " " + std::to_string(K / 3 + 1) + " " +
               std::to_string(K / 3 + 1) + "\n";
    TDX11File Model(true);
    ASSERT_TRUE(import(Model, Obj));
    ASSERT_EQ(Model.Vertices.size(), Numbers.size());
    for (std::size_t K = 0; K < Numbers.size(); ++K) {
        std::string_view Number = Numbers[K];
        // std::from_chars does not accept a leading plus, though the importer does, so it is taken
        // off for the comparison only.
        if (Number.front() == '+')
            Number.remove_prefix(1);
        float Expected = 0;
        std::from_chars(Number.data(), Number.data() + Number.size(), Expected);
        // Blender axes: the file's first number is y, the second x.
        const TModelVertex& V = Model.Vertices[K / 3 * 3];
        const float Read = K % 3 == 0 ? V.y : K % 3 == 1 ? V.x : V.z;
        // Comparing bits tells -0 from 0 and catches an error in the last place, which a float
        // comparison with a tolerance would let through.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(Read), std::bit_cast<std::uint32_t>(Expected))
            << Numbers[K];
    }
}

// A grid of every corner form, line end and both kinds of index, imported in all four ways:
// the digests of what the importer has always made of it.
TEST_F(ObjImport, ImportedModelsKeepTheirKnownDigests) {
    write("grid.mtl", "newmtl Skin\nKd 0.5 0.25 1\nd 0.75\nmap_Kd skin.dds\nnewmtl Glass\nd 0.5\n");
    const char* const Ends[] = {"\n", "\r\n", "\r"};
    std::string Text = "mtllib grid.mtl\n";
    int Lines = 0;
    const auto Line = [&](const std::string& L) { Text += L + Ends[Lines++ % 3]; };
    constexpr int Side = 90;
    char Number[160];
    for (int Y = 0; Y < Side; ++Y)
        for (int X = 0; X < Side; ++X) {
            // The values depend on the loop counters alone, so the text and with it the digests
            // are the same in each run. Changing a format or a factor here changes all four
            // digests.
            std::snprintf(Number, sizeof Number, "v %.6f %.6f %.6f", X * 0.5, Y * -0.25,
                          ((X * 7 + Y * 3) % 13) * 0.125);
            Line(Number);
            std::snprintf(Number, sizeof Number, "vt %.6f %.6f", X / double(Side), Y / 7.0);
            Line(Number);
            std::snprintf(Number, sizeof Number, "vn %d %d 1", X % 3 - 1, Y % 2);
            Line(Number);
        }
    int Faces = 0;
    for (int Y = 0; Y + 1 < Side; ++Y) {
        // Objects start at rows 0, 30 and 60. Only 30 leaves a remainder by 60, so the middle one
        // gets Glass and the others Skin.
        if (Y % 30 == 0) {
            Line("o Part" + std::to_string(Y));
            Line(Y % 60 ? "usemtl Glass" : "usemtl Skin");
        }
        for (int X = 0; X + 1 < Side; ++X, ++Faces) {
            const int A = Y * Side + X + 1, B = A + 1, C = A + Side;
            const auto Corner = [&](int P) {
                // All 90 * 90 = 8100 items are read before the first face, so point P is also P -
                // 8101: point 1 is -8100 and point 8100 is -1.
                const std::string I = std::to_string(P), Back = std::to_string(P - Side * Side - 1);
                // The four corner forms take turns by face: all parts, no texture, no normal
                // behind a trailing slash, and all parts counted backwards.
                switch (Faces % 4) {
                case 0:
                    return I + "/" + I + "/" + I;
                case 1:
                    return I + "//" + I;
                case 2:
                    return I + "/" + I + "/";
                default:
                    return Back + "/" + Back + "/" + Back;
                }
            };
            Line("f " + Corner(A) + "\t" + Corner(B) + "  " + Corner(C));
        }
    }
    const std::string File = write("grid.obj", Text);
    // The first index is Blender and the second Dedup, with false before true in both.
    const char* const Digests[2][2] = {
        {"eae47827e8d187b15573bd37eea5592c970a454342fe6c8b4a4a1c74b00cb6b4",
         "6615b5f76debb506fb665d0879b800f6a46045f6edaca0d8c86646c23db1d509"},
        {"5da645a419d3901b4fe5325505cd2c8f6cb7a02b711bca67cf054b619ba6b474",
         "e9233d1fdedc610ad2b0ae0fa4736acba49f507dd18da0a22314313034bad2ea"}};
    for (const bool Blender : {false, true})
        for (const bool Dedup : {false, true}) {
            TDX11File Model(true);
            ASSERT_TRUE(Model.ImportObjFile(File, Blender, Dedup));
            QCryptographicHash Hash(QCryptographicHash::Sha256);
            // The raw bytes of 32-byte vertices and 4-byte indices go in, so the digests depend on
            // the layout of TModelVertex and the byte order as well as on the values.
            Hash.addData(QByteArrayView(reinterpret_cast<const char*>(Model.Vertices.data()),
                                        qsizetype(Model.Vertices.size() * 32)));
            Hash.addData(QByteArrayView(reinterpret_cast<const char*>(Model.Indices.data()),
                                        qsizetype(Model.Indices.size() * 4)));
            for (const TDX11Object& O : Model.Objects) {
                const TModelMaterial& M = O.Material;
                // Numbers are copied field by field instead of hashing the structures, so padding
                // bytes and later fields cannot change the digest.
                const float Values[] = {M.Color.R,
                                        M.Color.G,
                                        M.Color.B,
                                        M.Color.A,
                                        M.SpecularStrength,
                                        M.SpecularShininess,
                                        M.EnvironmentalStrength,
                                        O.AlphaRef};
                const int Ranges[] = {O.FirstVertex, O.VertexCount, O.FirstIndex, O.IndexCount,
                                      O.Transparent};
                // The + 1 takes in the closing zero byte, which keeps a name apart from the text
                // that follows: "ab" and "c" must not hash like "a" and "bc".
                Hash.addData(QByteArrayView(O.Name.data(), qsizetype(O.Name.size() + 1)));
                Hash.addData(
                    QByteArrayView(M.TextureName.data(), qsizetype(M.TextureName.size() + 1)));
                Hash.addData(QByteArrayView(reinterpret_cast<const char*>(Values), sizeof Values));
                Hash.addData(QByteArrayView(reinterpret_cast<const char*>(Ranges), sizeof Ranges));
            }
            EXPECT_EQ(Hash.result().toHex().toStdString(), Digests[Blender][Dedup])
                << "Blender " << Blender << ", Dedup " << Dedup;
        }
}

TEST_F(ObjImport, BadFilesFailClearlyAndLeaveTheModelAsItWas) {
    // The second line holds the bad number. The error must name the library and its own line, not
    // the line of the OBJ file that asked for it.
    write("bad.mtl", "newmtl M\nNs many\n");
    struct Case {
        const char* What;
        std::string Text;
        // Only a part of the message is compared. For index -2 with one position read, 1 - 2 + 1 =
        // 0 lies before the first item. A negative index on the first line has nothing to count
        // back from, even though a v follows.
        const char* Message;
    } Cases[] = {
        {"quad", "v 0 0 0\no A\nf 1 1 1 1\n", "line 3: a face of 4 corners"},
        {"two corners", "v 0 0 0\no A\nf 1 1\n", "a face of 2 corners"},
        {"malformed v", "v 0 0 0\nv 1 x 2\n", "line 2: \"x\" is not a number"},
        {"short v", "v 0 0\n", "expected 3 numbers"},
        {"short vt", "vt 0\n", "expected 2 numbers"},
        {"malformed vn", "vn 1 2 3e\n", "not a number"},
        {"nan", "v nan 0 0\n", "not a number"},
        {"index zero", "v 0 0 0\nf 0 1 1\n", "position index out of range"},
        {"index past the end", "v 0 0 0\nf 1 1 2\n", "position index out of range"},
        {"negative before the start", "v 0 0 0\nf 1 1 -2\n", "position index out of range"},
        {"negative counts only earlier lines", "f -1 -1 -1\nv 0 0 0\n", "position index"},
        {"texture index", "v 0 0 0\nvt 0 0\nf 1/2 1 1\n", "texture index out of range"},
        {"normal index", "v 0 0 0\nf 1//1 1 1\n", "normal index out of range"},
        {"corner with four parts", "v 0 0 0\nf 1/1/1/1 1 1\n", "bad face corner"},
        {"corner not a number", "v 0 0 0\nf a 1 1\n", "bad face corner"},
        {"bad MTL number", "mtllib bad.mtl\n", "bad.mtl, line 2"},
    };
    for (const Case& C : Cases) {
        TDX11File Model(true);
        // The model already holds one good file, so the checks below show that a failed import
        // removes just its own additions and not what was there before.
        ASSERT_TRUE(import(Model, Triangle, true, false, "first.obj"));
        const auto Objects = Model.Objects.size();
        // These are copies, so the later comparison covers the values and not merely the sizes.
        const TVertexArray Vertices = Model.Vertices;
        const TIndexArray Indices = Model.Indices;
        const auto Groups = Model.LODGroups;
        try {
            import(Model, C.Text);
            ADD_FAILURE() << C.What << ": no error";
        } catch (const TObjImportError& E) {
            EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos)
                << C.What << ": " << E.what();
        }
        EXPECT_EQ(Model.Objects.size(), Objects) << C.What;
        EXPECT_EQ(Model.Vertices, Vertices) << C.What;
        EXPECT_EQ(Model.Indices, Indices) << C.What;
        EXPECT_EQ(Model.LODGroups, Groups) << C.What;
        // The scratch lists must be gone after a failure as well, or the next import would count
        // its indices from leftover items.
        EXPECT_FALSE(Model.ObjImport) << C.What;
    }
    TDX11File Model(true);
    EXPECT_THROW(Model.ImportObjFile(path("none.obj"), true, true), TObjImportError);
}

TEST_F(ObjImport, MtlValuesAreStrictButBlanksMayRepeat) {
    struct Case {
        // Kd may carry a fourth number, but d takes exactly one. 1e50 is a valid number that does
        // not fit a single, whose largest value is about 3.4e38, and it is refused rather than
        // turned into infinity.
        const char* Line;
        bool Ok;
    } Cases[] = {
        {"Kd 1  0.5   0.25", true}, {"Kd 1 0.5", false}, {"Kd 1 0.5 0.25 1", true},
        {"d 0.5 1", false},         {"illum x", false},  {"illum 70000", false},
        {"Ns 1e50", false},         {"Ka 1 1 1", true},  {"map_Ka a b", true},
    };
    for (const Case& C : Cases) {
        TDX11File Model(true);
        const std::string File = write("one.mtl", std::string("newmtl M\n") + C.Line + "\n");
        if (C.Ok)
            EXPECT_TRUE(Model.ImportMtlFile(File)) << C.Line;
        else
            EXPECT_THROW(Model.ImportMtlFile(File), TObjImportError) << C.Line;
    }
    TDX11File Model(true);
    ASSERT_TRUE(Model.ImportMtlFile(write("one.mtl", "newmtl  Spaced Name \nKd 1  0.5   0.25\n")));
    // ImportMtlFile called on its own leaves its materials in the ObjImport scratch, which
    // ImportObjFile empties when it is done.
    ASSERT_TRUE(Model.ObjImport);
    ASSERT_EQ(Model.ObjImport->Materials.size(), 1u);
    // Blanks around the name are dropped, while the one inside it belongs to the name.
    EXPECT_EQ(Model.ObjImport->Materials[0].Name, "Spaced Name");
    // The line sets three numbers; the fourth, the alpha, stays at 1 because no d line follows.
    EXPECT_EQ(Model.ObjImport->Materials[0].Kd, (std::array<float, 4>{1, 0.5f, 0.25f, 1}));
}

TEST_F(ObjImport, FindVertexComparesWithinATolerance) {
    TDX11File Model(true);
    // The first two entries are equal, so the start index decides which is found. The third
    // differs from zero by 1e-13 in its normal, which is within the tolerance.
    Model.Vertices = {{1, 2, 3, 0, 0, 1, 0.5f, 0.5f},
                      {1, 2, 3, 0, 0, 1, 0.5f, 0.5f},
                      {1, 2, 3, 0, 0, 1e-13f, 0.5f, 0.5f}};
    // The second argument is where the search starts. The result is the first match from there on,
    // or -1 if there is none, even when an earlier entry would match.
    EXPECT_EQ(Model.FindVertex({1, 2, 3, 0, 0, 1, 0.5f, 0.5f}, 0), 0);
    EXPECT_EQ(Model.FindVertex({1, 2, 3, 0, 0, 1, 0.5f, 0.5f}, 1), 1);
    EXPECT_EQ(Model.FindVertex({1, 2, 3, 0, 0, 0, 0.5f, 0.5f}, 0), 2);
    EXPECT_EQ(Model.FindVertex({1, 2, 3, 0, 0, 1, 0.5f, 0.5f}, 2), -1);
    // A difference of 0.0001 in one coordinate is already too large to match.
    EXPECT_EQ(Model.FindVertex({1, 2, 3.0001f, 0, 0, 1, 0.5f, 0.5f}, 0), -1);
}

// OBJ files of Debian's assimp-testmodels package, read in place: triangle meshes load,
// polygons fail with a clear error.
TEST(ObjImportSamples, TrianglesLoadAndPolygonsFail) {
    const std::string Dir = "/usr/share/assimp/models/";
    // The samples come from a system package, so a machine without it skips this test instead of
    // failing.
    if (!std::filesystem::exists(Dir + "OBJ/spider.obj"))
        GTEST_SKIP() << "assimp-testmodels not installed";
    struct Case {
        const char* Name;
        const char* Error; // nullptr: loads
    } Cases[] = {
        {"OBJ/spider.obj", nullptr},
        {"OBJ/WusonOBJ.obj", nullptr},
        {"OBJ/regr01.obj", nullptr},
        {"OBJ/cube_usemtl.obj", nullptr},
        {"OBJ/cube_with_vertexcolors.obj", nullptr},
        {"OBJ/multiple_spaces.obj", nullptr},
        {"OBJ/empty_mat.obj", nullptr},
        {"OBJ/point_cloud.obj", nullptr},
        {"invalid/empty.obj", nullptr},
        {"OBJ/box.obj", "a face of 4 corners"},
        {"OBJ/concave_polygon.obj", "corners"},
        {"OBJ/regr_3429812.obj", "a face of 4 corners"},
        {"OBJ/number_formats.obj", "\"3.1+e2\" is not a number"},
        {"invalid/malformed.obj", "corners"},
    };
    for (const Case& C : Cases) {
        TDX11File Model(true);
        try {
            EXPECT_TRUE(Model.ImportObjFile(Dir + C.Name, true, true)) << C.Name;
            // Reached only when the import did not throw, so a case that expects an error is
            // reported here.
            EXPECT_EQ(C.Error, nullptr) << C.Name << " loaded";
            for (std::uint32_t I : Model.Indices)
                ASSERT_LT(I, Model.Vertices.size()) << C.Name;
        } catch (const TObjImportError& E) {
            ASSERT_NE(C.Error, nullptr) << C.Name << ": " << E.what();
            EXPECT_NE(std::string(E.what()).find(C.Error), std::string::npos) << E.what();
        }
    }
    // The spider is loaded again for a closer look at its single object and its material.
    TDX11File Spider(true);
    ASSERT_TRUE(Spider.ImportObjFile(Dir + "OBJ/spider.obj", true, true));
    // Only "g" groups: one object named after the file, with the last material it names.
    ASSERT_EQ(Spider.Objects.size(), 1u);
    EXPECT_EQ(Spider.Objects[0].Name, "spider");
    // The texture path is kept just as the library writes it, backslash included.
    EXPECT_EQ(Spider.Objects[0].Material.TextureName, ".\\engineflare1.jpg");
    // Its materials have no "d" line: the spider is opaque, not invisible.
    EXPECT_EQ(Spider.Objects[0].Material.Color.A, 1.0f);
    EXPECT_FALSE(Spider.Objects[0].Transparent);
}
