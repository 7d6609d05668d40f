#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The per-tile checksum of the landscape hash lists. Its constants are part of the hash
// list format: every writer and reader of those lists must share them.

// A 32-bit value of Count bytes at Data for tile TileIndex; 0 for no bytes.
std::uint32_t TileChecksum(const void* Data, std::size_t Count, std::int32_t TileIndex);

// One step of the checksum's own generator: a value in [0, 1).
float NextChecksumRandom();

// The MD5 digest (RFC 1321) of Bytes as 32 lower-case hexadecimal digits: the autogen model hash
// list and the plane data file's integrity trailer.
std::string Md5Hex(std::span<const std::uint8_t> Bytes);
