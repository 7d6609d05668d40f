/*
 * Opens a new last block when a text does not fit, giving up the room left in the old one.
 */
#include "landscape_checking/core/TextBlocks.h"

#include <algorithm>

namespace checking {

void TTextBlocks::addBlock(std::size_t size) {
    room_ = std::max(blockSize, size);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
    used_ = 0;
}

void TTextBlocks::clear() {
    blocks_.clear();
    used_ = room_ = 0;
}

} // namespace checking
