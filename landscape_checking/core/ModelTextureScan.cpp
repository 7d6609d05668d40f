#include "landscape_checking/core/ModelTextureScan.h"

#include <QString>
#include <algorithm>
#include <array>
#include <vector>

#include "landscape_checking/core/GhostTextures.h"
#include "landscape_checking/core/MeshTable.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/WorkFolder.h"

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
          objects(places.objects), modelKey(model.second.key),
          firsts(ctx.files.memo(model.second.key)), placedPaths(model.second.placed) {}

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
    bool exists(Found where, std::string_view r) const {
        if (where == Found::Install && ctx.installFolder.empty())
            return false;
        return joinWithinInto(scratch, root(where), folder(where), r) && ctx.files.isFile(scratch);
    }
    // The first place, in the scan's order, that holds the reference ref as a file; kept by ref
    // as stored, so a known one costs no separator pass.
    Found first(std::string_view ref) const {
        const auto known = firsts.find(ref);
        if (known != firsts.end())
            return static_cast<Found>(known->second);
        const std::string r = slashes(ref);
        Found found = Found::None;
        for (Found f :
             {Found::Base, Found::Install, Found::ModelDir, Found::Airports, Found::Objects})
            if (exists(f, r)) {
                found = f;
                break;
            }
        firsts.emplace(std::string(ref), static_cast<int>(found));
        return found;
    }
    bool resolves(std::string_view ref) const { return !ref.empty() && first(ref) != Found::None; }
};

struct Row {
    explicit Row(const TMeshRow* m) : mesh(m) {}
    const TMeshRow* mesh;
    // Where the texture was found, or what stands for it, once that is not the stored reference:
    // made by this scan, or kept by the lookups.
    std::string placed;
    std::string_view kept;
    bool replaced = false;
    std::string_view texturePath() const {
        return !replaced ? mesh->texture : kept.data() ? kept : std::string_view(placed);
    }
    void setPath(std::string path) {
        placed = std::move(path);
        kept = {};
        replaced = true;
    }
    void keep(std::string_view path) {
        kept = path;
        replaced = true;
    }
    bool missing = false;
    bool extraneous = false;
    int kind = 0;
    bool baked = false;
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

// readModelTable of a model whose real path the caller has looked up.
TModelFile* readModelTableAt(TCheckContext& ctx, const std::string& modelPath,
                             const std::string& real, bool ficSpelling) {
    TReport& report = ctx.report;
    if (!hasExtension(modelPath, ".c3d")) {
        report.write(TextId::ModelNotC3d, {modelPath});
        return nullptr;
    }
    auto [known, added] = ctx.models.try_emplace(real);
    TModelFile& model = known->second;
    if (added) {
        if (ctx.work.snapshot(known->first, ctx.modelBytes)) {
            model.read = true;
            model.size = static_cast<std::int64_t>(ctx.modelBytes.size());
            model.table = ReadMeshTable(ctx.modelBytes);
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
    }
    return nullptr;
}

} // namespace

const TModelFile* readModelTable(TCheckContext& ctx, const std::string& modelPath,
                                 bool ficSpelling) {
    if (!hasExtension(modelPath, ".c3d"))
        return readModelTableAt(ctx, modelPath, modelPath, ficSpelling);
    // Only a file can be read; anything else fails as its name given would.
    const std::string* const real = ctx.files.file(modelPath);
    return readModelTableAt(ctx, modelPath, real ? *real : modelPath, ficSpelling);
}

void reportMissingModel(TCheckContext& ctx) {
    ctx.report.write(TextId::ModelAbsent);
    ctx.report.raise(Counter::Missing, false);
    if (ctx.options.tree)
        ctx.report.setImage(ctx.report.current().file, 2);
}

void Presence(TCheckContext& ctx, const std::string& scene, const std::string& modelPath) {
    TReport& report = ctx.report;
    const bool tree = ctx.options.tree;
    const std::string* const found = ctx.files.file(modelPath);
    if (!found) {
        reportMissingModel(ctx);
        return;
    }
    const std::string& real = *found;
    const size_t cut = real.find_last_of('/');
    TScenePlaces& places = ctx.places(scene);
    Lookup lookup{ctx, places,
                  modelFolder(places, cut == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(real).substr(0, cut))};

    TModelFile* const model = readModelTableAt(ctx, modelPath, real, false);
    const bool readable = model != nullptr;
    if (!readable && tree)
        report.setImage(report.current().file, 2);
    const std::int64_t fileSize = readable ? model->size : 0;
    std::vector<Row> rows;
    if (readable) {
        rows.reserve(model->table.rows.size());
        for (const auto& mesh : model->table.rows)
            rows.emplace_back(&mesh);
    }

    std::int8_t* knownFirst = nullptr; // the model's first places kept from an earlier scan
    if (readable) {
        const std::uint64_t generation = ctx.files.generation();
        if (model->foundBy != &lookup.firsts || model->foundIn != generation ||
            model->found.size() != rows.size()) {
            model->found.assign(rows.size(), -1);
            model->foundBy = &lookup.firsts;
            model->foundIn = generation;
        }
        knownFirst = model->found.data();
    }

    int present = 0, missing = 0, extraneous = 0, untextured = 0, fileKind = 0;
    bool holdsUntextured = false;
    const std::string& ownFolder = places.ownFolder;
    std::string ownName, own; // an untextured object's own texture, their storage reused
    for (size_t r = 0; r < rows.size(); ++r) {
        Row& row = rows[r];
        ctx.host.processMessages();
        bool settled = false;
        bool isPresent = false;
        bool presentTwin = false;
        bool internal = false;
        const std::string_view name = row.mesh->name;
        if (row.mesh->texture.empty()) {
            ownName.assign(name).append(".dds");
            if (!ctx.installFolder.empty() &&
                joinWithinInto(own, ctx.installFolder, places.installTextures, ownName) &&
                ctx.files.isFile(own)) {
                isPresent = true;
                row.setPath(own);
                settled = true;
            } else if (isOneOf(name, internalObjects)) {
                internal = true;
                settled = true;
            } else {
                row.kind = 0;
                ++untextured;
                report.raise(Counter::NoTexture, tree);
                holdsUntextured = true;
            }
        } else {
            const std::string_view ref = row.mesh->texture;
            if (knownFirst[r] < 0)
                knownFirst[r] = static_cast<std::int8_t>(lookup.first(ref));
            const auto first = static_cast<Found>(knownFirst[r]);
            if (first == Found::Base || first == Found::Install) {
                isPresent = presentTwin = true;
            } else if (isOneOf(name, internalObjects) || isOneOf(ref, internalTextures)) {
                internal = true;
                settled = true;
            } else if (first == Found::ModelDir || first == Found::Airports ||
                       first == Found::Objects) {
                isPresent = true;
                presentTwin = first == Found::ModelDir;
                row.keep(lookup.placed(first, ref));
                settled = true;
            } else {
                row.kind = 2;
                row.missing = true;
                ++missing;
                report.raise(Counter::Missing, tree);
            }
        }
        if (isPresent || internal) {
            row.kind = 1;
            ++present;
            report.raise(Counter::Present, presentTwin && tree);
            if (internal)
                row.setPath(report.tr(TextId::Internal));
        }
        if (!settled && row.kind != 0) {
            if (!singleBackslashes(row.texturePath()))
                row.setPath(normaliseReference(std::string(row.texturePath())));
            if (!startsWithFolded(row.texturePath(), ownFolder) &&
                !startsWithFolded(row.texturePath(), "world/textures/")) {
                row.kind += 4;
                row.extraneous = true;
                ++extraneous;
                report.raise(Counter::Extraneous, tree);
                if (ctx.options.detail >= 3)
                    report.write(TextId::FoundExtraneous,
                                 {row.texturePath(), std::to_string(row.kind)});
            }
        }
        fileKind = std::max(fileKind, row.kind);
        report.raise(Counter::Processed, tree);
    }

    const int detail = ctx.options.detail;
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
            if (ctx.files.isFile(genericFile) && lookup.resolves(repaired))
                break;
        }
        return k;
    };
    for (size_t i = 0; i < rows.size() && !rows[i].mesh->name.empty(); ++i) {
        Row& row = rows[i];
        const TMeshRow& mesh = *row.mesh;
        // Only the baked mark reads the file name, and only with hexa.
        const std::string_view fileName =
            ctx.options.hexa ? fileNameOf(row.texturePath()) : std::string_view();
        row.baked = ctx.options.hexa && fileName.size() >= 12 && fileName.substr(0, 6) == "baked_";
        if (row.baked && row.kind == 1)
            row.kind = 17;
        if (detail == 3 || (detail == 2 && (row.missing || row.extraneous)))
            report.write(TextId::MeshLine,
                         {row.baked ? "h" : " ", std::to_string(i + 1), mesh.name,
                          row.missing ? report.tr(TextId::StatusMissing) : "", row.texturePath()});
        if (row.baked && row.missing && ctx.options.fixGhosts && detail >= 2) {
            // The code starts six characters into the file name as it stands in the stored
            // reference, whatever folders precede it.
            const std::string_view stored = mesh.texture;
            // A row still showing its stored reference has its file name already.
            const size_t nameStart =
                stored.size() - (row.replaced ? fileNameOf(stored) : fileName).size();
            const std::string_view suffix = fileName.size() > 13 ? fileName.substr(13) : "";
            auto& generics = lookup.genericMemo();
            auto known = generics.find(stored);
            if (known == generics.end())
                known = generics
                            .emplace(std::string(stored),
                                     static_cast<int>(findGeneric(stored, nameStart, suffix)))
                            .first;
            const auto code = static_cast<size_t>(known->second);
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
                ghost.offset = mesh.texLenPos + 1 + static_cast<std::int64_t>(nameStart) + 6;
                ghost.textureName = fileName;
                ghost.suffix = suffix;
                ghost.storedReference = stored;
                ghost.texLenPos = mesh.texLenPos;
                ghost.fileSize = fileSize;
                ghost.autogenFolder = places.autogen;
                if (code < genericCodes.size())
                    ghost.generic = genericCodes[code];
                ctx.ghosts.add(std::move(ghost));
            }
        }
        if (tree) {
            auto node = report.addChild(report.current().file, TextId::MeshNodeCaption,
                                        {mesh.name, row.texturePath()});
            report.current().mesh = node;
            report.setImage(node, row.kind);
        }
    }

    if (tree && readable) {
        if (holdsUntextured && fileKind <= 1)
            fileKind = 0;
        report.setImage(report.current().file, fileKind);
        if (fileKind <= 1 && ctx.options.errors)
            report.hide(report.current().file);
    }
    if (detail >= 2)
        report.write(TextId::PresenceSummary,
                     {std::to_string(present), std::to_string(missing), std::to_string(extraneous),
                      std::to_string(untextured)});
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
    auto kept = ctx.usage.textureLookups(keptPlaces);
    for (const TMeshRow& mesh : table.rows) {
        ctx.host.processMessages();
        const std::string_view ref = mesh.texture;
        if (ref.empty())
            continue;
        const int e = kept.find(ref, [&](std::vector<std::string>& keys) {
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
        const int e = fromBase.find(ref, [&](std::vector<std::string>& keys) {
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
