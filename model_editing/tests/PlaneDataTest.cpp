// The plane data file: its outcomes by size and trailer, and the fields the editor reads.
#include "model_editing/core/PlaneData.h"

#include "engine/KxChecksum.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using platform::testing::TempDir;

// A record whose bytes all differ from zero, so a copy that misses some shows.
TPlaneData countingRecord() {
    TPlaneData data;
    for (std::size_t i = 0; i < data.Bytes.size(); ++i)
        data.Bytes[i] = std::uint8_t(1 + i % 251);
    return data;
}

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(PlaneData, OutcomesBySizeAndTrailer) {
    const TPlaneData record = countingRecord();
    const std::string good = text(PlaneDataFile(record));
    ASSERT_EQ(good.size(), 660u);
    std::string badTrailer = good;
    badTrailer[640] = badTrailer[640] == 'A' ? 'B' : 'A';
    std::string badRecord = good;
    badRecord[300] ^= 1;

    struct Case {
        const char* name;
        std::optional<std::string> file; // none: no file at all
        const char* error;               // null: read without error
        bool filled;                     // the record was copied
    } cases[] = {
        {"missing", std::nullopt, "LoadPlaneDataFromFile: File does not exist.", false},
        {"empty", "", "LoadPlaneDataFromFile: File is too short.", false},
        {"600 bytes", good.substr(0, 600), "LoadPlaneDataFromFile: File is too short.", false},
        {"659 bytes", good.substr(0, 659), "LoadPlaneDataFromFile: File is too short.", false},
        {"660 good", good, nullptr, true},
        {"660 bad trailer", badTrailer, "LoadPlaneDataFromFile: File is corrupted.", true},
        {"660 changed record", badRecord, "LoadPlaneDataFromFile: File is corrupted.", true},
        // The digest then covers the first 597 bytes, while the trailer is still read at 596.
        {"661 bytes", good + "\n", "LoadPlaneDataFromFile: File is corrupted.", true},
    };
    for (const Case& c : cases) {
        TempDir install;
        if (c.file)
            install.write("Planes/ASK21/ASK21.pdt", *c.file);
        TPlaneData data; // all zero
        std::string error;
        try {
            LoadPlaneDataFromFile("ASK21", install.str() + "/", data);
        } catch (const TPlaneDataError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "") << c.name;
        TPlaneData expected;
        if (c.filled)
            std::copy_n(c.file->begin(), 596, expected.Bytes.begin());
        EXPECT_EQ(data.Bytes, expected.Bytes) << c.name;
    }
}

TEST(PlaneData, TrailerIsTwoLettersOrDigitsPerDigestCharacter) {
    TPlaneData other = countingRecord();
    other.Bytes[0] = 0;
    const std::string a = PlaneDataTrailer(Md5Hex(countingRecord().Bytes));
    const std::string b = PlaneDataTrailer(Md5Hex(other.Bytes));
    ASSERT_EQ(a.size(), 64u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << a;
    EXPECT_NE(a, b);
    // A digest character decides its own pair.
    const std::string digest = Md5Hex(countingRecord().Bytes);
    std::string changed = digest;
    changed[5] = changed[5] == '0' ? '1' : '0';
    const std::string c = PlaneDataTrailer(changed);
    EXPECT_EQ(c.substr(0, 10), a.substr(0, 10));
    EXPECT_NE(c.substr(10, 2), a.substr(10, 2));
    EXPECT_EQ(c.substr(12), a.substr(12));
}

// The seat fields at their offsets, little-endian, in a file found whatever its case.
TEST(PlaneData, SeatFieldsAtTheirOffsets) {
    TPlaneData record;
    const struct {
        std::size_t offset;
        float value;
    } fields[] = {{272, 0.25f},  {276, -0.5f},   {280, 1.125f}, {284, -0.3f},
                  {300, -1.05f}, {304, 0.0625f}, {308, 1.02f},  {312, -0.32f}};
    for (const auto& f : fields) {
        std::uint32_t bits;
        std::memcpy(&bits, &f.value, 4);
        for (int k = 0; k < 4; ++k)
            record.Bytes[f.offset + std::size_t(k)] = std::uint8_t(bits >> (8 * k));
    }
    TempDir install;
    install.write("planes/ask21/Ask21.PDT", text(PlaneDataFile(record)));
    TPlaneData data;
    LoadPlaneDataFromFile("ASK21", install.str() + "/", data);
    EXPECT_EQ(data.Eye(false), (TVector3{0.25f, -0.5f, 1.125f}));
    EXPECT_FLOAT_EQ(data.Pitch(false), -0.3f);
    EXPECT_EQ(data.Eye(true), (TVector3{-1.05f, 0.0625f, 1.02f}));
    EXPECT_FLOAT_EQ(data.Pitch(true), -0.32f);
}

} // namespace
