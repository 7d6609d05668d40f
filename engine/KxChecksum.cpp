#include "engine/KxChecksum.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cmath>

namespace {

constexpr std::uint32_t ByteAddend = 0x3B;
constexpr std::uint32_t SeedAddend = 0x2545F491;
constexpr std::uint32_t Multiplier = 1664525;
constexpr std::uint32_t Increment = 1013904223;

// Used by nothing but the checksum.
std::uint32_t state = 0;

} // namespace

float NextChecksumRandom() {
    state = state * Multiplier + Increment;
    // The top 24 bits fit a single exactly; rounding all 32 could give 1.0.
    return float(state >> 8) / float(1u << 24);
}

std::uint32_t TileChecksum(const void* Data, std::size_t Count, std::int32_t TileIndex) {
    if (Data == nullptr || Count == 0)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(Data);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Count; ++i)
        sum += bytes[i] + ByteAddend;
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
