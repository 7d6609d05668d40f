/*
 * Checks how an airport record turns into dialog fields and back. Most tests build a record, fill
 * the fields with ShowAirport, edit some of them and hand them to InputFieldChange with the
 * control that changed, then look at what the record holds. The rest cover the two position
 * helpers, which work on text without a record.
 */
#include "landscape_editing/core/AirportDialogModel.h"

#include "RecordBuilders.h"
#include "engine/KxProjections.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

namespace {
// The position set here is what the bad number test expects to find again where a field was not
// stored.
TAirportRecord record(std::int32_t direction, float frequency) {
    TAirportRecord r = NewAirportRecord();
    r.SetName("Field");
    r.Latitude = 46.5f;
    r.Longitude = 8.25f;
    r.Direction = direction;
    r.Frequency = frequency;
    return r;
}
} // namespace

TEST(AirportDialogModel, BothDirectionFormsShowAndAnyChangeStoresTheNewForm) {
    struct Case {
        std::int32_t stored;
        // The new form is 100000 + degrees * 100 + hundredths, so a plain 270 becomes 127000 and
        // 127050 reads back as 270 and 50. A plain 1000 is still taken as whole degrees and
        // becomes 200000.
        int degrees, hundredths;
        std::int32_t afterChange;
    } cases[] = {{270, 270, 0, 127000},
                 {1000, 1000, 0, 200000},
                 {100000 + 270 * 100 + 50, 270, 50, 127050},
                 {100000 + 5 * 100 + 7, 5, 7, 100507}};
    for (const auto& c : cases) {
        TAirportRecord r = record(c.stored, 123.5f);
        const TAirportDialogFields f = ShowAirport(r);
        EXPECT_EQ(f.DirectionDegrees, c.degrees) << c.stored;
        EXPECT_EQ(f.DirectionHundredths, c.hundredths) << c.stored;
        // No field was edited: storing unchanged fields is enough to convert the direction.
        ASSERT_TRUE(InputFieldChange(r, f, AirportControl::Other));
        EXPECT_EQ(r.Direction, c.afterChange) << c.stored;
    }
}

TEST(AirportDialogModel, FrequencyShowsAsStoredAndChangesOnlyFromItsControls) {
    struct Case {
        float stored;
        int mhz, hundredths;
    } cases[] = {{123.5f, 123, 50}, {122.8f, 122, 80}, {118.0f, 118, 0}, {129.97f, 129, 97}};
    for (const auto& c : cases) {
        const TAirportDialogFields f = ShowAirport(record(100000, c.stored));
        EXPECT_EQ(f.FrequencyMHz, c.mhz) << c.stored;
        EXPECT_EQ(f.FrequencyHundredths, c.hundredths) << c.stored;
    }

    // Editing the name of an airport on 122.80 keeps 122.80.
    TAirportRecord r = record(100000, 122.8f);
    TAirportDialogFields f = ShowAirport(r);
    f.Name = "Renamed";
    ASSERT_TRUE(InputFieldChange(r, f, AirportControl::Other));
    // Compared exactly, since the stored float must stay untouched and not be rebuilt from 122 and
    // 80.
    EXPECT_EQ(r.Frequency, 122.8f);
    EXPECT_EQ(r.Name(), "Renamed");

    // Choosing 75 hundredths stores 123.75.
    r = record(100000, 123.5f);
    f = ShowAirport(r);
    f.FrequencyHundredths = 75;
    // Naming the frequency control is what makes the two frequency fields count; with Other they
    // are ignored.
    ASSERT_TRUE(InputFieldChange(r, f, AirportControl::Frequency));
    EXPECT_FLOAT_EQ(r.Frequency, 123.75f);
}

TEST(AirportDialogModel, NameIsCutTo32Characters) {
    TAirportRecord r = record(100000, 123.5f);
    TAirportDialogFields f = ShowAirport(r);
    // 40 characters go in, and the change still succeeds with the first 32 kept.
    f.Name = std::string(40, 'a');
    ASSERT_TRUE(InputFieldChange(r, f, AirportControl::Other));
    EXPECT_EQ(r.Name(), std::string(32, 'a'));
}

TEST(AirportDialogModel, ABadNumberStopsAtItsField) {
    // Fields are stored in the order name, latitude, longitude, length, and storing stops at the
    // first that does not parse. Earlier fields keep their new values, so a failed call can leave
    // the record partly changed.
    struct Case {
        const char *lat, *lon;
        bool ok;
        float latitude, longitude;
        std::int32_t length;
    } cases[] = {
        {"47.25", "9.5", true, 47.25f, 9.5f, 800},
        {"47,25", "9.5", false, 46.5f, 8.25f, 0},   // nothing after the name is stored
        {"47.25", "east", false, 47.25f, 8.25f, 0}, // the latitude is, the rest is not
    };
    for (const auto& c : cases) {
        TAirportRecord r = record(100000, 123.5f);
        TAirportDialogFields f = ShowAirport(r);
        f.Latitude = c.lat;
        f.Longitude = c.lon;
        // A valid length in every case: where the record still has 0, storing stopped before
        // reaching it.
        f.Length = 800;
        EXPECT_EQ(InputFieldChange(r, f, AirportControl::Other), c.ok) << c.lat << " " << c.lon;
        EXPECT_FLOAT_EQ(r.Latitude, c.latitude);
        EXPECT_FLOAT_EQ(r.Longitude, c.longitude);
        EXPECT_EQ(r.Length, c.length);
    }
}

TEST(AirportDialogModel, PatchButtonFindsThePatchCentre) {
    const TTRNHeader header = TestHeader(257, 193, 30);
    TAirportDialogFields f;
    f.PatchX = "2";
    f.PatchY = "3";
    ASSERT_TRUE(PatchPositionToLatLon(f, header));
    const auto lat = platform::numbers::parseFloat(f.Latitude);
    const auto lon = platform::numbers::parseFloat(f.Longitude);
    ASSERT_TRUE(lat && lon);
    // The vector takes longitude as x and latitude as y.
    const TVector3 local = LatLonToLocal(TVector3{float(*lon), float(*lat), 0}, header);
    // A patch spans 64 * 30 = 1920 m, so the centre of patch (2, 3) lies at 2.5 * 1920 = 4800 and
    // 3.5 * 1920 = 6720.
    EXPECT_NEAR(local.x, 4800, 2);
    EXPECT_NEAR(local.y, 6720, 2);
    // X and Y come out near 0 at a patch centre.
    EXPECT_NEAR(platform::numbers::parseFloat(f.X).value(), 0, 2);
    EXPECT_NEAR(platform::numbers::parseFloat(f.Y).value(), 0, 2);

    // A word, an empty text and a fraction are all refused as patch numbers, and the latitude must
    // survive the refusal.
    for (const char* bad : {"x", "", "1.5"}) {
        TAirportDialogFields g;
        g.PatchX = bad;
        g.Latitude = "unchanged";
        EXPECT_FALSE(PatchPositionToLatLon(g, header)) << bad;
        EXPECT_EQ(g.Latitude, "unchanged");
    }
}

TEST(AirportDialogModel, PositionEntryNeedsTwoDecimalNumbers) {
    // Whole and negative numbers pass; a decimal comma, an empty text or a compass letter in
    // either field rejects the whole entry.
    struct Case {
        const char *lat, *lon;
        bool ok;
    } cases[] = {{"46.5", "8.25", true},
                 {"46", "-8", true},
                 {"46,5", "8.25", false},
                 {"46.5", "", false},
                 {"N46", "8", false}};
    for (const auto& c : cases) {
        const auto entry = ReadPositionEntry(c.lat, c.lon);
        EXPECT_EQ(entry.has_value(), c.ok) << c.lat << " " << c.lon;
    }
    EXPECT_FLOAT_EQ(ReadPositionEntry("46.5", "8.25")->Latitude, 46.5f);
    EXPECT_FLOAT_EQ(ReadPositionEntry("46.5", "8.25")->Longitude, 8.25f);
    // Pins the exact wording of the message.
    EXPECT_STREQ(kPositionFormMessage, "Position should be in LL.DDDD form.");
}
