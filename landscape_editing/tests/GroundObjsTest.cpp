/*
 * Checks how the list of placed ground objects is read from its file, edited and written back.
 * ParsePlacedObjects cuts the bytes into records of 152 and counts what is left over; TGroundObjs
 * turns each record into an object, strips the stored name to a type name and looks that up in the
 * catalogue for bounds, colour and radius. SaveToFile puts the names back into their stored form,
 * so a list written by the editor comes back byte for byte. Faults in a file are told through the
 * warning string, while the whole records are kept.
 */
#include "landscape_editing/core/GroundObjs.h"
#include "RecordBuilders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Returns a new buffer, so a caller may pass in the very buffer it assigns the result to.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Neither colour is 0, which is what an unknown type gets, so a test can tell by the colour that a
// type was found.
TObjectCatalogue SampleCatalogue() {
    TObjectCatalogue c;
    c.Add("House", {{-3, -4, 0}, {3, 4, 24}, 0x0000FF});
    c.Add("Mast", {{-1, -1, 0}, {1, 1, 40}, 0x00FF00});
    return c;
}

// The suffix is matched in any letter case but written in lower case, so HOUSE.C3D comes back as
// HOUSE.c3d, and a name stored without the suffix gains it.
TEST(PlacedObjectNames, TypeNameAndStoredName) {
    const struct {
        std::string stored, type, savedAgain;
    } cases[] = {
        {"house.c3d", "house", "house.c3d"},
        {"HOUSE.C3D", "HOUSE", "HOUSE.c3d"},
        // Only a trailing ".c3d" goes, so dotted type names survive a round trip.
        {"house.v2.c3d", "house.v2", "house.v2.c3d"},
        {"house.v2", "house.v2", "house.v2.c3d"},
        {"house", "house", "house.c3d"},
        {".c3d", "", ".c3d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeNameFromStored(c.stored), c.type) << c.stored;
        EXPECT_EQ(StoredNameFromType(c.type), c.savedAgain) << c.stored;
    }
    // A long type name loses some or all of ".c3d": the field never exceeds 128 characters.
    EXPECT_EQ(StoredNameFromType(std::string(126, 'a')), std::string(126, 'a') + ".c");
    // Here the type alone fills the 128 characters; with the 126 letters above, two of the
    // suffix's four still fit.
    EXPECT_EQ(StoredNameFromType(std::string(130, 'a')), std::string(128, 'a'));
}

TEST(PlacedObjectFile, ParsesRecordsAndClampsTheLengthByte) {
    // The name field is a length byte and 131 characters; with five floats before it that makes 5
    // * 4 + 1 + 131 = 152 bytes a record.
    const Bytes bytes = Concat({ObjRecord(1.5f, -2, 3, 1.25f, 0.5f, "house.c3d"),
                                ObjRecord(0, 0, 0, 1, 0, std::string(131, 'x'), 200, 'x')});
    const TPlacedObjectFile file = ParsePlacedObjects(bytes);
    ASSERT_EQ(file.Records.size(), 2u);
    EXPECT_EQ(file.TrailingBytes, 0u);
    EXPECT_EQ(file.Records[0].Position, (TVector3{1.5f, -2, 3}));
    EXPECT_EQ(file.Records[0].Scale, 1.25f);
    EXPECT_EQ(file.Records[0].Heading, 0.5f);
    EXPECT_EQ(file.Records[0].StoredName, "house.c3d");
    // A length byte of 200 would reach into the next record: it stops at the field's end.
    EXPECT_EQ(file.Records[1].StoredName, std::string(131, 'x'));
}

TEST(PlacedObjectFile, SizesThatAreNotWholeRecords) {
    const Bytes one = ObjRecord(1, 2, 3, 1, 0, "a.c3d");
    const struct {
        std::size_t size, records, trailing;
    } cases[] = {{0, 0, 0}, {151, 0, 151}, {152, 1, 0}, {153, 1, 1}, {303, 1, 151}, {304, 2, 0}};
    for (const auto& c : cases) {
        Bytes bytes = Concat({one, one, one});
        // Three records are 456 bytes; cutting them to 303 leaves one whole and 151 over, one byte
        // short of a second.
        bytes.resize(c.size);
        const TPlacedObjectFile file = ParsePlacedObjects(bytes);
        EXPECT_EQ(file.Records.size(), c.records) << c.size;
        EXPECT_EQ(file.TrailingBytes, c.trailing) << c.size;
    }
}

TEST(GroundObjs, LoadAndSaveIsByteExact) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Land.obj").toStdString();
    // NaN is not equal to itself and -0 equals 0, so the test compares file bytes, not values, to
    // see that such floats pass unchanged.
    const float nan = std::nanf("");
    // The suffixes are in lower case because a save writes them so; a type the catalogue lacks
    // still keeps its name.
    const Bytes original = Concat({ObjRecord(100.25f, 200.5f, 17, 1, 0, "House.c3d"),
                                   ObjRecord(-5, 1e7f, 0, 0.001f, 6.2831855f, "mast.c3d"),
                                   ObjRecord(nan, -0.0f, 1e-30f, 2, -1, "unknown.c3d"),
                                   ObjRecord(1, 2, 3, 4, 5, "a.b.c3d")});
    WriteFile(path, original);
    const TObjectCatalogue catalogue = SampleCatalogue();
    std::string warning;
    TGroundObjs objects(path, &catalogue, &warning);
    EXPECT_EQ(warning, "");
    ASSERT_EQ(objects.Count(), 4u);
    EXPECT_EQ(objects[3].Name, "a.b");
    const std::string copy = dir.filePath("Copy.obj").toStdString();
    objects.SaveToFile(copy);
    EXPECT_EQ(ReadFile(copy), original);
}

// A list of more than two megabytes, as the editor saves it, reads back record for record; cut
// inside its last record, it keeps the whole ones.
TEST(GroundObjs, LargeListReadsAsSaved) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Land.obj").toStdString();
    const TObjectCatalogue catalogue = SampleCatalogue();
    TGroundObjs objects("", &catalogue);
    constexpr std::size_t kCount = 15000; // 2.28 MB
    for (std::size_t n = 0; n < kCount; ++n)
        objects.AddObject({float(n), -float(n) / 3, float(n % 97)}, n % 3 ? "House" : "mast.v2",
                          1 + float(n % 5), float(n) / 1000);
    const Bytes file = objects.FileBytes();
    ASSERT_EQ(file.size(), kCount * 152);
    // The second size is 2,279,900 bytes: 14,999 whole records and 52 bytes of the last.
    for (const std::size_t size : {file.size(), file.size() - 100}) {
        SCOPED_TRACE(size);
        if (size == file.size())
            objects.SaveToFile(path);
        else
            WriteFile(path, Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)));
        std::string warning;
        TGroundObjs read(path, &catalogue, &warning);
        const std::size_t whole = size / 152;
        ASSERT_EQ(read.Count(), whole);
        EXPECT_EQ(warning.empty(), whole == kCount) << warning;
        for (std::size_t n = 0; n < whole; ++n) {
            const TPlacedObject &a = read[n], &b = objects[n];
            // ASSERT stops at the first record that differs instead of reporting thousands.
            ASSERT_TRUE(a.Position == b.Position && a.Scale == b.Scale && a.Heading == b.Heading &&
                        a.Name == b.Name && a.Color == b.Color)
                << n;
        }
        EXPECT_EQ(read.FileBytes(),
                  Bytes(file.begin(), file.begin() + std::ptrdiff_t(whole * 152)));
    }
}

TEST(GroundObjs, MissingFileGivesAnEmptyList) {
    QTemporaryDir dir;
    // Neither a catalogue nor a warning string is needed to open a list.
    TGroundObjs objects(dir.filePath("none.obj").toStdString(), nullptr);
    EXPECT_EQ(objects.Count(), 0u);
}

TEST(GroundObjs, PartialRecordKeepsWholeRecordsAndSaysSo) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Land.obj").toStdString();
    Bytes bytes =
        Concat({ObjRecord(1, 2, 3, 1, 0, "House.c3d"), ObjRecord(4, 5, 6, 1, 0, "Mast.c3d")});
    // One whole record and 40 bytes of the second, the count the warning has to name.
    bytes.resize(152 + 40);
    WriteFile(path, bytes);
    std::string warning;
    TGroundObjs objects(path, nullptr, &warning);
    EXPECT_EQ(objects.Count(), 1u);
    EXPECT_NE(warning.find("Land.obj"), std::string::npos) << warning;
    EXPECT_NE(warning.find("40 bytes"), std::string::npos) << warning;
}

// A length byte past the name takes in the zeros that pad the field: the name ends at its first
// NUL, so the type is found in the catalogue and the next save writes it clean. The file is
// named once, however many records it has of this kind.
TEST(GroundObjs, NulPaddedNamesEndAtTheirFirstNulAndAreToldOnce) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Land.obj").toStdString();
    // House.c3d has 9 characters, so a length byte of 20 takes in 11 zeros; 200 is held to the
    // field's 131. The last record's length is right, so three names count as cut.
    const struct {
        const char* name;
        int lengthByte; // -1: the name's own length
        const char* type;
    } records[] = {{"House.c3d", 131, "House"},
                   {"Mast.c3d", 200, "Mast"},
                   {"House.c3d", 20, "House"},
                   {"Mast.c3d", -1, "Mast"}};
    Bytes bytes, clean;
    for (const auto& r : records) {
        bytes = Concat({bytes, ObjRecord(1, 2, 3, 1, 0, r.name, r.lengthByte, 0)});
        // The expected save: the same records, each with a length byte equal to its name's length.
        clean = Concat({clean, ObjRecord(1, 2, 3, 1, 0, r.name)});
    }
    WriteFile(path, bytes);
    const TPlacedObjectFile file = ParsePlacedObjects(bytes);
    ASSERT_EQ(file.Records.size(), 4u);
    EXPECT_EQ(file.NamesCutAtNul, 3u);
    const TObjectCatalogue catalogue = SampleCatalogue();
    std::string warning;
    TGroundObjs objects(path, &catalogue, &warning);
    ASSERT_EQ(objects.Count(), 4u);
    for (std::size_t i = 0; i < objects.Count(); ++i) {
        EXPECT_EQ(objects[i].Name, records[i].type);
        EXPECT_NE(objects[i].Color, 0u) << "found in the catalogue: " << i;
    }
    EXPECT_NE(warning.find("Land.obj"), std::string::npos) << warning;
    EXPECT_NE(warning.find("3 object names"), std::string::npos) << warning;
    const std::string copy = dir.filePath("Copy.obj").toStdString();
    objects.SaveToFile(copy);
    EXPECT_EQ(ReadFile(copy), clean);
}

// The radius is half the diagonal of the type's box, 26 / 2 = 13 for House, and does not grow with
// the scale of 2 passed below.
TEST(GroundObjs, TypesTakeBoundsColourAndRadiusFromTheCatalogue) {
    const TObjectCatalogue catalogue = SampleCatalogue();
    TGroundObjs objects("", &catalogue);
    const struct {
        std::string name;
        std::uint32_t color;
        float radius;
    } cases[] = {
        {"House", 0x0000FF, 13}, // half of sqrt(6^2 + 8^2 + 24^2)
        {"hOUSE", 0x0000FF, 13}, // letter case does not matter
        {"Mast", 0x00FF00, std::sqrt(4.0f + 4 + 1600) / 2},
        {"Barn", 0, 0},
    };
    for (const auto& c : cases) {
        // A type missing from the catalogue is still added under its name, with colour, radius and
        // bounds of 0.
        const TPlacedObject& o = objects.AddObject({1, 2, 3}, c.name, 2, 0.5f);
        EXPECT_EQ(o.Name, c.name);
        EXPECT_EQ(o.Color, c.color) << c.name;
        EXPECT_FLOAT_EQ(o.Radius, c.radius) << c.name;
        EXPECT_FALSE(o.Selected);
    }
    EXPECT_EQ(objects[3].BoundsMax, (TVector3{0, 0, 0}));
}

// Name, bounds, colour and radius change with the type; scale and selection belong to the object
// and stay.
TEST(GroundObjs, ChangeTypeTakesTheNewBoundsAndRadius) {
    const TObjectCatalogue catalogue = SampleCatalogue();
    TGroundObjs objects("", &catalogue);
    TPlacedObject& o = objects.AddObject({1, 2, 3}, "House", 2, 0.5f);
    o.Selected = true;
    objects.ChangeType(o, "mast");
    EXPECT_EQ(o.Name, "mast");
    EXPECT_EQ(o.BoundsMax, (TVector3{1, 1, 40}));
    EXPECT_EQ(o.Color, 0x00FF00u);
    EXPECT_FLOAT_EQ(o.Radius, std::sqrt(4.0f + 4 + 1600) / 2);
    EXPECT_TRUE(o.Selected);
    EXPECT_EQ(o.Scale, 2);
    // A name the catalogue lacks leaves the item as it was.
    objects.ChangeType(o, "Barn");
    // Unlike AddObject, ChangeType refuses a name it cannot look up.
    EXPECT_EQ(o.Name, "mast");
}

TEST(GroundObjs, NamesAreCutTo128Characters) {
    TGroundObjs objects("", nullptr);
    // The cut on adding matches the 128 characters that StoredNameFromType allows.
    EXPECT_EQ(objects.AddObject({}, std::string(140, 'n'), 1, 0).Name.size(), 128u);
}

} // namespace
