/*
 * Checks what saving a landscape leaves on disk: which files are written, which stay untouched,
 * and what remains when a write fails. The tests lay out a landscape in a temporary folder, open
 * it with recorders in place of the message boxes and progress window, change it in memory and
 * call Save. Snapshot and Written then tell replaced files from untouched ones by inode, even
 * where the bytes are the same. The earlier snapshot is taken after Open, because opening can
 * itself write cached copies under Working. Several tests open the folder a second time to show
 * that the saved files read back as the state in memory.
 */
#include "FileSizeLimit.h"
#include "LandscapeFixture.h"
#include "Recorders.h"
#include "engine/KxBitmapUtils.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"
#include "platform/image/Bmp.h"
#include "platform/tests/ChildProcess.h"
#include "platform/tests/FileModes.h"
#include "platform/tests/FileSystemLimits.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::RecordingProgress;

// Every file under dir by its path relative to dir, with its inode: a file written through a
// renamed temporary file gets a new one, a file left alone keeps it. Each file is held open while
// the snapshot lives, so that its inode cannot be freed and handed to a file written later.
class HeldFile {
public:
    // A failed open leaves -1 in fd_, which the destructor passes over. O_CLOEXEC keeps the
    // descriptor out of programs started by exec.
    explicit HeldFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {}
    // The vector in TreeSnapshot moves its elements when it grows. The source is left at -1, so
    // that each descriptor is closed once and the file stays open across the move.
    HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldFile& operator=(HeldFile&&) = delete;
    ~HeldFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_;
};

struct TreeSnapshot {
    std::map<std::string, ino_t> files;
    std::vector<HeldFile> held;
};

// Walks the folder with its subfolders and stores the relative path, so that the tests can name
// files such as "Working/CalibrationPoints.csv" whatever the temporary folder is called.
TreeSnapshot Snapshot(const std::string& dir) {
    TreeSnapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        // Folders get no entry, and neither does a file whose stat fails, so an inode from a
        // failed call never enters the map.
        if (!entry.is_regular_file() || ::stat(entry.path().c_str(), &st) != 0)
            continue;
        snapshot.files[fs::relative(entry.path(), dir).string()] = st.st_ino;
        snapshot.held.emplace_back(entry.path().c_str());
    }
    return snapshot;
}

// The files that are new or were replaced since before.
std::set<std::string> Written(const TreeSnapshot& before, const TreeSnapshot& after) {
    std::set<std::string> written;
    // The walk goes over the later snapshot, so a file that was deleted in between is not
    // reported. The earlier snapshot must still be alive when the later one is taken, or an old
    // inode number could come back under a new file.
    for (const auto& [path, inode] : after.files) {
        const auto old = before.files.find(path);
        if (old == before.files.end() || old->second != inode)
            written.insert(path);
    }
    return written;
}

// A file that does not read is recorded as a test failure and comes back as an empty bitmap, so
// the caller's comparisons go on without a null image being followed.
platform::image::Bitmap24 ReadBmp(const std::string& path) {
    const auto read = platform::image::loadBmpFile(path);
    EXPECT_TRUE(read) << path << ": " << read.error;
    return read ? read.image->pixels : platform::image::Bitmap24();
}

struct LandscapeSaveTest : ::testing::Test {
    QTemporaryDir temp;
    // Initialised from temp, so it must stay declared after it: members are built in the order of
    // their declaration.
    std::string dir = temp.path().toStdString();
    platform::RecordingMessages messages;
    RecordingProgress progress;
    ScriptedAirportDialog dialog;
    TObjectCatalogue catalogue;
    TLandscapeSettings settings;

    LandscapeSaveTest() {
        catalogue.Add("House", {{-3, -4, 0}, {3, 4, 24}, 0x0000FF});
        catalogue.Add("Mast", {{-1, -1, 0}, {1, 1, 40}, 0x00FF00});
        settings.ViewWidth = 40;
        settings.ViewHeight = 30;
    }

    // Each call builds a new landscape from the files as they are on disk at that moment. It holds
    // pointers to the fixture's recorders, catalogue and dialog, which outlive the landscapes the
    // tests keep in local variables.
    std::unique_ptr<TLandscape> Open() {
        return std::make_unique<TLandscape>(
            dir + "/Land", settings,
            TLandscapeServices{&messages, &progress, &catalogue, &dialog, nullptr});
    }

    // The tile of patch (3, 2), read from its two-digit file, with one sample flattened.
    static void FlattenTile32(TLandscape& land, std::uint16_t value) {
        // The centre (2.5, 1.5) lies in patch (2, 1), and tiles load for the 3 x 3 patches around
        // it, so (3, 2) is the corner of that block. At a low zoom such as 1/6 nothing would load.
        land.Zoom = 1;
        land.ViewCentre[0] = 2.5;
        land.ViewCentre[1] = 1.5;
        land.LoadVisibleHeightTiles();
        THeightTile& tile = land.Tiles[land.PatchIndex(3, 2)];
        // In a helper a fatal assertion returns from the helper alone. The calling test goes on,
        // with the failure recorded.
        ASSERT_TRUE(tile.Loaded);
        tile.At(10, 20) = value;
        // Save goes by this flag and not by comparing samples, so without it the new height would
        // stay in memory only.
        tile.Changed = true;
    }
};

TEST_F(LandscapeSaveTest, SavingWithoutChangesWritesObjectsAirportsAndCalibrationPointsOnly) {
    fixture::WriteFull(dir);
    const auto land = Open();
    const auto before = Snapshot(dir);
    // Drops the events of the opening, so that those checked below come from Save. The object
    // itself stays in place, since the landscape keeps a pointer to it.
    progress = {};
    land->Save(false);
    EXPECT_EQ(Written(before, Snapshot(dir)),
              (std::set<std::string>{"Land.obj", "Land.apt", "Working/CalibrationPoints.csv"}));
    // Numbers in their shortest form, one line per point, blank lines of the old file dropped.
    const Bytes csv = ReadFile(dir + "/Working/CalibrationPoints.csv");
    EXPECT_EQ(std::string(csv.begin(), csv.end()),
              "0,0,45.1,7.2\r\n7680,5760,45.2,7.3\r\n100.5,200.25,45.15,7.25\r\n");
    for (const auto& e : progress.events())
        EXPECT_NE(e.call, RecordingProgress::Call::Start) << e.text;
    EXPECT_FALSE(progress.active());
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(LandscapeSaveTest, EmptyListsStillWriteTheirFiles) {
    fixture::WriteTerrain(dir); // no .obj, .apt or Working folder
    const auto land = Open();
    land->Save(false);
    EXPECT_TRUE(ReadFile(dir + "/Land.obj").empty());
    EXPECT_TRUE(ReadFile(dir + "/Land.apt").empty());
    EXPECT_TRUE(ReadFile(dir + "/Working/CalibrationPoints.csv").empty());
}

TEST_F(LandscapeSaveTest, BackupSaveMovesToTheFirstFreeNumbers) {
    const struct {
        bool calibrate;
        bool trnMoved;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calibrate ? "calibrated" : "not calibrated");
        // Both cases need a fresh folder, since backups left by the first would shift the numbers
        // expected in the second.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fixture::WriteFull(dir);
        WriteText(dir + "/Working/Land_1.obj", "one");
        WriteText(dir + "/Working/Land_2.obj", "two");
        WriteText(dir + "/Working/Land_1.apt", "first airports");
        const Bytes trn = ReadFile(dir + "/Land.trn");
        const Bytes obj = ReadFile(dir + "/Land.obj");
        const Bytes apt = ReadFile(dir + "/Land.apt");
        const auto land = Open();
        if (c.calibrate)
            land->Calibrate();
        land->Save(true);

        EXPECT_EQ(ReadFile(dir + "/Working/Land_3.obj"), obj);
        EXPECT_EQ(ReadFile(dir + "/Working/Land_2.apt"), apt);
        EXPECT_EQ(ReadFile(dir + "/Working/Land_1.obj"), (Bytes{'o', 'n', 'e'}));
        // "first airports" is 14 characters long, so the size shows that the older backup was not
        // overwritten.
        EXPECT_EQ(ReadFile(dir + "/Working/Land_1.apt").size(), 14u);
        EXPECT_EQ(fs::exists(dir + "/Working/Land_1.trn"), c.trnMoved);
        if (c.trnMoved) {
            EXPECT_EQ(ReadFile(dir + "/Working/Land_1.trn"), trn);
        }
        // Only the size is compared, because in the calibrated case the header differs from the
        // old one.
        EXPECT_EQ(ReadFile(dir + "/Land.trn").size(), trn.size());
        // The saved files are the document's again.
        EXPECT_EQ(ReadFile(dir + "/Land.obj"), obj);
        EXPECT_EQ(ReadFile(dir + "/Land.apt"), apt);
    }
}

// The landscape is never without its object and airport lists, whatever stops the save, and
// the saved files keep the permissions of the ones they replace.
TEST_F(LandscapeSaveTest, BackupSaveLeavesEveryFileInPlaceWithItsMode) {
    const struct {
        const char* what;
        const char* error; // the failure the save raises, if any
        bool killed;       // the process ends in the middle of writing the .obj
    } cases[] = {{"a save that succeeds", nullptr, false},
                 {"the disk full", "Cannot write \"{dir}/Land.obj\". File too large", false},
                 {"killed while writing", nullptr, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fixture::WriteFull(dir);
        // Files made under the common umask of 022 get 0644, so finding 0640 on the saved files
        // shows that the mode was carried over.
        for (const char* name : {"/Land.obj", "/Land.apt"})
            ASSERT_EQ(::chmod((dir + name).c_str(), 0640), 0);
        const Bytes obj = ReadFile(dir + "/Land.obj");
        const Bytes apt = ReadFile(dir + "/Land.apt");
        const auto land = Open();
        // Makes the new object list one record longer than the old one, so that the old and the
        // new file can be told apart by size alone.
        land->Objects->AddObject({700, 800, 12}, "Mast", 1.5f, 0.25f);
        if (c.killed) {
            // The save runs in a child process, so the signal ends the child and the test can look
            // at what is left on disk. A process ended this way runs no destructors, so nothing
            // gets the chance to tidy up after itself.
            EXPECT_EQ(platform::testing::RunInChild([&] {
                          platform::testing::LimitFileSize(100, true);
                          land->Save(true);
                          return std::string("saved");
                      }),
                      "killed by signal " + std::to_string(SIGXFSZ));
        } else if (c.error) {
            try {
                // The limit lasts as long as this object, and is gone again when the exception
                // leaves the block.
                const FileSizeLimit limit(100); // a placed object takes 152 bytes
                land->Save(true);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                std::string expected = c.error;
                // The table cannot hold the temporary folder's path, so the five characters of
                // "{dir}" are replaced here.
                expected.replace(expected.find("{dir}"), 5, dir);
                EXPECT_EQ(e.what(), expected);
            }
        } else {
            land->Save(true);
        }
        const bool saved = !c.error && !c.killed;
        // The list grows by one record of 152 bytes when the save goes through. Otherwise the old
        // list must still be there at its full length, not cut at the 100-byte limit.
        EXPECT_EQ(ReadFile(dir + "/Land.obj").size(),
                  obj.size() + (saved ? kPlacedObjectRecordSize : 0));
        EXPECT_EQ(ReadFile(dir + "/Land.apt"), apt);
        // The backups are made first, whatever happens next.
        EXPECT_EQ(ReadFile(dir + "/Working/Land_1.obj"), obj);
        // The three old objects take 3 * 152 = 456 bytes, well over the limit of 100 in the
        // failing cases, yet their backup is expected whole. Making backups by writing the bytes
        // out again would break these checks.
        EXPECT_EQ(ReadFile(dir + "/Working/Land_1.apt"), apt);
        for (const char* name : {"/Land.obj", "/Land.apt", "/Working/Land_1.obj"})
            EXPECT_EQ(platform::testing::FileMode(dir + name), 0640) << name;
        // Temporary files are recognised by a leading dot. None may remain in any of the cases,
        // and that includes the one where the process was killed in the middle of a write.
        for (const auto& [path, inode] : Snapshot(dir).files)
            EXPECT_NE(fs::path(path).filename().string()[0], '.') << "left behind: " << path;
    }
}

TEST_F(LandscapeSaveTest, BackupSaveMakesTheWorkingFolder) {
    fixture::WriteTerrain(dir);
    // One object and no airport list, so there is one file to back up and one to pass over, and
    // the folder for the backup has to be made first.
    WriteFile(dir + "/Land.obj", ObjRecord(1, 2, 3, 1, 0, "House.c3d"));
    const auto land = Open();
    land->Save(true);
    EXPECT_EQ(ReadFile(dir + "/Working/Land_1.obj").size(), kPlacedObjectRecordSize);
    EXPECT_FALSE(fs::exists(dir + "/Working/Land_1.apt")); // there was none
}

TEST_F(LandscapeSaveTest, PaintedForestPatchIsWrittenFullSizeAndSmallOnEverySave) {
    fixture::WriteFull(dir);
    const auto land = Open();
    land->Zoom = 1;
    land->LoadPatchForest(1.5, 0.5);
    // A reference into the landscape's own list, so painting through it changes what Save sees,
    // and Changed can be read back afterwards.
    TPatchForest& forest = land->Forests[land->PatchIndex(1, 0)];
    ASSERT_TRUE(forest.Loaded);
    const auto before = Snapshot(dir);

    // Pixels at multiples of 8 survive the three point-sampled halvings.
    const struct {
        int x, y;
        std::uint8_t red;
    } paints[] = {{24, 40, 0xC0}, {80, 88, 0x70}};
    // The second round paints a patch that has already been saved once, which shows that setting
    // Changed again brings a full write again and not just the first time.
    for (const auto& paint : paints) {
        SCOPED_TRACE(paint.red);
        // Pixels are stored as blue, green, red, so index 2 is red and index 1 below is green.
        forest.LayerB.pixel(paint.x, paint.y)[2] = paint.red;
        forest.LayerS.pixel(paint.x, paint.y)[1] = 0;
        forest.Changed = true;
        progress = {};
        land->Save(false);
        EXPECT_FALSE(forest.Changed);
        EXPECT_EQ(forest.LayerS.width, 512); // the layers keep their size

        for (const char* prefix : {"s", "b"}) {
            // Patch (1, 0) has no b file in the fixture and its layer loads empty. Both layers are
            // written all the same once the patch is marked as changed.
            const auto& layer = prefix[0] == 's' ? forest.LayerS : forest.LayerB;
            const std::string name = std::string(prefix) + "001000.bmp";
            const auto full = ReadBmp(dir + "/Working/ForestMaps/" + name);
            EXPECT_EQ(full.width, 512);
            EXPECT_EQ(full.bgr, layer.bgr) << name;
            const auto small = ReadBmp(dir + "/Working/ForestMaps/Small/" + name);
            EXPECT_EQ(small.width, 64);
            EXPECT_EQ(small.bgr, MakeMipMap(MakeMipMap(MakeMipMap(layer))).bgr) << name;
        }
        const auto small = ReadBmp(dir + "/Working/ForestMaps/Small/b001000.bmp");
        // Three halvings take 512 pixels to 64, a factor of 8. The paint at (24, 40) is therefore
        // looked for at (3, 5), and the one at (80, 88) at (10, 11).
        EXPECT_EQ(small.pixel(paint.x / 8, paint.y / 8)[2], paint.red);

        // The bar starts at 0 and moves on one step at a time up to 3, its maximum.
        std::vector<long long> steps;
        for (const auto& e : progress.events()) {
            if (e.call == RecordingProgress::Call::Text) {
                EXPECT_EQ(e.text, "Saving forest map");
            }
            if (e.call == RecordingProgress::Call::Step) {
                steps.push_back(e.position);
                EXPECT_EQ(e.maximum, 3);
            }
        }
        EXPECT_EQ(steps, (std::vector<long long>{0, 1, 2, 3}));
        EXPECT_FALSE(progress.active());
    }
    // Only that patch's four files besides the three written on every save.
    EXPECT_EQ(Written(before, Snapshot(dir)),
              (std::set<std::string>{
                  "Land.obj", "Land.apt", "Working/CalibrationPoints.csv",
                  "Working/ForestMaps/s001000.bmp", "Working/ForestMaps/b001000.bmp",
                  "Working/ForestMaps/Small/s001000.bmp", "Working/ForestMaps/Small/b001000.bmp"}));

    const auto again = Open();
    again->Zoom = 1;
    again->LoadPatchForest(1.5, 0.5);
    EXPECT_EQ(again->Forests[again->PatchIndex(1, 0)].LayerB.bgr, forest.LayerB.bgr);
}

TEST_F(LandscapeSaveTest, ChangedTileIsWrittenUnderTheThreeDigitName) {
    fixture::WriteFull(dir);
    const Bytes twoDigit = ReadFile(dir + "/HeightMaps/h0302.tr3");
    const auto land = Open();
    FlattenTile32(*land, 4321);
    // Tile (1, 1) was loaded along with (3, 2), as it lies in the same 3 x 3 block. Its sample
    // differs from the file, but Changed is not set, so no h001001.tr3 may appear.
    land->Tiles[land->PatchIndex(1, 1)].At(0, 0) = 99; // loaded, not marked as changed
    const auto before = Snapshot(dir);
    land->Save(false);
    EXPECT_FALSE(land->Tiles[land->PatchIndex(3, 2)].Changed);
    const std::set<std::string> written = Written(before, Snapshot(dir));
    EXPECT_TRUE(written.count("HeightMaps/h003002.tr3"));
    EXPECT_FALSE(written.count("HeightMaps/h001001.tr3"));
    EXPECT_EQ(ReadFile(dir + "/HeightMaps/h0302.tr3"), twoDigit);

    const Bytes saved = ReadFile(dir + "/HeightMaps/h003002.tr3");
    ASSERT_EQ(saved.size(), THeightTile::kBytes);
    Bytes expected = twoDigit;
    // A tile has 193 samples a line at two bytes each, low byte first. Sample (10, 20) starts at 2
    // * (10 * 193 + 20) = 3900, and 4321 is stored there as 0xE1, 0x10.
    const std::size_t at = 2 * (10 * 193 + 20);
    expected[at] = 4321 & 0xFF;
    expected[at + 1] = 4321 >> 8;
    EXPECT_EQ(saved, expected);

    const auto again = Open();
    again->Zoom = 1;
    again->ViewCentre[0] = 2.5;
    again->ViewCentre[1] = 1.5;
    again->LoadVisibleHeightTiles();
    // Tiles are 192 samples apart although they hold 193, since neighbours share an edge. The
    // sample is at (586, 404). The old h0302.tr3 is still in the folder, so reading 4321 also
    // shows that the three-digit name is taken first.
    EXPECT_EQ(again->TileHeightAt(3 * 192 + 10, 2 * 192 + 20), 4321);
    EXPECT_EQ(again->TileHeightAt(3 * 192 + 11, 2 * 192 + 20), fixture::TileSample(3, 2, 11, 20));
}

TEST_F(LandscapeSaveTest, CalibrationReachesTheTrnWithTheGridAsLoaded) {
    fixture::WriteFull(dir);
    const Bytes original = ReadFile(dir + "/Land.trn");
    const auto land = Open();
    // A copy and not a reference, since Calibrate changes the landscape's header in place.
    const TTRNHeader loaded = land->Header;
    land->Calibrate();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Landscape recalibrated."});
    EXPECT_EQ(messages.shown()[0].caption, "Info");
    EXPECT_TRUE(land->TrnChanged);
    EXPECT_NE(land->Header, loaded);
    EXPECT_EQ(land->Header.Width, loaded.Width);
    EXPECT_EQ(land->Header.Resolution, loaded.Resolution);

    progress = {};
    land->Save(false);
    EXPECT_FALSE(land->TrnChanged);
    const Bytes saved = ReadFile(dir + "/Land.trn");
    ASSERT_EQ(saved.size(), original.size());
    const auto header = WriteTRNHeader(land->Header);
    // The header on disk must be the one in memory, and the bytes behind it must be those of the
    // original file: calibration changes the header but none of the heights.
    EXPECT_TRUE(std::equal(header.begin(), header.end(), saved.begin()));
    EXPECT_TRUE(std::equal(original.begin() + TRNHeaderSize, original.end(),
                           saved.begin() + TRNHeaderSize));

    std::vector<long long> steps;
    std::string caption;
    for (const auto& e : progress.events()) {
        if (e.call == RecordingProgress::Call::Start)
            caption = e.text;
        // The grid is reported column by column, with 256 as the maximum for 257 columns, and
        // steps with another maximum are left out of the count.
        if (e.call == RecordingProgress::Call::Step && e.maximum == fixture::kWidth - 1)
            steps.push_back(e.position);
    }
    EXPECT_EQ(caption, "Saving Landscape");
    ASSERT_EQ(steps.size(), std::size_t(fixture::kWidth));
    EXPECT_EQ(steps.back(), fixture::kWidth - 1);
    EXPECT_FALSE(progress.active());

    // The next save leaves the .trn alone.
    const auto before = Snapshot(dir);
    land->Save(false);
    EXPECT_FALSE(Written(before, Snapshot(dir)).count("Land.trn"));

    const auto again = Open();
    EXPECT_EQ(again->Header, land->Header);
    EXPECT_EQ(again->Heights, land->Heights);
    EXPECT_FALSE(again->TrnChanged);
}

TEST_F(LandscapeSaveTest, OnePointCalibrationChangesNothing) {
    fixture::WriteFull(dir);
    // Replaces the three points of the fixture with one, which is too few for a calibration.
    WriteText(dir + "/Working/CalibrationPoints.csv", "100,200,45.1,7.2\r\n");
    const Bytes trn = ReadFile(dir + "/Land.trn");
    const auto land = Open();
    const TTRNHeader loaded = land->Header;
    land->Calibrate();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "At least two (high quality) points are needed for calibration.");
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(land->Header, loaded);
    EXPECT_FALSE(land->TrnChanged);

    const auto before = Snapshot(dir);
    // Even a save with backups leaves the .trn where it is, since TrnChanged was not set by the
    // refused calibration.
    land->Save(true);
    EXPECT_FALSE(Written(before, Snapshot(dir)).count("Land.trn"));
    EXPECT_FALSE(fs::exists(dir + "/Working/Land_1.trn"));
    EXPECT_EQ(ReadFile(dir + "/Land.trn"), trn);
}

// Save writes the .trn before the tiles and clears a changed mark only after the write behind it
// has succeeded. A second Save therefore picks up what the first one could not finish.
TEST_F(LandscapeSaveTest, FailedWriteRaisesKeepsTheOldFileAndWhatIsLeftToWrite) {
    const struct {
        const char* what;
        bool fullDisk;   // else a folder stands where the tile's file goes
        bool trnWritten; // before the failure
    } cases[] = {{"the .trn does not fit", true, false},
                 {"the tile cannot be created", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fixture::WriteFull(dir);
        const Bytes trn = ReadFile(dir + "/Land.trn");
        const auto land = Open();
        land->Calibrate();
        FlattenTile32(*land, 7);
        // A folder under the tile's final name cannot be replaced by a file, so the tile fails
        // after the .trn has gone through.
        if (!c.fullDisk)
            fs::create_directories(dir + "/HeightMaps/h003002.tr3");
        // The limit is declared inside the try block, so it is lifted while the exception unwinds,
        // before the handler and the later save run.
        try {
            // The .trn is about 100 KB; everything written before it is under 1 KB.
            const std::optional<FileSizeLimit> limit =
                c.fullDisk ? std::optional<FileSizeLimit>(std::in_place, 20000) : std::nullopt;
            land->Save(false);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fullDisk ? "Land.trn" : "h003002.tr3"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(land->TrnChanged, !c.trnWritten);
        // Still marked in both cases: in the first the save stopped before reaching the tile, in
        // the second the tile's own write failed.
        EXPECT_TRUE(land->Tiles[land->PatchIndex(3, 2)].Changed);
        EXPECT_FALSE(progress.active());
        if (!c.trnWritten) {
            EXPECT_EQ(ReadFile(dir + "/Land.trn"), trn);
        }
        for (const auto& [path, inode] : Snapshot(dir).files)
            EXPECT_NE(fs::path(path).filename().string()[0], '.') << "left behind: " << path;

        // Once the cause is gone the next save writes what was left.
        fs::remove_all(dir + "/HeightMaps/h003002.tr3");
        land->Save(false);
        EXPECT_FALSE(land->TrnChanged);
        EXPECT_FALSE(land->Tiles[land->PatchIndex(3, 2)].Changed);
        EXPECT_EQ(ReadFile(dir + "/HeightMaps/h003002.tr3").size(), THeightTile::kBytes);
        EXPECT_NE(ReadFile(dir + "/Land.trn"), trn);
    }
}

TEST_F(LandscapeSaveTest, ReopeningGivesBackWhatWasSaved) {
    fixture::WriteFull(dir);
    auto land = Open();
    land->Objects->AddObject({700, 800, 12}, "Mast", 1.5f, 0.25f);
    land->Objects->Delete(0);
    land->DeleteAirport(1);
    // Values with many digits, which come back equal only if the text holds enough of them to
    // rebuild the same double.
    land->CalibrationPoints.push_back({1234.5678, 0.001, -33.123456789, 151.25});
    land->CalibrationPoints.erase(land->CalibrationPoints.begin());
    land->Save(false);

    const auto again = Open();
    ASSERT_EQ(again->Objects->Count(), land->Objects->Count());
    // The fields are compared exactly and not within a tolerance. One object was added at the end
    // and one deleted at the front, so a shift by one in the saved order would show here too.
    for (std::size_t i = 0; i < land->Objects->Count(); ++i) {
        const TPlacedObject& a = (*land->Objects)[i];
        const TPlacedObject& b = (*again->Objects)[i];
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Position.x, a.Position.x);
        EXPECT_EQ(b.Position.y, a.Position.y);
        EXPECT_EQ(b.Scale, a.Scale);
        EXPECT_EQ(b.Heading, a.Heading);
    }
    ASSERT_EQ(again->Airports.size(), 1u);
    EXPECT_EQ(again->Airports[0].NameText, "Alpha");
    ASSERT_EQ(again->CalibrationPoints.size(), land->CalibrationPoints.size());
    for (std::size_t i = 0; i < land->CalibrationPoints.size(); ++i) {
        const TCalibrationPoint& a = land->CalibrationPoints[i];
        const TCalibrationPoint& b = again->CalibrationPoints[i];
        EXPECT_EQ(b.X, a.X);
        EXPECT_EQ(b.Y, a.Y);
        EXPECT_EQ(b.Latitude, a.Latitude);
        EXPECT_EQ(b.Longitude, a.Longitude);
    }
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
