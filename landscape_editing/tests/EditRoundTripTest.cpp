/*
 * Makes edits of several kinds in one open landscape, saves once, and then checks the result in
 * two ways. File hashes from before the edits and after the save show that just the expected files
 * changed, and a second landscape opened from the same folder shows that the edits read back
 * equal. The second one must be opened after the save, since it sees only what is on disk. The
 * brush draws scripted random numbers, which keeps the result repeatable.
 */
#include "ToolFixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The MD5 of every file under dir by its path relative to dir.
std::map<std::string, QByteArray> Hashes(const std::string& dir) {
    std::map<std::string, QByteArray> hashes;
    const QDir root(QString::fromStdString(dir));
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // ASSERT_TRUE cannot be used in a function that returns a value. A file that fails to open
        // is reported and hashed as if empty.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        hashes[root.relativeFilePath(file.fileName()).toStdString()] =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5);
    }
    return hashes;
}

// New files count as changed. A file that vanished is marked, so it cannot pass for an expected
// change of the same path.
std::set<std::string> Changed(const std::map<std::string, QByteArray>& before,
                              const std::map<std::string, QByteArray>& after) {
    std::set<std::string> changed;
    for (const auto& [path, hash] : after) {
        const auto old = before.find(path);
        if (old == before.end() || old->second != hash)
            changed.insert(path);
    }
    for (const auto& [path, hash] : before)
        if (!after.count(path))
            changed.insert(path + " (gone)");
    return changed;
}

struct EditRoundTrip : fixture::ToolFixture, ::testing::Test {};

TEST_F(EditRoundTrip, EveryEditComesBackAfterSaveAndNothingElseChanges) {
    auto land = Open(1.0f / 6, 2, 1.5);
    const Bytes objectsBefore = ReadFile(dir + "/Land.obj");
    const auto before = Hashes(dir);

    // Zoom in to 4/3 around patch point (2, 1.5), as the hand tool does.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(land->ZoomIn(320, 320));

    // Two houses with the brush: 2 units are 4.5 m at zoom 4/3, candidates -4.5 + [0, 8).
    land->SetObjectType("House");
    land->Tools.ObjectBrushRadius = 2;
    land->Tools.ObjectBrushCount = 2;
    land->Tools.ObjectMinSize = 1;
    land->Tools.ObjectMaxSize = 3;
    random.uniform = {0.1, 0.2, 0.3, 0.4};
    // By the sum above, draws of 4, 1 and 7 give offsets of -0.5, -3.5 and 2.5 m. Even the pair
    // -3.5 and 2.5 is only about 4.3 m from the centre, inside the 4.5 m radius.
    random.below = {4, 4, 1, 7};
    land->PlaceObjects(320, 320, true);

    land->Tools.ForestLayer = TForestLayer::S;
    land->PaintForest(320, 320, false);

    // A disc of 7.5 samples just beyond x = 2 patches: tile (2, 1), which has no file, and the
    // edge of tile (1, 1).
    land->Tools.FlattenRadius = 50;
    land->Tools.EdgeSlope = 1;
    land->Tools.FlattenAltitude = 321;
    land->FlattenTerrain(300, 340);
    std::set<std::pair<int, int>> changedTiles;
    for (int px = 0; px < land->PatchesX; ++px)
        for (int py = 0; py < land->PatchesY; ++py)
            if (land->Tiles[land->PatchIndex(px, py)].Changed)
                changedTiles.insert({px, py});
    // Settles which tiles the disc reached before anything is saved; the two height files expected
    // below and the final comparison of heights rest on this set.
    ASSERT_EQ(changedTiles, (std::set<std::pair<int, int>>{{1, 1}, {2, 1}}));

    land->AddCalibrationPoint(100, 100, 45.5, 7.25);
    land->Save(false);

    // Painting layer S rewrites the files of layer B as well, each with its small copy. Tile (2,
    // 1) had no height file, so h002001.tr3 is listed because it is new.
    EXPECT_EQ(Changed(before, Hashes(dir)),
              (std::set<std::string>{
                  "Land.obj", "Working/CalibrationPoints.csv", "HeightMaps/h001001.tr3",
                  "HeightMaps/h002001.tr3", "Working/ForestMaps/s002001.bmp",
                  "Working/ForestMaps/b002001.bmp", "Working/ForestMaps/Small/s002001.bmp",
                  "Working/ForestMaps/Small/b002001.bmp"}));
    // The objects that were there keep their records byte for byte.
    const Bytes objectsAfter = ReadFile(dir + "/Land.obj");
    // Must hold before the comparison below, which walks the full length of objectsBefore and
    // would run past the end of a shorter objectsAfter.
    ASSERT_EQ(objectsAfter.size(), objectsBefore.size() + 2 * kPlacedObjectRecordSize);
    EXPECT_TRUE(std::equal(objectsBefore.begin(), objectsBefore.end(), objectsAfter.begin()));

    const auto again = Open(4.0f / 3, 2, 1.5);
    ASSERT_EQ(again->Objects->Count(), land->Objects->Count());
    for (std::size_t i = 0; i < land->Objects->Count(); ++i) {
        const TPlacedObject &a = (*land->Objects)[i], &b = (*again->Objects)[i];
        EXPECT_EQ(b.Name, a.Name) << i;
        EXPECT_EQ(b.Position, a.Position) << i;
        EXPECT_EQ(b.Scale, a.Scale) << i;
        EXPECT_EQ(b.Heading, a.Heading) << i;
    }
    // The point (2.5, 1.5) is the middle of patch (2, 1), the one painted above.
    again->LoadPatchForest(2.5, 1.5);
    const TPatchForest &painted = land->Forests[land->PatchIndex(2, 1)],
                       &read = again->Forests[again->PatchIndex(2, 1)];
    EXPECT_EQ(read.LayerS.bgr, painted.LayerS.bgr);
    EXPECT_EQ(read.LayerB.bgr, painted.LayerB.bgr);
    for (const auto& [px, py] : changedTiles)
        EXPECT_EQ(again->EditableTile(px, py).Heights,
                  land->Tiles[land->PatchIndex(px, py)].Heights)
            << px << ", " << py;
    ASSERT_EQ(again->CalibrationPoints.size(), land->CalibrationPoints.size());
    const TCalibrationPoint& added = again->CalibrationPoints.back();
    // The file keeps 15 significant digits.
    EXPECT_NEAR(added.X, land->CalibrationPoints.back().X, 1e-9);
    EXPECT_NEAR(added.Y, land->CalibrationPoints.back().Y, 1e-9);
    // Both values are short decimals that a double holds exactly, so they must match without any
    // allowance.
    EXPECT_EQ(added.Latitude, 45.5);
    EXPECT_EQ(added.Longitude, 7.25);
}

} // namespace
