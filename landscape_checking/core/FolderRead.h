#pragma once

#include "landscape_checking/core/PathKey.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace checking {

// One read of a folder: its entries but "." and "..", in the order the disk gives them, each
// with the type the folder gives it (a dirent type, DT_UNKNOWN when it gives none).
struct TFolderRead {
    struct Entry {
        std::string name;
        unsigned char type = 0;
    };
    // An entry as a listing takes it: its type as that listing resolves it, and what its name
    // is matched by.
    struct Listed {
        std::uint32_t index = 0; // into entries
        unsigned char type = 0;
        // The size of the extension from the name's last "." (255 for any longer), and whether
        // it is plain ASCII.
        std::uint8_t extSize = 0;
        bool asciiExt = false;
        // The name's last eight bytes (all of a shorter one) as foldedTail gives them.
        std::uint64_t tail = 0;
    };
    // The files and folders of a read, sorted the way one kind of listing orders them.
    struct Listing {
        bool built = false;
        std::vector<Listed> files;
        std::vector<std::uint32_t> folders; // indexes into entries
    };
    bool readable = false;
    int error = 0; // why the folder could not be read (an errno value), 0 when it was
    std::vector<Entry> entries;
    // Worked out by the first listing of this read that needs them: the scopes of a check list
    // the same large folders again and again, each time in one of two orders.
    mutable Listing search; // the file searches': letter case ignored, links to folders not entered
    mutable Listing followed; // the lookup's listings': by bytes, links taken for what they lead to
};

namespace words {

// Up to eight bytes of s from at, the first in the lowest eight bits as memory holds them, the
// rest zero.
inline std::uint64_t loadPart(std::string_view s, size_t at) {
    unsigned char bytes[8] = {};
    if (at < s.size())
        std::memcpy(bytes, s.data() + at, std::min<size_t>(8, s.size() - at));
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The ASCII capitals of word lowered, whatever its other bytes.
inline std::uint64_t foldWord(std::uint64_t word) {
    if ((word & highs) == 0)
        return lowerWord(word);
    std::uint64_t folded = 0;
    for (int j = 0; j < 64; j += 8) {
        std::uint64_t c = (word >> j) & 0xff;
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        folded |= c << j;
    }
    return folded;
}

} // namespace words

// The last eight bytes of s (all of a shorter one), ASCII capitals lowered, the last byte in the
// lowest eight bits: a name is told to end in an extension of up to eight bytes by one compare.
inline std::uint64_t foldedTail(std::string_view s) {
    // Loaded so that the last byte is the highest, then turned about.
    if (s.empty())
        return 0;
    const std::uint64_t word = s.size() >= 8 ? words::loadPart(s, s.size() - 8)
                                             : words::loadPart(s, 0) << (8 * (8 - s.size()));
    return __builtin_bswap64(words::foldWord(word));
}

// Eight bytes of a name from at, big-endian and zero-padded, ASCII capitals lowered when fold:
// two names whose words differ compare as the words do, names holding no zero byte. Sorts
// compare these first, taken once per name, not the names' bytes at every step.
inline std::uint64_t nameWord(std::string_view name, size_t at, bool fold) {
    const std::uint64_t word = words::loadPart(name, at);
    return __builtin_bswap64(fold ? words::foldWord(word) : word);
}

// An extension of one to eight bytes, ready to be matched against names' tails.
struct TTailMatch {
    explicit TTailMatch(std::string_view ext)
        : size(ext.size()), tail(foldedTail(ext)),
          mask(ext.size() >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * ext.size())) - 1) {}
    // Whether a name of nameSize bytes with this tail ends in the extension, ASCII letter case
    // ignored; only for extensions of one to eight bytes.
    constexpr bool ends(std::uint64_t nameTail, size_t nameSize) const {
        return nameSize >= size && (nameTail & mask) == tail;
    }
    size_t size;
    std::uint64_t tail;
    std::uint64_t mask;
};

// Folders a listing met but could not read, in the order met: the listing's counts leave out
// what they hold, so the report says so.
struct TUnreadFolders {
    std::vector<std::string> unreadable;
    std::vector<std::string> tooDeep; // paths longer than the system can open
    bool empty() const { return unreadable.empty() && tooDeep.empty(); }
};
// Whether folder is a folder whose entries cannot be listed or opened (no permission).
bool folderUnreadable(const std::string& folder);

// Notes folder in out (when given) when read could not be made.
void noteUnread(const std::string& folder, const TFolderRead& read, TUnreadFolders* out);

// The folder read from the disk, or as it was read before while a TFolderReads is open on this
// thread. The answer stays valid until the next call.
const TFolderRead& readFolder(const std::string& folder);

// While one is open, each folder is read from the disk once: the scopes of a check list the
// same large folders several times, and nothing is written under them while it runs.
class TFolderReads {
public:
    TFolderReads();
    ~TFolderReads();
    TFolderReads(const TFolderReads&) = delete;
    TFolderReads& operator=(const TFolderReads&) = delete;

private:
    friend const TFolderRead& readFolder(const std::string& folder);
    TFolderReads* outer_;
    std::unordered_map<std::string, TFolderRead> reads_;
};

} // namespace checking
