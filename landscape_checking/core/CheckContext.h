#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "landscape_checking/core/FileLookup.h"
#include "landscape_checking/core/MeshTable.h"
#include "landscape_checking/core/Report.h"
#include "landscape_checking/core/TextBlocks.h"

namespace checking {

class TWorkFolder;
class TGhostTable;

struct TCheckOptions {
    int detail = 2; // 1 Minimum, 2 Standard, 3 Maximum
    bool tree = false;
    bool hexa = false;
    bool errors = false;
    bool fixGhosts = false;
    bool expert = false;
    bool debugGhosts = false;
    // Ghost rows found are added to the ghost table; without it only the report hears of them.
    bool keepGhosts = true;
};

// What a check asks of the window while it runs.
class ICheckHost {
public:
    virtual ~ICheckHost() = default;
    virtual void processMessages() {}
    virtual void message(const std::string& /*text*/) {}
    // The percentage bar: 0..100 shown, -1 hidden.
    virtual void showBar(int /*percent*/) {}
};

// One entry of a usage list.
struct TFichier {
    std::string path;
    bool valid = false;
    bool referenced = false;
    std::int32_t count = 0;
};

// The two usage lists of the last usage scope; each ends with a spare entry of empty path.
// Entries are only ever appended until clear(); their paths are indexed by key as they come.
struct TUsageLists {
    std::vector<TFichier> objects;
    std::vector<TFichier> textures;
    int textureHigh = -1; // highest filled index of textures

    // The first object entry of a path whose pathKey is key; -1 when none.
    int findObject(const std::string& key);
    // The first texture entry up to textureHigh whose path's key is one of keys; -1 when none.
    int findTexture(const std::vector<std::string>& keys);
    // Answers kept for one set of places, by reference.
    using Memo = TTextTable<int>;
    // The same by the numbers the references have in the run that numbered them (none asked
    // yet: unknown).
    struct Kept {
        static constexpr int unknown = -2;
        Memo byRef;
        std::vector<int> byNumber;
        std::uint64_t numberedBy = 0;
    };
    // findTextureOf of many references of one set of places, for a run of lookups during which
    // the texture list and textureHigh stay as they are: the kept answers are fetched once.
    class TextureLookups {
    public:
        template <class KeysOf> int find(std::string_view ref, KeysOf&& keysOf) {
            Memo& memo = kept_.byRef;
            const std::uint64_t hash = TTextHash()(ref);
            if (const int* const known = memo.find(ref, hash))
                return *known;
            keysOf(lists_.keys_);
            const int e = lists_.findTexture(lists_.keys_);
            memo.add(ref, hash, e);
            return e;
        }
        // The same for a reference numbered number (0: none) by the run whose numbers are
        // numbering.
        template <class KeysOf>
        int find(std::string_view ref, std::uint32_t number, std::uint64_t numbering,
                 KeysOf&& keysOf) {
            if (number == 0)
                return find(ref, std::forward<KeysOf>(keysOf));
            auto& known = kept_.byNumber;
            if (kept_.numberedBy != numbering) {
                known.clear();
                kept_.numberedBy = numbering;
            }
            if (number < known.size() && known[number] != Kept::unknown)
                return known[number];
            const int e = find(ref, std::forward<KeysOf>(keysOf));
            if (number >= known.size())
                known.resize(std::max<size_t>(number + 1, 2 * known.size()), Kept::unknown);
            known[number] = e;
            return e;
        }

    private:
        friend TUsageLists;
        TextureLookups(TUsageLists& lists, Kept& kept) : lists_(lists), kept_(kept) {}
        TUsageLists& lists_;
        Kept& kept_;
    };
    TextureLookups textureLookups(const std::string& places) {
        return {*this, textureMemo(places)};
    }
    // findTexture of the keys that keysOf(keys) makes of the reference ref joined to a set of
    // places that places names. Models share most of their references, so the answer is kept
    // by places and reference while the texture list and textureHigh stay as they are.
    template <class KeysOf>
    int findTextureOf(const std::string& places, std::string_view ref, KeysOf&& keysOf) {
        return textureLookups(places).find(ref, std::forward<KeysOf>(keysOf));
    }
    // Both lists empty, and what was indexed of them.
    void clear();

private:
    struct Index {
        // By key; the keys lie in blocks, as a landscape lists thousands of objects.
        TTextTable<int, std::string_view> first;
        TTextBlocks keys;
        size_t indexed = 0;
        std::string key; // the key being made, its storage reused
        Index() = default;
        // A copy indexes its list again.
        Index(const Index&) {}
        Index& operator=(const Index&) {
            first.clear();
            keys.clear();
            indexed = 0;
            return *this;
        }
        // Brings the index up to list, whose entries from indexed on are new.
        void update(const std::vector<TFichier>& list);
    };
    // The answers kept for places, all dropped when the texture list or textureHigh moved.
    Kept& textureMemo(const std::string& places);

    Index objectIndex_, textureIndex_;
    std::unordered_map<std::string, Kept, TTextHash, std::equal_to<>> textureMemos_;
    // The two places asked last and their answers: a model's lookups alternate between the
    // places of its two passes. A copy finds its own again.
    struct Last {
        std::array<std::pair<std::string, Kept*>, 2> asked;
        Last() = default;
        Last(const Last&) {}
        Last& operator=(const Last&) {
            forget();
            return *this;
        }
        void forget() { asked[0].second = asked[1].second = nullptr; }
    } last_;
    size_t memoIndexed_ = 0;
    int memoHigh_ = -1;
    std::vector<std::string> keys_;
};

// What Presence made of a model file's objects, replayed by the later scans of the model: a run
// scans most models twice. It rests on the lookups' generation, the scene's places as made
// then and the report's language (internal names show its text); the options only choose what
// is shown of it, so any scan may replay it.
struct TModelScan {
    // The counter an object's class raises first.
    enum Raise : std::uint8_t { NoTexture, Present, PresentTwin, Missing };
    struct Row {
        // The path the row shows: the stored reference, where its texture was found, or what
        // stands for it, in the table, the scene's places or paths.
        std::string_view shown;
        std::uint8_t kind = 0; // before the baked mark
        Raise raise = NoTexture;
        bool missing = false, extraneous = false;
        bool replaced = false;    // shown is not the stored reference
        std::int8_t baked = -1;   // whether shown names a baked file, once asked
        std::int8_t generic = -1; // a ghost's generic code once asked: 6 for none
        // The tree node first shown for the row: later showings share its caption while the
        // report's tree holds it.
        NodeHandle node;
    };
    std::span<Row> rows; // one per object, kept by the context
    std::string paths;   // the shown paths made for this scan
    int present = 0, missing = 0, extraneous = 0, untextured = 0, fileKind = 0;
    bool holdsUntextured = false;
    // What it rests on: it fits only the lookups' generation, the places and the language it
    // was made with.
    bool made = false;
    std::uint64_t generation = 0, places = 0;
    Lang lang = Lang::English;
    bool fits(std::uint64_t g, std::uint64_t p, Lang l) const {
        return made && generation == g && places == p && lang == l;
    }
};

// A model file's object table as this run read it, with the file's size; read is false when
// the file could not be read.
struct TModelFile {
    bool loaded = false; // reading was tried
    bool read = false;
    std::int64_t size = 0;
    TMeshTable table;
    // The lookups' generation in which the disk spelled the file as its key, when it did:
    // a scan given that spelling again needs no lookup.
    std::uint64_t realIn = 0;
    bool real = false;
    TModelScan scan;
    // The model asked for after this one last time: the scopes ask for a folder's models in
    // the same order each time.
    std::pair<const std::string_view, TModelFile>* next = nullptr;
};

// The folders the model-file scans derive from one landscape, made once per landscape: a run
// scans thousands of models of a landscape, in a handful of folders.
struct TScenePlaces {
    std::string base, install; // the folders they were made from
    std::uint64_t made = 0;    // which making these are, unique in the context
    std::string landscape, airports, objects, objectTextures, installObjects, textures, autogen;
    std::string autogenTextures;        // where the generic textures of ghost repairs lie
    std::string installTextures;        // where an untextured object's own texture lies
    std::string ownFolder;              // "Landscapes/" + scene, folded
    std::string keptPlaces, basePlaces; // keys of the usage scope's texture lookups
    using Paths = std::unordered_map<std::string, std::string, TTextHash, std::equal_to<>>;
    struct ModelFolder {
        std::string key; // of the texture lookups of its models
        // Where a reference lies in the model's folder, the airports and the objects, in that
        // order, by reference: made from these folders alone, and the models of one folder
        // share most of their references.
        std::array<Paths, 3> placed;
        // The first place of each reference by its number in the run (-1 not asked yet), as
        // the lookups' generation firstIn found them.
        std::vector<std::int8_t> firstByNumber;
        std::uint64_t firstIn = 0;
        // The lookups' memo of key in generation firstIn: kept first places by reference.
        TFileLookup::Memo* firsts = nullptr;
        // A path of placed by the reference's number, with the place it is in (0 none yet).
        std::vector<std::pair<std::int8_t, std::string_view>> placedByNumber;
    };
    // By folder.
    std::unordered_map<std::string, ModelFolder, TTextHash, std::equal_to<>> modelFolders;
    std::pair<const std::string, ModelFolder>* lastModelFolder = nullptr; // asked last
};

// Distinct model names of a placement list in order of first appearance, with their counts.
using TNameCounts = std::vector<std::pair<std::string, int>>;

// Everything a check reads and writes besides its own arguments.
struct TCheckContext {
    TCheckContext(TReport& report, const TWorkFolder& work, TGhostTable& ghosts, TUsageLists& usage,
                  ICheckHost& host)
        : report(report), work(work), ghosts(ghosts), usage(usage), host(host),
          numbering_(newNumbering()) {
        // A landscape's models come by the thousand: the map is not rebuilt as they do.
        models.reserve(4096);
    }

    // The base folder without trailing separators, so every path built from it is the same
    // whichever form the user gave.
    void setBaseDir(std::string_view dir);
    const std::string& baseDir() const { return baseDir_; }
    // BaseDir/Landscapes/scene
    std::string landscape(std::string_view scene) const;
    bool french() const { return report.french(); }

    TReport& report;
    const TWorkFolder& work;
    TGhostTable& ghosts;
    TUsageLists& usage;
    ICheckHost& host;
    std::string installFolder;
    TCheckOptions options;
    TFileLookup files;

private:
    // What the context keeps of its models (map nodes, paths, tables, scan rows), all released
    // at once with it: a run keeps thousands, and freeing them one by one cost as much as
    // making them.
    std::pmr::monotonic_buffer_resource modelMemory_{64 * 1024};

public:
    // The model files read so far, by real path. The scopes of one run read the same models
    // again (placed objects, Autogen, all objects, usage): each is read from disk once.
    using Models =
        std::pmr::unordered_map<std::string_view, TModelFile, TTextHash, std::equal_to<>>;
    Models models{&modelMemory_};
    // The entry of path, made empty when missing.
    Models::value_type& modelEntry(std::string_view path);
    // The model file whose path modelPath leads to, with its real path as its key; null when
    // modelPath names no file. A path found before in this generation is not looked up again.
    Models::value_type* modelAt(const std::string& modelPath);
    // The bytes of the model read last, and its path; only its table is kept.
    std::vector<std::uint8_t> modelBytes;
    std::string modelRead;
    // The same for placement lists, read by the placed-object and usage scopes; nothing for a
    // list that could not be read.
    std::unordered_map<std::string, std::optional<TNameCounts>> placementLists;
    // By scene; entries are never dropped.
    std::unordered_map<std::string, TScenePlaces> scenePlaces;
    TScenePlaces& places(const std::string& scene);
    // Room for the scan rows of a model of count objects, valid as long as the context.
    std::span<TModelScan::Row> scanRows(size_t count);
    // Room for size bytes (aligned for a model table's rows), valid as long as the context.
    std::byte* room(size_t size) {
        return static_cast<std::byte*>(modelMemory_.allocate(size, alignof(TMeshRow)));
    }
    // The number of the texture reference ref among those this context met, from 1.
    std::uint32_t referenceNumber(std::string_view ref);
    // Tells this context's numbers from another's, which number references otherwise.
    std::uint64_t numbering() const { return numbering_; }

private:
    static std::uint64_t newNumbering();
    std::string baseDir_;
    std::uint64_t placesMade_ = 0;
    Models::value_type* lastModel_ = nullptr;                 // the one modelAt found last
    decltype(scenePlaces)::value_type* lastPlaces_ = nullptr; // asked last
    TTextTable<std::uint32_t> references_;
    std::uint64_t numbering_;
};

std::string trimSeparators(std::string_view dir);

} // namespace checking
