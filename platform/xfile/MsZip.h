#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// MSZIP body of a compressed "xof " file: a 32-bit size of the whole uncompressed file, then
// blocks of (16-bit uncompressed size, 16-bit stored size, "CK", raw deflate). Every block is
// inflated with the previous block's output as its dictionary.
struct MsZipResult {
    std::vector<std::uint8_t> data;
    std::string error; // empty on success
};

// `body` starts after the 16-byte file header; `headerSize` is counted in the stored total.
MsZipResult inflateMsZip(std::span<const std::uint8_t> body, std::size_t headerSize);

} // namespace platform
