// Height tiles through OBJ meshes and back, the terrain grid rebuilt from the tiles, and the
// autogen models from OBJ to .c3d.
#include "ExchangeFixture.h"
#include "engine/DX11File.h"
#include "engine/KxProjections.h"
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/Numbers.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

using namespace fixture;

namespace {

// Every third sample of a tile is its grid point (the last patches reaching the grid's last
// row and column); the samples between hold values of their own, the highest and lowest too.
std::uint16_t Sample(int px, int py, int k, int l) {
    // Sample k = 192 of one tile and k = 0 of the next are the same grid point, 64 * px + 64, so
    // neighbouring tiles agree on the grid points of their common edge.
    if (k % 3 == 0 && l % 3 == 0)
        return GridHeight(64 * px + k / 3, 64 * py + l / 3);
    // k * 193 + l is the sample's place in the tile: place 7 holds 65535, place 5 holds 0. The
    // third formula can pass 16 bits and wraps: k = l = 191 gives 76481 - 65536 = 10945.
    return std::uint16_t((k * 193 + l) % 7 == 0   ? 65535
                         : (k * 193 + l) % 5 == 0 ? 0
                                                  : 40000 + k * l);
}

// Tiles for every patch of the fixture, some under their two-digit names.
void WriteTiles(const std::string& dir) {
    // An odd px + py gives the short name, so patch (2, 1) is h0201.tr3 while (1, 1) is
    // h001001.tr3. Tests that remove or replace a tile must use the name written here.
    for (int px = 0; px < 4; ++px)
        for (int py = 0; py < 3; ++py)
            WriteFile(dir + "/HeightMaps/" +
                          PatchFileName("h", px, py, (px + py) % 2 ? 2 : 3, ".tr3"),
                      TileFile([&](int k, int l) { return Sample(px, py, k, l); }));
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Each quad "f a// b// c// d//" split into two triangles.
std::string Triangulated(const std::string& obj) {
    // The importer takes triangles only, while the tile export writes quads. The split fans out
    // from the first corner: "f 1// 2// 195// 194//" becomes "f 1// 2// 195//" and "f 1// 195//
    // 194//". Vertex lines have four parts and pass unchanged, and the line ends stay as they
    // were.
    QStringList out;
    for (const QString& line : QString::fromStdString(obj).split("\r\n")) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.size() == 5 && parts[0] == "f")
            out << "f " + parts[1] + " " + parts[2] + " " + parts[3]
                << "f " + parts[1] + " " + parts[3] + " " + parts[4];
        else
            out << line;
    }
    return out.join("\r\n").toStdString();
}

struct ObjExchangeTest : ExchangeTest {
    // Exports the tile meshes and puts the one of patch (px, py), changed by edit, where the
    // import reads it.
    void Edit(TLandscape& land, int px, int py, const std::function<std::string(std::string)>& edit,
              const std::string& name) {
        // One export writes the meshes of all patches, so a second Edit finds its mesh and adds no
        // further message or caption. A failed assertion here leaves only Edit, not the test that
        // called it.
        if (!Exists("Working/HeightMaps/" + PatchFileName("h", px, py, 3, ".obj"))) {
            ASSERT_TRUE(land.ExportAllPatchOBJ());
        }
        const std::string obj =
            Text(Read("Working/HeightMaps/" + PatchFileName("h", px, py, 3, ".obj")));
        // The name is the caller's choice, so a mesh exported under a three-digit name can be
        // offered to the import under a two-digit one.
        WriteText(dir + "/Working/HeightMaps/Modified/" + name, edit(obj));
    }
};

TEST_F(ObjExchangeTest, TileMeshLayoutAndInformation) {
    WriteTerrain(dir);
    WriteTiles(dir);
    const auto land = Open();
    ASSERT_TRUE(land->ExportAllPatchOBJ());
    const QStringList lines = QString::fromStdString(Text(Read("Working/HeightMaps/h001001.obj")))
                                  .split("\r\n", Qt::SkipEmptyParts);
    // Two heading lines, 37249 vertices and 36864 quads, one for each cell between the samples.
    ASSERT_EQ(lines.size(), 2 + 193 * 193 + 192 * 192);
    EXPECT_EQ(lines[0].toStdString(), "# Exported from Tarvik Korvel");
    EXPECT_EQ(lines[1].toStdString(), "o TR3001001");
    // Vertex (p, q): x = (q - 96), y = (p - 96) times Resolution / 3; z = sample (192 - q, p).
    EXPECT_EQ(lines[2].toStdString(), "v -960 -960 " + std::to_string(Sample(1, 1, 192, 0)));
    // Row p = 5, column q = 100: x = (100 - 96) * 10 = 40, y = (5 - 96) * 10 = -910, and the
    // height is sample (192 - 100, 5).
    EXPECT_EQ(lines[2 + 193 * 5 + 100].toStdString(),
              "v 40 -910 " + std::to_string(Sample(1, 1, 92, 5)));
    // Vertex (p, q) has the number 193 * p + q + 1, counted from 1 as OBJ does. The quad goes
    // round its cell, so the second row's first quad starts at 194.
    EXPECT_EQ(lines[2 + 193 * 193].toStdString(), "f 1// 2// 195// 194//");
    EXPECT_EQ(lines[3 + 193 * 193].toStdString(), "f 194// 195// 388// 387//"); // p = 1, q = 0

    const QStringList info = QString::fromStdString(Text(Read("Working/HeightMaps/h001001.txt")))
                                 .split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(info.size(), 7);
    EXPECT_EQ(info[0], "ZoneNumber: 32");
    EXPECT_EQ(info[1], "TranslateX: -397120"); // 1.5 x 30 x 64 - 400000
    // The same 2880 m as for x, here taken from -5000000.
    EXPECT_EQ(info[2], "TranslateY: -5002880");
    const TTRNHeader header = TestHeader(kWidth, kHeight, kResolution);
    // The low corner of patch (1, 1) stands for both ends of each range: 1920 m is about 0.017
    // degrees of latitude, inside the tolerance of 0.05. A field that is no number becomes -999
    // and fails.
    const TVector3 lowCorner = LocalToLatLon(TVector3{1920, 1920, 0}, header);
    for (int n = 3; n < 7; ++n) {
        const QStringList field = info[n].split(": ");
        ASSERT_EQ(field.size(), 2) << info[n].toStdString();
        const double v = platform::numbers::parseFloat(field[1].toStdString()).value_or(-999);
        EXPECT_NEAR(v, n < 5 ? lowCorner.y : lowCorner.x, 0.05) << info[n].toStdString();
    }
    EXPECT_EQ(QStringList({info[3].section(':', 0, 0), info[4].section(':', 0, 0),
                           info[5].section(':', 0, 0), info[6].section(':', 0, 0)}),
              QStringList({"LatMin", "LatMax", "LonMin", "LonMax"}));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"TRN files exported to OBJ files"});
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting OBJ from TR3"});
}

TEST_F(ObjExchangeTest, TriangulatedTileMeshComesBackByteForByteAtEveryResolution) {
    // A third of the resolution is the distance between samples: 10, 30 and 8.33 m. The last has
    // no exact decimal form, so the import must find the right sample from rounded coordinates.
    for (float resolution : {30.0f, 90.0f, 25.0f}) {
        SCOPED_TRACE(resolution);
        // The folder is cleared for each resolution; otherwise Edit would find the mesh of the
        // previous one and not export again.
        QDir(QString::fromStdString(dir)).removeRecursively();
        WriteFile(dir + "/Land.trn", TrnFile(65, 65, resolution, GridHeight));
        const Bytes tile = TileFile([](int k, int l) { return Sample(0, 0, k, l); });
        WriteFile(dir + "/HeightMaps/h000000.tr3", tile);
        const auto land = Open();
        Edit(*land, 0, 0, Triangulated, "h0000.obj"); // found under its two-digit name
        // Edit ran an export, whose message and caption must not count among those of the import.
        messages.clear();
        progress = platform::RecordingProgress();
        ASSERT_TRUE(land->ImportTR3FromOBJ());
        EXPECT_EQ(Read("Working/HeightMaps/Modified/h0000.tr3"), tile);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"TR3 files exported from OBJ files"});
        EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting TR3 from modified OBJ"});
    }
}

TEST_F(ObjExchangeTest, EditedMeshesAreClampedOrRefused) {
    WriteTerrain(dir);
    WriteTiles(dir);
    const auto land = Open();
    const std::string key = "-960 -960 " + std::to_string(Sample(1, 1, 192, 0));
    const auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Patch (1, 0): a vertex far off the tile lands on the nearest edge sample, heights are
    // clamped to 16 bits.
    Edit(
        *land, 1, 0,
        [&](std::string obj) {
            // The first vertex, p = 0 and q = 0, is sample (192, 0); the next one along x, at
            // -950, is sample (191, 0). Their heights, 70000 and -5, lie just beyond the two ends
            // of the 16-bit range.
            obj = replace(Triangulated(obj), "v -960 -960 " + std::to_string(Sample(1, 0, 192, 0)),
                          "v -960 -960 70000");
            obj = replace(obj, "v -950 -960 " + std::to_string(Sample(1, 0, 191, 0)),
                          "v -950 -960 -5");
            // The tile has 193 * 193 = 37249 vertices, so the added one is number 37250, and a
            // triangle made of it alone brings it into the faces. Its x = 0 is column q = 96,
            // sample row 192 - 96 = 96, and its y is held at the last column, 192.
            return obj + "\r\nv 0 100000 7\r\nf 37250// 37250// 37250//";
        },
        "h001000.obj");
    ASSERT_TRUE(land->ImportTR3FromOBJ());
    const Bytes tr3 = Read("Working/HeightMaps/Modified/h001000.tr3");
    const auto sample = [&](int k, int l) {
        return At<std::uint16_t>(tr3, 2 * (std::size_t(k) * 193 + l));
    };
    EXPECT_EQ(sample(192, 0), 65535);
    EXPECT_EQ(sample(191, 0), 0);
    EXPECT_EQ(sample(96, 192), 7); // y = 100000 is past the far edge
    EXPECT_EQ(sample(5, 6), Sample(1, 0, 5, 6));

    struct Case {
        const char* what;
        std::function<std::string(std::string)> edit;
        std::string message; // the start of it
    } cases[] = {
        {"a hole: the two triangles at vertex 1 removed",
         [&](std::string obj) {
             obj = Triangulated(obj);
             // Vertex 1 is a corner of the tile and belongs to one quad only. Without that quad's
             // two triangles no face reaches it, so sample (192, 0) has nothing to take its height
             // from.
             obj = replace(obj, "f 1// 2// 195//\r\n", "");
             return replace(obj, "f 1// 195// 194//\r\n", "");
         },
         "File " + dir +
             "/Working/HeightMaps/Modified/h001001.obj can't be converted to TR3. "
             "Export aborted."},
        {"quads, which the importer does not take", [](std::string obj) { return obj; },
         dir + "/Working/HeightMaps/Modified/h001001.obj, line "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Meshes left from the edit above or from the previous case would be imported as well and
        // blur which file the message is about.
        QDir(QString::fromStdString(dir + "/Working/HeightMaps/Modified")).removeRecursively();
        Edit(*land, 1, 1, c.edit, "h001001.obj");
        Edit(*land, 2, 2, Triangulated, "h002002.obj"); // a later patch: never reached
        messages.clear();
        EXPECT_FALSE(land->ImportTR3FromOBJ());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Error");
        EXPECT_EQ(messages.shown()[0].text.substr(0, c.message.size()), c.message)
            << messages.shown()[0].text;
        EXPECT_FALSE(Exists("Working/HeightMaps/Modified/h001001.tr3"));
        EXPECT_FALSE(Exists("Working/HeightMaps/Modified/h002002.tr3"));
    }
}

TEST_F(ObjExchangeTest, FineMeshOfOnePatchAndItsFloatTile) {
    WriteTerrain(dir);
    WriteTiles(dir);
    const auto land = Open();
    ASSERT_TRUE(land->ExportPatchOBJ(1, 2));
    const std::string path = dir + "/Working/HeightMaps/22.5m/h001002.obj";
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Patch terrain exported to: " + path});
    const std::string obj = Text(ReadFile(path));
    const QStringList lines = QString::fromStdString(obj).split("\r\n", Qt::SkipEmptyParts);
    // The fine mesh has 257 vertices a side, 7.5 m apart over the 1920 m of the patch, and its
    // cells are triangles from the start, so it can be imported without being split first.
    ASSERT_EQ(lines.size(), 2 + 257 * 257 + 2 * 256 * 256);
    EXPECT_EQ(lines[1], "o TR3001002");
    // Rows alternate their diagonals: row 0 (even), then row 1 (odd).
    EXPECT_EQ(lines[2 + 257 * 257], "f 1// 2// 259//");
    EXPECT_EQ(lines[3 + 257 * 257], "f 1// 259// 258//");
    // Vertex 258 begins row 1. Its cell is cut from 259 to 515, where the cell of row 0 is cut
    // from 1 to 259. It comes only four triangles after the start, so the faces do not run through
    // the whole of row 0 first.
    EXPECT_EQ(lines[6 + 257 * 257], "f 258// 259// 515//");

    // Imported unchanged, the mesh gives the resampled tile: sample (a, b) of the float tile
    // lies at (0.75 a, 0.75 b) of the height tile.
    WriteText(dir + "/Working/HeightMaps/22.5m/Modified/h001002.obj", obj);
    messages.clear();
    ASSERT_TRUE(land->ImportTR3fFromOBJ(1, 2));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"TR3f file exported from OBJ file"});
    const Bytes tr3f = Read("Working/HeightMaps/22.5m/Modified/h001002.tr3f");
    ASSERT_EQ(tr3f.size(), 257u * 257u * 4u);
    const auto fine = [&](int a, int b) { return At<float>(tr3f, 4 * (std::size_t(a) * 257 + b)); };
    const auto s = [](int k, int l) { return float(Sample(1, 2, k, l)); };
    EXPECT_EQ(fine(0, 0), s(0, 0));
    EXPECT_EQ(fine(4, 8), s(3, 6));
    EXPECT_EQ(fine(256, 256), s(192, 192));
    // Sample 1 lies at 0.75, a quarter from s(0, 0) and three quarters of the way to s(1, 0).
    // Sample 3 lies at 2.25, so it takes 0.75 of sample 2 and 0.25 of sample 3.
    EXPECT_FLOAT_EQ(fine(1, 0), 0.25f * s(0, 0) + 0.75f * s(1, 0));
    EXPECT_FLOAT_EQ(fine(0, 3), 0.75f * s(0, 2) + 0.25f * s(0, 3));

    // Errors, each ending the operation with its message.
    QFile::remove(QString::fromStdString(dir + "/Working/HeightMaps/22.5m/Modified/h001002.obj"));
    // Cuts out the first four triangles, among them the two at vertex 1, which leaves that corner
    // without a face.
    const std::string holed =
        obj.substr(0, obj.find("f 1// 2// 259//")) + obj.substr(obj.find("f 258// 259// 515//"));
    WriteText(dir + "/Working/HeightMaps/22.5m/Modified/h0102.obj", holed);
    messages.clear();
    EXPECT_FALSE(land->ExportPatchOBJ(9, 9));
    EXPECT_FALSE(land->ImportTR3fFromOBJ(2, 2));
    EXPECT_FALSE(land->ImportTR3fFromOBJ(1, 2));
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{
                  "File doesn't exist: " + dir + "/HeightMaps/h009009.tr3. Export aborted.",
                  "File " + dir + "/Working/Heightmaps/22.5m/Modified/h0202.obj doesn't exist.",
                  "File " + dir +
                      "/Working/HeightMaps/22.5m/Modified/h0102.obj can't be converted to TR3f. "
                      "Export aborted."}));
}

TEST_F(ObjExchangeTest, TerrainGridRebuiltFromTheTilesEqualsTheOriginal) {
    WriteTerrain(dir);
    WriteTiles(dir);
    const Bytes original = Read("Land.trn");
    const auto land = Open();
    ASSERT_TRUE(land->ExportTRNFromTR3());
    EXPECT_EQ(Read("Land.trn"), original); // the last row and column from the edge samples
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"TRN saved to " + dir + "/Land.trn"});
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting TRN from TR3"});

    // The document's header goes with it, a calibration not yet saved included.
    land->Header.TranslateX += 5;
    ASSERT_TRUE(land->ExportTRNFromTR3());
    const Bytes moved = Read("Land.trn");
    EXPECT_EQ(At<float>(moved, 20), 400005.0f);
    // The header is 36 bytes long, and the heights after it must not change when only the
    // translation does.
    EXPECT_TRUE(std::equal(moved.begin() + 36, moved.end(), original.begin() + 36));

    // A tile missing or cut short: the message, and the file stays as it was.
    QFile::remove(QString::fromStdString(dir + "/HeightMaps/h0201.tr3"));
    // A whole tile is 193 * 193 * 2 = 74498 bytes, so this one lacks its last sample. Patch (1, 1)
    // comes before (2, 1), which is why both messages name h001001.tr3 although h0201.tr3 is gone
    // too.
    WriteFile(dir + "/HeightMaps/h001001.tr3", Bytes(74496, 0));
    messages.clear();
    EXPECT_FALSE(land->ExportTRNFromTR3());
    QFile::remove(QString::fromStdString(dir + "/HeightMaps/h001001.tr3"));
    EXPECT_FALSE(land->ExportTRNFromTR3());
    ASSERT_EQ(messages.texts().size(), 2u);
    EXPECT_NE(messages.texts()[0].find("h001001.tr3\" holds 74496 bytes"), std::string::npos)
        << messages.texts()[0];
    EXPECT_EQ(messages.texts()[1],
              "File doesn' exist: " + dir + "/HeightMaps/h001001.tr3. Export aborted.");
    EXPECT_EQ(Read("Land.trn"), moved);
}

TEST_F(ObjExchangeTest, AutogenModelsFromObjWithTheirTexturesUnderTextures) {
    WriteTerrain(dir);
    // "Textures\" adds 9 characters to these 125, which makes 134; the stored name is cut to 128
    // and so keeps 119 of them.
    const std::string longName(125, 'n');
    WriteText(dir + "/Working/Autogen/o001000.mtl",
              "newmtl roof\r\nKd 1 0 0\r\nd 1\r\nmap_Kd roof.dds\r\n"
              "newmtl wall\r\nKd 0 1 0\r\nd 1\r\nmap_Kd " +
                  longName + "\r\n");
    WriteText(
        dir + "/Working/Autogen/o001000.obj",
        "mtllib o001000.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n"
        "o Roof\r\nusemtl roof\r\nf 1// 2// 3//\r\no Wall\r\nusemtl wall\r\nf 1// 3// 2//\r\n");
    WriteText(dir + "/Working/Autogen/o002000.obj", "v 0 0 0\r\no Bad\r\nf 1// 1// 1// 1//\r\n");
    WriteText(dir + "/Working/Autogen/o0300.obj", "v 0 0 0\r\n"); // two-digit names are not read
    const auto land = Open();
    // A model that cannot be converted gets its message and the others still go through, so the
    // call succeeds. The height tile import, by contrast, ends at its first bad mesh.
    ASSERT_TRUE(land->ExportC3DFromOBJ());
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"File " + dir +
                                            "/Working/Autogen/o002000.obj can't be "
                                            "converted to c3d.",
                                        "C3D files exported from OBJ files"}));
    TDX11File model(true);
    ASSERT_TRUE(model.ReadC3DFile(dir + "/Working/Autogen/o001000.c3d", 0));
    ASSERT_EQ(model.Objects.size(), 2u);
    EXPECT_EQ(model.Objects[0].Material.TextureName, "Textures\\roof.dds");
    EXPECT_EQ(model.Objects[1].Material.TextureName, ("Textures\\" + longName).substr(0, 128));
    EXPECT_EQ(model.Objects[1].Material.TextureName.size(), 128u);
    EXPECT_FALSE(Exists("Working/Autogen/o002000.c3d"));
    EXPECT_FALSE(Exists("Working/Autogen/o0300.c3d"));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Exporting C3D from OBJ"});
}

} // namespace
