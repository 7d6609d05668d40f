/*
 * Checks one landscape's files and folders and writes the findings as report lines. A single run()
 * goes through version, base files, airports, folder tree and textures in that order; a bad result
 * in one step does not stop the next, and just an unreadable landscape folder ends the run early.
 * In the texture step the main map's header gives the tile grid and the tile sets are counted
 * against it, so a map with a doubtful size ends that step before a tile is looked up. The steps
 * share the context, the report and the detail level, which thins out the lines while the
 * summaries rest on the same tests.
 */
#include "landscape_checking/core/InstallationCheck.h"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

#include "landscape_checking/core/AirportCheck.h"
#include "landscape_checking/core/FolderRead.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/WorkFolder.h"
#include "platform/Ini.h"

namespace checking {

namespace {

// Joins the bytes as unsigned values, so a set top bit is shifted without overflow; the final cast
// makes such a value negative, which readBmpHeader needs to recognise top-down heights.
std::int32_t le32(const unsigned char* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

// Each is appended to the landscape's name, and the report lists the files in this order.
const char* baseExtensions[] = {".aha", ".air", ".apt", ".bmp", ".cup", ".fha",
                                ".ini", ".obj", ".tha", ".tm3", ".trn"};

// Holds one run's state. The context and the scene name are kept by reference and must outlive the
// object, which InstallationCheck ensures by running a temporary within one statement.
class Basic {
public:
    Basic(TCheckContext& ctx, const std::string& scene)
        : ctx(ctx), r(ctx.report), scene(scene), L(ctx.landscape(scene)),
          detail(ctx.options.detail) {}

    void run() {
        r.write(TextId::BasicHeading);
        r.write(std::string(43, '='));
        r.write(TextId::BasicScenery, {scene});
        // A folder that does not resolve at all passes this test: the steps below then report its
        // contents as missing.
        if (const auto real = ctx.files.resolve(L); real && folderUnreadable(*real)) {
            // Every step would only find it empty.
            r.write(TextId::FolderUnreadable, {"\\Landscapes\\" + scene});
            return;
        }
        version();
        if (detail > 1) {
            r.write(TextId::DirectoriesList);
            listFolders(L);
        }
        baseFiles();
        airports();
        anomalies();
        textures();
    }

private:
    std::string at(std::string_view name) const { return joinPath(L, name); }

    // A folder inside the landscape that exists but cannot be listed.
    bool unreadable(std::string_view folder) {
        return ctx.files.unreadableDir(at(slashes(folder)));
    }

    void version() {
        std::string v;
        const std::string ini = at(scene + ".ini");
        // The test comes first because the resolved path is dereferenced without another check.
        // Without the file, the message about it takes the version's place in the line.
        if (ctx.files.isFile(ini))
            v = platform::TIniFile(*ctx.files.resolve(ini)).ReadString("General", "Version", "");
        else
            v = r.tr(TextId::IniMissing, {scene});
        r.write(TextId::InstalledVersion, {v});
    }

    // Resolves the path once; from there listFoldersIn joins names exactly as the disk gave them,
    // so no further lookup is needed on the way down.
    void listFolders(const std::string& folder) {
        if (const auto real = ctx.files.resolve(folder))
            listFoldersIn(*real);
    }

    // A link to a folder is listed as a folder but not entered: it may lead back up ("..",
    // "/"), and the window must keep its events while a large tree is listed.
    void listFoldersIn(const std::string& real) {
        for (const auto& name : subFolders(real)) {
            ctx.host.processMessages();
            const std::string sub = joinPath(real, name);
            const TFolderRead& read = readFolder(sub);
            if (!read.readable) {
                // Each level lengthens the path, so a deep tree can pass the system's limit; that
                // gets its own line, since the folder's permissions are not the cause.
                r.write(read.error == ENAMETOOLONG ? TextId::FolderTooDeep
                                                   : TextId::FolderUnreadable,
                        {sub});
                continue;
            }
            r.write(TextId::DirectoryCount, {sub, std::to_string(fileNames(sub).size())});
            struct stat info {};
            // lstat looks at the entry itself, where stat would follow a link and report its
            // target as a plain folder. When lstat fails the folder is not entered either.
            if (lstat(sub.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
                listFoldersIn(sub);
        }
    }

    void baseFiles() {
        r.write(TextId::CheckingBasicFiles);
        bool allOk = true;
        // Tested at every level so the summary tells the truth; listed from Standard on.
        for (const char* ext : baseExtensions) {
            const std::string name = scene + ext;
            // The size answers three questions at once: above zero is present, zero is an empty
            // file, and a negative value means there is no such file.
            const std::int64_t size = ctx.files.size(at(name));
            if (size > 0) {
                if (detail > 1)
                    r.write(TextId::BaseFilePresent, {name});
            } else if (size == 0) {
                if (detail > 1)
                    r.write(TextId::BaseFileEmpty, {name});
            } else {
                // Absence alone clears the flag. An empty file gets its own line but does not
                // change the summary.
                allOk = false;
                if (detail > 1) {
                    r.write(TextId::BaseFileMissing, {name});
                    // Files with the same extension but another name are listed after the missing
                    // one, as the wanted file may be there under a different name.
                    if (const auto real = ctx.files.resolve(L))
                        for (const auto& file : fileNames(*real))
                            if (hasExtension(file, ext))
                                r.write(TextId::OtherFileFound, {file});
                }
            }
        }
        ctx.host.processMessages();
        r.write(allOk ? TextId::AllBasicFound : TextId::SomeBasicMissing);
    }

    void airports() {
        r.write(TextId::SearchingAirports);
        bool allOk = true;
        const std::string apt = at(scene + ".apt");
        if (!ctx.files.exists(apt) || ctx.files.isDir(apt)) {
            r.write(TextId::BasicAptMissing, {scene});
        } else {
            r.write(TextId::BaseAirportFileBasic, {scene});
            r.write(std::string(27, '-'));
            std::vector<std::string> names;
            // Whatever names were loaded before a failure are still checked below; the flag
            // cleared here keeps the summary from calling the airports complete.
            if (!loadAirportNames(ctx, apt, names)) {
                // An unreadable list is no proof of complete airports.
                allOk = false;
                ctx.host.message(text(TextId::NotAccessible, Lang::French, {apt}));
                r.write(TextId::AptUnreadable, {scene});
            }
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string& n = names[i];
                // The names come from the contents of the airport file, so one may hold a path
                // leading out of the folder. Such a name is not looked up and its status stays
                // "-----".
                const bool safe = !leavesTree(n);
                const std::string folder = at("Airports");
                auto has = [&](const std::string& file) {
                    return safe && ctx.files.isFile(joinPath(folder, file));
                };
                // The status has a fixed width of five characters so that the report's columns
                // line up: an airport lacking just its O file shows "G-grs", and a full one shows
                // "GOgrs", the value tested below.
                const std::string status = std::string(has(n + "G.c3d") ? "G" : "-") +
                                           (has(n + "O.c3d") ? "O" : "-") +
                                           (has(n + ".grs") ? "grs" : "---");
                // Numbers start at 1 and are padded to three digits: 7 becomes "007", while 1000
                // keeps its four.
                std::string number = std::to_string(i + 1);
                if (number.size() < 3)
                    number.insert(0, 3 - number.size(), '0');
                if (status != "GOgrs") {
                    allOk = false;
                    if (detail >= 2)
                        r.write(TextId::AirportIncomplete, {number, status, n});
                } else if (detail == 3) {
                    r.write(TextId::AirportComplete, {number, status, n});
                }
            }
        }
        r.write(allOk ? TextId::AirportsComplete : TextId::AirportsIncomplete);
    }

    // The error flag is set whatever the detail level, and just the lines depend on it, so the
    // closing summary is the same at each level.
    void anomalies() {
        r.write(TextId::LookingAnomaly);
        bool error = false;
        const std::string landscapes = joinPath(ctx.baseDir(), "Landscapes/" + scene);
        // A folder named like the landscape inside the landscape itself, or Textures inside
        // Textures, puts the files one level too deep for the lookups made elsewhere in this
        // check.
        if (ctx.files.isDir(at(scene))) {
            error = true;
            if (detail > 1)
                r.write(TextId::NestedScene, {scene, landscapes});
        }
        if (ctx.files.isDir(at("Textures/Textures"))) {
            error = true;
            if (detail > 1)
                r.write(TextId::NestedTextures, {landscapes + "/Textures"});
        }
        // A folder the check cannot list would hide what is missing in it.
        if (unreadable("Textures")) {
            error = true;
            if (detail > 1)
                r.write(TextId::FolderUnreadable, {"Textures"});
        }
        // The names go to the report as spelled here, while the disk lookup takes them through
        // slashes().
        for (const char* folder :
             {"Airports", "Autogen", "Autogen\\Textures", "ForestMaps", "Heightmaps"}) {
            const bool found = ctx.files.isDir(at(slashes(folder)));
            // Listing is tried just for a folder that was found, so a missing one is reported as
            // missing and not as unreadable.
            const bool readable = found && !unreadable(folder);
            error = error || !readable;
            if (detail > 1)
                r.write(!found     ? TextId::FolderMissing
                        : readable ? TextId::FolderFound
                                   : TextId::FolderUnreadable,
                        {folder});
            if (std::string_view(folder) == "Airports")
                ctx.host.processMessages();
        }
        r.write(error ? TextId::TreeErrors : TextId::TreeNoError, {scene});
        ctx.host.processMessages();
    }

    // Counts the present tiles of one set; writes the tile lines at Maximum, which name the
    // tile as the simulator's folders do: "Sample\Textures\001000.dds".
    std::int64_t tiles(const std::string& folder, std::string_view shownFolder,
                       const std::string& prefix, const std::string& ext, TileForm form,
                       int columns, int rows, bool writeMissing) {
        if (form == TileForm::Undetermined)
            return 0; // no name to test: every tile counts as missing
        // The texture tile lines name the tile without its "t".
        const std::string shown =
            scene + "\\" + std::string(shownFolder) + "\\" + (prefix == "t" ? "" : prefix);
        std::int64_t present = 0;
        int sinceMessages = 0;
        for (int c = 0; c < columns; ++c)
            for (int row = 0; row < rows; ++row) {
                // A big map must not hold the window still while its tiles are looked up.
                if (++sinceMessages == 256) {
                    sinceMessages = 0;
                    ctx.host.processMessages();
                }
                // The column comes first, then the row: with three digits, column 1 and row 0 give
                // "001000". Swapping the two would look up the wrong tiles on a map that is not
                // square.
                const std::string name = tileNumber(c, form) + tileNumber(row, form);
                const std::int64_t size = ctx.files.sizeIn(folder, prefix + name + ext);
                // An empty file does not count as present. At the highest level it is named even
                // when writeMissing is off, because that switch covers absent tiles alone.
                if (size > 0)
                    ++present;
                else if (detail == 3 && size == 0)
                    r.write(TextId::TileEmpty, {shown + name + ext});
                else if (detail == 3 && writeMissing)
                    r.write(TextId::TileMissing, {shown + name + ext});
            }
        return present;
    }

    // The blank for an undetermined form still fills its field in the result line.
    static const char* formName(TileForm form) {
        return form == TileForm::Two ? "xxyy" : form == TileForm::Three ? "xxxyyy" : " ";
    }

    // Takes the grid from the main map, then counts the texture, forest and height tiles against
    // it, and last compares the other maps with the same size. Each early return therefore also
    // skips the sections that depend on that size.
    void textures() {
        r.write(TextId::CheckingTextures);
        const std::string map = at(scene + ".bmp");
        if (!ctx.files.isFile(map)) {
            r.write(TextId::MapMissing, {scene});
            return;
        }
        const TBmpHeader header = readBmpHeader(*ctx.files.resolve(map));
        const std::int64_t H = header.height, W = header.width;
        // A file that opens but is too short or lacks "BM" has a bit count of -1, so it falls into
        // the second branch and is reported with that number.
        if (!header.readable)
            r.write(TextId::FileUnreadable, {scene + ".bmp"});
        else if (header.bitCount != 32)
            r.write(TextId::Not32Bits, {scene + ".bmp", std::to_string(header.bitCount)});
        else if (detail > 1)
            r.write(TextId::Is32Bits, {scene + ".bmp"});
        // Without a size the map's file bears out, there is no tile set to build.
        const bool usable = header.bitCount >= 0 && usableMapSize(header);
        // The size is tested first because holdsItsPixels multiplies the sides and relies on their
        // being positive and bounded.
        const bool whole = usable && holdsItsPixels(header);
        if (header.bitCount >= 0 && !usable)
            // A header may claim any size; no landscape has a grid that large.
            r.write(TextId::MapSizeRefused, {scene + ".bmp", std::to_string(H), std::to_string(W)});
        else if (usable && !whole)
            r.write(TextId::MapDamaged, {scene + ".bmp", std::to_string(H), std::to_string(W)});
        // Covers a header that was not read, a refused size and a file too short for its pixels;
        // the first of these has had its line above.
        if (!whole) {
            r.write(TextId::MapSectionsSkipped, {scene + ".bmp"});
            return;
        }
        if (detail > 1)
            r.write(TextId::MapSize, {scene, std::to_string(H), std::to_string(W)});
        // One tile covers 64 by 64 pixels: a map 2304 wide and 1536 high has 36 columns and 24
        // rows, 864 tiles. A remainder adds no tile. The casts cannot lose anything, as maxMapSide
        // allows at most 1024 tiles a side.
        const int columns = static_cast<int>(W / 64), rows = static_cast<int>(H / 64);
        const std::int64_t count = std::int64_t{columns} * rows;
        // An empty.dds in either folder makes absent texture tiles acceptable: they are then not
        // named one by one, and the result line says how many there are.
        const bool emptyOk = ctx.files.isFile(at("Textures/empty.dds")) ||
                             ctx.files.isFile(at("Autogen/Textures/empty.dds"));
        if (!emptyOk)
            r.write(TextId::EmptyDdsMissing, {scene});

        const std::string textures = at("Textures");
        if (const auto real = ctx.files.resolve(textures); real && ctx.files.isDir(textures)) {
            // The folder's own names tell how many digits a tile number has. The first tile name
            // starting with "t0" decides alone; if its digit count is neither four nor six, the
            // form stays undetermined and no tile is counted.
            TileForm form = TileForm::Undetermined;
            for (const auto& name : fileNames(*real)) {
                if (name.size() < 2 || name.compare(0, 2, "t0") != 0 ||
                    !hasExtension(name, ".dds") || !IsTileTextureName(name))
                    continue;
                // Takes off the "t" and ".dds": "t0102.dds" has 9 characters and so 4 digits, two
                // per number; "t001002.dds" has 11 and so 6, three per number.
                const size_t digits = name.size() - 5;
                form = digits == 4 ? TileForm::Two : digits == 6 ? TileForm::Three : form;
                break;
            }
            if (unreadable("Textures"))
                r.write(TextId::FolderUnreadable, {"Textures"});
            ctx.host.processMessages();
            const std::int64_t present =
                tiles(textures, "Textures", "t", ".dds", form, columns, rows, !emptyOk);
            ctx.host.processMessages();
            std::string sign = "+", tail = r.tr(TextId::TailOk);
            // "+" stands for a full set, "*" for gaps that empty.dds covers and "-" for gaps
            // without it. With 860 of 864 tiles and an empty.dds, the sign is "*" and the tail
            // carries 4.
            if (present != count) {
                sign = emptyOk ? "*" : "-";
                tail = emptyOk ? r.tr(TextId::TailEmptyUsed, {std::to_string(count - present)})
                               : r.tr(TextId::TailEmptyMissing);
            }
            r.write(TextId::TexturesResult,
                    {sign, formName(form), std::to_string(present), std::to_string(count), tail});
        } else {
            r.write(TextId::TexturesFolderMissing, {ctx.landscape(scene)});
        }

        const std::string forest = at("ForestMaps");
        if (ctx.files.isDir(forest)) {
            const std::string real = *ctx.files.resolve(forest);
            // Forest tiles have no letter before the number, as in "000000.for", while height
            // tiles start with "h", as in "h000000.tr3".
            setResult(real, "ForestMaps", "", ".for", TextId::ForestResult, columns, rows);
            const std::string heights = at("HeightMaps");
            if (ctx.files.isDir(heights))
                setResult(*ctx.files.resolve(heights), "HeightMaps", "h", ".tr3",
                          TextId::HeightResult, columns, rows);
            else
                r.write(TextId::HeightFolderMissing, {ctx.landscape(scene)});
            ctx.host.processMessages();
        }
        otherMaps(H, W);
    }

    void setResult(const std::string& folder, std::string_view shownFolder,
                   const std::string& prefix, const std::string& ext, TextId line, int columns,
                   int rows) {
        if (ctx.files.unreadableDir(folder))
            r.write(TextId::FolderUnreadable, {std::string(shownFolder)});
        // Tile 0,0 alone decides the form, with the four-digit name tried first. A set without
        // that tile stays undetermined and is reported with none present.
        TileForm form = TileForm::Undetermined;
        if (ctx.files.isFile(joinPath(folder, prefix + "0000" + ext)))
            form = TileForm::Two;
        else if (ctx.files.isFile(joinPath(folder, prefix + "000000" + ext)))
            form = TileForm::Three;
        const std::int64_t present =
            tiles(folder, shownFolder, prefix, ext, form, columns, rows, true);
        const std::int64_t count = std::int64_t{columns} * rows;
        const bool all = present == count;
        r.write(line, {all ? "+" : "-", formName(form), std::to_string(present),
                       std::to_string(count), r.tr(all ? TextId::TailOk : TextId::TailKo)});
        ctx.host.processMessages();
    }

    // Holds each other bitmap in the landscape folder against the main map's height and width.
    // Deviations are written at each detail level, matches just at the highest.
    void otherMaps(std::int64_t H, std::int64_t W) {
        const auto real = ctx.files.resolve(L);
        if (!real)
            return;
        for (const auto& name : fileNames(*real)) {
            if (!hasExtension(name, ".bmp") || name == scene + ".bmp")
                continue;
            r.write(TextId::OtherMap, {name});
            const TBmpHeader other = readBmpHeader(joinPath(*real, name));
            if (!other.readable) {
                r.write(TextId::FileUnreadable, {name});
                continue;
            }
            // A file without a usable header is still compared: it shows -1 bits and a height and
            // width of 0.
            if (other.bitCount != 32)
                r.write(TextId::Not32Bits, {name, std::to_string(other.bitCount)});
            else if (detail == 3)
                r.write(TextId::Is32Bits, {name});
            if (other.height != H)
                r.write(TextId::IncorrectHeight, {name, std::to_string(other.height)});
            else if (detail == 3)
                r.write(TextId::CorrectHeight, {name, std::to_string(other.height)});
            if (other.width != W)
                r.write(TextId::IncorrectWidth, {name, std::to_string(other.width)});
            else if (detail == 3)
                r.write(TextId::CorrectWidth, {name, std::to_string(other.width)});
        }
        ctx.host.processMessages();
    }

    TCheckContext& ctx;
    TReport& r;
    const std::string& scene;
    const std::string L;
    // Above 1 adds lines for single files and folders; 3 also names single tiles and the items
    // that are in order.
    const int detail;
};

} // namespace

// Reads the fixed 54-byte start of a bitmap. The fields keep their defaults until the signature is
// confirmed, so callers can take a bit count of -1 as "no header" and need not look at the rest.
TBmpHeader readBmpHeader(const std::string& path) {
    TBmpHeader header;
    std::ifstream in(path, std::ios::binary);
    // Set before the read, so a file that opens but is too short stays readable and differs from
    // one that could not be opened.
    header.readable = in.is_open();
    unsigned char bytes[54];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes) || bytes[0] != 'B' ||
        bytes[1] != 'M')
        return header;
    header.bitCount = bytes[28] | bytes[29] << 8;
    header.width = le32(bytes + 18);
    // Widened to 64 bits before the sign is turned, since the lowest 32-bit value has no positive
    // counterpart in 32 bits. A negative width is kept and later refused by usableMapSize.
    const std::int64_t height = le32(bytes + 22);
    header.height = height < 0 ? -height : height; // negative: rows stored top-down
    // The casts back to unsigned keep values from 2147483648 up from turning negative in the size
    // sum.
    header.compression = static_cast<std::uint32_t>(le32(bytes + 30));
    header.pixelsOffset = static_cast<std::uint32_t>(le32(bytes + 10));
    // The seek moves the stream to its end, so the length has to be taken after the header bytes
    // are read.
    in.seekg(0, std::ios::end);
    header.fileSize = static_cast<std::int64_t>(in.tellg());
    return header;
}

// The upper bound keeps the tile loops finite in practice and lets the tile counts fit an int,
// whatever the header claims.
bool usableMapSize(const TBmpHeader& header) {
    return header.width > 0 && header.height > 0 && header.width <= maxMapSide &&
           header.height <= maxMapSide;
}

bool holdsItsPixels(const TBmpHeader& header) {
    // Plain rows (BI_RGB) and rows with bit-field masks; a compressed file may be any shorter.
    if (header.compression != 0 && header.compression != 3 && header.compression != 6)
        return true;
    // Rows are padded to four bytes. At 10 pixels of 24 bits, a row has 240 bits: 30 bytes, stored
    // as 32. With 4 rows and pixels at 54, the file needs 54 + 3 * 32 + 30 = 180 bytes.
    const std::int64_t rowBits = header.width * header.bitCount;
    const std::int64_t paddedRow = (rowBits + 31) / 32 * 4;
    return header.fileSize >=
           std::int64_t{header.pixelsOffset} + paddedRow * (header.height - 1) + (rowBits + 7) / 8;
}

// Pads but does not cut: 7 gives "07" or "007", and 100 stays "100" even in the two-digit form. An
// undetermined form is padded like the two-digit one.
std::string tileNumber(int n, TileForm form) {
    std::string s = std::to_string(n);
    const size_t width = form == TileForm::Three ? 3 : 2;
    if (s.size() < width)
        s.insert(0, width - s.size(), '0');
    return s;
}

// Accepts "t", digits and ".dds", whatever the number of digits, so "t.dds" passes too; a caller
// that needs a certain count must test it, as textures() does.
bool IsTileTextureName(std::string_view name) {
    if (!hasExtension(name, ".dds") || name.size() <= 4 || name.front() != 't')
        return false;
    for (size_t i = 1; i + 4 < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

void InstallationCheck(TCheckContext& ctx, const std::string& scene) {
    Basic(ctx, scene).run();
}

} // namespace checking
