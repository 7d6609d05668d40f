/*
 * Builds the files of the landscape "Land" on disk for the document tests. WriteTerrain writes the
 * bare minimum, and WriteFull adds airports, objects, turnpoints, calibration points, textures,
 * forest layers and height tiles. The records are assembled byte by byte with the builders of
 * RecordBuilders.h. Tests compare against these exact values and names, so a change here can break
 * them.
 */
#include "LandscapeFixture.h"

#include "engine/C3DFile.h"
#include "engine/KxProjections.h"

namespace fixture {

void WriteTerrain(const std::string& dir) {
    WriteFile(dir + "/Land.trn", TrnFile(kWidth, kHeight, kResolution, GridHeight));
}

Bytes BoxModel(float x0, float y0, float z0, float x1, float y1, float z1) {
    TVertexArray vertices;
    // The bits of c choose the corner: bit 0 takes x1, bit 1 y1 and bit 2 z1. Corner 5, binary
    // 101, is (x1, y0, z1).
    for (int c = 0; c < 8; ++c)
        vertices.push_back({c & 1 ? x1 : x0, c & 2 ? y1 : y0, c & 4 ? z1 : z0, 0, 0, 1, 0, 0});
    // Two triangles for the bottom, corners 0 to 3, and two for the top, corners 4 to 7. The sides
    // get no faces.
    const TIndexArray indices = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6};
    TDX11Object object;
    object.Name = "Box";
    object.Material.Color = {1, 1, 1, 1};
    object.VertexCount = 8;
    object.IndexCount = int(indices.size());
    const TC3DBuildResult built = BuildC3D({{0, 1}}, {object}, vertices, indices, false);
    return Bytes(built.Bytes.begin(), built.Bytes.end());
}

// The fields must add up to 72 bytes: 36 for the name, 12 for the position, 12 for the three
// integers, 4 single bytes, 4 for the float and 4 zeros.
Bytes Airport(const std::string& name, float x, float y, float altitude, std::int32_t direction,
              bool asphalt) {
    const TTRNHeader header = TestHeader(kWidth, kHeight, kResolution);
    const TVector3 ll = LocalToLatLon(TVector3{x, y, altitude}, header);
    Bytes out;
    out.push_back(std::uint8_t(name.size()));
    for (char c : name)
        out.push_back(std::uint8_t(c));
    // Pads the length byte and the name to 36 bytes. A name of more than 35 characters would be
    // cut here while its length byte kept the full count.
    out.resize(36, 0);
    // The converted position is stored with y before x.
    for (float v : {ll.y, ll.x, altitude})
        Append(out, v);
    for (std::int32_t v : {direction, 800, 30})
        Append(out, v);
    for (std::uint8_t b :
         {std::uint8_t(asphalt), std::uint8_t(0), std::uint8_t(0), std::uint8_t(0)})
        out.push_back(b);
    Append(out, 122.8f);
    for (int i = 0; i < 4; ++i)
        out.push_back(0);
    return out;
}

void WriteFull(const std::string& dir) {
    WriteTerrain(dir);
    // Only Alpha gets model files below; Beta has a record but no models.
    Bytes airports = Airport("Alpha", 1000, 2000, 450, 270, false);
    const Bytes beta = Airport("Beta", 6000, 4000, 300, 127050, true);
    airports.insert(airports.end(), beta.begin(), beta.end());
    WriteFile(dir + "/Land.apt", airports);
    WriteFile(dir + "/Airports/AlphaO.c3d", BoxModel(-5, -5, 0, 5, 5, 8));
    WriteFile(dir + "/Airports/AlphaG.c3d", BoxModel(-15, -400, 0, 15, 400, 0));

    Bytes objects = ObjRecord(1500, 2500, 40, 1, 0, "House.c3d");
    for (const Bytes& more : {ObjRecord(3000, 100, 10, 2, 1.5f, "mast.c3d"),
                              ObjRecord(10, 20, 30, 1, 0, "Unknown.c3d")})
        objects.insert(objects.end(), more.begin(), more.end());
    WriteFile(dir + "/Land.obj", objects);

    // The rows cover a long name, a latitude ending in X instead of N, and elevations in metres
    // and in feet. The last line is a section heading, not a turnpoint.
    WriteText(dir + "/Land.cup",
              "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\r\n"
              "\"A very long turnpoint name\",AVL,CH,4530.000N,00645.000E,500m,1,,,,\r\n"
              "\"Bad\",B,CH,4530.000X,00645.000E,500m,1,,,,\r\n"
              "\"Short\",S,CH,4531.000N,00646.000E,1500ft,2,270,800m,122.5,\r\n"
              "-----Related Tasks-----\r\n");
    // Includes an empty line between rows. The point 7680, 5760 is the far corner of the 4 x 3
    // patches: 256 and 192 steps of 30 m.
    WriteText(dir + "/Working/CalibrationPoints.csv",
              "0,0,45.1,7.2\r\n\r\n7680,5760,45.2,7.3\r\n100.5,200.25,45.15,7.25\r\n");

    // Textures: (0, 0) wide, (1, 2) wide under its two-digit name, (2, 0) already small.
    WriteFile(dir + "/Textures/t000000.dds", DdsFile(256, 256, 0xFF102030));
    WriteFile(dir + "/Textures/t0102.dds", DdsFile(256, 256, 0xFF405060));
    WriteFile(dir + "/Textures/t002000.dds", DdsFile(128, 128, 0xFF708090));

    // Forest layers: s of patch (1, 0) and b of patch (3, 2) at full size.
    WriteFile(dir + "/Working/ForestMaps/s001000.bmp",
              BmpFile(512, 512, [](int, int) { return 0x00FF00u; }));
    // Only the quarter with x and y below 256 is set, so a reader that mixes up the position
    // within the patch shows.
    WriteFile(dir + "/Working/ForestMaps/b003002.bmp",
              BmpFile(512, 512, [](int x, int y) { return x < 256 && y < 256 ? 0x0000FFu : 0u; }));

    // Height tiles (1, 1) under the three-digit name, (3, 2) under the two-digit one.
    for (auto [px, py, name] : {std::tuple{1, 1, "h001001.tr3"}, std::tuple{3, 2, "h0302.tr3"}}) {
        // Each tile holds 193 x 193 samples of 16 bits, with l running fastest. The largest value,
        // 32384 in tile (3, 2), still fits.
        Bytes tile;
        for (int k = 0; k < 193; ++k)
            for (int l = 0; l < 193; ++l)
                Append(tile, TileSample(px, py, k, l));
        WriteFile(dir + "/HeightMaps/" + name, tile);
    }
}

} // namespace fixture
