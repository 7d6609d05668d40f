// The sample landscape "Sample" of the demo install: 4 x 4 patches of hills with every file
// the landscape editor reads (its albedo comes with the checker files, sized to this grid), and
// the object models its catalogue and airports use. Models, placements and airports are written
// by the engine's and the editor's own writers.

#include "SampleParts.h"

#include "engine/C3DFile.h"
#include "engine/KxProjections.h"
#include "engine/TRNHeader.h"
#include "landscape_editing/core/AirportRecord.h"
#include "landscape_editing/core/GroundObjs.h"
#include "platform/Numbers.h"
#include "platform/image/Bmp.h"
#include "platform/image/Dds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPatches = 4;
constexpr int kGrid = kPatches * 64 + 1;
constexpr float kResolution = 30;

template <typename T> void Put(Bytes& out, T v) {
    std::uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (std::uint8_t x : b)
        out.push_back(x);
}

std::string Patch(int px, int py, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, digits == 2 ? "%02d%02d" : "%03d%03d", px, py);
    return buffer;
}

// Rolling hills, metres, at landscape point (x, y) in grid steps.
double Hill(double x, double y) {
    return 420 + 160 * std::sin(x / 23.0) * std::cos(y / 31.0) + 90 * std::sin((x + y) / 57.0);
}

TTRNHeader SampleHeader() {
    TTRNHeader h;
    h.Width = h.Height = kGrid;
    h.Resolution = kResolution;
    // One landscape metre is one UTM metre. Landscape x grows westward, as the map draws it
    // (growing to the left): x = 0 is the east edge, at easting 387680.
    h.ScaleX = -kResolution;
    h.ScaleY = kResolution;
    h.TranslateX = 380000 + (kGrid - 1) * kResolution;
    h.TranslateY = 5140000;
    h.ZoneNumber = 32;
    h.Hemisphere = 'N';
    return h;
}

Bytes BoxModel(float sx, float sy, float sz) {
    TVertexArray vertices;
    for (int c = 0; c < 8; ++c)
        vertices.push_back({c & 1 ? sx / 2 : -sx / 2, c & 2 ? sy / 2 : -sy / 2, c & 4 ? sz : 0.0f,
                            0, 0, 1, float(c & 1), float((c >> 1) & 1)});
    const TIndexArray indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    TDX11Object object;
    object.Name = "Box";
    object.Material.Color = {0.8f, 0.8f, 0.8f, 1};
    object.VertexCount = int(vertices.size());
    object.IndexCount = int(indices.size());
    const TC3DBuildResult built = BuildC3D({{0, 1}}, {object}, vertices, indices, false);
    if (!built.Ok)
        throw std::runtime_error("sample model: " + built.Refusal);
    return built.Bytes;
}

std::string LatText(double lat) {
    const double a = std::fabs(lat);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%06.3f%c", int(a), (a - int(a)) * 60,
                  lat < 0 ? 'S' : 'N');
    return buffer;
}

std::string LonText(double lon) {
    const double a = std::fabs(lon);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%03d%06.3f%c", int(a), (a - int(a)) * 60,
                  lon < 0 ? 'W' : 'E');
    return buffer;
}

TAirportRecord AirportRecord(const std::string& name, const TVector3& ll, std::int32_t direction,
                             std::int32_t length, bool asphalt, float frequency) {
    TAirportRecord r;
    r.SetName(name);
    r.Latitude = ll.y;
    r.Longitude = ll.x;
    r.Altitude = ll.z;
    r.Direction = direction;
    r.Length = length;
    r.Width = 30;
    r.Asphalt = asphalt;
    r.Frequency = frequency;
    return r;
}

} // namespace

namespace sample {

void writeSampleLandscape(const std::filesystem::path& root) {
    const auto save = [&](const std::string& relative, const Bytes& bytes) {
        writeFile(root, relative,
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    const auto saveText = [&](const std::string& relative, const std::string& text) {
        writeFile(root, relative, text);
    };
    const std::string land = "Landscapes/Sample/";
    const TTRNHeader header = SampleHeader();

    // Terrain grid, column by column.
    const auto head = WriteTRNHeader(header);
    Bytes trn(head.begin(), head.end());
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            Put(trn, std::uint16_t(std::lround(Hill(i, j))));
    save(land + "Sample.trn", trn);

    // Height tiles of 193 x 193 samples a third of a grid step apart; the left half of the
    // landscape under the three-digit names, the right half under the two-digit ones.
    for (int px = 0; px < kPatches; ++px)
        for (int py = 0; py < kPatches; ++py) {
            Bytes tile;
            for (int k = 0; k < 193; ++k)
                for (int l = 0; l < 193; ++l)
                    Put(tile,
                        std::uint16_t(std::lround(Hill(px * 64 + k / 3.0, py * 64 + l / 3.0))));
            save(land + "HeightMaps/h" + Patch(px, py, px < 2 ? 3 : 2) + ".tr3", tile);
        }

    // Texture tiles, mirrored in both axes like every landscape picture: green lowlands,
    // brown heights. 256 pixels wide, so the editor makes its reduced copies.
    for (int px = 0; px < kPatches; ++px)
        for (int py = 0; py < kPatches; ++py) {
            platform::image::RgbaImage image(256, 256);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const double h = Hill(px * 64 + (255 - x) / 4.0, py * 64 + (255 - y) / 4.0);
                    const double t = std::clamp((h - 200) / 500, 0.0, 1.0);
                    std::uint8_t* p = image.pixel(x, y);
                    p[0] = std::uint8_t(60 + 110 * t);
                    p[1] = std::uint8_t(140 - 40 * t);
                    p[2] = std::uint8_t(50 + 20 * t);
                    p[3] = 255;
                }
            platform::image::DdsImage dds;
            dds.format = platform::image::DdsFormat::Bc1;
            dds.faces = {{image}};
            const auto bytes = platform::image::writeDds(dds);
            if (!bytes)
                throw std::runtime_error("sample texture: " + bytes.error);
            save(land + "Textures/t" + Patch(px, py, py == 3 ? 2 : 3) + ".dds", *bytes.value);
        }

    // Forest layers of the lower half: a round wood per patch in layer s, a strip in layer b.
    for (int px = 0; px < kPatches; ++px)
        for (int py = 0; py < 2; ++py) {
            platform::image::Bitmap24 s(512, 512), b(512, 512);
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x) {
                    if (std::hypot(x - 200.0 - 40 * px, y - 260.0) < 120)
                        s.pixel(x, y)[1] = 160;
                    if (x > 380 && x < 440)
                        b.pixel(x, y)[1] = 100, b.pixel(x, y)[2] = 60;
                }
            save(land + "Working/ForestMaps/s" + Patch(px, py, 3) + ".bmp",
                 platform::image::writeBmp24(s));
            save(land + "Working/ForestMaps/b" + Patch(px, py, 3) + ".bmp",
                 platform::image::writeBmp24(b));
        }

    // Object models: the landscape's own catalogue and the install's shared folder.
    save(land + "World/Objects/House.c3d", BoxModel(8, 10, 7));
    save(land + "World/Objects/Barn.c3d", BoxModel(12, 20, 9));
    save(land + "World/Objects/Mast.c3d", BoxModel(2, 2, 40));
    save("World/Objects/Tree.c3d", BoxModel(4, 4, 12));

    // Placed objects: a village of houses and barns and a line of masts, in the editor's format.
    std::vector<TPlacedObjectRecord> placed;
    const auto place = [&](float x, float y, const char* name, float scale, float heading) {
        placed.push_back({{x, y, float(Hill(x / kResolution, y / kResolution))},
                          scale,
                          heading,
                          StoredNameFromType(name)});
    };
    for (int n = 0; n < 24; ++n)
        place(2000 + 60 * float(n % 6), 2300 + 70 * float(n / 6), n % 5 == 4 ? "Barn" : "House", 1,
              0.3f * float(n));
    for (int n = 0; n < 6; ++n)
        place(1000 + 900 * float(n), 6500, "Mast", 1, 0);
    save(land + "Sample.obj", FormatPlacedObjects(placed));

    // Two airports with their models.
    const TVector3 alpha = LocalToLatLon(TVector3{3000, 4200, float(Hill(100, 140))}, header);
    const TVector3 beta = LocalToLatLon(TVector3{5800, 1500, float(Hill(193, 50))}, header);
    save(land + "Sample.apt",
         FormatAirports({AirportRecord("Alpha", alpha, 100000 + 9000, 900, true, 122.5f),
                         AirportRecord("Beta", beta, 160, 600, false, 123.45f)}));
    for (const char* name : {"Alpha", "Beta"}) {
        save(land + "Airports/" + name + "G.c3d", BoxModel(30, 900, 0.2f));
        save(land + "Airports/" + name + "O.c3d", BoxModel(15, 25, 6));
    }

    // Turnpoints at the airports and two landmarks, then a task section.
    std::string cup = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\r\n";
    const auto waypoint = [&](const std::string& name, float x, float y, int style) {
        const TVector3 ll = LocalToLatLon(TVector3{x, y, 0}, header);
        cup += "\"" + name + "\"," + name.substr(0, 3) + ",XX," + LatText(ll.y) + "," +
               LonText(ll.x) + "," + std::to_string(std::lround(Hill(x / 30, y / 30))) + "m," +
               std::to_string(style) + ",,,,\r\n";
    };
    waypoint("Alpha", 3000, 4200, 5);
    waypoint("Beta", 5800, 1500, 2);
    waypoint("North Hill", 4000, 7000, 1);
    waypoint("Lake Crossing", 1200, 800, 1);
    cup += "-----Related Tasks-----\r\n\"Sample task\",\"Alpha\",\"North "
           "Hill\",\"Beta\",\"Alpha\"\r\n";
    saveText(land + "Sample.cup", cup);

    // Calibration points at three corners of the landscape.
    std::string csv;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {7680.0f, 0.0f}, {0.0f, 7680.0f}}) {
        const TVector3 ll = LocalToLatLon(TVector3{x, y, 0}, header);
        csv += platform::numbers::formatGeneral(x) + "," + platform::numbers::formatGeneral(y) +
               "," + platform::numbers::formatGeneral(ll.y) + "," +
               platform::numbers::formatGeneral(ll.x) + "\r\n";
    }
    saveText(land + "Working/CalibrationPoints.csv", csv);
}

} // namespace sample
