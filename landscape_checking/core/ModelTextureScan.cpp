#include "landscape_checking/core/ModelTextureScan.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "landscape_checking/core/GhostTextures.h"
#include "landscape_checking/core/MeshTable.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/WorkFolder.h"
#include "platform/Codepage.h"

namespace checking {

namespace {

using namespace std::string_view_literals;

// Views rather than C strings: every object of every model is compared with them, and the
// lengths then cost nothing.
constexpr std::array internalObjects{"POLE"sv, "WINDSACK1"sv, "WINDSACK2"sv, "WINDSACK3"sv,
                                     "ASPHALTPAINTYELLOW"sv};
constexpr std::array internalTextures{"AUVG.BMP"sv,         "AUVBG.BMP"sv, "NPG.BMP"sv,
                                      "ASPHALTPAINT.BMP"sv, "GRASS.BMP"sv, "GRASSPAINT.BMP"sv};
constexpr std::array genericCodes{"aaaaaa", "bbbbbb", "cccccc", "dddddd", "eeeeee", "ffffff"};

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A path as the report shows it upper-cased, whatever its letters.
std::string upperPath(const std::string& path) {
    return QString::fromStdString(path).toUpper().toStdString();
}

// Whether s, its ASCII letters upper-cased, is one of list.
template <size_t N> bool isOneOf(std::string_view s, const std::array<std::string_view, N>& list) {
    return std::any_of(list.begin(), list.end(), [&](std::string_view upper) {
        return s.size() == upper.size() &&
               std::equal(s.begin(), s.end(), upper.begin(),
                          [](char c, char u) { return upperAscii(c) == u; });
    });
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

// Single backslashes only, as most references are.
bool singleBackslashes(std::string_view s) {
    return s.find('/') == std::string_view::npos && s.find("\\\\") == std::string_view::npos;
}

// The separators of a reference made single backslashes, in the order the report shows them.
std::string normaliseReference(std::string s) {
    if (singleBackslashes(s))
        return s;
    s = replaceAll(std::move(s), "\\/", "\\");
    s = replaceAll(std::move(s), "//", "\\");
    s = replaceAll(std::move(s), "/\\", "\\");
    s = replaceAll(std::move(s), "\\\\", "\\");
    return s;
}

// Whether lowerAscii(slashes(text)) starts with prefix (already folded), without building that
// text.
bool startsWithFolded(std::string_view text, std::string_view prefix) {
    size_t k = 0;
    char last = 0;
    for (char c : text) {
        if (k == prefix.size())
            return true;
        char s = c == '\\' ? '/' : c;
        if (s == '/' && last == '/')
            continue;
        if (s >= 'A' && s <= 'Z')
            s = static_cast<char>(s - 'A' + 'a');
        if (s != prefix[k])
            return false;
        ++k;
        last = s;
    }
    return k == prefix.size();
}

enum class Found { None, Base, Install, ModelDir, Airports, Objects };

// The lookups that find a referenced texture file, in the scan's order; internal names come
// between the install folder and the model's folder and are tested by the caller.
struct Lookup {
    Lookup(TCheckContext& ctx, const TScenePlaces& places,
           std::pair<const std::string, TScenePlaces::ModelFolder>& model)
        : ctx(ctx), landscape(places.landscape), modelDir(model.first), airports(places.airports),
          objects(places.objects), modelKey(model.second.key), firsts(firstsOf(ctx, model.second)),
          placedPaths(model.second.placed), firstByNumber(model.second.firstByNumber),
          placedByNumber(model.second.placedByNumber) {}

    // The folder's kept first places, found by its long key once per generation. They and the
    // numbered answers go with the lookups' answers, which are dropped at each generation.
    static TFileLookup::Memo& firstsOf(TCheckContext& ctx, TScenePlaces::ModelFolder& folder) {
        if (!folder.firsts || folder.firstIn != ctx.files.generation()) {
            folder.firstByNumber.clear();
            folder.firsts = &ctx.files.memo(folder.key);
            folder.firstIn = ctx.files.generation();
        }
        return *folder.firsts;
    }

    TCheckContext& ctx;
    const std::string& landscape;
    const std::string& modelDir;
    const std::string& airports;
    const std::string& objects;
    const std::string& modelKey;
    // What a reference that climbs with ".." may reach from the model's folder.
    std::string_view modelRoot = within(modelDir, ctx.baseDir())       ? ctx.baseDir()
                                 : within(modelDir, ctx.installFolder) ? ctx.installFolder
                                                                       : modelDir;
    // The first place of each reference, kept as long as the file answers it rests on: models
    // of one folder share most of their references.
    TFileLookup::Memo& firsts;
    std::array<TScenePlaces::Paths, 3>& placedPaths;
    std::vector<std::int8_t>& firstByNumber;
    std::vector<std::pair<std::int8_t, std::string_view>>& placedByNumber;
    mutable std::string scratch; // the path last asked about, its storage reused
    mutable std::string slashed; // the same for a reference with "/" separators
    // The generic code that stands in for each ghost reference (its index in genericCodes, or
    // none), kept like firsts: a run meets the same few references in thousands of models.
    TFileLookup::Memo* generics = nullptr;
    TFileLookup::Memo& genericMemo() {
        if (!generics)
            generics = &ctx.files.memo("generic\n" + modelKey);
        return *generics;
    }

    std::string_view folder(Found where) const {
        switch (where) {
        case Found::Base:
            return ctx.baseDir();
        case Found::Install:
            return ctx.installFolder;
        case Found::ModelDir:
            return modelDir;
        case Found::Airports:
            return airports;
        case Found::Objects:
            return objects;
        case Found::None:
            break;
        }
        return {};
    }
    static bool within(std::string_view path, std::string_view folder) {
        return !folder.empty() && path.size() >= folder.size() &&
               path.substr(0, folder.size()) == folder &&
               (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
    }
    // The folder a place's lookups may not climb above.
    std::string_view root(Found where) const {
        return where == Found::Install    ? std::string_view(ctx.installFolder)
               : where == Found::ModelDir ? modelRoot
                                          : std::string_view(ctx.baseDir());
    }
    // Where the reference ref stands in the place where: into out, whose storage is reused.
    void placeInto(std::string& out, Found where, std::string_view ref) const {
        slashesInto(slashed, ref);
        out.clear();
        if (where != Found::None)
            joinWithinInto(out, root(where), folder(where), slashed);
    }
    // placeInto of a place after the install folder, made once for the models of the folder.
    std::string_view placed(Found where, std::string_view ref) const {
        auto& paths =
            placedPaths[static_cast<size_t>(where) - static_cast<size_t>(Found::ModelDir)];
        auto known = paths.find(ref);
        if (known == paths.end()) {
            known = paths.emplace(std::string(ref), std::string()).first;
            placeInto(known->second, where, ref);
        }
        return known->second;
    }
    // The same for a reference the run numbered number (0: none).
    std::string_view placed(Found where, std::string_view ref, std::uint32_t number) const {
        if (number == 0)
            return placed(where, ref);
        if (number >= placedByNumber.size())
            placedByNumber.resize(std::max<size_t>(number + 1, 2 * placedByNumber.size()));
        auto& known = placedByNumber[number];
        if (known.first != static_cast<std::int8_t>(where))
            known = {static_cast<std::int8_t>(where), placed(where, ref)};
        return known.second;
    }
    bool exists(Found where, std::string_view r) const {
        if (where == Found::Install && ctx.installFolder.empty())
            return false;
        return joinWithinInto(scratch, root(where), folder(where), r) && ctx.files.isFile(scratch);
    }
    // The first place, in the scan's order, that holds the reference ref as a file; kept by ref
    // as stored, so a known one costs no separator pass.
    Found first(std::string_view ref) const {
        const std::uint64_t hash = TTextHash()(ref);
        if (const int* const known = firsts.find(ref, hash))
            return static_cast<Found>(*known);
        const std::string r = slashes(ref);
        Found found = Found::None;
        for (Found f :
             {Found::Base, Found::Install, Found::ModelDir, Found::Airports, Found::Objects})
            if (exists(f, r)) {
                found = f;
                break;
            }
        firsts.add(ref, hash, static_cast<int>(found));
        return found;
    }
    // The same for a reference the run numbered number (0: none).
    Found first(std::string_view ref, std::uint32_t number) const {
        if (number == 0)
            return first(ref);
        if (number < firstByNumber.size() && firstByNumber[number] >= 0)
            return static_cast<Found>(firstByNumber[number]);
        const Found found = first(ref);
        if (number >= firstByNumber.size())
            firstByNumber.resize(std::max<size_t>(number + 1, 2 * firstByNumber.size()), -1);
        firstByNumber[number] = static_cast<std::int8_t>(found);
        return found;
    }
    bool resolves(std::string_view ref) const { return !ref.empty() && first(ref) != Found::None; }
};

// What the texture lookups of models in modelDir keep, the folder itself beside it.
std::pair<const std::string, TScenePlaces::ModelFolder>& modelFolder(TScenePlaces& places,
                                                                     std::string_view modelDir) {
    if (places.lastModelFolder && places.lastModelFolder->first == modelDir)
        return *places.lastModelFolder; // models come folder by folder
    auto& folders = places.modelFolders;
    auto known = folders.find(modelDir);
    if (known == folders.end()) {
        known = folders.try_emplace(std::string(modelDir)).first;
        known->second.key = "texture places\n" + places.base + "\n" + places.install + "\n" +
                            std::string(modelDir) + "\n" + places.landscape;
    }
    places.lastModelFolder = &*known;
    return *known;
}

std::string_view fileNameOf(std::string_view ref) {
    size_t start = ref.size();
    while (start > 0 && ref[start - 1] != '\\' && ref[start - 1] != '/' && ref[start - 1] != ':')
        --start;
    return ref.substr(start);
}

} // namespace

std::string referenceFileName(const std::string& ref) {
    return std::string(fileNameOf(ref));
}

namespace {

constexpr size_t modelFirstRead = size_t{1} << 20;

// A name of a model's table as korvel reads it: valid UTF-8 as it is, anything else as
// Windows-1252, converted into the context's room.
inline std::string_view asUtf8(TCheckContext& ctx, std::string_view text) {
    // Nearly every name is plain ASCII, told eight bytes at a time: a run reads tens of
    // thousands.
    std::uint64_t high = 0;
    size_t i = 0;
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    if ((high & 0x8080808080808080ULL) == 0 || platform::codepage::isValidUtf8(text))
        return text;
    const std::string utf8 = platform::codepage::cp1252ToUtf8(text);
    auto* const copy = reinterpret_cast<char*>(ctx.room(utf8.size()));
    std::memcpy(copy, utf8.data(), utf8.size());
    return {copy, utf8.size()};
}

// The model's table, read through its working copy the first time the run asks for it.
TModelFile* loadModel(TCheckContext& ctx, const std::string& modelPath,
                      TCheckContext::Models::value_type& entry, bool ficSpelling) {
    TReport& report = ctx.report;
    TModelFile& model = entry.second;
    if (!model.loaded) {
        model.loaded = true;
        ctx.modelRead.assign(entry.first);
        // Only the header and object table are read: a model of gigabytes costs what its
        // table does. Nearly every model is smaller than the first read and read whole by it.
        size_t limit = modelFirstRead;
        std::uint64_t size = 0;
        while (ctx.work.snapshot(ctx.modelRead, ctx.modelBytes, limit, size)) {
            model.table =
                ReadMeshTable(ctx.modelBytes, size, [&](size_t bytes) { return ctx.room(bytes); });
            if (model.table.error != MeshTableError::Partial) {
                model.read = true;
                break;
            }
            limit = std::max(2 * limit, model.table.needed);
        }
        if (model.read) {
            model.size = static_cast<std::int64_t>(size);
            for (TMeshRow& row : model.table.rows) {
                // Names are looked up on this system's disk and reported as UTF-8.
                row.name = asUtf8(ctx, row.name);
                const std::string_view read = row.texture;
                row.texture = asUtf8(ctx, read);
                row.converted = row.texture.data() != read.data();
                if (!row.texture.empty())
                    row.ref = ctx.referenceNumber(row.texture);
            }
        }
        if (ctx.modelBytes.capacity() > (std::size_t{1} << 20))
            ctx.modelBytes = {}; // a rare large model is not kept for the rest of the run
    }
    if (!model.read) {
        report.write(ficSpelling ? TextId::CopyNotFoundFic : TextId::CopyNotFound,
                     {ctx.work.path() + "fictemp.c3d"});
        return nullptr;
    }
    const TMeshTable& table = model.table;
    switch (table.error) {
    case MeshTableError::None:
        return &model;
    case MeshTableError::Magic:
        report.write(TextId::ModelBadMagic, {modelPath});
        break;
    case MeshTableError::Groups:
        report.write(TextId::ModelBadGroups, {modelPath});
        break;
    case MeshTableError::Objects:
        report.write(TextId::ModelBadObjects, {modelPath});
        break;
    case MeshTableError::Truncated:
        report.write(TextId::ModelTruncated, {modelPath, std::to_string(table.badObject)});
        break;
    case MeshTableError::Partial: // never kept: more of the file is read instead
        break;
    }
    return nullptr;
}

std::pair<const std::string, TScenePlaces::ModelFolder>& folderOf(TScenePlaces& places,
                                                                  std::string_view real) {
    const size_t cut = real.find_last_of('/');
    return modelFolder(places,
                       cut == std::string_view::npos ? std::string_view() : real.substr(0, cut));
}

// Classifies every object of a readable model by the lookups, into model.scan; nothing is
// reported.
void analyse(TCheckContext& ctx, TScenePlaces& places, std::string_view real, TModelFile& model) {
    const Lookup lookup{ctx, places, folderOf(places, real)};
    TModelScan& scan = model.scan;
    // A model's table stays as read, so a scan made again uses the rows of the first.
    const size_t count = model.table.rows.size();
    const std::span<TModelScan::Row> rows =
        scan.rows.size() == count ? scan.rows : ctx.scanRows(count);
    scan = {};
    scan.rows = rows;
    std::fill(rows.begin(), rows.end(), TModelScan::Row{});
    // Paths made here are viewed once all are in paths; those kept by the scene's places stay
    // where they are while the scan fits.
    struct Made {
        size_t row, at, size;
    };
    std::vector<Made> made;
    const auto setPath = [&](size_t r, std::string_view path) {
        scan.rows[r].replaced = true;
        made.push_back({r, scan.paths.size(), path.size()});
        scan.paths.append(path);
    };
    std::string internalText;
    const std::string& ownFolder = places.ownFolder;
    std::string ownName, own; // an untextured object's own texture, their storage reused
    for (size_t r = 0; r < scan.rows.size(); ++r) {
        const TMeshRow& mesh = model.table.rows[r];
        TModelScan::Row& row = scan.rows[r];
        row.shown = mesh.texture;
        bool settled = false;
        bool internal = false;
        const std::string_view name = mesh.name;
        if (mesh.texture.empty()) {
            ownName.assign(name).append(".dds");
            if (!ctx.installFolder.empty() &&
                joinWithinInto(own, ctx.installFolder, places.installTextures, ownName) &&
                ctx.files.isFile(own)) {
                row.raise = TModelScan::Present;
                row.kind = 1;
                setPath(r, own);
                settled = true;
            } else if (isOneOf(name, internalObjects)) {
                internal = true;
                settled = true;
            } else {
                ++scan.untextured;
                scan.holdsUntextured = true;
            }
        } else {
            const std::string_view ref = mesh.texture;
            const Found first = lookup.first(ref, mesh.ref);
            if (first == Found::Base || first == Found::Install) {
                row.raise = TModelScan::PresentTwin;
                row.kind = 1;
            } else if (isOneOf(name, internalObjects) || isOneOf(ref, internalTextures)) {
                internal = true;
                settled = true;
            } else if (first == Found::ModelDir || first == Found::Airports ||
                       first == Found::Objects) {
                row.raise =
                    first == Found::ModelDir ? TModelScan::PresentTwin : TModelScan::Present;
                row.kind = 1;
                row.replaced = true;
                row.shown = lookup.placed(first, ref, mesh.ref);
                settled = true;
            } else {
                row.raise = TModelScan::Missing;
                row.kind = 2;
                row.missing = true;
                ++scan.missing;
            }
        }
        if (internal) {
            row.raise = TModelScan::Present;
            row.kind = 1;
            if (internalText.empty())
                internalText = ctx.report.tr(TextId::Internal);
            setPath(r, internalText);
        }
        if (row.kind == 1)
            ++scan.present;
        if (!settled && row.kind != 0) {
            // Only stored references come here.
            std::string_view shown = mesh.texture;
            std::string normal;
            if (!singleBackslashes(shown)) {
                normal = normaliseReference(std::string(shown));
                setPath(r, normal);
                shown = normal;
            }
            if (!startsWithFolded(shown, ownFolder) &&
                !startsWithFolded(shown, "world/textures/")) {
                row.kind += 4;
                row.extraneous = true;
                ++scan.extraneous;
            }
        }
        scan.fileKind = std::max<int>(scan.fileKind, row.kind);
    }
    for (const Made& m : made)
        scan.rows[m.row].shown = std::string_view(scan.paths).substr(m.at, m.size);
    scan.made = true;
    scan.generation = ctx.files.generation();
    scan.places = places.made;
    scan.lang = ctx.report.lang();
}

// Reports a model's scan as the options ask: counters, lines, tree nodes and ghost rows.
void showScan(TCheckContext& ctx, const std::string& scene, TScenePlaces& places,
              std::string_view real, TModelFile& model) {
    TReport& report = ctx.report;
    const bool tree = ctx.options.tree;
    const int detail = ctx.options.detail;
    TModelScan& scan = model.scan;
    const auto& meshes = model.table.rows;
    for (size_t r = 0; r < scan.rows.size(); ++r) {
        const TModelScan::Row& row = scan.rows[r];
        ctx.host.processMessages();
        switch (row.raise) {
        case TModelScan::NoTexture:
            report.raise(Counter::NoTexture, tree);
            break;
        case TModelScan::Present:
            report.raise(Counter::Present, false);
            break;
        case TModelScan::PresentTwin:
            report.raise(Counter::Present, tree);
            break;
        case TModelScan::Missing:
            report.raise(Counter::Missing, tree);
            break;
        }
        if (row.extraneous) {
            report.raise(Counter::Extraneous, tree);
            if (detail >= 3)
                report.write(TextId::FoundExtraneous, {row.shown, std::to_string(row.kind)});
        }
        report.raise(Counter::Processed, tree);
    }

    // The model's lookups, made only when a ghost row needs them.
    std::optional<Lookup> lookup;
    // Where a ghost's generic replacement would be, and the names tried, their storage reused.
    const std::string& genericFolder = places.autogenTextures;
    std::string genericName, genericFile, repaired;
    // The first generic code whose texture lies in the generic folder and whose repaired
    // reference the model's lookups find; genericCodes.size() for none.
    const auto findGeneric = [&](std::string_view stored, size_t nameStart,
                                 std::string_view suffix) {
        if (suffix.empty())
            return genericCodes.size();
        size_t k = 0;
        for (; k < genericCodes.size(); ++k) {
            genericName.assign("baked_").append(genericCodes[k]).append("_").append(suffix);
            joinPathInto(genericFile, genericFolder, genericName);
            repaired.assign(stored).replace(nameStart + 6, 6, genericCodes[k]);
            if (ctx.files.isFile(genericFile) && lookup->resolves(repaired))
                break;
        }
        return k;
    };
    const bool hexa = ctx.options.hexa;
    for (size_t i = 0; i < meshes.size() && !meshes[i].name.empty(); ++i) {
        TModelScan::Row& row = scan.rows[i];
        const TMeshRow& mesh = meshes[i];
        const std::string_view shown = row.shown;
        if (hexa && row.baked < 0) {
            const std::string_view fileName = fileNameOf(shown);
            row.baked = fileName.size() >= 12 && fileName.substr(0, 6) == "baked_";
        }
        const bool baked = hexa && row.baked > 0;
        const int kind = baked && row.kind == 1 ? 17 : row.kind;
        if (detail == 3 || (detail == 2 && (row.missing || row.extraneous)))
            report.write(TextId::MeshLine,
                         {baked ? "h" : " ", std::to_string(i + 1), mesh.name,
                          row.missing ? report.tr(TextId::StatusMissing) : "", shown});
        if (baked && row.missing && ctx.options.fixGhosts && detail >= 2) {
            const std::string_view fileName = fileNameOf(shown);
            // The code starts six characters into the file name as it stands in the stored
            // reference, whatever folders precede it: in the reference as read for the lookups,
            // and in its bytes as the file holds them for the repair.
            const std::string_view stored = mesh.texture;
            // A row still showing its stored reference has its file name already.
            const size_t nameStart =
                stored.size() - (row.replaced ? fileNameOf(stored) : fileName).size();
            const std::string storedBytes = mesh.converted
                                                ? platform::codepage::utf8ToCp1252(mesh.texture)
                                                : std::string(mesh.texture);
            const size_t storedNameStart = storedBytes.size() - fileNameOf(storedBytes).size();
            const std::string_view suffix = fileName.size() > 13 ? fileName.substr(13) : "";
            if (row.generic < 0) {
                if (!lookup)
                    lookup.emplace(ctx, places, folderOf(places, real));
                auto& generics = lookup->genericMemo();
                const int* known = generics.find(stored);
                if (!known)
                    known = &generics.add(stored,
                                          static_cast<int>(findGeneric(stored, nameStart, suffix)));
                row.generic = static_cast<std::int8_t>(*known);
            }
            const auto code = static_cast<size_t>(row.generic);
            if (code < genericCodes.size() && ctx.options.expert && ctx.options.debugGhosts) {
                genericName.assign("baked_").append(genericCodes[code]).append("_").append(suffix);
                joinPathInto(genericFile, genericFolder, genericName);
                report.write(TextId::DebugGeneric, {genericFile});
            }
            if (ctx.options.keepGhosts) {
                TGhostRow ghost;
                ghost.landscape = scene;
                ghost.c3dFile = real;
                ghost.meshIndex = static_cast<int>(i + 1);
                ghost.offset = mesh.texLenPos + 1 + static_cast<std::int64_t>(storedNameStart) + 6;
                ghost.textureName = fileName;
                ghost.suffix = suffix;
                ghost.storedReference = storedBytes;
                ghost.texLenPos = mesh.texLenPos;
                ghost.fileSize = model.size;
                ghost.autogenFolder = places.autogen;
                if (code < genericCodes.size())
                    ghost.generic = genericCodes[code];
                ctx.ghosts.add(std::move(ghost));
            }
        }
        if (tree) {
            const NodeHandle file = report.current().file;
            NodeHandle node;
            if (report.alive(row.node)) {
                node = report.addChildLike(file, row.node);
            } else {
                node = report.addChild(file, TextId::MeshNodeCaption, {mesh.name, shown});
                row.node = node;
            }
            report.current().mesh = node;
            report.setImage(node, kind);
        }
    }

    if (tree) {
        int fileKind = scan.fileKind;
        if (scan.holdsUntextured && fileKind <= 1)
            fileKind = 0;
        report.setImage(report.current().file, fileKind);
        if (fileKind <= 1 && ctx.options.errors)
            report.hide(report.current().file);
    }
    if (detail >= 2)
        report.write(TextId::PresenceSummary,
                     {std::to_string(scan.present), std::to_string(scan.missing),
                      std::to_string(scan.extraneous), std::to_string(scan.untextured)});
}

} // namespace

const TModelFile* readModelTable(TCheckContext& ctx, const std::string& modelPath,
                                 bool ficSpelling) {
    if (!hasExtension(modelPath, ".c3d")) {
        ctx.report.write(TextId::ModelNotC3d, {modelPath});
        return nullptr;
    }
    // Only a file can be read; anything else fails as its name given would.
    auto* entry = ctx.modelAt(modelPath);
    if (!entry)
        entry = &ctx.modelEntry(modelPath);
    return loadModel(ctx, modelPath, *entry, ficSpelling);
}

void reportMissingModel(TCheckContext& ctx) {
    ctx.report.write(TextId::ModelAbsent);
    ctx.report.raise(Counter::Missing, false);
    if (ctx.options.tree)
        ctx.report.setImage(ctx.report.current().file, 2);
}

void Presence(TCheckContext& ctx, const std::string& scene, const std::string& modelPath) {
    TReport& report = ctx.report;
    auto* const entry = ctx.modelAt(modelPath);
    if (!entry) {
        reportMissingModel(ctx);
        return;
    }
    TScenePlaces& places = ctx.places(scene);
    TModelFile* model = nullptr;
    // A file read before had the extension, whatever case its given path spells it in.
    if (!entry->second.loaded && !hasExtension(modelPath, ".c3d"))
        report.write(TextId::ModelNotC3d, {modelPath});
    else
        model = loadModel(ctx, modelPath, *entry, false);
    if (!model) {
        if (ctx.options.tree)
            report.setImage(report.current().file, 2);
        if (ctx.options.detail >= 2)
            report.write(TextId::PresenceSummary, {"0", "0", "0", "0"});
        return;
    }
    // A scan made under the same lookups is shown again, whatever the options.
    if (!model->scan.fits(ctx.files.generation(), places.made, report.lang()))
        analyse(ctx, places, entry->first, *model);
    showScan(ctx, scene, places, entry->first, *model);
}

void PresenceFic(TCheckContext& ctx, const std::string& scene, const std::string& modelPath) {
    TReport& report = ctx.report;
    const TModelFile* model = readModelTable(ctx, modelPath, true);
    if (!model)
        return;
    const TMeshTable& table = model->table;
    const int detail = ctx.options.detail;
    auto& list = ctx.usage.textures;
    const std::string_view base = ctx.baseDir();
    const TScenePlaces& places = ctx.places(scene);
    const std::string &objects = places.objects, &objectTextures = places.objectTextures,
                      &installObjects = places.installObjects, &airports = places.airports,
                      &textures = places.textures, &autogen = places.autogen;
    // The places of each lookup follow from these folders alone.
    const std::string &keptPlaces = places.keptPlaces, &basePlaces = places.basePlaces;
    // First lookup, object by object: the folders where a model's textures are kept.
    const std::uint64_t numbering = ctx.numbering();
    auto kept = ctx.usage.textureLookups(keptPlaces);
    for (const TMeshRow& mesh : table.rows) {
        ctx.host.processMessages();
        const std::string_view ref = mesh.texture;
        if (ref.empty())
            continue;
        const int e = kept.find(ref, mesh.ref, numbering, [&](std::vector<std::string>& keys) {
            placeKeys(keys, ref,
                      {{base, objects},
                       {base, objectTextures},
                       {ctx.installFolder, installObjects},
                       {base, airports},
                       {base, textures},
                       {base, autogen}});
        });
        if (e < 0)
            continue;
        ++list[e].count;
        if (detail >= 3)
            report.write(TextId::FicFileFound, {list[e].path, std::to_string(list[e].count)});
    }
    // Second lookup, over the whole table again: the reference read from the base folder.
    // Only this one moves the Used counter.
    auto fromBase = ctx.usage.textureLookups(basePlaces);
    for (const TMeshRow& mesh : table.rows) {
        const std::string_view ref = mesh.texture;
        if (ref.empty())
            continue;
        const int e = fromBase.find(ref, mesh.ref, numbering, [&](std::vector<std::string>& keys) {
            placeKeys(keys, ref, {{base, base}});
        });
        if (e < 0)
            continue;
        if (detail >= 2)
            report.write(TextId::FicFoundObject, {std::to_string(e), upperPath(list[e].path)});
        if (++list[e].count == 1)
            report.raise(Counter::Used, false);
        if (detail == 3)
            report.write(TextId::FicFoundTimes, {list[e].path, std::to_string(list[e].count)});
    }
}

} // namespace checking
