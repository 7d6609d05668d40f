#include "ModelFixtures.h"

#include "model_editing/core/ObjExport.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <random>

namespace {

using platform::testing::TempDir;

// A hull triangle with the values the format table names, and an empty, hidden object of a
// second LOD group.
std::unique_ptr<TDX11File> tableModel() {
    auto m = std::make_unique<TDX11File>(true);
    m->Vertices = {
        {1, 2, 3, 0, 0, 1, 0.25f, 0.75f},
        {1, 0, 0, 1, 0, 0, 0.1f, 0},
        {0, 0, 0.000001f, 0, 1, 0, 0.5f, 1},
    };
    m->Indices = {0, 1, 2};
    TDX11Object hull;
    hull.Name = "Hull";
    hull.VertexCount = 3;
    hull.IndexCount = 3;
    hull.Material = {"Textures\\hull.dds", {0.1f, 0.5f, 2, 0.5f}, 0.75f, 0.2f, 0.25f};
    TDX11Object empty;
    empty.Name = "Empty";
    empty.Visible = false;
    empty.Material.Color = {1, 1, 1, 1};
    m->Objects = {hull, empty};
    m->LODGroups = {{0, 1}, {1, 1}};
    m->PrepareObjects();
    return m;
}

// Read against the format table: the header, x and y exchanged in positions and normals,
// v turned into 1 - v, the second and third corner exchanged, 15 significant digits, CR LF.
TEST(ObjExport, TextFollowsTheFormatTableLineByLine) {
    const TObjExportText text = BuildObjExport(*tableModel(), "plane.mtl");
    EXPECT_EQ(text.Obj, "# Exported from Tarvik Ystren\r\n"
                        "mtllib plane.mtl\r\n"
                        "v 2 1 3\r\n"
                        "v 0 1 0\r\n"
                        "v 0 0 9.99999997475243E-7\r\n"
                        "vt 0.25 0.25\r\n"
                        "vt 0.100000001490116 1\r\n"
                        "vt 0.5 0\r\n"
                        "vn 0 0 1\r\n"
                        "vn 0 1 0\r\n"
                        "vn 1 0 0\r\n"
                        "o Hull\r\n"
                        "usemtl Hull\r\n"
                        "f 1/1/1 3/3/3 2/2/2\r\n"
                        "o Empty\r\n"
                        "usemtl Empty\r\n");
    EXPECT_EQ(text.Mtl, "newmtl Hull\r\n"
                        "Ns 20.0000002980232\r\n"
                        "d 0.5\r\n"
                        "illum 2\r\n"
                        "Kd 0.100000001490116 0.5 2\r\n"
                        "Ka 0.100000001490116 0.5 2\r\n"
                        "Ks 0.75 0.75 0.75\r\n"
                        "Ke 0.25 0.25 0.25\r\n"
                        "map_Kd Textures\\hull.dds\r\n"
                        "\r\n"
                        "newmtl Empty\r\n"
                        "Ns 0\r\n"
                        "d 1\r\n"
                        "illum 2\r\n"
                        "Kd 1 1 1\r\n"
                        "Ka 1 1 1\r\n"
                        "Ks 0 0 0\r\n"
                        "Ke 0 0 0\r\n"
                        "map_Kd \r\n"
                        "\r\n");
}

TEST(ObjExport, OnlyCompleteTrianglesAndNoDanglingIndices) {
    auto m = TriangleModel({{"a", "b"}});
    m->Indices.insert(m->Indices.end(), {0, 1}); // two indices that make no triangle
    m->Objects[1].IndexCount = 5;
    const std::string obj = BuildObjExport(*m, "m.mtl").Obj;
    EXPECT_EQ(obj.substr(obj.find("o b")), "o b\r\nusemtl b\r\nf 4/4/4 6/6/6 5/5/5\r\n");

    struct Case {
        const char* name;
        std::function<void(TDX11File&)> breakIt;
    } cases[] = {
        {"index past the vertices", [](TDX11File& b) { b.Indices[4] = 6; }},
        {"range past the indices", [](TDX11File& b) { b.Objects[1].IndexCount = 4; }},
        {"negative range", [](TDX11File& b) { b.Objects[0].FirstIndex = -3; }},
    };
    for (const Case& c : cases) {
        auto broken = TriangleModel({{"a", "b"}});
        c.breakIt(*broken);
        TempDir dir;
        const auto obj = dir.write("m.obj", "old");
        EXPECT_THROW(broken->ExportObjFile(obj.string()), TModelFileError) << c.name;
        EXPECT_EQ(dir.read("m.obj"), "old") << c.name << ": the old file stays";
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "m.mtl")) << c.name;
    }
}

TEST(ObjExport, FilesReplaceOldOnesWholeAndFailuresRaise) {
    TempDir dir;
    dir.write("Glider.obj", std::string(100000, 'x'));
    dir.write("Glider.mtl", "old materials");
    auto m = tableModel();
    m->ExportObjFile((dir.path() / "Glider.obj").string());
    const TObjExportText text = BuildObjExport(*m, "Glider.mtl");
    EXPECT_EQ(dir.read("Glider.obj"), text.Obj);
    EXPECT_EQ(dir.read("Glider.mtl"), text.Mtl);
    // Nothing but the two files: no temporary file left beside them.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    EXPECT_THROW(m->ExportObjFile((dir.path() / "no/such/folder/x.obj").string()), TModelFileError);
}

// Fixed down to 0.00001, the exponent form only below it, 15 significant digits either way.
TEST(ObjExport, SmallNumbersTakeTheExponentFormOnlyBelowAHundredThousandth) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0001f, "0.0000999999974737875"},
        {0.00005f, "0.0000499999987368938"},
        {-0.000025f, "-0.0000249999993684469"},
        {0.0000101f, "0.0000100999995993334"},
        {0.00001f, "9.99999974737875E-6"}, // the Single nearest to it lies below
        {0.0000099f, "9.89999989542412E-6"},
        {-0.000001f, "-9.99999997475243E-7"},
        {0.5f, "0.5"},
    };
    for (const auto& c : cases) {
        auto m = TriangleModel({{"a"}});
        m->Vertices[0].z = c.value;
        m->Objects[0].Material.Color.A = c.value;
        const TObjExportText text = BuildObjExport(*m, "m.mtl");
        EXPECT_NE(text.Obj.find("v 0 0 " + std::string(c.text) + "\r\n"), std::string::npos)
            << c.value << "\n"
            << text.Obj;
        EXPECT_NE(text.Mtl.find("d " + std::string(c.text) + "\r\n"), std::string::npos) << c.value;
    }
}

// NaN and infinities have no text an OBJ reader takes: the model is refused, the message names
// the object, and neither file is touched.
TEST(ObjExport, NumbersThatAreNotFiniteRefuseTheModel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(TDX11File&)> breakIt;
        const char* names; // what the message names
    } cases[] = {
        {"a NaN position", [&](TDX11File& m) { m.Vertices[4].y = nan; }, "\"Fl\xC3\xBCgel\""},
        {"an infinite normal", [&](TDX11File& m) { m.Vertices[0].nz = -inf; }, "\"Hull\""},
        {"a NaN texture coordinate", [&](TDX11File& m) { m.Vertices[8].v = nan; }, "\"Tail\""},
        {"a vertex of no object",
         [&](TDX11File& m) {
             m.Vertices.push_back({0, inf, 0, 0, 0, 1, 0, 0});
         },
         "vertex 10, which no object uses"},
        {"an infinite colour", [&](TDX11File& m) { m.Objects[2].Material.Color.G = inf; },
         "material of object \"Tail\""},
        {"a NaN shininess", [&](TDX11File& m) { m.Objects[0].Material.SpecularShininess = nan; },
         "material of object \"Hull\""},
    };
    for (const auto& c : cases) {
        auto m = TriangleModel({{"Hull", "Fl\xC3\xBCgel"}, {"Tail"}});
        c.breakIt(*m);
        TempDir dir;
        dir.write("m.obj", "old obj");
        dir.write("m.mtl", "old mtl");
        try {
            m->ExportObjFile((dir.path() / "m.obj").string());
            ADD_FAILURE() << c.name << ": saved";
        } catch (const TObjExportRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_EQ(dir.read("m.obj"), "old obj") << c.name;
        EXPECT_EQ(dir.read("m.mtl"), "old mtl") << c.name;
    }
}

// The two files are replaced together: when either cannot be written both stay as they were,
// and nothing is left beside them.
TEST(ObjExport, AFailedSaveLeavesBothFilesAsTheyWere) {
    for (const char* blocked : {"m.mtl", "m.obj"}) {
        TempDir dir;
        const std::string other = blocked == std::string("m.mtl") ? "m.obj" : "m.mtl";
        dir.write(other, "old " + other);
        // A folder where the file should go: it cannot be replaced by a file.
        std::filesystem::create_directories(dir.path() / blocked / "inside");
        try {
            tableModel()->ExportObjFile((dir.path() / "m.obj").string());
            ADD_FAILURE() << blocked << ": saved";
        } catch (const TModelFileError& e) {
            EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
        }
        EXPECT_EQ(dir.read(other), "old " + other) << blocked;
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / blocked / "inside"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
            << blocked << ": no temporary file stays";
    }
    // A file that was not there before is not left behind either.
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "m.mtl" / "inside");
    EXPECT_THROW(tableModel()->ExportObjFile((dir.path() / "m.obj").string()), TModelFileError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "m.obj"));
}

// What the importer makes of the file with its Blender convention is the model as it was:
// every object's triangles with the same corners in the same order.
TEST(ObjExport, OurImporterReadsBackTheSameGeometry) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-50, 50), unit(0, 1);
    auto m = TriangleModel({{"Wing", "Tail"}, {"Body"}});
    for (TModelVertex& v : m->Vertices)
        v = {value(random), value(random), value(random), unit(random),
             unit(random),  unit(random),  unit(random),  unit(random)};
    m->Objects[1].Material.SpecularShininess = 0.3f;
    TempDir dir;
    const std::string file = (dir.path() / "round.obj").string();
    m->ExportObjFile(file);

    TDX11File back(true);
    ASSERT_TRUE(back.ImportObjFile(file, true, true));
    ASSERT_EQ(ObjectNames(back), ObjectNames(*m));
    for (std::size_t o = 0; o < m->Objects.size(); ++o) {
        const TDX11Object &before = m->Objects[o], &after = back.Objects[o];
        ASSERT_EQ(after.IndexCount, before.IndexCount) << before.Name;
        for (int k = 0; k < before.IndexCount; ++k) {
            const TModelVertex& b = back.Vertices[back.Indices[after.FirstIndex + k]];
            const TModelVertex& a = m->Vertices[m->Indices[before.FirstIndex + k]];
            // The importer rounds the file's 1 - v to a single before it takes it from 1, so
            // v comes back within a single's step at 1.
            EXPECT_NEAR(b.v, a.v, 1e-7) << before.Name << " corner " << k;
            EXPECT_EQ((TModelVertex{b.x, b.y, b.z, b.nx, b.ny, b.nz, b.u, 0}),
                      (TModelVertex{a.x, a.y, a.z, a.nx, a.ny, a.nz, a.u, 0}))
                << before.Name << " corner " << k;
        }
        EXPECT_EQ(after.Material.Color, before.Material.Color) << before.Name;
    }
    // The shininess comes back as the file's Ns, a hundred times the value.
    EXPECT_FLOAT_EQ(back.Objects[1].Material.SpecularShininess, 30.0000004470348f);
}

} // namespace
