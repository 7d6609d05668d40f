/*
 * Runs the batch conversion from .c3d to .OBJ on small models in a temporary folder. Each test
 * hands over a list of files, a recorder for the progress, a loader callback that returns a plane
 * or null, and a callback that receives the reason when a loaded model is refused. The checks then
 * look at the files on disk, the reasons and the recorded progress. One bad file must not stop the
 * others, but an exception while saving leaves the batch.
 */
#include "ModelFixtures.h"

#include "model_editing/core/BatchConvert.h"
#include "model_editing/core/Plane.h"
#include "platform/RecordingProgress.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

namespace {

using Call = platform::RecordingProgress::Call;

// Three files, the second no model: it is reported by the loader and skipped, the others get
// their .OBJ and .mtl beside them, the progress runs to 100 % and ends.
TEST(BatchConvert, ConvertsWhatLoadsAndEndsTheProgress) {
    platform::testing::TempDir dir;
    ASSERT_TRUE(TriangleModel({{"a"}})->WriteC3DFile(dir.str() + "/One.c3d", false));
    dir.write("Two.c3d", "not a model");
    ASSERT_TRUE(TriangleModel({{"b"}})->WriteC3DFile(dir.str() + "/Three.c3d", false));
    const std::vector<std::string> files = {dir.str() + "/One.c3d", dir.str() + "/Two.c3d",
                                            dir.str() + "/Three.c3d"};
    // The callback returns a bare pointer, so the plane is owned out here and must live on after
    // the callback returns. The next load replaces it.
    std::unique_ptr<TPlane> plane;
    std::vector<std::string> failed;
    platform::RecordingProgress progress;
    BatchConvertC3DToOBJ(
        files, progress,
        [&](const std::string& file) {
            plane = std::make_unique<TPlane>(dir.str() + "/");
            if (!plane->Load(file, false)) {
                failed.push_back(file);
                // After the reset, get() gives null, which tells the batch to skip this file.
                plane.reset();
            }
            return plane.get();
        },
        [](const std::string& reason) { ADD_FAILURE() << reason; });
    EXPECT_EQ(failed, std::vector<std::string>{files[1]});
    for (const char* written : {"One.OBJ", "One.mtl", "Three.OBJ", "Three.mtl"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / written)) << written;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Two.OBJ"));
    // The object name comes from the third file, which shows that the batch went on after the bad
    // one. The lines of the .OBJ end in CRLF.
    EXPECT_NE(dir.read("Three.OBJ").find("o b\r\n"), std::string::npos);
    ASSERT_FALSE(progress.events().empty());
    EXPECT_EQ(progress.events().front().call, Call::Start);
    EXPECT_EQ(progress.events().front().text, "Converting C3D to OBJ");
    // A skipped file counts as done: 1/3, 2/3 and 3/3 are rounded to the nearest percent, giving
    // 33, 67 and 100.
    EXPECT_EQ(progress.percents(), (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(progress.events().back().call, Call::End);
    EXPECT_FALSE(progress.active());
    EXPECT_EQ(ObjectNames(*plane->Model), std::vector<std::string>{"b"}) << "the last stays";
}

// The exception passes through the batch to the caller, and the progress must be closed on that
// way out too, or it would stay active.
TEST(BatchConvert, ASaveThatRaisesEndsTheProgressFirst) {
    platform::testing::TempDir dir;
    ASSERT_TRUE(TriangleModel({{"a"}})->WriteC3DFile(dir.str() + "/One.c3d", false));
    std::filesystem::create_directory(dir.path() / "One.OBJ"); // a folder where the file goes
    std::unique_ptr<TPlane> plane;
    platform::RecordingProgress progress;
    EXPECT_THROW(BatchConvertC3DToOBJ(
                     {dir.str() + "/One.c3d"}, progress,
                     [&](const std::string& file) {
                         plane = std::make_unique<TPlane>(dir.str() + "/");
                         plane->Load(file, false);
                         return plane.get();
                     },
                     [](const std::string&) {}),
                 TModelFileError);
    EXPECT_FALSE(progress.active());
}

// A model with a NaN vertex (as a .c3d file may hold one) gets no OBJ: the reason names the
// file and the object, and the batch goes on.
TEST(BatchConvert, AModelWithNumbersThatAreNotFiniteIsRefusedAndTheRestConverted) {
    platform::testing::TempDir dir;
    auto broken = TriangleModel({{"Rudder"}});
    // One bad coordinate in one vertex is enough to refuse the whole model. Writing and loading
    // the .c3d both accept it, so the refusal comes from the conversion.
    broken->Vertices[1].x = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(broken->WriteC3DFile(dir.str() + "/One.c3d", false));
    ASSERT_TRUE(TriangleModel({{"b"}})->WriteC3DFile(dir.str() + "/Two.c3d", false));
    std::unique_ptr<TPlane> plane;
    std::vector<std::string> refused;
    platform::RecordingProgress progress;
    BatchConvertC3DToOBJ(
        {dir.str() + "/One.c3d", dir.str() + "/Two.c3d"}, progress,
        [&](const std::string& file) {
            plane = std::make_unique<TPlane>(dir.str() + "/");
            EXPECT_TRUE(plane->Load(file, false)) << "the reader keeps reading such files";
            return plane.get();
        },
        [&](const std::string& reason) { refused.push_back(reason); });
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("One.c3d"), std::string::npos) << refused[0];
    EXPECT_NE(refused[0].find("\"Rudder\""), std::string::npos) << refused[0];
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "One.OBJ"));
    // The refusal must come before either output is created, so no lone .mtl is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "One.mtl"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Two.OBJ"));
    // The refused file still moves the progress on: 1 of 2 is 50.
    EXPECT_EQ(progress.percents(), (std::vector<int>{50, 100}));
}

// A file named ".c3d" would give files named ".OBJ" and ".mtl", hidden and nameless: it is
// refused with the reason, and the batch goes on.
TEST(BatchConvert, AFileNamedOnlyByAnExtensionGetsNoObj) {
    platform::testing::TempDir dir;
    for (const char* name : {".c3d", "Two.c3d"})
        ASSERT_TRUE(TriangleModel({{"a"}})->WriteC3DFile(dir.str() + "/" + name, false));
    std::unique_ptr<TPlane> plane;
    std::vector<std::string> refused;
    platform::RecordingProgress progress;
    BatchConvertC3DToOBJ(
        {dir.str() + "/.c3d", dir.str() + "/Two.c3d"}, progress,
        [&](const std::string& file) {
            plane = std::make_unique<TPlane>(dir.str() + "/");
            EXPECT_TRUE(plane->Load(file, false));
            return plane.get();
        },
        [&](const std::string& reason) { refused.push_back(reason); });
    ASSERT_EQ(refused.size(), 1u);
    // rfind from position 0 can match only at the start, so the reason has to begin with the full
    // path and a colon.
    EXPECT_EQ(refused[0].rfind(dir.str() + "/.c3d: ", 0), 0u) << refused[0];
    for (const char* hidden : {".OBJ", ".mtl"})
        EXPECT_FALSE(std::filesystem::exists(dir.path() / hidden)) << hidden;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Two.OBJ"));
}

} // namespace
