/*
 * Checks the 72-byte airport record in both directions: bytes laid out by hand go through
 * ParseAirports and must come back unchanged from FormatAirports, padding included. Input that is
 * empty or ends inside a record is covered as well. The remaining tests take single records and
 * pin how a direction becomes degrees, which names may enter a path, how an oversized length byte
 * is treated and what a new airport holds.
 */
#include "landscape_editing/core/AirportRecord.h"
#include "RecordBuilders.h"

#include <gtest/gtest.h>

namespace {

// The length byte is passed apart from the name so that a test can make the two disagree. The
// finished record is 36 bytes of length and name followed by 36 bytes of values and padding.
Bytes AptRecord(const std::string& name, int lengthByte, float lat, float lon, float alt,
                std::int32_t direction, std::uint8_t pad) {
    Bytes out;
    out.push_back(std::uint8_t(lengthByte));
    for (char c : name)
        out.push_back(std::uint8_t(c));
    // One length byte and 35 characters fill the name field; pad fills whatever a shorter name
    // leaves free.
    out.resize(36, pad);
    for (float v : {lat, lon, alt})
        Append(out, v);
    for (std::int32_t v : {direction, 800, 30})
        Append(out, v);
    for (std::uint8_t b : {std::uint8_t(1), pad, std::uint8_t(pad + 1), std::uint8_t(pad + 2)})
        out.push_back(b);
    Append(out, 122.8f);
    for (std::uint8_t b : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(1), pad})
        out.push_back(b);
    return out;
}

TEST(AirportFile, RecordsAreByteExactAfterReadAndWrite) {
    Bytes bytes = AptRecord("Alpha", 5, 45.5f, 8.25f, 310, 270, 0);
    const Bytes second = AptRecord(std::string(35, 'Z'), 35, -12, 170, 5, 127050, 0xCD);
    bytes.insert(bytes.end(), second.begin(), second.end());
    const TAirportFile file = ParseAirports(bytes);
    ASSERT_EQ(file.Records.size(), 2u);
    EXPECT_EQ(file.Records[0].Name(), "Alpha");
    EXPECT_EQ(file.Records[1].Name(), std::string(35, 'Z'));
    EXPECT_EQ(file.Records[0].Frequency, 122.8f);
    EXPECT_EQ(file.Records[1].Padding1[0], 0xCD);
    EXPECT_EQ(FormatAirports(file.Records), bytes);
}

TEST(AirportFile, EmptyAndPartialFiles) {
    EXPECT_TRUE(ParseAirports({}).Records.empty());
    EXPECT_TRUE(FormatAirports({}).empty());
    Bytes bytes = AptRecord("A", 1, 0, 0, 0, 0, 0);
    // One whole record of 72 bytes and 50 more, too few for a second one.
    bytes.resize(72 + 50, 7);
    const TAirportFile file = ParseAirports(bytes);
    EXPECT_EQ(file.Records.size(), 1u);
    EXPECT_EQ(file.TrailingBytes, 50u);
}

// The small values are degrees as they stand, even 1000. From 100000 on, the rest counts
// hundredths: (127050 - 100000) / 100 = 270.5.
TEST(AirportRecord, DirectionForms) {
    const struct {
        std::int32_t stored;
        long double degrees;
    } cases[] = {{270, 270},        {127000, 270}, {127050, 270.5L}, {1000, 1000}, {100000, 0},
                 {135999, 359.99L}, {0, 0}};
    for (const auto& c : cases) {
        TAirportRecord r;
        r.Direction = c.stored;
        EXPECT_NEAR(double(r.DirectionDegrees()), double(c.degrees), 1e-9) << c.stored;
    }
}

TEST(AirportRecord, NamesUsableInPaths) {
    const struct {
        std::string name;
        // -1 keeps the length that SetName stored.
        int lengthByte;
        bool usable;
    } cases[] = {{"Alpha", -1, true},
                 {"St. Gallen", -1, true},
                 {"", -1, true},
                 {"a/b", -1, false},
                 {"a\\b", -1, false},
                 {"..", -1, false},
                 {"x..y", -1, false},
                 {"Alpha", 36, false},
                 {std::string(35, 'q'), -1, true},
                 {std::string("a\0b", 3), -1, false}};
    for (const auto& c : cases) {
        TAirportRecord r;
        r.SetName(c.name);
        if (c.lengthByte >= 0)
            r.NameLength = std::uint8_t(c.lengthByte);
        EXPECT_EQ(AirportNameUsableInPath(r), c.usable) << c.name;
    }
}

TEST(AirportRecord, LengthByteAboveTheFieldIsCut) {
    Bytes bytes = AptRecord(std::string(35, 'k'), 200, 0, 0, 0, 0, 0);
    const TAirportRecord r = ParseAirports(bytes).Records.at(0);
    // The stored length of 200 is cut to the 35 characters of the field only when the name is
    // asked for.
    EXPECT_EQ(r.Name(), std::string(35, 'k'));
    EXPECT_EQ(FormatAirports({r}), bytes); // still written back as read
}

TEST(AirportRecord, NewAirportDefaults) {
    const TAirportRecord r = NewAirportRecord();
    EXPECT_EQ(r.Name(), "New");
    EXPECT_EQ(r.Frequency, 123.5f);
    EXPECT_EQ(r.Latitude, 0);
    EXPECT_EQ(r.Direction, 0);
    Bytes bytes(72);
    r.Encode(bytes.data());
    EXPECT_EQ(bytes[60], 0);
    EXPECT_EQ(bytes[71], 0);
}

} // namespace
