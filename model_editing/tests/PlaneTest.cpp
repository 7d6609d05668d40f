/*
 * Checks TPlane from loading files to drawing frames, along with the camera's zoom and distance
 * limits. The PlaneFiles tests run without a Direct3D device: they write small models or OBJ text
 * to a temporary folder, load them and compare names, groups, error messages or saved bytes. The
 * PlaneFrame tests start a recording device, load a model through a file, call Render with a
 * TViewState and read the recorded events back. The two camera tests call plain functions and need
 * neither files nor a device.
 */
#include "FrameworkFixture.h"
#include "ModelFixtures.h"

#include "model_editing/core/Plane.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

using platform::testing::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps line ends as they are in the file, which the byte comparison and the search
// for \r\n below depend on. A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without the program's device the plane loads geometry only: what every command but drawing
// needs.
class PlaneFiles : public ::testing::Test {
protected:
    // D3D11Device is a global, so a device left over from another test would change what Load
    // creates. This stops the test before it starts.
    void SetUp() override { ASSERT_EQ(D3D11Device, nullptr); }
    std::string path(const std::string& relative) const { return (dir.path() / relative).string(); }
    // An ASSERT in a helper returns from the helper, not from the test that called it; the test
    // goes on with the failure recorded.
    void writeModel(const std::string& relative, const TDX11File& m, bool scramble = false) {
        // Makes the folders of nested names such as Planes/v1.5. For a bare file name the parent
        // is the temporary folder, which exists already.
        fs::create_directories(fs::path(path(relative)).parent_path());
        ASSERT_TRUE(m.WriteC3DFile(path(relative), scramble));
    }
    TempDir dir;
};

TEST_F(PlaneFiles, LoadsByTheFilesOwnNameAndModeOnly) {
    auto m = TriangleModel({{"Hull", "Wing"}});
    writeModel("Planes/v1.5/Glider.c3d", *m);
    // A decoy: if the load looked outside the v1.5 folder and found this file, the object names
    // would be "Other" instead of "Hull" and "Wing".
    writeModel("Planes/Glider.c3d", *TriangleModel({{"Other"}}));
    // The same model written scrambled, so the two cases that read it differ in nothing but the
    // mode.
    writeModel("Planes/Secret.c3d", *m, true);
    dir.write("Planes/Text.c3d", "This is no model.");
    const struct {
        const char* name;
        std::string file;
        bool planeMode, loads;
    } cases[] = {
        // The folder's dot does not cut the name: Planes/v1 is not looked for.
        {"a folder with a dot", "Planes/v1.5/Glider.c3d", false, true},
        {"a C3Dx file in object mode", "Planes/Secret.c3d", false, false},
        {"a C3Dx file in plane mode", "Planes/Secret.c3d", true, true},
        {"a file that is no model", "Planes/Text.c3d", false, false},
        {"a missing file", "Planes/Missing.c3d", false, false},
    };
    for (const auto& c : cases) {
        // A new plane per case, so Loaded cannot be left true by an earlier load.
        TPlane plane(dir.str() + "/");
        EXPECT_EQ(plane.Load(path(c.file), c.planeMode), c.loads) << c.name;
        EXPECT_EQ(plane.Loaded, c.loads) << c.name;
        if (c.loads) {
            // plane.Model is looked into only after a successful load.
            EXPECT_EQ(ObjectNames(*plane.Model), (std::vector<std::string>{"Hull", "Wing"}))
                << c.name;
        }
        EXPECT_EQ(plane.ShadowMap, nullptr) << "no device, no shadow map";
    }
    // Starts like a model file but ends after a few bytes. Unlike the text file above, which makes
    // Load return false, this one makes it throw.
    dir.write("Planes/Short.c3d", "C3D\x01\0\0");
    TPlane plane(dir.str() + "/");
    EXPECT_THROW(plane.Load(path("Planes/Short.c3d"), false), TModelFileError);
    EXPECT_FALSE(plane.Loaded);
}

TEST_F(PlaneFiles, SavesTheModelItReadByteForByte) {
    auto m = TriangleModel({{"Hull", "Wing"}, {"Far"}});
    // Values unlike each other, so a field lost or swapped between reading and saving shows up in
    // the byte comparison.
    m->Objects[1].Material = {"Textures\\wing.dds", {0.1f, 0.2f, 0.3f, 0.5f}, 1, 2, 3};
    writeModel("Glider.c3d", *m);
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.Load(path("Glider.c3d"), false));
    ASSERT_TRUE(plane.SaveC3D(path("Copy.c3d"), false));
    // Load followed by SaveC3D must reproduce the file, including whatever the loader does not
    // otherwise use.
    EXPECT_EQ(slurp(path("Copy.c3d")), slurp(path("Glider.c3d")));
    // Overwrites the copy, this time scrambled. The failed load in object mode below is the
    // evidence that the second argument took effect.
    ASSERT_TRUE(plane.SaveC3D(path("Copy.c3d"), true));
    TPlane scrambled(dir.str() + "/");
    EXPECT_FALSE(scrambled.Load(path("Copy.c3d"), false)) << "written as C3Dx";
}

// An .x file of Debian's assimp-testmodels package, read in place through a copy: converted
// for the view, with no .c3d written beside it.
TEST_F(PlaneFiles, ConvertsAnXFileWithoutWritingAModelFile) {
    const fs::path sample = "/usr/share/assimp/models/X/test_cube_text.x";
    if (!fs::exists(sample))
        GTEST_SKIP() << "assimp-testmodels not installed";
    // A model file written beside the source would land in the temporary folder, where the last
    // check looks for it.
    fs::copy_file(sample, dir.path() / "Cube.x");
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.Load(path("Cube.x"), false));
    EXPECT_FALSE(plane.Model->Objects.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "Cube.c3d"));
}

TEST_F(PlaneFiles, ObjListBecomesOneGroupPerFileAndStopsAtAFailure) {
    // The faces come before the normal they refer to, so indices have to be resolved after later
    // lines are read. b.obj has the usual order.
    dir.write("a.obj", "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\nvn 0 0 1\n");
    // B2 has no faces, but it still counts as an object of its file's group.
    dir.write("b.obj", "o B1\nv 0 0 0\nv 2 0 0\nv 0 2 0\nvn 0 0 1\nf 1//1 2//1 3//1\no B2\n");
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.LoadOBJ({path("a.obj"), path("b.obj")}, true));
    // Each pair is first object and count: A alone is {0, 1}, and B1 with B2 is {1, 2}.
    EXPECT_EQ(plane.Model->LODGroups, (std::vector<TLODGroup>{{0, 1}, {1, 2}}));
    EXPECT_EQ(plane.Model->Objects[2].LODGroup, 1);
    // The farthest vertex comes from b.obj, at (2, 0, 0). In a.obj the largest distance is 1.
    EXPECT_FLOAT_EQ(plane.Model->MaxVertexDistance, 2);
    EXPECT_EQ(plane.PanelE, -1);

    TPlane failing(dir.str() + "/");
    dir.write("c.obj", "o C\n");
    // The first file loads, the second is missing, so the failure comes in the middle of the list.
    EXPECT_THROW(failing.LoadOBJ({path("a.obj"), path("missing.obj"), path("c.obj")}, true),
                 TModelFileError);
    EXPECT_FALSE(failing.Loaded);
    // An upper bound, since the test leaves open whether the missing file already has a group. A
    // third group would mean that loading went on to c.obj.
    EXPECT_LE(failing.Model->LODGroups.size(), 2u) << "c.obj is never read";
}

// A file from which no triangle was read is a failed load, as a .c3d without geometry is.
TEST_F(PlaneFiles, AnObjWithoutTrianglesFailsWithTheReason) {
    const std::string triangle = "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // The byte order mark FF FE announces little-endian UTF-16, so every ASCII character is
    // followed by a zero byte.
    std::string utf16 = "\xFF\xFE"; // as editors save "Unicode" text
    for (const char c : triangle)
        utf16 += std::string{c, '\0'};
    std::string noise;
    // A generator with a fixed start value gives the same bytes on every run, so a failure can be
    // repeated. Unsigned overflow wraps by definition, and the shift takes the better mixed upper
    // bits; the first byte is 0, as 12345 >> 16 is 0.
    for (unsigned i = 0, x = 12345; i < 4096; ++i, x = x * 1103515245 + 12345)
        noise += char(x >> 16);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"UTF-16", utf16},
        {"random bytes", noise},
        {"objects and vertices only", "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\no B\n"},
    };
    for (const auto& c : cases) {
        // The good file comes first, so the load already holds a triangle when the bad file fails.
        // That must not count as success.
        dir.write("good.obj", triangle);
        dir.write("bad.obj", c.bytes);
        TPlane plane(dir.str() + "/");
        try {
            plane.LoadOBJ({path("good.obj"), path("bad.obj")}, true);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const TModelFileError& e) {
            // Random bytes may also hold a line the importer refuses for itself.
            if (c.name != std::string("random bytes") ||
                std::string(e.what()).find("no tri") == 0) {
                // The message has to name the file at fault with its path, not just report that
                // some file in the list failed.
                EXPECT_EQ(std::string(e.what()), "no triangles in " + path("bad.obj")) << c.name;
            }
        }
        EXPECT_FALSE(plane.Loaded) << c.name;
    }
}

// Missing libraries and materials are told once per load, naming them; the objects stay
// opaque white.
TEST_F(PlaneFiles, MissingMaterialsAreToldOnce) {
    // Defines Red alone. Green in b.obj, spelled with an umlaut, and Metal in a.obj therefore stay
    // unresolved.
    dir.write("wing.mtl", "newmtl Red\nKd 1 0 0\n");
    dir.write("a.obj", "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\no A\nusemtl Metal\nf 1 2 3\n");
    dir.write("b.obj", "mtllib wing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\no B\nusemtl Red\nf 1 2 3\n"
                       "o C\nusemtl Gr\xC3\xBCn\nf 1 2 3\n");
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.LoadOBJ({path("a.obj"), path("b.obj")}, true));
    // Lines follow the order of the files: a.obj gives two, for its library and its material, and
    // b.obj gives one, since its library exists. The closing sentence appears once.
    EXPECT_EQ(plane.MaterialWarning,
              path("a.obj") + ": material library \"gone.mtl\" not found.\n" + path("a.obj") +
                  ": no material library defines \"Metal\".\n" + path("b.obj") +
                  ": no material library defines \"Gr\xC3\xBCn\".\n"
                  "Their objects are shown in plain white.");
    for (const TDX11Object& o : plane.Model->Objects)
        EXPECT_EQ(o.Material.Color.A, 1.0f) << o.Name;
    // Loaded into the same plane, so the warning of the previous load must be cleared and not
    // carried over.
    dir.write("c.obj", "mtllib wing.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\no B\nusemtl Red\nf 1 2 3\n");
    ASSERT_TRUE(plane.LoadOBJ({path("c.obj")}, true));
    EXPECT_EQ(plane.MaterialWarning, "") << "nothing missing";
}

// Names as a UTF-8 OBJ file holds them keep their bytes through loading and saving.
TEST_F(PlaneFiles, Utf8NamesKeepTheirBytes) {
    dir.write("wing.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\no Fl\xC3\xBCgel\nf 1 2 3\n");
    TPlane plane(dir.str() + "/");
    ASSERT_TRUE(plane.LoadOBJ({path("wing.obj")}, true));
    EXPECT_EQ(plane.Model->Objects[0].Name, "Fl\xC3\xBCgel");
    // One call writes out.obj and, beside it, out.mtl, which are both read below.
    plane.SaveOBJ(path("out.obj"));
    // The line ends on both sides make sure the whole line matches, with nothing before the o or
    // after the name.
    EXPECT_NE(slurp(path("out.obj")).find("\r\no Fl\xC3\xBCgel\r\n"), std::string::npos);
    // The OBJ names no material, so the one written for it takes the object's name.
    EXPECT_NE(slurp(path("out.mtl")).find("newmtl Fl\xC3\xBCgel\r\n"), std::string::npos);
}

// The factor is 1 - delta / 1000: 120 gives 0.88, and 1200 gives -0.2, which is raised to MinZoom.
// From 3.9, a delta of -240 gives 3.9 * 1.24 = 4.836, which is cut to MaxZoom.
TEST(PlaneCamera, WheelZoomKeepsTheFieldOfViewBetweenNothingAndHalfATurn) {
    const struct {
        float zoom;
        int delta;
        float after;
    } cases[] = {
        {1, 120, 0.88f},    // one notch forward narrows by 12 %
        {1, -120, 1.12f},   // and back widens
        {1, 1200, MinZoom}, // a factor below zero
        {1, 1000, MinZoom}, // a factor of zero
        {3.9f, -240, MaxZoom}, {MinZoom, 120, MinZoom},
    };
    for (const auto& c : cases) {
        const float zoom = ZoomAfterWheel(c.zoom, c.delta);
        EXPECT_FLOAT_EQ(zoom, c.after) << c.zoom << " " << c.delta;
        // Zoom 1 is a field of view of 45 degrees. The angle reaches half a turn at zoom 4, so
        // MaxZoom has to stay below 4 and MinZoom above 0.
        const float fov = 0.25f * 3.14159265f * zoom;
        EXPECT_GT(fov, 0);
        EXPECT_LT(fov, 3.14159265f);
    }
}

// From distance 10 every step of dy adds 0.3. So 200 would give 70 and is cut to 60, and -40 would
// give -2 and is raised to 0.022. A distance already at the lower limit stays there.
TEST(PlaneCamera, RightDragMovesTheCameraWithinItsLimits) {
    const struct {
        float distance;
        int dy;
        float after;
    } cases[] = {
        {10, 1, 10.3f}, {10, -10, 7}, {10, 200, 60}, {10, -40, 0.022f}, {0.022f, 0, 0.022f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(DistanceAfterDrag(c.distance, c.dy, 2), c.after)
            << c.distance << " " << c.dy;
}

// Drawing through the recording device: what the plane sets and draws each frame.
class PlaneFrame : public RecordingFramework {
protected:
    // The device has to exist before a plane is loaded, because Load creates the shadow map and
    // the model's buffers with it.
    void SetUp() override {
        RecordingFramework::SetUp();
        start();
    }
    // Goes through a real file, so the frame tests use what the loader produces. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    std::unique_ptr<TPlane> load(const TDX11File& m) {
        const std::string file = install.str() + "/Model.c3d";
        EXPECT_TRUE(m.WriteC3DFile(file, false));
        auto plane = std::make_unique<TPlane>(install.str() + "/");
        EXPECT_TRUE(plane->Load(file, false));
        // Drops the events of loading, so the log starts with the first frame.
        log->clear();
        return plane;
    }
    // Objects drawn in the main pass, by their first index / 3.
    std::vector<int> drawn() const {
        std::vector<int> objects;
        // The shadow pass also records DrawIndexed events, and it runs first. They are skipped
        // until the first Render_Solid technique is applied.
        bool main = false;
        for (const auto& e : log->events) {
            if (e.text.rfind("Apply Render_Solid", 0) == 0)
                main = true;
            int count = 0, first = 0;
            // The event gives count, then first index: "DrawIndexed 3 6" is object 2, as every
            // test object has one triangle.
            if (main && std::sscanf(e.text.c_str(), "DrawIndexed %d %d", &count, &first) == 2)
                objects.push_back(first / 3);
        }
        return objects;
    }
    // The result refers into log->events and must not be used after log->clear(). A missing
    // technique throws, which fails the test with its name.
    const gfx::RecordedEvent& firstApply(const std::string& technique) const {
        for (const auto& e : log->events)
            if (e.text == "Apply " + technique)
                return e;
        throw std::runtime_error("no " + technique);
    }
    TViewState state;
};

TEST_F(PlaneFrame, ShadowMapFollowsTheModelsSize) {
    auto small = TriangleModel({{"a"}});
    for (TModelVertex& v : small->Vertices)
        v.x *= 0.1f, v.y *= 0.1f; // largest distance 0.1
    auto plane = load(*small);
    ASSERT_NE(plane->ShadowMap, nullptr);
    // Twice the largest vertex distance, so the map spans the model from side to side: 2 * 0.1 =
    // 0.2.
    EXPECT_FLOAT_EQ(plane->ShadowMap->Extent, 0.2f);
    // The small model gets a smaller offset than the one of normal size below, which gets 0.03.
    EXPECT_EQ(plane->ShadowMap->NormalOffset, 0.002f);
    EXPECT_EQ(plane->ShadowMap->Viewport.width, 2048);
    // Without the reset, the assignment would build the second plane before destroying the first.
    plane.reset(); // one plane at a time, as the window has it
    plane = load(*TriangleModel({{"a"}}));
    EXPECT_EQ(plane->ShadowMap->NormalOffset, 0.03f);
}

TEST_F(PlaneFrame, DistancePicksTheLevelOfDetail) {
    const struct {
        float distance;
        // Expected objects for a model with three groups and one with two. Each group holds one
        // object, so the object number is also the group number.
        std::vector<int> three, two;
    } cases[] = {{5, {0}, {0}}, {25, {1}, {1}}, {45, {2}, {1}}, {400, {2}, {1}}};
    for (int groups : {3, 2}) {
        auto plane = load(*TriangleModel(
            groups == 3 ? std::vector<std::vector<std::string>>{{"near"}, {"middle"}, {"far"}}
                        : std::vector<std::vector<std::string>>{{"near"}, {"far"}}));
        for (const auto& c : cases) {
            // The steps lie between 5 and 25 and between 25 and 45. With two groups, 45 and 400
            // stay at the last group.
            state.Distance = c.distance;
            log->clear();
            plane->Render(state, false);
            EXPECT_EQ(drawn(), groups == 3 ? c.three : c.two) << c.distance << " " << groups;
        }
    }
}

TEST_F(PlaneFrame, ExteriorPartsShowInTheObjectView) {
    auto plane = load(*TriangleModel({{"Hull", "PanelE", "PanelI", "CanopyI", "CanopyE"}}));
    state.Distance = 10;
    plane->Render(state, false);
    // Hull, PanelE and CanopyE are drawn; PanelI and CanopyI are left out.
    EXPECT_EQ(drawn(), (std::vector<int>{0, 1, 4}));
    EXPECT_TRUE(plane->Model->ShowP2);
    // The rasterizer state is the first event of the frame, so it is set before anything is drawn.
    EXPECT_EQ(log->texts().front(), "RSSetState RasterizerSolid");
    log->clear();
    plane->Render(state, true);
    EXPECT_EQ(log->texts().front(), "RSSetState RasterizerWireframe");
}

TEST_F(PlaneFrame, CameraLightAndWorldOfTheObjectView) {
    auto plane = load(*TriangleModel({{"a"}}));
    state.Distance = 8;
    state.Yaw = 0.5f;
    state.Pitch = -0.25f;
    // Three different offsets and two unequal angles, so a wrong order of the matrices changes the
    // product.
    state.ModelOffset = {1, 2, 3};
    state.ViewWidth = 200;
    state.ViewHeight = 100;
    plane->Render(state, false);

    const auto& apply = firstApply("Render_Solid_SampleShadowMap");
    const auto& light = apply.values.at("LightDir");
    // 1 * 1 + 15 * 15 = 226. LightDir points from the light to the model, hence the minus signs
    // below.
    const float length = std::sqrt(226.0f);
    EXPECT_FLOAT_EQ(light[0], -1 / length) << "a fixed light from (1, 0, 15)";
    EXPECT_FLOAT_EQ(light[2], -15 / length);
    EXPECT_EQ(light[3], 0);
    const auto& camera = apply.values.at("CameraPos");
    // The camera stays on the x axis at the view's distance. Yaw and pitch turn the model instead,
    // through World.
    EXPECT_EQ((std::array{camera[0], camera[1], camera[2]}), (std::array{8.0f, 0.0f, 0.0f}));
    EXPECT_EQ(apply.values.at("CockpitView")[0], 0);

    // The model is moved, then turned about z, then about y.
    const TMatrix44 world = MatrixMultiply(
        MatrixMultiply(MatrixTranslation(1, 2, 3), MatrixRotationZ(0.5f)), MatrixRotationY(-0.25f));
    EXPECT_EQ(plane->Model->World, world);
    EXPECT_EQ(apply.values.at("World"), world);

    // Depth 0 just beyond the model, 1 right in front of the camera; the view's aspect.
    const TMatrix44 viewProjection = MatrixMultiply(plane->View, plane->Projection);
    const float reach = plane->Model->MaxVertexDistance;
    // Divides by w, because the projection is a perspective one.
    auto depthAt = [&](float x) {
        const auto p = TransformPoint({x, 0, 0}, viewProjection);
        return p[2] / p[3];
    };
    // The camera is at x = 8 and the far plane 8 + reach away, at x = -reach, just behind the
    // model. Far is depth 0, so depth tests have to treat larger as nearer.
    EXPECT_NEAR(depthAt(8 - (8 + reach)), 0, 1e-5);
    EXPECT_NEAR(depthAt(8 - 0.01f * reach), 1, 1e-4);
    // A view of 200 by 100 scales x half as much as y.
    EXPECT_FLOAT_EQ(plane->Projection[0], 0.5f * plane->Projection[5]);
}

TEST_F(PlaneFrame, OrbitingLightAdvancesEachFrame) {
    auto plane = load(*TriangleModel({{"a"}}));
    state.Distance = 4;
    state.OrbitLight = true;
    state.LightAngle1 = 1;
    state.LightAngle2 = 2;
    plane->Render(state, false);
    EXPECT_FLOAT_EQ(state.LightAngle1, 1.01f);
    EXPECT_FLOAT_EQ(state.LightAngle2, 2.02f);
    // The angles are advanced before the light is computed, so this frame already uses 1.01 and
    // 2.02. The vector is not of unit length (about 1.26 here), so it has to be normalized.
    const TVector3 l{std::cos(1.01f) * std::cos(2.02f), -std::sin(1.01f), std::sin(2.02f)};
    const auto& dir = firstApply("Render_Solid_SampleShadowMap").values.at("LightDir");
    const float length = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    EXPECT_NEAR(dir[0], -l.x / length, 1e-6);
    EXPECT_NEAR(dir[1], -l.y / length, 1e-6);
    EXPECT_NEAR(dir[2], -l.z / length, 1e-6);
    state.OrbitLight = false;
    // dir above refers to the first frame's events, so its checks come before this second frame is
    // recorded.
    plane->Render(state, false);
    EXPECT_FLOAT_EQ(state.LightAngle1, 1.01f) << "stopped where it was";
}

TEST_F(PlaneFrame, DegenerateProjectionKeepsTheLastOne) {
    auto plane = load(*TriangleModel({{"a"}}));
    state.Distance = 4;
    // A valid frame first, so there is a projection to keep. It is copied below, since Render may
    // change the member.
    plane->Render(state, false);
    const TMatrix44 last = plane->Projection;
    state.Zoom = 0.0f; // no field of view
    plane->Render(state, false);
    EXPECT_EQ(plane->Projection, last);
}

} // namespace
