/*
 * Tests the demo install at two levels: the writers and helpers called directly, and the built
 * program run as a separate process for its exit codes, messages and repeated runs. Each test
 * works in its own temporary folder. What was written is then checked by path, by comparing
 * whole-tree snapshots, or by loading it through the platform's and the model editor's own
 * readers.
 */
#include "tools/make-sample-install/SampleParts.h"

#include "model_editing/core/EditorPanel.h"
#include "model_editing/core/PlaneData.h"
#include "platform/Process.h"
#include "platform/image/Bmp.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using platform::testing::TempDir;

namespace {

// Every file and folder under root with the bytes of the files ("/" for folders).
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Sorted by relative path, so two snapshots compare equal whatever order the directories are
    // walked in.
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = e.path().lexically_relative(root).string();
        if (e.is_directory()) {
            tree[rel] = "/";
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            tree[rel] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
    }
    return tree;
}

const std::string kProgram = std::string(TARVIK_BINARY_DIR) + "/bin/make-sample-install";

} // namespace

TEST(SampleInstall, BaseInstallHasTheMarkerAndFolders) {
    TempDir dir;
    sample::writeBaseInstall(dir.path());
    struct Case {
        const char* path;
        bool folder;
    } cases[] = {
        {"Tarvik.exe", false},
        {"Landscapes", true},
        {"World/Objects", true},
    };
    for (const auto& c : cases) {
        // Both checks are needed: is_directory is also false for a missing path, so alone it would
        // pass for an absent Tarvik.exe.
        EXPECT_TRUE(fs::exists(dir.path() / c.path)) << c.path;
        EXPECT_EQ(fs::is_directory(dir.path() / c.path), c.folder) << c.path;
    }
}

TEST(SampleInstall, ProgramRunsAgainOverItsOwnInstall) {
    TempDir dir;
    const std::string target = dir.str() + "/sample-install";
    auto r = platform::process::runAndWait(kProgram, {target});
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exitCode, 0);
    const auto first = snapshot(target);
    EXPECT_EQ(first.count("Tarvik.exe"), 1u);

    // A file the program knows nothing of, put inside a folder it does write to, must survive the
    // second run.
    dir.write("sample-install/Landscapes/Mine/notes.txt", "keep me");
    r = platform::process::runAndWait(kProgram, {target});
    ASSERT_EQ(r.exitCode, 0);
    auto second = snapshot(target);
    EXPECT_EQ(second["Landscapes/Mine/notes.txt"], "keep me");
    // The snapshot lists folders too, so the added file and its folder both have to go before the
    // trees can match.
    second.erase("Landscapes/Mine/notes.txt");
    second.erase("Landscapes/Mine");
    EXPECT_EQ(second, first);
}

TEST(SampleInstall, FailuresSayWhyAndExitNonZero) {
    TempDir dir;
    // "occupied" makes creating the target itself fail, before a part runs; "blocked" is a usable
    // target in which a part then fails on World.
    dir.write("occupied", "a file where the folder should go");
    dir.write("blocked/World", "a file where World/ should go");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message; // part of what stderr says
    } cases[] = {
        {{}, 2, "Usage: make-sample-install <folder>"},
        {{dir.str() + "/occupied"}, 1, "occupied"},
        {{dir.str() + "/blocked"}, 1, "World"},
    };
    for (const auto& c : cases) {
        // sh only redirects stderr into a file; the program gets its arguments as they are.
        std::vector<std::string> args = {"-c", "\"$0\" \"$@\" 2>err.txt", kProgram};
        // After -c and the script, sh takes the next argument as $0, here the program, and the
        // rest as "$@". The first case adds none, so the program sees no folder at all.
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The shell exits with the status of its last command, so this is the program's own exit
        // code. Each run truncates err.txt, so a case sees its own message alone.
        const auto r = platform::process::runAndWait("/bin/sh", args, dir.str());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(dir.read("err.txt").find(c.message), std::string::npos) << dir.read("err.txt");
    }
}

TEST(SampleInstall, WriteHelpersReportTheFile) {
    TempDir dir;
    dir.write("Landscapes", "not a folder");
    try {
        sample::writeFile(dir.path(), "Landscapes/Sample/Sample.trn", "x");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Landscapes"), std::string::npos) << e.what();
    }
    // The same root still takes files elsewhere, and both missing folder levels are made on the
    // way.
    sample::writeFile(dir.path(), "World/Objects/a.txt", "abc");
    EXPECT_EQ(dir.read("World/Objects/a.txt"), "abc");
}

// The 32-bit map file reads back through the platform's bitmap reader with its pixels in place.
TEST(SampleInstall, Bmp32FileReadsBackPixelForPixel) {
    // Unequal sides and a different colour at each pixel expose swapped axes, flipped rows or
    // mixed channels. The largest values, at (4, 2), are 160, 140 and 6, so nothing wraps in a
    // byte.
    platform::image::RgbaImage picture(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = std::uint8_t(40 * x), p[1] = std::uint8_t(70 * y), p[2] = std::uint8_t(x + y);
            p[3] = 255;
        }
    const std::string file = sample::bmp32File(picture);
    const auto read = platform::image::readBmp(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.image->bitsPerPixel, 32);
    // Fatal checks, because the loop below indexes the read image by the size of the original.
    ASSERT_EQ(read.image->pixels.width, 5);
    ASSERT_EQ(read.image->pixels.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const std::uint8_t* bgr = read.image->pixels.pixel(x, y);
            const std::uint8_t* rgba = picture.pixel(x, y);
            // The reader hands back blue first: pixel (4, 2) arrives as 6, 140, 160 and is turned
            // round before comparing. Alpha is not compared.
            EXPECT_EQ((std::array{bgr[2], bgr[1], bgr[0]}), (std::array{rgba[0], rgba[1], rgba[2]}))
                << x << "," << y;
        }
}

// The plane reads back through the model editor's own readers: a data file that passes its
// integrity test, a cockpit with its inner panel and canopy, and every instrument with its model.
TEST(SampleInstall, PlaneReadsBackThroughTheModelEditorsReaders) {
    TempDir dir;
    sample::writeSamplePlane(dir.path());
    const std::string install = dir.str() + "/";
    TPlaneData data;
    EXPECT_NO_THROW(LoadPlaneDataFromFile("Kestrel", install, data));
    // x grows towards the nose: the rear eye is written at -1.05 and the front one at 0.
    EXPECT_LT(data.Eye(true).x, data.Eye(false).x) << "the rear seat is behind the front one";

    TDX11File cockpit(true);
    ASSERT_TRUE(cockpit.LoadModel(install + "Planes/Kestrel/KestrelIE", false, false, 0));
    EXPECT_GE(cockpit.FindObject("PanelI", 0), 0);
    EXPECT_GE(cockpit.FindObject("CanopyI", 0), 0);

    const TEditorPanel panel(install, "Kestrel");
    int instruments = 0;
    // Empty slots are skipped, so the count is of instruments that were really loaded.
    for (const auto& gauge : panel.Gauges)
        if (gauge) {
            ++instruments;
            EXPECT_FALSE(gauge->Model->Objects.empty()) << gauge->FileName;
        }
    // One for each entry of kInstruments, not one per model file: Vario.c3d serves two sections.
    // The [Vario-I] settings section must not be counted.
    EXPECT_EQ(instruments, 9);
}
