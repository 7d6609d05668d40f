#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace checking {

// Bytes told eight at a time, in words of paths and names.
namespace words {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// The zero bytes of word get their high bit set, and no other byte does.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t low7 = ~highs;
    return ~(((word & low7) + low7) | word | low7);
}

// The ASCII capitals of word lowered; no byte of word is beyond ASCII.
constexpr std::uint64_t lowerWord(std::uint64_t word) {
    const std::uint64_t fromA = (word + (0x80 - 'A') * ones) & highs;
    const std::uint64_t pastZ = (word + (0x80 - 'Z' - 1) * ones) & highs;
    return word | ((fromA & ~pastZ) >> 2);
}

} // namespace words

// The one key by which the checker compares paths: both separators folded to "/", doubled
// separators collapsed, no trailing separator, letters case-folded (UTF-8).
std::string pathKey(std::string_view path);
// The same into key, whose storage is reused; key must not hold path.
void pathKeyInto(std::string& key, std::string_view path);
bool samePath(std::string_view a, std::string_view b);

// Joins folder and name with one "/", whatever separators either carries at the seam.
std::string joinPath(std::string_view folder, std::string_view name);
// The same into out, whose storage is reused; out must not hold folder or name.
void joinPathInto(std::string& out, std::string_view folder, std::string_view name);

// A reference read from a file, joined to folder as the simulator's file system reads it:
// leading separators of name dropped, "." and ".." parts resolved without asking the disk.
// Nothing when name has a drive letter or the result would climb above root, a folder that
// holds folder (when it does not, folder itself is the root).
std::optional<std::string> joinWithin(std::string_view root, std::string_view folder,
                                      std::string_view name);
// The same into out, whose storage is reused; false for nothing. out must not hold the others.
bool joinWithinInto(std::string& out, std::string_view root, std::string_view folder,
                    std::string_view name);

// A folder a reference is looked for in, and the folder that lookup may not climb above.
struct TPlace {
    std::string_view root;
    std::string_view folder;
};
// keys := the path key of name joined within each place, in order; a place name would climb
// out of, or with an empty root, adds none.
void placeKeys(std::vector<std::string>& keys, std::string_view name,
               std::initializer_list<TPlace> places);

} // namespace checking
