/*
 * Finds out which models a landscape uses and feeds them to the texture scan or to the usage
 * counts. loadPlacements streams the landscape's placement list, lets PlacementCounter tally the
 * distinct names and keeps the tally in ctx.placementLists, so ChercheObj and ChercheObjFic share
 * one reading. ChercheObj reports each model and passes it on to Presence, while ChercheObjFic
 * writes into ctx.usage. ChercheAutogenFic takes its models from a folder walk instead of the
 * list. Both usage passes look entries up in ctx.usage and add none here, so its lists must be
 * filled before they run.
 */
#include "landscape_checking/core/ObjectListScan.h"

#include <string_view>
#include <unordered_map>

#include "landscape_checking/core/FileSearch.h"
#include "landscape_checking/core/MeshTable.h"
#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/WorkFolder.h"
#include "platform/Codepage.h"

namespace checking {

namespace {

// The name field is a length byte at offset 20 and up to 131 bytes after it: 20 + 1 + 131 = 152,
// so a clamped name ends at the latest where the next record starts.
constexpr size_t recordSize = 152;
constexpr size_t nameOffset = 20;
constexpr size_t nameField = 131;

std::string placementList(const TCheckContext& ctx, const std::string& scene) {
    return joinPath(ctx.landscape(scene), scene + ".obj");
}

std::string placedModel(TCheckContext& ctx, const std::string& scene, const std::string& name) {
    return joinPath(ctx.places(scene).objects, slashes(name));
}

// Counts the names of placement records as pieces of the list come in; every piece but the
// last holds whole records. Names are kept by their bytes: a list holds many records of few
// models.
class PlacementCounter {
public:
    // pos starts at 20 again in each piece, so a piece has to begin on a record boundary. In a
    // last piece of 400 bytes the length bytes sit at 20, 172 and 324, and the third name stops at
    // the end of the piece, with 75 bytes at most, whatever its length byte says.
    void add(std::span<const std::uint8_t> bytes) {
        for (size_t pos = nameOffset; pos < bytes.size(); pos += recordSize) {
            const size_t length = std::min<size_t>(bytes[pos], nameField);
            const size_t end = std::min(bytes.size(), pos + 1 + length);
            const std::string_view name(reinterpret_cast<const char*>(bytes.data()) + pos + 1,
                                        end - pos - 1);
            if (name.empty())
                continue;
            const std::uint64_t hash = TTextHash()(name);
            if (const size_t* const known = rows_.find(name, hash)) {
                ++names[*known].second;
            } else {
                // names.size() is the index the new entry is about to get, so this comes before
                // emplace_back.
                rows_.add(name, hash, names.size());
                // Looked up on this system's disk and reported as UTF-8.
                names.emplace_back(platform::codepage::storedNameToUtf8(name), 1);
            }
        }
    }
    TNameCounts names;

private:
    TTextTable<size_t> rows_;
};

// The names of the placement list, through its working copy the first time the run asks; a
// message naming the list and null when no copy can be made. The list is read in pieces of
// whole records: a large landscape's list runs to tens of megabytes.
const TNameCounts* loadPlacements(TCheckContext& ctx, const std::string& scene,
                                  TextId notAccessible) {
    const std::optional<TNameCounts>* names = nullptr;
    if (const auto real = ctx.files.resolve(placementList(ctx, scene))) {
        // A new path starts with an empty optional, which a failed stream leaves empty. The next
        // call finds the path known, skips the copy and goes straight to the message, so a failure
        // is not tried again.
        auto [known, added] = ctx.placementLists.try_emplace(*real);
        if (added) {
            PlacementCounter counter;
            // 512 records make pieces of 77824 bytes; a size that is no multiple of recordSize
            // would misplace the names from the second piece on.
            if (ctx.work.stream(*real, 512 * recordSize,
                                [&](std::span<const std::uint8_t> piece) { counter.add(piece); }))
                known->second = std::move(counter.names);
        }
        names = &known->second;
    }
    // names is null when the path did not resolve; *names is empty when the stream failed.
    if (!names || !*names) {
        ctx.host.message(ctx.report.tr(notAccessible, {placementList(ctx, scene)}));
        return nullptr;
    }
    return &**names;
}

} // namespace

TNameCounts readPlacementNames(const std::vector<std::uint8_t>& bytes) {
    PlacementCounter counter;
    counter.add(bytes);
    // A plain return would copy this member, since only whole local objects are moved implicitly.
    return std::move(counter.names);
}

void ChercheObj(TCheckContext& ctx, const std::string& scene) {
    TReport& report = ctx.report;
    report.write(TextId::BaseObjectFile, {placementList(ctx, scene)});
    const TNameCounts* list = loadPlacements(ctx, scene, TextId::NotAccessible);
    if (!list)
        return;
    const TNameCounts& names = *list;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& [name, count] = names[i];
        ctx.host.processMessages();
        report.write(TextId::ObjectLine, {std::to_string(i + 1), name, std::to_string(count)});
        if (ctx.options.tree) {
            report.current().file = report.addChild(report.current().scope, TextId::CountNode,
                                                    {name, std::to_string(count)});
        }
        if (leavesTree(name))
            reportMissingModel(ctx);
        else
            Presence(ctx, scene, placedModel(ctx, scene, name));
    }
    // These are running counters that this function does not zero, so they include what was
    // counted before it since the last reset.
    report.write(TextId::TextureTotals, {std::to_string(report.counter(Counter::Present)),
                                         std::to_string(report.counter(Counter::Missing)),
                                         std::to_string(report.counter(Counter::Extraneous)),
                                         std::to_string(report.counter(Counter::Errors))});
    report.write(TextId::AnalyzeCompleted);
}

namespace {

// Adds one reference to the first list entry any candidate names; the Used counter moves when
// the entry gets its first one.
void countTexture(TCheckContext& ctx, int e) {
    // A negative e means that no entry matched; it is tested first so that it never serves as an
    // index.
    if (e >= 0 && ++ctx.usage.textures[e].count == 1)
        ctx.report.raise(Counter::Used, false);
}

} // namespace

void ChercheObjFic(TCheckContext& ctx, const std::string& scene) {
    TReport& report = ctx.report;
    report.write(TextId::AnalysingKnown);
    report.write(TextId::MayTakeMinutes);
    report.write(TextId::BaseObjectFileFic, {placementList(ctx, scene)});
    const TNameCounts* list = loadPlacements(ctx, scene, TextId::NotAccessibleFic);
    if (!list)
        return;
    const TNameCounts& names = *list;
    const std::string landscape = ctx.landscape(scene);
    // Where the usage pass looks for each texture of the placed models.
    const std::string_view base = ctx.baseDir();
    const std::string airports = joinPath(landscape, "Airports"),
                      objects = joinPath(landscape, "World/Objects"),
                      objectTextures = joinPath(landscape, "World/Objects/Textures"),
                      installObjects = joinPath(ctx.installFolder, "World/Objects"),
                      autogenTextures = joinPath(landscape, "Autogen/Textures");
    // Holds each value the candidate folders are built from, so a different set of folders gives a
    // different text. The line breaks keep neighbours apart: "a" and "bc" would otherwise read
    // like "ab" and "c".
    const std::string places =
        "placed\n" + std::string(base) + "\n" + ctx.installFolder + "\n" + landscape;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& [name, count] = names[i];
        if (ctx.options.detail >= 2)
            report.write(TextId::ObjectLineFic,
                         {std::to_string(i + 1), name, std::to_string(count)});
        if (leavesTree(name)) {
            report.write(TextId::ModelAbsent);
            continue;
        }
        const std::string model = placedModel(ctx, scene, name);
        ctx.host.processMessages();
        // The count is assigned, not added, as it is already the total for this name. It is set
        // before the file is looked at, so it stands even when the model turns out to be missing
        // or unreadable.
        if (const int e = ctx.usage.findObject(pathKey(model)); e >= 0) {
            ctx.usage.objects[e].count = count;
            ctx.usage.objects[e].referenced = true;
        }
        if (!ctx.files.isFile(model)) {
            report.write(TextId::CopyNotFound, {ctx.work.path() + "fictemp.c3d"});
            continue;
        }
        const TModelFile* file = readModelTable(ctx, model);
        if (!file)
            continue;
        // Textures are counted per mesh row of each listed model, not per placement: a model
        // placed 40 times whose 3 meshes name one listed texture gives the object a count of 40
        // and the texture 3 more.
        for (const TMeshRow& mesh : file->table.rows) {
            ctx.host.processMessages();
            if (mesh.texture.empty())
                continue;
            // The first of each pair is the folder that ".." may not climb above. With the
            // landscape under base, "../Textures/a.dds" looked for in World/Objects becomes
            // World/Textures/a.dds of the landscape, while a name that climbs past base yields no
            // key for that place.
            countTexture(ctx, ctx.usage.findTextureOf(
                                  places, mesh.texture, [&](std::vector<std::string>& keys) {
                                      placeKeys(keys, mesh.texture,
                                                {{base, airports},
                                                 {base, objects},
                                                 {base, objectTextures},
                                                 {ctx.installFolder, installObjects},
                                                 {base, autogenTextures}});
                                  }));
        }
    }
    report.write(TextId::AnalyzeCompleted);
}

void ChercheAutogenFic(TCheckContext& ctx, const std::string& scene) {
    TReport& report = ctx.report;
    report.write(TextId::AnalysingKnownAutogen);
    report.write(TextId::MayTakeMinutes);
    const auto files = findFiles(joinPath(ctx.landscape(scene), "Autogen"), {".c3d"}, true);
    ctx.host.showBar(0);
    int shown = 0;
    std::string key;
    // A folder walk names each file once, so each is counted once.
    for (size_t k = 0; k < files.size(); ++k) {
        // Runs from 0 to 99 and moves the bar only when the whole percentage changes: with 250
        // files, k = 0, 1 and 2 give 0 and k = 3 gives 1. An empty list never reaches the
        // division.
        const int p = static_cast<int>(k * 100 / files.size());
        if (p != shown)
            ctx.host.showBar(shown = p);
        const std::string& path = files[k];
        PresenceFic(ctx, scene, path);
        if (ctx.options.detail >= 2)
            report.write(TextId::OccurrenceLine, {path});
        ctx.host.processMessages();
        pathKeyInto(key, path);
        // Adds to any count the entry already has, and raises Used only when that count was 0.
        if (const int e = ctx.usage.findObject(key); e >= 0 && ++ctx.usage.objects[e].count == 1)
            report.raise(Counter::Used, false);
    }
    ctx.host.showBar(-1);
}

} // namespace checking
