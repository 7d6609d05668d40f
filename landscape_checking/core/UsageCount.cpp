/*
 * Takes stock of one landscape's model and texture files and reports which of them are referenced.
 * The disk is listed first into ctx.usage, with textures in the order Airports, World, Autogen;
 * three scans are then given that shared stock, and the tallies read the counts found there
 * afterwards. With the tree option on and at least one texture found, the counts become report
 * lines, counter labels and four tree branches. Both lists end in a blank record, so n and t, not
 * the lists' sizes, bound the real entries.
 */
#include "landscape_checking/core/UsageCount.h"

#include "landscape_checking/core/AirportCheck.h"
#include "landscape_checking/core/ObjectListScan.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/SmallRoutines.h"
#include "landscape_checking/core/UnreadFolderLines.h"

namespace checking {

void UsageCount(TCheckContext& ctx, const std::string& scene) {
    TReport& r = ctx.report;
    const int detail = ctx.options.detail;
    const std::string L = ctx.landscape(scene);
    r.setCounter(Counter::Used, 0);
    r.write(TextId::ScopeUsageLine);

    auto& objects = ctx.usage.objects;
    auto& textures = ctx.usage.textures;
    ctx.usage.clear();
    TUnreadFolders unread;
    auto found = listFiles(L, {".x", ".cx", ".c3d"}, true, &unread);
    writeUnreadFolders(r, unread);
    for (auto& path : found) {
        // Found paths nearly always have their separators as slashes would make them.
        const bool plain =
            path.find('\\') == std::string::npos && path.find("//") == std::string::npos;
        // Moving a plain path out leaves a spent string in found, so from here on only objects is
        // read.
        objects.push_back({plain ? std::move(path) : slashes(path)});
        ctx.host.processMessages();
    }
    // Taken before the blank record goes in: with 12 files n is 12 and objects[12] is the blank,
    // where the object tally below stops.
    const size_t n = objects.size();
    r.write(TextId::FoundObjectsFiles, {std::to_string(n)});
    objects.push_back({});

    const std::vector<std::string> texExts{".bmp", ".tga", ".dds"};
    // Folders these cannot read were named by the listing of the whole landscape above.
    const auto airports = listFiles(joinPath(L, "Airports"), texExts, true);
    const auto world = listFiles(joinPath(L, "World"), texExts, true);
    const auto autogen = listFiles(joinPath(L, "Autogen"), texExts, true);
    const size_t t = airports.size() + world.size() + autogen.size();
    r.write(TextId::FoundTexturesFiles, {std::to_string(t)});
    r.write(TextId::TexturesInAirports, {std::to_string(airports.size())});
    r.write(TextId::TexturesInWorld, {std::to_string(world.size())});
    r.write(TextId::TexturesInAutogen, {std::to_string(autogen.size())});

    // Folded once: every texture found is tested against them.
    const std::string inAirports = pathKey(joinPath(L, "Airports"));
    const std::string inWorld = pathKey(joinPath(L, "World"));
    const std::string inAutogen = pathKey(joinPath(L, "Autogen"));
    std::string key;
    auto addGroup = [&](const std::vector<std::string>& group, int kind) {
        for (const auto& path : group) {
            TFichier entry{path};
            pathKeyInto(key, path);
            // Matches a folder's key anywhere in the path's key, not only at its start. key is one
            // buffer reused for every path, so it has to be refilled before a path is tested.
            const auto holds = [&](const std::string& part) {
                return key.find(part) != std::string::npos;
            };
            const bool inLandscape = holds(inAirports) || holds(inWorld);
            // Textures listed from Airports or World pass when they lie in either folder. One
            // listed from Autogen may lie there as well, but is marked invalid if its name looks
            // like a tile's.
            if (kind < 2)
                entry.valid = inLandscape;
            else
                entry.valid = (inLandscape || holds(inAutogen)) &&
                              !LooksLikeTileName(ExtractNameAfterSlash(path));
            if (detail > 2)
                r.write(path + r.tr(!entry.valid ? TextId::Invalid
                                    : kind == 0  ? TextId::ValidAirports
                                                 : TextId::ValidOther));
            textures.push_back(std::move(entry));
            if (kind != 1)
                ctx.host.processMessages();
        }
        // Index of the last texture so far: 3 from Airports and 5 from World give 2, then 7; no
        // textures at all give -1. The blank record is added later and is not covered.
        ctx.usage.textureHigh = static_cast<int>(textures.size()) - 1;
    };
    addGroup(airports, 0);
    addGroup(world, 1);
    addGroup(autogen, 2);
    textures.push_back({});

    // Both lists must be complete before the scans start: a count still 0 once they return puts
    // the file among the unused below.
    ChkFileObjAirports(ctx, scene);
    ChercheObjFic(ctx, scene);
    ChercheAutogenFic(ctx, scene);

    // Everything below needs the tree and at least one texture; otherwise the work ends with the
    // scans, and the object tallies are left out too.
    if (!ctx.options.tree || t == 0)
        return;

    auto entryLine = [&](size_t e, const TFichier& f) {
        return r.tr(TextId::OccurrenceEntry, {std::to_string(e), f.path, std::to_string(f.count)});
    };
    // The forest texture is used by the simulator itself.
    const std::string drevesa = pathKey(joinPath(L, "World/Textures/drevesa.dds"));
    // Borrows the key buffer of addGroup, which has finished with it by now.
    const auto isDrevesa = [&](const std::string& path) {
        pathKeyInto(key, path);
        return key == drevesa;
    };
    int usedTex = 0, unusedTex = 0;
    if (detail >= 2)
        r.write(TextId::TexturesList);
    for (size_t e = 0; e < t; ++e) {
        // A texture ends up used, unused or in neither total: one without references whose name
        // looks like a tile's is left out of both.
        TFichier& f = textures[e];
        if (detail > 2)
            r.write(entryLine(e, f));
        if (f.count > 0) {
            ++usedTex;
        } else if (isDrevesa(f.path)) {
            // Raised in the list itself, so the tree's used branch, which goes by count, shows
            // this texture too. At detail above 2 its line appears twice, first with 0 and then
            // with 1.
            f.count = 1;
            ++usedTex;
            if (detail > 2)
                r.write(entryLine(e, f));
        } else if (!LooksLikeTileName(ExtractNameAfterSlash(f.path))) {
            ++unusedTex;
        }
        r.setLabel(Counter::Unused, Tab::Text, unusedTex);
        r.setLabel(Counter::Unused, Tab::Tree, unusedTex);
        r.setLabel(Counter::Used, Tab::Text, usedTex);
        r.setLabel(Counter::Used, Tab::Tree, usedTex);
    }
    if (detail >= 2)
        r.write(TextId::ObjectList);
    int usedObj = 0, unusedObj = 0;
    for (size_t e = 0; e <= n; ++e) {
        const TFichier& f = objects[e];
        if (f.count > 0) {
            if (detail == 3)
                r.write(entryLine(e, f));
            ++usedObj;
            // Object totals go on top of the finished texture totals: 7 used textures and 2 used
            // objects so far show 9.
            r.setLabel(Counter::Used, Tab::Text, usedTex + usedObj);
            r.setLabel(Counter::Used, Tab::Tree, usedTex + usedObj);
        } else {
            if (detail > 2)
                r.write(entryLine(e, f));
            // The blank record at index n ends the loop here, before it could be counted as an
            // unused object.
            if (f.path.empty())
                break;
            ++unusedObj;
            r.setLabel(Counter::Unused, Tab::Text, unusedTex + unusedObj);
            r.setLabel(Counter::Unused, Tab::Tree, unusedTex + unusedObj);
        }
    }

    // Nodes hang scene, scope, file, mesh. branch moves slot.file and the two leaf helpers attach
    // to it, so each branch has to be opened just before its own leaves.
    auto& slot = r.current();
    slot.scope = r.addChild(slot.scene, TextId::FileUtilization);
    auto branch = [&](TextId caption, int count, int image) {
        slot.file = r.addChild(slot.scope, caption, {std::to_string(count)});
        r.setImage(slot.file, image);
    };
    auto leaf = [&](std::string_view caption, int image) {
        slot.mesh = r.addChild(slot.file, caption);
        r.setImage(slot.mesh, image);
    };
    auto usedLeaf = [&](const TFichier& f) {
        slot.mesh = r.addChild(slot.file, TextId::UsedNode, {f.path, std::to_string(f.count)});
        r.setImage(slot.mesh, NodeImage::Used);
    };
    branch(TextId::ObjectsUsed, usedObj, NodeImage::Used);
    for (size_t e = 0; e < n; ++e)
        if (objects[e].count > 0)
            usedLeaf(objects[e]);
    branch(TextId::TexturesUsed, usedTex, NodeImage::Used);
    for (size_t e = 0; e < t; ++e)
        if (textures[e].count > 0)
            usedLeaf(textures[e]);
    branch(TextId::ObjectsUnused, unusedObj, NodeImage::Unused);
    for (size_t e = 0; e < n; ++e)
        if (objects[e].count == 0)
            leaf(objects[e].path, NodeImage::Unused);
    branch(TextId::TexturesUnused, unusedTex, NodeImage::Unused);
    // The same tile name test as in the tally, so the number of leaves agrees with the count in
    // the caption.
    for (size_t e = 0; e < t; ++e)
        if (textures[e].count == 0 && !LooksLikeTileName(ExtractNameAfterSlash(textures[e].path)))
            leaf(textures[e].path, NodeImage::Unused);
    r.write(TextId::UsageCompleted);
}

} // namespace checking
