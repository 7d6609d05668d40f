/*
 * Keeps what a check run has already worked out, so later scopes need not repeat it. A model path
 * is resolved through files.file, and the entry under its real path stays current for one lookup
 * generation. The usage lists are indexed lazily: a lookup first brings the index up to the list,
 * then reads it, and kept texture answers are dropped once the list or textureHigh has changed.
 * Pointers to recently used entries are held between calls, which works because unordered_map
 * nodes do not move when the map grows.
 */
#include "landscape_checking/core/CheckContext.h"

#include "landscape_checking/core/PathKey.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace checking {

std::string trimSeparators(std::string_view dir) {
    std::string out = slashes(dir);
    // A lone "/" is kept, so the root does not become an empty path; "D:/a//" becomes "D:/a".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

void TCheckContext::setBaseDir(std::string_view dir) {
    baseDir_ = trimSeparators(dir);
    // The scene places need no reset here, as places() compares the base folder they were made
    // from.
    files.forget();
}

std::string TCheckContext::landscape(std::string_view scene) const {
    return joinPath(joinPath(baseDir_, "Landscapes"), scene);
}

TScenePlaces& TCheckContext::places(const std::string& scene) {
    // A scope asks for one scene's places for each of thousands of models.
    if (!lastPlaces_ || lastPlaces_->first != scene)
        lastPlaces_ = &*scenePlaces.try_emplace(scene).first;
    TScenePlaces& p = lastPlaces_->second;
    if (!p.landscape.empty() && p.base == baseDir_ && p.install == installFolder)
        return p;
    // Resetting the whole entry also drops its modelFolders, whose paths came from the old
    // folders. The new number in made stops a TModelScan of the old places from fitting.
    p = {};
    p.made = ++placesMade_;
    p.base = baseDir_;
    p.install = installFolder;
    p.landscape = landscape(scene);
    p.airports = joinPath(p.landscape, "Airports");
    p.objects = joinPath(p.landscape, "World/Objects");
    p.objectTextures = joinPath(p.landscape, "World/Objects/Textures");
    p.installObjects = joinPath(installFolder, "World/Objects");
    p.textures = joinPath(p.landscape, "World/Textures");
    p.autogen = joinPath(p.landscape, "Autogen");
    p.autogenTextures = joinPath(p.autogen, "Textures");
    p.installTextures = joinPath(installFolder, "World/Textures");
    p.ownFolder = lowerAscii(slashes("Landscapes/" + scene));
    p.keptPlaces = "kept\n" + baseDir_ + "\n" + installFolder + "\n" + p.landscape;
    p.basePlaces = "base\n" + baseDir_;
    return p;
}

std::uint64_t TCheckContext::newNumbering() {
    // The first number handed out is 1, so the 0 in a new Kept::numberedBy matches no context.
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

std::span<TModelScan::Row> TCheckContext::scanRows(size_t count) {
    auto* const rows = static_cast<TModelScan::Row*>(
        modelMemory_.allocate(count * sizeof(TModelScan::Row), alignof(TModelScan::Row)));
    std::uninitialized_value_construct_n(rows, count);
    return {rows, count};
}

TCheckContext::Models::value_type& TCheckContext::modelEntry(std::string_view path) {
    if (const auto known = models.find(path); known != models.end())
        return *known;
    // The map holds only a view of its key, so the characters are copied into memory that lasts as
    // long as the context.
    auto* const key = reinterpret_cast<char*>(room(path.size()));
    std::copy(path.begin(), path.end(), key);
    return *models.try_emplace(std::string_view(key, path.size())).first;
}

std::uint32_t TCheckContext::referenceNumber(std::string_view ref) {
    const std::uint64_t hash = TTextHash()(ref);
    if (const std::uint32_t* const known = references_.find(ref, hash))
        return *known;
    return references_.add(ref, hash, static_cast<std::uint32_t>(references_.size() + 1));
}

TCheckContext::Models::value_type* TCheckContext::modelAt(const std::string& modelPath) {
    const std::uint64_t generation = files.generation();
    const auto known = [&](Models::value_type* entry) {
        return entry && entry->second.real && entry->second.realIn == generation;
    };
    // The model that followed last time is tried first, then the map, then files.file, which a
    // spelling other than the real path reaches each time.
    Models::value_type* found = lastModel_ ? lastModel_->second.next : nullptr;
    if (!known(found) || found->first != modelPath) {
        const auto at = models.find(modelPath);
        found = at == models.end() ? nullptr : &*at;
        if (!known(found)) {
            const std::optional<std::string_view> real = files.file(modelPath);
            if (!real) {
                // A missing file breaks the chain, so the next model found is not linked to the
                // one before the gap.
                lastModel_ = nullptr;
                return nullptr;
            }
            found = &modelEntry(*real);
            found->second.real = true;
            found->second.realIn = generation;
        }
        if (lastModel_)
            lastModel_->second.next = found;
    }
    lastModel_ = found;
    return found;
}

void TUsageLists::Index::update(const std::vector<TFichier>& list) {
    if (list.size() < indexed) // emptied behind our back: start again
        *this = Index();
    for (; indexed < list.size(); ++indexed) {
        // An empty entry is passed over for good, so a path must be set before the first lookup
        // that reaches it.
        if (list[indexed].path.empty())
            continue;
        pathKeyInto(key, list[indexed].path);
        const std::uint64_t hash = TTextHash()(key);
        // The lowest index of a key wins: the same path at 3 and 7 answers 3.
        if (first.find(key, hash))
            continue;
        first.add(keys.add(key), hash, static_cast<int>(indexed));
    }
}

int TUsageLists::findObject(const std::string& key) {
    objectIndex_.update(objects);
    const int* const found = objectIndex_.first.find(key);
    return found ? *found : -1;
}

int TUsageLists::findTexture(const std::vector<std::string>& keys) {
    textureIndex_.update(textures);
    // The lowest index wins, not the first key: keys found at 9 and 4 give 4, or -1 when
    // textureHigh is 3. An empty list makes high -1, which rejects every index.
    const int high = std::min<int>(textureHigh, static_cast<int>(textures.size()) - 1);
    int best = -1;
    for (const auto& key : keys) {
        const int* const found = textureIndex_.first.find(key);
        if (found && *found <= high && (best < 0 || *found < best))
            best = *found;
    }
    return best;
}

TUsageLists::Kept& TUsageLists::textureMemo(const std::string& places) {
    const size_t before = textureIndex_.indexed;
    textureIndex_.update(textures);
    // Comparing with before catches an index that findTexture restarted in between: memos made at
    // 10 entries, an index restarted at 5 and now back at 10 would otherwise look unchanged.
    if (textureIndex_.indexed != before || textureIndex_.indexed != memoIndexed_ ||
        textureHigh != memoHigh_) {
        textureMemos_.clear();
        // These pointers lead into textureMemos_, so they must go whenever it is cleared.
        last_.forget();
        memoIndexed_ = textureIndex_.indexed;
        memoHigh_ = textureHigh;
    }
    for (const auto& [asked, memo] : last_.asked)
        if (memo && asked == places)
            return *memo;
    // On a miss the slot filled last moves to 1 and the older one is overwritten.
    std::swap(last_.asked[0], last_.asked[1]);
    last_.asked[0] = {places, &textureMemos_[places]};
    return *last_.asked[0].second;
}

void TUsageLists::clear() {
    objects.clear();
    textures.clear();
    objectIndex_ = {};
    textureIndex_ = {};
    textureMemos_.clear();
    last_.forget();
}

} // namespace checking
