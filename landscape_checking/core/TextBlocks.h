#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace checking {

// Texts stored one after another in large blocks: a check's tens of thousands of captions, paths
// and keys cost a few dozen allocations. A text stays where it was put until clear().
class TTextBlocks {
public:
    std::string_view add(std::string_view text) {
        if (text.empty())
            return {};
        std::memcpy(room(text.size()), text.data(), text.size());
        return take(text.size());
    }
    // Room for size bytes (size > 0), written there before take(size) keeps them.
    char* room(std::size_t size) {
        if (size > room_)
            addBlock(size);
        return blocks_.back().get() + used_;
    }
    std::string_view take(std::size_t size) {
        if (size == 0)
            return {};
        const char* const at = blocks_.back().get() + used_;
        used_ += size;
        room_ -= size;
        return {at, size};
    }
    void clear();

private:
    // Out of line: room() is inlined into every caption and path written.
    void addBlock(std::size_t size);

    static constexpr std::size_t blockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0, room_ = 0; // of the last block
};

} // namespace checking
