#include "ModelFixtures.h"

#include "model_editing/core/BatchConvert.h"
#include "model_editing/core/Plane.h"
#include "platform/RecordingProgress.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    std::unique_ptr<TPlane> plane;
    std::vector<std::string> failed;
    platform::RecordingProgress progress;
    BatchConvertC3DToOBJ(files, progress, [&](const std::string& file) {
        plane = std::make_unique<TPlane>(dir.str() + "/");
        if (!plane->Load(file, false)) {
            failed.push_back(file);
            plane.reset();
        }
        return plane.get();
    });
    EXPECT_EQ(failed, std::vector<std::string>{files[1]});
    for (const char* written : {"One.OBJ", "One.mtl", "Three.OBJ", "Three.mtl"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / written)) << written;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Two.OBJ"));
    EXPECT_NE(dir.read("Three.OBJ").find("o b\r\n"), std::string::npos);
    ASSERT_FALSE(progress.events().empty());
    EXPECT_EQ(progress.events().front().call, Call::Start);
    EXPECT_EQ(progress.events().front().text, "Converting C3D to OBJ");
    EXPECT_EQ(progress.percents(), (std::vector<int>{33, 67, 100}));
    EXPECT_EQ(progress.events().back().call, Call::End);
    EXPECT_FALSE(progress.active());
    EXPECT_EQ(ObjectNames(*plane->Model), std::vector<std::string>{"b"}) << "the last stays";
}

TEST(BatchConvert, ASaveThatRaisesEndsTheProgressFirst) {
    platform::testing::TempDir dir;
    ASSERT_TRUE(TriangleModel({{"a"}})->WriteC3DFile(dir.str() + "/One.c3d", false));
    std::filesystem::create_directory(dir.path() / "One.OBJ"); // a folder where the file goes
    std::unique_ptr<TPlane> plane;
    platform::RecordingProgress progress;
    EXPECT_THROW(BatchConvertC3DToOBJ({dir.str() + "/One.c3d"}, progress,
                                      [&](const std::string& file) {
                                          plane = std::make_unique<TPlane>(dir.str() + "/");
                                          plane->Load(file, false);
                                          return plane.get();
                                      }),
                 TModelFileError);
    EXPECT_FALSE(progress.active());
}

} // namespace
