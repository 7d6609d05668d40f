// The converter as korvel runs it: a process started with an argument vector.
#include "platform/Process.h"
#include "platform/image/Bmp.h"
#include "platform/image/Dds.h"
#include "platform/tests/DdsTestSupport.h"
#include "platform/tests/FileModes.h"
#include "platform/tests/TempDir.h"
#include "tools/nvdxt/Convert.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sys/stat.h>

using namespace platform::image;
using platform::testing::FileMode;
using platform::testing::ScopedUmask;
using platform::testing::TempDir;

namespace {

const std::string kConverter = std::string(TARVIK_BINARY_DIR) + "/bin/nvdxt";

// Mirrors the channel swap in Convert, so a picture saved through here comes back with its
// original colours. Alpha is dropped, and Convert sets it to 255.
Bitmap24 ToBitmap(const RgbaImage& image) {
    Bitmap24 out(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* s = image.pixel(x, y);
            std::uint8_t* d = out.pixel(x, y);
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    return out;
}

// Waits for the process to end. Callers assert started before looking at exitCode, so a converter
// that could not be launched is reported as that and not as a wrong status.
platform::process::RunResult RunConverter(const std::vector<std::string>& arguments) {
    return platform::process::runAndWait(kConverter, arguments);
}

// The files left in a folder, to show that a failure leaves nothing behind.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, and the tests compare against fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Nvdxt, ConvertsABitmapToDxt1WithItsWholeMipChain) {
    TempDir dir;
    // Blanks and quotes in the folder reach the converter inside one argument each.
    const std::string folder = dir.str() + "/My \"Alps\" 'v2'";
    std::filesystem::create_directories(folder);
    const RgbaImage source = ddstest::ramp(64, 64, false);
    ASSERT_TRUE(saveBmp24File(folder + "/t000000.bmp", ToBitmap(source)));

    const auto run = RunConverter(
        {"-file", folder + "/t000000.bmp", "-output", folder + "/t000000.dds", "-dxt1c", "-Cubic"});
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(run.exitCode, 0);

    const std::string bytes = dir.read("My \"Alps\" 'v2'/t000000.dds");
    const auto dds =
        readDds(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(dds) << dds.error;
    EXPECT_EQ(dds.value->format, DdsFormat::Bc1);
    ASSERT_EQ(dds.value->levelCount(), 7); // 64, 32, ..., 1
    // Computed in this process by the same filter the converter uses, so the comparison below
    // measures the loss from DXT1 encoding and not the quality of the filter.
    const std::vector<RgbaImage> expected = nvdxt::CubicMipChain(source);
    for (int level = 0; level < 7; ++level) {
        SCOPED_TRACE(level);
        const RgbaImage& got = dds.value->faces[0][std::size_t(level)];
        EXPECT_EQ(got.width, 64 >> level);
        // DXT1 is lossy, so levels are compared within bounds: one for the worst deviation, and a
        // tighter one for the mean that catches a broad shift.
        EXPECT_LE(ddstest::maxDifference(got, expected[std::size_t(level)]), 16);
        EXPECT_LE(ddstest::meanDifference(got, expected[std::size_t(level)]), 4.0);
    }
    // Also shows that the temporary file used for the atomic write is gone.
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"t000000.bmp", "t000000.dds"}));
}

namespace {

// A 32-bit bitmap with 10-bit channels (masks 3FF00000, 000FFC00, 000003FF after the header),
// 8 x 4 pixels: the left half in one colour, the right half in the other, both given as 10-bit
// red, green and blue.
std::string TenBitBitmap(std::array<std::uint32_t, 3> left, std::array<std::uint32_t, 3> right) {
    std::string b = "BM";
    // Bitmap fields are little-endian, so the lowest byte goes first.
    const auto put32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(char(v >> (8 * i)));
    };
    // File header, info header and three masks: 14 + 40 + 12 = 66 bytes before the pixels, and 66
    // + 128 = 194 in all. The 2 bytes of "BM" and the 16 values written below come to the same 66,
    // so adding or removing a field means changing this sum too.
    const std::uint32_t offset = 14 + 40 + 12, size = offset + 8 * 4 * 4;
    for (std::uint32_t v : {size, 0u, offset, 40u, 8u, 4u, 1u | 32u << 16, 3u, 8u * 4 * 4, 2835u,
                            2835u, 0u, 0u, 0x3FF00000u, 0x000FFC00u, 0x000003FFu})
        put32(v);
    // Rows are identical, so it makes no difference whether the reader takes them bottom-up. At 4
    // bytes a pixel they need no padding either.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const auto& c = x < 4 ? left : right;
            // The shifts match the masks in the header. A channel above 1023 would spill into its
            // neighbour.
            put32(c[0] << 20 | c[1] << 10 | c[2]);
        }
    return b;
}

} // namespace

TEST(Nvdxt, ConvertsBitmapsWithChannelsWiderThanEightBits) {
    TempDir dir;
    // Dividing by 4 gives the 8-bit values expected below: 800 becomes 200, 400 becomes 100, 1000
    // becomes 250 and 1023 becomes 255.
    dir.write("t.bmp", TenBitBitmap({800, 400, 1000}, {1023, 1023, 1023}));
    const auto run = RunConverter(
        {"-file", dir.str() + "/t.bmp", "-output", dir.str() + "/t.dds", "-dxt1c", "-Cubic"});
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(run.exitCode, 0);
    const std::string bytes = dir.read("t.dds");
    const auto dds =
        readDds(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(dds) << dds.error;
    // Each channel keeps its top 8 bits: (200, 100, 250) and white, each a flat DXT1 block.
    RgbaImage expected(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = expected.pixel(x, y);
            p[0] = x < 4 ? 200 : 255, p[1] = x < 4 ? 100 : 255, p[2] = x < 4 ? 250 : 255;
            p[3] = 255;
        }
    // DXT1 keeps 5 bits of red and blue, in steps of about 8, so rounding can miss by about 4:
    // blue 250 becomes 30 of 31, about 247. Only the top level is compared, as smaller ones blend
    // the two halves.
    EXPECT_LE(ddstest::maxDifference(dds.value->faces[0][0], expected), 4);
}

TEST(Nvdxt, FailsWithoutLeavingOutput) {
    TempDir dir;
    // Starts with the bitmap signature, so the reader has to reject it for what follows.
    dir.write("junk.bmp", "BM not a bitmap");
    ASSERT_TRUE(saveBmp24File(dir.str() + "/good.bmp", Bitmap24(8, 8)));
    const std::string d = dir.str() + "/";
    // Status 1 comes from Convert and 2 from ParseArguments. The missing-folder case gives neither
    // -dxt1c nor -Cubic and still expects 1, which shows that both may be left out.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        {"missing source", {"-file", d + "none.bmp", "-output", d + "out.dds", "-dxt1c"}, 1},
        {"not a bitmap", {"-file", d + "junk.bmp", "-output", d + "out.dds", "-dxt1c"}, 1},
        {"output folder missing", {"-file", d + "good.bmp", "-output", d + "no/out.dds"}, 1},
        {"no output named", {"-file", d + "good.bmp", "-dxt1c", "-Cubic"}, 2},
        {"option without its value", {"-file", d + "good.bmp", "-output"}, 2},
        {"unknown option", {"-file", d + "good.bmp", "-output", d + "out.dds", "-dxt5"}, 2},
    };
    // All cases share one folder, so a file left by one would fail the later ones too. The listing
    // would also reveal a "no" folder created for the output.
    for (const Case& c : cases) {
        const auto run = RunConverter(c.arguments);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"good.bmp", "junk.bmp"}))
            << c.name;
    }
}

// Another user's program (the simulator, the checker) reads what the converter writes.
TEST(Nvdxt, OutputGetsTheUmaskModeOrKeepsTheModeItReplaces) {
    TempDir dir;
    const std::string d = dir.str() + "/";
    ASSERT_TRUE(saveBmp24File(d + "t.bmp", Bitmap24(8, 8)));
    dir.write("old.dds", "old");
    // Set with chmod, which the umask does not affect. 0604 differs from what the umask below
    // gives a new file, so a lost mode would show.
    ASSERT_EQ(::chmod((d + "old.dds").c_str(), 0604), 0);
    // The converter process inherits this umask: 0666 without 027 is 0640, the mode expected of
    // new.dds. The variable must stay in scope while the converter runs.
    const ScopedUmask umask(027);
    for (auto [output, mode] : {std::pair{"new.dds", 0640}, {"old.dds", 0604}}) {
        const auto run = RunConverter({"-file", d + "t.bmp", "-output", d + output});
        ASSERT_TRUE(run.started) << run.error;
        ASSERT_EQ(run.exitCode, 0) << output;
        EXPECT_EQ(FileMode(d + output), mode) << output;
    }
}

TEST(Nvdxt, CubicReductionKeepsFlatAreasAndHalvesDownToOnePixel) {
    // 7 to 3 and 5 to 2 are uneven scales, where exact equality depends on Taps dividing each
    // weight by their sum.
    const RgbaImage flat = ddstest::solid(7, 5, 10, 200, 30);
    const RgbaImage reduced = nvdxt::ReduceCubic(flat, 3, 2);
    EXPECT_EQ(reduced, ddstest::solid(3, 2, 10, 200, 30));

    // The sizes include the top level itself. In the 4 x 16 case the width reaches 1 first and
    // stays there while the height goes on halving.
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {1, 1, {{1, 1}}},
        {6, 3, {{6, 3}, {3, 1}, {1, 1}}},
        {4, 16, {{4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> sizes;
        for (const RgbaImage& level : nvdxt::CubicMipChain(RgbaImage(c.width, c.height)))
            sizes.emplace_back(level.width, level.height);
        EXPECT_EQ(sizes, c.sizes) << c.width << " x " << c.height;
    }
}
