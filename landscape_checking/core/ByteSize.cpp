#include "landscape_checking/core/ByteSize.h"

#include <cmath>

namespace checking {

namespace {

// The "# ###" picture: one blank before the last three digits, none for shorter numbers.
std::string grouped(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    if (digits.size() <= 3)
        return digits;
    const size_t head = digits.size() - 3;
    return digits.substr(0, head) + ' ' + digits.substr(head);
}

std::uint64_t roundedQuotient(std::uint64_t size, std::uint64_t unit) {
    // Halves away from zero, as the picture formatting rounds.
    return (size + unit / 2) / unit;
}

} // namespace

std::string FormatByteSize2(std::uint64_t size, Lang lang) {
    constexpr std::uint64_t kilo = 1024;
    constexpr std::uint64_t mega = 1024 * 1024;
    if (size <= kilo)
        return std::to_string(size) + text(TextId::SizeBytes, lang);
    if (size <= mega)
        return grouped(roundedQuotient(size, kilo)) + text(TextId::SizeKilobytes, lang);
    return grouped(roundedQuotient(size, mega)) + text(TextId::SizeMegabytes, lang);
}

} // namespace checking
