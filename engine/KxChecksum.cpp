#include "engine/KxChecksum.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t ByteAddend = 0x3B;
constexpr std::uint32_t SeedAddend = 0x2545F491;
constexpr std::uint32_t Multiplier = 1664525;
constexpr std::uint32_t Increment = 1013904223;

// Used by nothing but the checksum.
std::uint32_t state = 0;

// The sum of Count bytes. A tile is a few hundred kilobytes: the sum of absolute differences
// from zero adds sixteen bytes in one instruction where the processor has it.
std::uint64_t ByteSum(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t total = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i first = zero, second = zero;
    for (; i + 32 <= count; i += 32) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + i);
        first = _mm_add_epi64(first, _mm_sad_epu8(_mm_loadu_si128(at), zero));
        second = _mm_add_epi64(second, _mm_sad_epu8(_mm_loadu_si128(at + 1), zero));
    }
    const __m128i both = _mm_add_epi64(first, second);
    total = std::uint64_t(_mm_cvtsi128_si64(both)) +
            std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(both, both)));
#endif
    for (; i < count; ++i)
        total += bytes[i];
    return total;
}

} // namespace

float NextChecksumRandom() {
    state = state * Multiplier + Increment;
    // The top 24 bits fit a single exactly; rounding all 32 could give 1.0.
    return float(state >> 8) / float(1u << 24);
}

std::uint32_t TileChecksum(const void* Data, std::size_t Count, std::int32_t TileIndex) {
    if (Data == nullptr || Count == 0)
        return 0;
    // Every byte adds itself and ByteAddend, modulo 2^32.
    const auto sum = std::uint32_t(ByteSum(static_cast<const std::uint8_t*>(Data), Count) +
                                   std::uint64_t(Count) * ByteAddend);
    state = std::uint32_t(TileIndex) + SeedAddend;
    const double r = NextChecksumRandom();
    // The default rounding mode rounds halves to even.
    return std::uint32_t(std::nearbyint(double(sum) * r));
}

std::string Md5Hex(std::span<const std::uint8_t> Bytes) {
    const QByteArray Digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size())),
        QCryptographicHash::Md5);
    return Digest.toHex().toStdString();
}
