/*
 * Builds complete file images in memory, so tests need no files on disk. Text goes in through
 * bytesOf, while BinaryX writes a header and then appends tokens through chained calls. compress
 * turns either kind into its packed form. Balance and grammar are not checked, which lets tests
 * build malformed input with the same calls.
 */
#pragma once

// Builders of "xof " file images for the reader's tests.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace xfile_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Low byte first, whatever the host's byte order: putLE(b, 0x1234, 2) appends 34 12. Bytes of v
// above size are dropped.
inline void putLE(Bytes& b, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}

// Token writer for the binary encoding.
class BinaryX {
public:
    // Both strings must have four characters, so that the header is 16 bytes long as compress
    // expects. Only "0064" makes floats() write 8-byte numbers.
    explicit BinaryX(std::string_view floatSize = "0032", std::string_view version = "0303")
        : float64_(floatSize == "0064") {
        b_ = bytesOf("xof " + std::string(version) + "bin " + std::string(floatSize));
    }
    BinaryX& token(std::uint16_t t) {
        putLE(b_, t, 2);
        return *this;
    }
    BinaryX& name(std::string_view s) { return token(1).counted(s); }
    BinaryX& str(std::string_view s) { return token(2).counted(s).token(20); }
    BinaryX& integer(std::uint32_t v) {
        token(3);
        putLE(b_, v, 4);
        return *this;
    }
    BinaryX& guid() {
        token(5);
        b_.insert(b_.end(), 16, 0xab);
        return *this;
    }
    BinaryX& ints(std::initializer_list<std::uint32_t> v) {
        token(6);
        putLE(b_, v.size(), 4);
        for (auto x : v)
            putLE(b_, x, 4);
        return *this;
    }
    BinaryX& floats(std::initializer_list<double> v) {
        token(7);
        // The count is in numbers, not bytes, so it is the same for both float widths.
        putLE(b_, v.size(), 4);
        for (double x : v) {
            if (float64_)
                putLE(b_, std::bit_cast<std::uint64_t>(x), 8);
            else
                putLE(b_, std::bit_cast<std::uint32_t>(float(x)), 4);
        }
        return *this;
    }
    BinaryX& open() { return token(10); }
    BinaryX& close() { return token(11); }
    BinaryX& semicolon() { return token(20); }
    const Bytes& bytes() const { return b_; }

private:
    BinaryX& counted(std::string_view s) {
        putLE(b_, s.size(), 4);
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }
    Bytes b_;
    bool float64_;
};

// MSZIP form of a plain file image: its body cut in blocks of `blockSize`, each deflated with
// the previous block as dictionary.
inline Bytes compress(const Bytes& plain, std::size_t blockSize = 32768) {
    // The header stays unpacked, so plain must hold at least 16 bytes.
    Bytes out(plain.begin(), plain.begin() + 16);
    const bool text = std::string_view(reinterpret_cast<const char*>(&plain[8]), 4) == "txt ";
    std::copy_n(text ? "tzip" : "bzip", 4, out.begin() + 8);
    // The stated size is that of the whole plain file, header included.
    putLE(out, plain.size(), 4);
    for (std::size_t at = 16; at < plain.size(); at += blockSize) {
        const std::size_t n = std::min(blockSize, plain.size() - at);
        z_stream z{};
        // Negative window bits give raw deflate data without the zlib header and checksum.
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // Only the last block can be short, so the previous one starts exactly blockSize back.
        // Each block has a fresh stream, and the dictionary must be set before deflating.
        if (at > 16)
            deflateSetDictionary(&z, &plain[at - blockSize], uInt(blockSize));
        // Room for the worst case, so that one deflate call with Z_FINISH completes the block.
        Bytes packed(deflateBound(&z, uLong(n)) + 16);
        z.next_in = const_cast<Bytef*>(&plain[at]);
        z.avail_in = uInt(n);
        z.next_out = packed.data();
        z.avail_out = uInt(packed.size());
        deflate(&z, Z_FINISH);
        packed.resize(z.total_out);
        deflateEnd(&z);
        putLE(out, n, 2);
        // The packed length includes the two bytes "CK".
        putLE(out, packed.size() + 2, 2);
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

} // namespace xfile_test
