/*
 * Text, hexadecimal and file helpers that keep no state between calls. Both hexadecimal readers go
 * through parseDollarHex and throw on bad digits, while the file helpers signal failure through
 * their return value. CopyFileByStream holds the whole source in memory before it opens the
 * target.
 */
#include "landscape_checking/core/SmallRoutines.h"

#include "platform/FileRead.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace checking {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void invalidInteger(std::string_view h) {
    throw std::invalid_argument("\"" + std::string(h) + "\" is an invalid integer");
}

// Like the toolkit's conversion of "$<hex>": up to eight digits, wrapping into 32 bits.
std::int32_t parseDollarHex(std::string_view original, std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        invalidInteger(original);
    // Eight digits fill exactly 32 bits, so no digit is lost; FFFFFFFF comes back as -1.
    std::uint32_t value = 0;
    for (char c : digits) {
        const int v = hexValue(c);
        if (v < 0)
            invalidInteger(original);
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

// A count running past the end is cut there: SafeCopy("abc", 2, 10) gives "bc". The start is
// tested first because substr throws when it lies beyond the end.
std::string SafeCopy(std::string_view s, int start, int count) {
    if (start <= 0 || static_cast<size_t>(start) > s.size() || count <= 0)
        return {};
    return std::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

std::string ByteToHex(std::uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 0x0F]};
}

std::int32_t HexToInt(std::string_view h) {
    if (h.empty())
        invalidInteger(h);
    if (h.front() == '$')
        return parseDollarHex(h, h.substr(1));
    // The prefix is added for the error message only, so "XY" is reported as "$XY".
    return parseDollarHex("$" + std::string(h), h);
}

// "41424" gives "AB", the last digit being dropped. A pair starting with "$" counts as one digit,
// so "$A" gives the byte 10.
std::string HexToText(std::string_view h) {
    std::string out;
    out.reserve(h.size() / 2);
    for (size_t k = 0; k + 1 < h.size(); k += 2) {
        const std::string_view pair = h.substr(k, 2);
        const std::string_view digits = pair.front() == '$' ? pair.substr(1) : pair;
        out += static_cast<char>(parseDollarHex("$" + std::string(digits), digits) & 0xFF);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (platform::readRegularFile(path, bytes) != platform::ReadOutcome::Read)
        return std::nullopt;
    return bytes;
}

bool CopyFileByStream(const std::string& source, const std::string& target) {
    auto fail = [&] {
        std::remove(target.c_str());
        return false;
    };
    const auto bytes = ReadWholeFile(source);
    if (!bytes)
        return fail();
    // Never write through a link someone left at the target's name.
    struct stat existing {};
    // lstat looks at the link itself, where stat would follow it and see a regular file. Removing
    // the name then leaves the file it points to untouched.
    if (lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        std::remove(target.c_str());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return fail();
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the test after it
    // also catches an earlier failed write.
    out.close();
    if (!out)
        return fail();
    return true;
}

bool LooksLikeTileName(std::string_view name) {
    return name.size() > 4 && name[0] == 't' && isDigit(name[1]) && isDigit(name[2]) &&
           isDigit(name[3]);
}

std::string ExtractNameAfterSlash(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace checking
