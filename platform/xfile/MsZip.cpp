/*
 * Unpacks an MSZIP body into one buffer and checks it against the total stored at its front.
 * inflateMsZip walks the block headers and hands each payload to a single RawInflater, which
 * writes directly into the growing result. The end of the result so far serves as the dictionary
 * for the next block, so blocks have to be handled in file order. Any failed check returns empty
 * data with an error text.
 */
#include "platform/xfile/MsZip.h"

#include <algorithm>

#include <zlib.h>

namespace platform {

namespace {

// Lowest byte first: 34 12 gives 0x1234. Callers check beforehand that `size` bytes exist at `at`.
std::uint32_t readLE(std::span<const std::uint8_t> b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}

class RawInflater {
public:
    // Negative window bits tell zlib to expect raw deflate, with no zlib header or checksum.
    RawInflater() { ok_ = inflateInit2(&s_, -MAX_WBITS) == Z_OK; }
    ~RawInflater() {
        if (ok_)
            inflateEnd(&s_);
    }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // Inflates one whole deflate stream into exactly `out.size()` bytes.
    bool block(std::span<const std::uint8_t> in, std::span<const std::uint8_t> dictionary,
               std::span<std::uint8_t> out) {
        // The reset also forgets the window of the last block, so the dictionary has to be set
        // after it.
        if (!ok_ || inflateReset(&s_) != Z_OK)
            return false;
        if (!dictionary.empty() &&
            inflateSetDictionary(&s_, dictionary.data(), uInt(dictionary.size())) != Z_OK)
            return false;
        s_.next_in = const_cast<Bytef*>(in.data());
        s_.avail_in = uInt(in.size());
        s_.next_out = out.data();
        s_.avail_out = uInt(out.size());
        int rc = inflate(&s_, Z_FINISH);
        return rc == Z_STREAM_END && s_.avail_out == 0;
    }

private:
    z_stream s_{};
    bool ok_ = false;
};

} // namespace

MsZipResult inflateMsZip(std::span<const std::uint8_t> body, std::size_t headerSize) {
    MsZipResult r;
    if (body.size() < 4)
        return {{}, "compressed file too short"};
    const std::size_t total = readLE(body, 0, 4);
    // Keeps the unsigned subtraction below from wrapping; a total of 1016 with a 16-byte header
    // leaves 1000.
    if (total < headerSize)
        return {{}, "compressed file has a bad size"};
    const std::size_t expected = total - headerSize;
    // Never trust the stored size for the allocation: deflate cannot expand by more than ~1032.
    r.data.reserve(std::min(expected, body.size() * 1032));
    RawInflater inflater;
    std::size_t pos = 4;
    std::size_t previous = 0; // start of the previous block's output
    while (pos < body.size()) {
        if (body.size() - pos < 4)
            return {{}, "compressed block header truncated"};
        const std::size_t plain = readLE(body, pos, 2);
        const std::size_t stored = readLE(body, pos + 2, 2);
        pos += 4;
        // The stored size includes the two signature bytes, so below 2 `stored - 2` would wrap.
        if (stored < 2 || body.size() - pos < stored)
            return {{}, "compressed block truncated"};
        if (body[pos] != 'C' || body[pos + 1] != 'K')
            return {{}, "compressed block without its CK signature"};
        if (r.data.size() + plain > expected)
            return {{}, "compressed blocks exceed the stated size"};
        const std::size_t start = r.data.size();
        r.data.resize(start + plain);
        // Both spans are taken after the resize, which may move the buffer. With blocks of 32768
        // and 7232 bytes, the second has start 32768 and previous 0, so its dictionary is the
        // whole first block.
        std::span<const std::uint8_t> dictionary(r.data.data() + previous, start - previous);
        if (!inflater.block(body.subspan(pos + 2, stored - 2), dictionary,
                            std::span(r.data).subspan(start, plain)))
            return {{}, "compressed block is corrupt"};
        previous = start;
        pos += stored;
    }
    if (r.data.size() != expected)
        return {{}, "compressed blocks do not add up to the stated size"};
    return r;
}

} // namespace platform
