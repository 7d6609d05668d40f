/*
 * Checks how the program's arguments become a kind of file to open, a list of files and a window
 * size, and how an .obj file is recognised as Blender's. The parser is driven by a table of
 * argument lists and needs no files on disk, while the Blender check reads real files from a
 * temporary folder.
 */
#include "model_editing/core/CommandLine.h"

#include "engine/DX11File.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ExtensionChoosesTheLoaderAndTheSwitchTheSize) {
    // Extensions match in any case, but only the exact lower-case /fullscreen clears maximized.
    // The dot in "/m/v1.5/Glider" belongs to a folder, so that path has no extension and opens
    // nothing.
    const struct {
        Args arguments;
        TOpenKind kind;
        Args files;
        bool maximized;
    } cases[] = {
        {{}, TOpenKind::None, {}, true},
        {{"/m/Glider.c3d", "/fullscreen"}, TOpenKind::C3D, {"/m/Glider.c3d"}, false},
        {{"/m/Glider.c3d", "/FULLSCREEN"}, TOpenKind::C3D, {"/m/Glider.c3d"}, true},
        {{"/m/Glider.C3D"}, TOpenKind::C3D, {"/m/Glider.C3D"}, true},
        {{"/m/a.ObJ", "/m/b.obj"}, TOpenKind::Obj, {"/m/a.ObJ", "/m/b.obj"}, true},
        {{"/m/a.obj", "/fullscreen"}, TOpenKind::Obj, {"/m/a.obj"}, false},
        {{"/m/a.obj", "/FullScreen"}, TOpenKind::Obj, {"/m/a.obj"}, true},
        {{"/m/Glider.x"}, TOpenKind::X, {"/m/Glider.x"}, true},
        {{"/m/Glider.cx", "/fullscreen"}, TOpenKind::X, {"/m/Glider.cx"}, false},
        {{"/m/ASK21.gau"}, TOpenKind::Gau, {"/m/ASK21.gau"}, true},
        {{"/m/notes.txt"}, TOpenKind::None, {}, true},
        {{"/m/v1.5/Glider"}, TOpenKind::None, {}, true},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(c.arguments);
        const std::string what = c.arguments.empty() ? "none" : c.arguments[0];
        EXPECT_EQ(line.Kind, c.kind) << what;
        EXPECT_EQ(line.Files, c.files) << what;
        EXPECT_EQ(line.Maximized, c.maximized) << what;
    }
}

TEST(CommandLine, FirstLineOfAnObjNamesBlender) {
    platform::testing::TempDir dir;
    dir.write("b.obj", "# Blender v2.79 (sub 0) OBJ File\r\nv 0 0 0\r\n");
    dir.write("w.obj", "# Exported from Tarvik Ystren\r\n# Blender\r\n");
    dir.write("l.obj", "# blender, lower case\n");
    EXPECT_TRUE(ObjFileIsFromBlender(dir.str() + "/b.obj"));
    EXPECT_FALSE(ObjFileIsFromBlender(dir.str() + "/w.obj")) << "only the first line counts";
    EXPECT_FALSE(ObjFileIsFromBlender(dir.str() + "/l.obj")) << "the match respects case";
    // A file that cannot be opened raises an error instead of counting as "not from Blender".
    EXPECT_THROW(ObjFileIsFromBlender(dir.str() + "/missing.obj"), TModelFileError);
}

} // namespace
