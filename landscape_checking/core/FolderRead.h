#pragma once

#include <cstdint>
#include <string>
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
    bool readable = false;
    std::vector<Entry> entries;
    // The entries' indexes in the order the file searches list names, sorted by the first
    // search of this read: the scopes of a check search the same large folders again and again.
    mutable std::vector<std::uint32_t> searchOrder;
};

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
