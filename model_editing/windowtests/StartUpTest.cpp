// Start-up of the main window: the registry's install folder, the command line, failed loads.
#include "WindowFixture.h"

#include "model_editing/app/window/ModelView.h"
#include "model_editing/app/window/ObjectGridWidget.h"
#include "model_editing/core/ObjectGrid.h"

#include <QAction>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Compared as a whole text, so any change to the program's wording must be made here too.
const std::string kMissingInstall = "Tarvik2 installation directory not found in the registry. "
                                    "Make sure Tarvik2 is properly installed.";

// What a start leaves behind: Nothing is no model and no message, Model is a loaded model with its
// grid, and Message is exactly one message and no model.
enum class Opens { Nothing, Model, Message };

struct CommandCase {
    const char* name;
    // "$text" stands for a file as well. The cases are built before any test has its folders, so
    // real paths can only be put in when the test runs.
    std::vector<std::string> arguments; // "$model", "$obj": the files the test provides
    Opens opens;
    bool maximized;
    const char* message; // part of the one message shown, for Opens::Message
};

class CommandLine : public YstrenWindowTest, public ::testing::WithParamInterface<CommandCase> {};

// Each case turns its placeholders into paths, starts the window with them and checks size, model,
// grid, messages and title. The size is checked even when nothing loads.
TEST_P(CommandLine, OpensWhatTheExtensionSaysAtTheSizeTheSwitchSays) {
    const CommandCase& c = GetParam();
    // An OBJ of Debian's assimp-testmodels package, under a name in mixed case.
    const fs::path cube = "/usr/share/assimp/models/OBJ/cube_usemtl.obj";
    // Only the cases that use the OBJ depend on the package, so the others run without it.
    const bool usesObj =
        std::find(c.arguments.begin(), c.arguments.end(), "$obj") != c.arguments.end();
    if (usesObj && !fs::exists(cube))
        GTEST_SKIP() << "assimp-testmodels not installed";
    // Only the OBJ gets a new name; its material library is put beside it under its own.
    if (usesObj) {
        fs::copy_file(cube, work("Cube.ObJ"));
        fs::copy_file(cube.parent_path() / "cube_usemtl.mtl", work("cube_usemtl.mtl"));
    }
    // An argument that is no placeholder, such as "/fullscreen" or a path under /nowhere, is
    // passed on as it stands.
    QStringList arguments;
    for (const std::string& a : c.arguments)
        arguments << QString::fromStdString(a == "$model"  ? model("Lantern")
                                            : a == "$obj"  ? work("Cube.ObJ")
                                            : a == "$text" ? work("notes.txt")
                                                           : a);
    // Must exist before the start, so that "$text" tests an unknown extension and not a missing
    // file.
    scratch.write("notes.txt", "not a model");

    TForm1& form = start(arguments);

    EXPECT_TRUE(form.isVisible());
    // Only the lower-case switch keeps the design size: "/FULLSCREEN" is not recognised and the
    // window opens maximised, as it does without a switch.
    EXPECT_EQ(form.isMaximized(), c.maximized);
    const bool loaded = c.opens == Opens::Model;
    EXPECT_EQ(form.Plane() != nullptr, loaded);
    EXPECT_EQ(form.GridShown(), loaded);
    if (c.opens == Opens::Message) {
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_NE(messages.shown()[0].text.find(c.message), std::string::npos)
            << messages.shown()[0].text;
    } else if (usesObj) {
        // The sample names a material, "mtl3", that its library lacks: told, and loaded.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Warning");
        EXPECT_NE(messages.shown()[0].text.find("defines \"mtl3\""), std::string::npos)
            << messages.shown()[0].text;
    } else {
        // The text after the check is evaluated only when it fails, so at(0) is never called on an
        // empty list.
        EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    }
    if (loaded) {
        // Every case that loads has its file as the first argument, so index 0 is valid here even
        // though the "None" case has no arguments.
        EXPECT_EQ(form.windowTitle(), arguments[0]);
        EXPECT_EQ(form.ModelFileName(), arguments[0].toStdString());
        EXPECT_EQ(form.ObjectGrid()->rowCount(), int(form.Plane()->Model->Objects.size()));
        // The camera starts at twice the distance of the farthest vertex: a model reaching 3 units
        // is seen from 6.
        EXPECT_FLOAT_EQ(form.ViewState().Distance, 2 * form.Plane()->Model->MaxVertexDistance);
    } else {
        EXPECT_EQ(form.windowTitle(), "Sarnfeld 2: Dalvenn");
    }
}

// The last argument makes each case's name part of its test name, so the names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        CommandCase{"None", {}, Opens::Nothing, true, ""},
        CommandCase{"ModelAtDesignSize", {"$model", "/fullscreen"}, Opens::Model, false, ""},
        CommandCase{"SwitchInCapitalsMaximises", {"$model", "/FULLSCREEN"}, Opens::Model, true, ""},
        CommandCase{"ObjInMixedCase", {"$obj"}, Opens::Model, true, ""},
        // The switch is no OBJ file to read.
        CommandCase{"ObjAtDesignSize", {"$obj", "/fullscreen"}, Opens::Model, false, ""},
        CommandCase{"OtherExtension", {"$text"}, Opens::Nothing, true, ""},
        // The cockpit model beside it, ASK21IE.C3D, is missing.
        CommandCase{"InstrumentFileWithoutCockpit",
                    {"/nowhere/ASK21.gau"},
                    Opens::Message,
                    true,
                    "Load failed."},
        CommandCase{"MissingObj", {"/nowhere/a.obj"}, Opens::Message, true, "/nowhere/a.obj"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(YstrenWindowTest, StartUpSetsTheFrameAndHidesThePlaneItems) {
    TForm1& form = start();
    EXPECT_FALSE(form.PlaneMode());
    EXPECT_EQ(form.InstallFolder(), installDir());
    EXPECT_FLOAT_EQ(form.ViewState().Zoom, 1);
    EXPECT_FALSE(form.Panel2()->isVisible());
    // These items stay hidden as long as the window is not in plane mode, which the first check
    // establishes.
    for (const char* hidden :
         {"Save to C3Dx", "Open GAU", "Load C3D materials", "Save GAU", "Optimize cloud"})
        EXPECT_FALSE(form.MenuItem(hidden)->isVisible()) << hidden;
    for (const char* shown :
         {"Open OBJ (Blender)", "Open OBJ (Wings)", "Open X or CX", "Open C3D", "Save to C3D",
          "Save to OBJ", "Exit", "Orbit light", "Wireframe", "Rear seat",
          "Add/Replace texture paths", "Auto add texture paths", "Sort objects by name",
          "Sort objects by render order", "Batch convert C3D to OBJ"})
        EXPECT_TRUE(form.MenuItem(shown)->isVisible()) << shown;
}

TEST_F(YstrenWindowTest, MissingInstallFolderSaysSoAndTheWindowNeverShows) {
    // An empty string writes the InstallDir key without a value and no string leaves the key out;
    // both must end in the same message.
    for (const auto& registry : {std::optional<std::string>(""), std::optional<std::string>()}) {
        messages.clear();
        registerInstall(registry);
        // The registry has to be rewritten before this call, since the constructor reads it. The
        // model argument must not add a second message about a failed load.
        TForm1& form = makeWindow({QString::fromStdString(model("Lantern"))});
        EXPECT_TRUE(form.StartFailed());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, kMissingInstall);
        EXPECT_EQ(messages.shown()[0].caption, "Error");
        EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::Ok);
        EXPECT_FALSE(form.isVisible());
    }
}

// An OBJ that shows nothing fails with the reason; one whose materials are missing loads with
// one warning naming them, its objects white instead of invisible.
TEST_F(YstrenWindowTest, ObjFilesSayWhatTheyLack) {
    scratch.write("Empty.obj", "");
    // Two objects with one triangle each use the same undefined material, and the library they
    // name does not exist.
    scratch.write("Bare.obj", "mtllib Bare.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\no Hull\n"
                              "usemtl Paint\nf 1 2 3\no Wing\nusemtl Paint\nf 1 3 2\n");
    TForm1& form = start({QString::fromStdString(work("Empty.obj")), "/fullscreen"});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "no triangles in " + work("Empty.obj"));
    EXPECT_EQ(form.Plane(), nullptr);

    messages.clear();
    // This local list hides the fixture's file choice of the same name for the rest of the test.
    std::vector<std::string> files = {work("Bare.obj")};
    ASSERT_TRUE(form.LoadObjList(files, true));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Warning");
    EXPECT_EQ(messages.shown()[0].severity, platform::Severity::Warning);
    // Both problems share one message, a line each, and "Paint" is named once although two objects
    // use it.
    EXPECT_EQ(messages.shown()[0].text,
              work("Bare.obj") + ": material library \"Bare.mtl\" not found.\n" + work("Bare.obj") +
                  ": no material library defines \"Paint\".\n" +
                  "Their objects are shown in plain white.");
    // Row 1 is Wing, the second object; alpha 1.00 means it is opaque.
    EXPECT_EQ(form.ObjectGrid()->item(1, GridAlpha)->text(), "1.00");
}

TEST_F(YstrenWindowTest, FailedLoadLeavesNoModelAndNoStaleRows) {
    scratch.write("Broken.c3d", "no model at all");
    // The length is given because the text holds a zero byte: without it the string would end
    // after four bytes instead of five.
    scratch.write("Short.c3d", std::string("C3D\x01\0", 5)); // ends inside a count
    TForm1& form = openModel("Lantern");
    ASSERT_NE(form.Plane(), nullptr);
    ASSERT_GT(form.ObjectGrid()->rowCount(), 0);

    // text is only a part of the message to look for: the read error has to name the file, while
    // the other has a fixed wording.
    const struct {
        const char* file;
        const char* text;
        const char* caption;
    } cases[] = {
        {"Broken.c3d", "Load failed.", "Error"},
        // A read error is freed and reported the same way, with its reason.
        {"Short.c3d", "Short.c3d", "Dalvenn"},
    };
    for (const auto& c : cases) {
        // A good model is loaded before each bad file, so that the failure has a plane, a name and
        // grid rows to clear.
        ASSERT_TRUE(form.LoadC3D(model("Lantern")));
        messages.clear();
        EXPECT_FALSE(form.LoadC3D(work(c.file))) << c.file;
        ASSERT_EQ(messages.shown().size(), 1u) << c.file;
        EXPECT_NE(messages.shown()[0].text.find(c.text), std::string::npos)
            << messages.shown()[0].text;
        EXPECT_EQ(messages.shown()[0].caption, c.caption);
        EXPECT_EQ(form.Plane(), nullptr) << c.file;
        EXPECT_EQ(form.ModelFileName(), "") << c.file;
        EXPECT_EQ(form.ObjectGrid()->rowCount(), 0) << c.file;
    }
    // Commands that need a model ask nothing and write nothing.
    form.SavetoC3D1Click();
    form.SavetoOBJ1Click();
    form.Sortobjects1Click();
    // LoadC3D takes its path directly, so any request recorded here would come from the three
    // commands above.
    EXPECT_TRUE(files.requests().empty());
    form.GrabFrame(); // a frame without a model draws nothing
}

} // namespace
