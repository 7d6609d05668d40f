#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "landscape_checking/core/TextBlocks.h"

namespace checking {

struct TUnreadFolders;

// Hashes text however it is held, so maps keyed by strings are searched without making one.
// Inline, one multiply per eight bytes: the keys are paths and references asked about tens of
// thousands of times a check, and the library's hash costs a call and three multiplies a step.
// Not noexcept on purpose: the maps then keep each key's hash beside it, and a search walks a
// bucket comparing hashes rather than hashing and comparing long keys again.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
        constexpr std::uint64_t k = 0x9e3779b97f4a7c15ULL;
        std::uint64_t h = s.size() * k;
        const auto step = [&](std::uint64_t word) {
            h = (h ^ word) * k;
            h ^= h >> 32;
        };
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            step(word);
        }
        if (i < s.size()) {
            std::uint64_t word = 0;
            if (s.size() >= 8) // the last eight bytes, overlapping those already taken
                std::memcpy(&word, s.data() + s.size() - 8, 8);
            else
                for (size_t j = 0; j < s.size(); ++j)
                    word |= std::uint64_t(static_cast<unsigned char>(s[j])) << (8 * j);
            step(word);
        }
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ULL;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

// Values by text, found by the texts' hashes in an open table a power of two long and at most
// half full: a search divides nothing and walks no nodes. Entries are only added until clear();
// a value found stays valid until the next add. With std::string_view keys the table keeps
// views, and the caller the texts they view.
template <class V, class Key = std::string> class TTextTable {
public:
    // The value kept for key, or null.
    V* find(std::string_view key) { return find(key, TTextHash()(key)); }
    V* find(std::string_view key, std::uint64_t hash) {
        if (places_.empty())
            return nullptr;
        const size_t mask = places_.size() - 1;
        for (size_t at = hash & mask; places_[at] != 0; at = (at + 1) & mask) {
            Entry& e = entries_[places_[at] - 1];
            if (e.hash == hash && e.key == key)
                return &e.value;
        }
        return nullptr;
    }
    // Keeps value for key, which the table must not hold yet.
    V& add(std::string_view key, V value) { return add(key, TTextHash()(key), std::move(value)); }
    V& add(std::string_view key, std::uint64_t hash, V value) {
        if (2 * (entries_.size() + 1) > places_.size())
            widen();
        entries_.push_back({hash, Key(key), std::move(value)});
        places_[freePlace(hash)] = static_cast<std::uint32_t>(entries_.size());
        return entries_.back().value;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() {
        entries_.clear();
        places_.clear();
    }

private:
    struct Entry {
        std::uint64_t hash;
        Key key;
        V value;
    };
    size_t freePlace(std::uint64_t hash) const {
        const size_t mask = places_.size() - 1;
        size_t at = hash & mask;
        while (places_[at] != 0)
            at = (at + 1) & mask;
        return at;
    }
    void widen() {
        places_.assign(std::max<size_t>(16, 2 * places_.size()), 0);
        for (size_t i = 0; i < entries_.size(); ++i)
            places_[freePlace(entries_[i].hash)] = static_cast<std::uint32_t>(i + 1);
    }
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> places_; // an entry's index + 1, 0 for a free place
};

// Resolves names the way the simulator's file system sees them: either separator, letter case
// ignored where the exact name is missing. Answers and folder listings are kept until forget(),
// so one check reads each folder once and asks the disk about a found file at most once.
class TFileLookup {
public:
    TFileLookup() = default;
    // The memos asked last are pointed at, not owned.
    TFileLookup(const TFileLookup&) = delete;
    TFileLookup& operator=(const TFileLookup&) = delete;
    std::optional<std::string> resolve(std::string_view path);
    bool exists(std::string_view path) { return resolve(path).has_value(); }
    bool isFile(std::string_view path);
    // The path as the disk spells it when it names a file, else none; valid until forget().
    std::optional<std::string_view> file(std::string_view path);
    bool isDir(std::string_view path);
    // Size in bytes; -1 when missing or not a file.
    std::int64_t size(std::string_view path);
    // The same for the file name inside folder, without keeping the answer: for the many
    // names of a tile set, each asked once.
    std::int64_t sizeIn(std::string_view folder, std::string_view name);
    // A folder that exists but whose names cannot be listed.
    bool unreadableDir(std::string_view path);
    void forget() {
        ++generation_;
        folders_.clear();
        blocks_.clear();
        texts_.clear();
        index_.clear();
        answers_ = 0;
        memos_.clear();
        recent_ = {};
        parent_ = nullptr;
    }
    // Answers a caller worked out from lookups, one table per key, kept and dropped with them.
    using Memo = TTextTable<int>;
    // Moves on at every forget(): what a caller kept from the answers before is stale.
    std::uint64_t generation() const { return generation_; }
    Memo& memo(const std::string& key) {
        // Keys are long, and a model's scan asks the same one or two again and again: the two
        // asked last are compared, not hashed.
        for (Recent& r : recent_)
            if (r.memo && r.key == key)
                return *r.memo;
        std::swap(recent_[0], recent_[1]);
        recent_[0].memo = &memos_[key];
        recent_[0].key = key;
        return *recent_[0].memo;
    }

private:
    struct Listing;
    struct Entry {
        bool found = false;
        // The disk spells the path otherwise than it is kept by: as spelling.
        bool respelled = false;
        std::string spelling;
        bool file = false;
        bool dir = false;
        std::int64_t size = -1; // asked of the disk only when wanted
        bool sized = false;
        const Listing* list = nullptr; // a folder's, once asked
    };
    // What a path asked for resolved to, by the path in its stored form, kept by keep().
    struct Answer {
        std::string_view path;
        Entry entry;
    };
    // The path an answer found, as the disk spells it.
    static std::string_view real(const Answer& a) {
        return a.entry.respelled ? std::string_view(a.entry.spelling) : a.path;
    }
    // The answer for path, the spelling it was found by; found when they are the same.
    static Entry foundAs(const std::string& path, std::optional<std::string> real);
    // One folder read once: each name by its folded form, the first spelling met, its type as
    // the folder gives it (0 when unknown), and whether other spellings of the name exist.
    struct Name {
        std::string spelling;
        std::uint64_t hash = 0; // of the folded name
        unsigned char type = 0;
        bool others = false;
    };
    struct Listing {
        bool readable = false;
        std::vector<Name> names;
        // Each name's index + 1 at the first free place from its hash on, 0 for none; a power
        // of two long. A folder's names are all added at once and never removed.
        std::vector<std::uint32_t> places;
        // The place holding the name folded to folded, or the free one where it would go.
        size_t place(std::string_view folded, std::uint64_t hash) const;
        const Name* find(std::string_view folded, std::uint64_t hash) const;
    };
    // The name of list whose folded form is name's, or null.
    const Name* named(const Listing& list, std::string_view name);
    Answer& entry(std::string_view path);
    Answer& folder(std::string_view path);
    // path ends in a NUL byte past its size, as keep() leaves it.
    Entry locate(std::string_view path);
    Entry byStat(const std::string& path);
    std::optional<std::string> walk(const std::string& path);
    const Listing& listing(std::string_view folder);
    std::unordered_map<std::string, Listing, TTextHash, std::equal_to<>> folders_;
    // A check asks about the same few files many times, and about thousands once. Answers stay
    // in place in blocks until forget(), found by their paths in an open table: a new answer
    // takes no node and no second hash.
    static constexpr size_t blockSize = 256;
    std::vector<std::unique_ptr<Answer[]>> blocks_;
    size_t answers_ = 0;
    TTextTable<Answer*, std::string_view> index_;
    Answer* find(std::string_view path, std::uint64_t hash);
    // path must be kept by keep().
    Answer& add(std::string_view path, Entry e, std::uint64_t hash);
    // The answers' paths lie in blocks until forget(), each followed by a NUL byte so the disk
    // can be asked about it: thousands of paths a check, each allocated and freed alone, cost
    // about as much as finding their answers.
    std::string_view keep(std::string_view path);
    TTextBlocks texts_;
    // The folder the last path located was in: models and their textures are asked about
    // folder by folder.
    Answer* parent_ = nullptr;
    std::string folded_; // a name being looked up in a listing, its storage reused
    std::unordered_map<std::string, Memo> memos_;
    struct Recent {
        std::string key;
        Memo* memo = nullptr;
    };
    std::array<Recent, 2> recent_;
    std::uint64_t generation_ = 0;
};

// Files below folder (found in any letter case) whose extension is one of exts (lower case,
// with the dot), letter case ignored; each folder's files by name, then its sub-folders by
// name. A link to a file counts as the file; a link to a folder below folder is not entered, so
// links up the tree or to the root cannot trap the listing. Named apart from FileSearch's
// findFiles, which orders names otherwise: with both in one translation unit an overload would pick
// by argument types. Folders that cannot be read are noted in unread when given.
std::vector<std::string> listFiles(std::string_view folder, const std::vector<std::string>& exts,
                                   bool recursive, TUnreadFolders* unread = nullptr);
// Sub-folders directly inside folder, by name.
std::vector<std::string> subFolders(std::string_view folder);
// Files directly inside folder (names only), by name.
std::vector<std::string> fileNames(std::string_view folder);

// A name read from a file that would lead outside the folder it is joined to: absolute, with a
// drive letter, or holding a ".." part. Such names are reported missing and never opened.
bool leavesTree(std::string_view name);

// "\" read as "/", doubled separators collapsed.
std::string slashes(std::string_view path);
// The same into out, whose storage is reused; out must not hold path.
void slashesInto(std::string& out, std::string_view path);
// Whether path is already as slashes() leaves it; with ascii, also holds no byte beyond ASCII.
bool singleSlashes(std::string_view path, bool ascii = false);
std::string lowerAscii(std::string_view s);
bool hasExtension(std::string_view path, std::string_view ext);

} // namespace checking
