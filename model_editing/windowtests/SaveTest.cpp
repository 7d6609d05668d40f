// Saving from the window: .c3d, OBJ with its .mtl, and the batch conversion.
#include "WindowFixture.h"

#include "platform/Numbers.h"
#include "platform/qt/tests/QtApp.h"

#include <QLabel>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Reads in binary so that CR LF and every other byte arrive unchanged. A file that cannot be
// opened reads as empty text, so comparing it with a real model's bytes fails.
std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at each CR LF and keeps blank lines: "a\r\n\r\n" gives "a" and "". Text after the last CR
// LF is not returned but fails the check at the end, because from then stops short of the size.
// Empty text gives no lines and passes.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "every line ends with CR LF";
    return lines;
}

// The answer has to be queued before the click, because the dialog is asked and the file written
// inside that one call. The copy is then compared byte for byte with the file the model was loaded
// from.
TEST_F(YstrenWindowTest, UneditedModelSavesByteForByte) {
    for (const char* name : {"Kestrel", "Beacon"}) {
        TForm1& form = openModel(name);
        ASSERT_NE(form.Plane(), nullptr) << name;
        files.queueAnswer(work(std::string(name) + "Copy.c3d"));
        form.SavetoC3D1Click();
        ASSERT_FALSE(files.requests().empty());
        // The request's folder field holds the full path offered, file name included, not just a
        // directory.
        EXPECT_EQ(files.requests().back().folder, model(name)) << "preset with the model's name";
        EXPECT_EQ(files.requests().back().filter, "C3D files (*.c3d)");
        EXPECT_EQ(slurp(work(std::string(name) + "Copy.c3d")), slurp(model(name))) << name;
        window.reset();
    }
}

TEST_F(YstrenWindowTest, ObjTextFollowsTheFormatAndReadsBackToTheSameGeometry) {
    TForm1& form = openModel("Beacon");
    ASSERT_NE(form.Plane(), nullptr);
    files.queueAnswer(work("Beacon.obj"));
    form.SavetoOBJ1Click();
    EXPECT_EQ(files.requests().back().folder, installDir() + "Models/Beacon/Beacon.obj");
    const TDX11File& m = *form.Plane()->Model;

    const auto obj = crlfLines(slurp(work("Beacon.obj")));
    // Stops the test here if the file is too short, since the highest fixed index read below is 2
    // + 3n.
    ASSERT_GT(obj.size(), 3 * m.Vertices.size() + 2);
    EXPECT_EQ(obj[0], "# Exported from Tarvik Ystren");
    EXPECT_EQ(obj[1], "mtllib Beacon.mtl");
    // Fifteen digits show the single as it is stored: 0.85f is written 0.850000023841858, as in
    // the Kd line below.
    const auto number = [](float v) { return platform::numbers::formatGeneral(v, 15); };
    const TModelVertex& v = m.Vertices[5];
    const std::size_t n = m.Vertices.size();
    // The file holds y before x, for positions and normals alike; the importer must swap them back
    // for the comparison at the end to hold.
    EXPECT_EQ(obj[2 + 5], "v " + number(v.y) + " " + number(v.x) + " " + number(v.z));
    // Texture v is flipped, so 0.25 is written as 0.75. The 1.0 is a double, so the difference is
    // not rounded to a single before it is printed.
    EXPECT_EQ(obj[2 + n + 5],
              "vt " + number(v.u) + " " + platform::numbers::formatGeneral(1.0 - v.v, 15));
    EXPECT_EQ(obj[2 + 2 * n + 5], "vn " + number(v.ny) + " " + number(v.nx) + " " + number(v.nz));
    EXPECT_EQ(obj[2 + 3 * n], "o Tower");
    // Every object of all three levels of detail, in model order.
    std::size_t objects = 0;
    // A search from position 0 backwards can match only at the start of the line, so just lines
    // that begin with "o " add 1.
    for (const std::string& line : obj)
        objects += line.rfind("o ", 0) == 0;
    EXPECT_EQ(objects, m.Objects.size());
    const auto mtl = crlfLines(slurp(work("Beacon.mtl")));
    // The first ten lines are one whole material: map_Kd with no file name after it, then the
    // blank line that ends the block.
    EXPECT_EQ(std::vector<std::string>(mtl.begin(), mtl.begin() + 10),
              (std::vector<std::string>{
                  "newmtl Tower", "Ns 30.0000011920929", "d 1", "illum 2",
                  "Kd 0.850000023841858 0.300000011920929 0.200000002980232",
                  "Ka 0.850000023841858 0.300000011920929 0.200000002980232",
                  "Ks 0.300000011920929 0.300000011920929 0.300000011920929",
                  "Ke 0.0500000007450581 0.0500000007450581 0.0500000007450581", "map_Kd ", ""}));

    // Opened through "Open OBJ (Blender)" the model comes back as it was.
    TDX11File back(true);
    ASSERT_TRUE(back.ImportObjFile(work("Beacon.obj"), true, true));
    ASSERT_EQ(back.Objects.size(), m.Objects.size());
    for (std::size_t o = 0; o < m.Objects.size(); ++o) {
        const TDX11Object &before = m.Objects[o], &after = back.Objects[o];
        EXPECT_EQ(after.Name, before.Name);
        EXPECT_EQ(after.Material.Color, before.Material.Color) << before.Name;
        ASSERT_EQ(after.IndexCount, before.IndexCount) << before.Name;
        // Corners are compared through both index lists, so the importer may number its vertices
        // differently as long as each triangle corner carries the same data.
        for (int k = 0; k < before.IndexCount; ++k) {
            TModelVertex a = m.Vertices[m.Indices[before.FirstIndex + k]];
            TModelVertex b = back.Vertices[back.Indices[after.FirstIndex + k]];
            // The importer rounds the file's 1 - v to a single before it takes it from 1, so
            // v comes back within a single's step at 1.
            EXPECT_NEAR(b.v, a.v, 1e-7);
            // With v already checked to within its tolerance, clearing it on both sides lets the
            // remaining fields be compared exactly.
            a.v = b.v = 0;
            ASSERT_EQ(b, a) << before.Name << " corner " << k;
        }
    }
}

// Started on an instrument file, the model file name is empty: the save dialogs offer the
// cockpit model shown. A chosen name that is only an extension writes nothing.
TEST_F(YstrenWindowTest, AfterAnInstrumentFileTheSaveDialogsOfferTheCockpitModel) {
    // The .gau file brings up KestrelIE.c3d beside it, and the save dialogs must take their name
    // from there while ModelFileName stays empty.
    TForm1& form = start({QString::fromStdString(installDir() + "Planes/Kestrel/Kestrel.gau")});
    ASSERT_NE(form.Plane(), nullptr);
    ASSERT_EQ(form.ModelFileName(), "");
    const std::string cockpit = installDir() + "Planes/Kestrel/KestrelIE";
    form.SavetoC3D1Click(); // cancelled
    EXPECT_EQ(files.requests().back().folder, cockpit + ".c3d");
    form.SavetoOBJ1Click();
    EXPECT_EQ(files.requests().back().folder, cockpit + ".obj");

    // These answers go through the menu items. The message quotes only the name, without the
    // folder it was chosen in.
    for (const auto& [item, name] : {std::pair{"Save to C3D", ".c3d"}, {"Save to OBJ", ".obj"}}) {
        messages.clear();
        files.queueAnswer(work(name));
        form.MenuItem(item)->trigger();
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{std::string("The file name \"") + name +
                                           "\" is only an extension: nothing was written."})
            << item;
    }
    // Has to come before the save below, which puts a file in this folder.
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "no file whose name is only an extension";

    // A proper name still works after the refusals, and the cockpit model is written out
    // unchanged.
    files.queueAnswer(work("Cockpit.c3d"));
    form.SavetoC3D1Click();
    EXPECT_EQ(slurp(work("Cockpit.c3d")), slurp(cockpit + ".c3d"));
}

// Three files, the middle one no model: it says "Load failed." and the others are written
// beside their files; the progress window closes after the last, whose model stays shown.
TEST_F(YstrenWindowTest, BatchConvertsEachFileThatLoads) {
    // The models are copied first because the results are written beside their sources, and the
    // install folder is shared by the whole suite.
    fs::copy_file(model("Lantern"), work("Lantern.c3d"));
    scratch.write("Broken.c3d", "no model");
    fs::copy_file(model("Beacon"), work("Beacon.c3d"));
    TForm1& form = start();
    files.queueAnswer({work("Lantern.c3d"), work("Broken.c3d"), work("Beacon.c3d")});
    bool progressShown = false;
    // The batch runs to its end inside one call, so the progress window can be seen only from
    // within it. A timer with interval 0 fires whenever the conversion lets events through, and
    // the flag stays true once it has been set.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        progressShown = progressShown ||
                        (form.ProgressBarForm().window()->isVisible() &&
                         form.ProgressBarForm().window()->windowTitle() == "Converting C3D to OBJ");
    });
    probe.start(0);
    form.BatchconvertC3DtoOBJ1Click();
    probe.stop();
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(form.ProgressBarForm().window()->isVisible());
    // Comparing the whole list also proves that the two good files raised no message.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Load failed."});
    for (const char* written : {"Lantern.OBJ", "Lantern.mtl", "Beacon.OBJ", "Beacon.mtl"})
        EXPECT_TRUE(fs::exists(work(written))) << written;
    EXPECT_FALSE(fs::exists(work("Broken.OBJ")));
    ASSERT_NE(form.Plane(), nullptr);
    EXPECT_EQ(form.ModelFileName(), work("Beacon.c3d"));
    EXPECT_TRUE(form.GridShown());
}

} // namespace
