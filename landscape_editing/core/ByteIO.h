/*
 * Moves fixed-size fields between record bytes and values by memcpy, so p needs no alignment but
 * must span sizeof(T) bytes.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Little-endian fields of the landscape's binary records.
static_assert(std::endian::native == std::endian::little, "the file layouts are little-endian");

template <typename T> T GetLE(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void PutLE(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
