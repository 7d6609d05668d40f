#include "PixelFixture.h"

#include "model_editing/core/Plane.h"
#include "platform/image/Dds.h"

#include <QImage>

// What the model passes show: a texture the right way up, the face of the environment cube a
// surface reflects, blending of a transparent object, and a shadow where the light throws it.
// Each frame goes through TDX11File::Render (or the edited model's own frame), so a flipped
// texture axis or a wrong cube face shows in the pixels.

namespace {

namespace image = platform::image;

// A square facing +x at x = 0, spanning y and z over -h..h; u runs from +y (left as the
// camera at +x sees it) to -y, v from the top (+z) down. One winding, facing the camera.
void texturedSquare(TDX11File& m, const std::string& texture, float h) {
    const int base = int(m.Vertices.size());
    const struct {
        float y, z, u, v;
    } corners[] = {{h, h, 0, 0}, {-h, h, 1, 0}, {-h, -h, 1, 1}, {h, -h, 0, 1}};
    for (const auto& c : corners)
        m.Vertices.push_back({0, c.y, c.z, 1, 0, 0, c.u, c.v});
    TDX11Object o;
    o.Name = "picture";
    o.Material.TextureName = texture;
    o.Material.Color = {1, 1, 1, 1};
    o.FirstIndex = int(m.Indices.size());
    // Clockwise as the camera sees them: top left, top right, bottom right.
    for (int i : {0, 1, 2, 0, 2, 3})
        m.Indices.push_back(std::uint32_t(base + i));
    o.IndexCount = 6;
    m.Objects.push_back(o);
}

// Red top left, green top right, blue bottom left, yellow bottom right.
image::RgbaImage quadrants(int size) {
    image::RgbaImage picture(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool right = x >= size / 2, bottom = y >= size / 2;
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = !bottom && !right ? 255 : bottom && right ? 255 : 0;
            p[1] = !bottom && right ? 255 : bottom && right ? 255 : 0;
            p[2] = bottom && !right ? 255 : 0;
            p[3] = 255;
        }
    return picture;
}

std::string dominant(const Rgba& p) {
    const bool r = p[0] > 128, g = p[1] > 128, b = p[2] > 128;
    if (r && g && !b)
        return "yellow";
    if (r && !g && !b)
        return "red";
    if (!r && g && !b)
        return "green";
    if (!r && !g && b)
        return "blue";
    return "mixed";
}

TEST_F(ModelPixels, TextureShowsTheRightWayUp) {
    // The same picture as a DDS of our writer and as a PNG of Qt's.
    const image::RgbaImage picture = quadrants(16);
    image::DdsImage dds;
    dds.format = image::DdsFormat::Rgba32;
    dds.faces = {{picture}};
    const auto written = image::writeDds(dds);
    ASSERT_TRUE(written) << written.error;
    install.write("quadrants.dds", std::string(written.value->begin(), written.value->end()));
    QImage png(picture.rgba.data(), 16, 16, QImage::Format_RGBA8888);
    ASSERT_TRUE(png.save(QString::fromStdString(install.str() + "/quadrants.png")));

    for (const char* file : {"quadrants.dds", "quadrants.png"}) {
        auto m = std::make_unique<TDX11File>(false);
        texturedSquare(*m, install.str() + "/" + file, 2);
        m = finish(std::move(m));
        ASSERT_NE(m->Objects[0].DiffuseView, nullptr) << file;
        // Lit from the camera's side, so every colour shows.
        const TMatrix44 wvp = setCamera(*m, {10, 0, 0}, {1, 0, 0});
        beginFrame();
        m->Render(nullptr, 0, false);
        const auto pixels = frame();
        const struct {
            TVector3 point;
            const char* colour;
        } cases[] = {{{0, 1, 1}, "red"},
                     {{0, -1, 1}, "green"},
                     {{0, 1, -1}, "blue"},
                     {{0, -1, -1}, "yellow"}};
        for (const auto& c : cases) {
            const auto [x, y] = project(c.point, wvp);
            EXPECT_EQ(dominant(at(pixels, x, y)), c.colour)
                << file << " at " << c.point.y << "," << c.point.z;
        }
    }
}

// Six faces of one colour each; a mirror-like square turned so its centre reflects the view
// ray into a chosen face.
TEST_F(ModelPixels, EnvironmentShowsTheFaceTheSurfaceReflects) {
    const Rgba faceColours[6] = {{255, 0, 0, 255},   {0, 255, 255, 255}, {0, 255, 0, 255},
                                 {255, 0, 255, 255}, {255, 255, 0, 255}, {0, 0, 255, 255}};
    image::DdsImage cube;
    cube.format = image::DdsFormat::Rgba32;
    cube.cubeMap = true;
    for (const Rgba& colour : faceColours) {
        image::RgbaImage face(8, 8);
        for (std::size_t i = 0; i < face.rgba.size(); i += 4)
            std::copy(colour.begin(), colour.end(), face.rgba.begin() + std::ptrdiff_t(i));
        cube.faces.push_back({face});
    }
    const auto written = image::writeDds(cube);
    ASSERT_TRUE(written) << written.error;
    install.write("World/Textures/CubeMap.dds",
                  std::string(written.value->begin(), written.value->end()));
    Textures = std::make_unique<TTextures11>(install.str() + "/");
    ASSERT_NE(Textures->CubeMapView, nullptr);

    const float s = std::sqrt(0.5f);
    const struct {
        const char* face;
        TVector3 normal, u, v;
        int index;
    } cases[] = {
        {"+X", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},  {"+Y", {s, s, 0}, {-s, s, 0}, {0, 0, 1}, 2},
        {"-Y", {s, -s, 0}, {s, s, 0}, {0, 0, 1}, 3}, {"+Z", {s, 0, s}, {0, 1, 0}, {-s, 0, s}, 4},
        {"-Z", {s, 0, -s}, {0, 1, 0}, {s, 0, s}, 5},
    };
    for (const auto& c : cases) {
        auto m = std::make_unique<TDX11File>(false);
        square(*m, {0, 0, 0}, c.u, c.v, c.normal, 1.0f);
        // Nothing but the reflection: black, no highlight.
        m->Objects[0].Material = {"", {0, 0, 0, 1}, 0, 0, 1};
        m = finish(std::move(m));
        const TMatrix44 wvp = setCamera(*m, {10, 0, 0}, {1, 0, 0});
        beginFrame();
        m->Render(nullptr, 0, false);
        const auto pixels = frame();
        const auto [x, y] = project({0, 0, 0}, wvp);
        const Rgba got = at(pixels, x, y), want = faceColours[c.index];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], 40) << c.face << " channel " << k;
    }
}

TEST_F(ModelPixels, TransparentObjectBlendsOverWhatIsBehind) {
    auto m = std::make_unique<TDX11File>(false);
    // The glass first in the list: the opaque pass still draws the wall first.
    square(*m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1.0f);
    square(*m, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 2.0f);
    m->Objects[0].Material = {"", {0, 0, 1, 0.5f}, 0, 0, 0};
    m->Objects[1].Material = {"", {1, 0, 0, 1}, 0, 0, 0};
    // As the model reader marks an object of alpha below 1.
    m->Objects[0].Transparent = true;
    m->HasTransparent = true;
    m = finish(std::move(m));
    const TMatrix44 wvp = setCamera(*m, {10, 0, 0}, {1, 0, 0});
    beginFrame();
    m->Render(nullptr, 0, false);
    const auto pixels = frame();
    const auto [gx, gy] = project({1, 0, 0}, wvp);     // through the glass
    const auto [wx, wy] = project({-1, 1.7f, 0}, wvp); // the wall beside it
    const Rgba glass = at(pixels, gx, gy), wall = at(pixels, wx, wy);
    EXPECT_GT(wall[0], 200);
    EXPECT_LT(wall[2], 20);
    // Half the wall's red, half the glass's blue.
    EXPECT_NEAR(glass[0], wall[0] / 2, 25);
    EXPECT_GT(glass[2], 90);
    EXPECT_LT(glass[2], 170);
}

// The edited model's own frame with its orbiting light stopped at 45 degrees above +x: the
// small square in front of the wall throws its shadow down the wall, away from the light.
TEST_F(ModelPixels, ShadowFallsWhereTheLightSays) {
    {
        auto m = std::make_unique<TDX11File>(true);
        square(*m, {-2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 4.0f); // the wall
        square(*m, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.5f);  // in front of it
        m->LODGroups = {{0, 2}};
        ASSERT_TRUE(m->WriteC3DFile(install.str() + "/Wall.c3d", false));
    }
    // The plane makes the texture cache and effect of its own, as the window's do.
    Textures.reset();
    Effects.reset();
    TPlane plane(install.str() + "/");
    ASSERT_TRUE(plane.Load(install.str() + "/Wall.c3d", false));
    ASSERT_NE(plane.ShadowMap, nullptr);
    TViewState state;
    state.Distance = 2 * plane.Model->MaxVertexDistance;
    state.OrbitLight = true;
    state.LightAngle1 = -0.01f; // 0 after this frame's step
    state.LightAngle2 = 0.25f * 3.14159265f - 0.02f;
    state.ViewWidth = kWidth;
    state.ViewHeight = kHeight;
    beginFrame();
    plane.Render(state, false);
    const auto pixels = frame();
    const TMatrix44 wvp =
        MatrixMultiply(MatrixMultiply(plane.Model->World, plane.View), plane.Projection);
    // From (0, 0, 0) against the light, (-1, 0, -1) per unit: the wall at x = -2 at z = -2.
    const auto [sx, sy] = project({-2, 0, -2}, wvp);
    const auto [lx, ly] = project({-2, 0, 2}, wvp);    // as far above: lit
    const auto [ox, oy] = project({-2, 2.5f, 0}, wvp); // beside the square: lit
    const Rgba shadow = at(pixels, sx, sy), lit = at(pixels, lx, ly), open = at(pixels, ox, oy);
    ASSERT_NE(lit, kClear);
    EXPECT_LT(int(shadow[1]) + 40, int(lit[1])) << "in the shadow";
    EXPECT_NEAR(int(open[1]), int(lit[1]), 3) << "open wall";
}

} // namespace
