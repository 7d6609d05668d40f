/*
 * Converts names between Windows-1252 bytes and UTF-8, and folds and orders Windows-1252 names
 * byte by byte without asking the system locale. Both directions of conversion share one table for
 * bytes 0x80 to 0x9F, so the bytes it lists survive a round trip. One strict UTF-8 decoder serves
 * both the conversion back to bytes and the test that decides whether a stored name is UTF-8
 * already. Ordering is built on the case folding, so a change to the folding also moves names in
 * sorted lists. The functions keep no state between calls.
 */
#include "platform/Codepage.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace platform::codepage {

namespace {

// Characters of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are the longest form written, enough for the table's characters; anything above
// 0xFFFF would come out wrong. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

char toByte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The table also holds 0x81, 0x8D, 0x8F, 0x90 and 0x9D as themselves, so these come back
    // unchanged, while U+0080 is not in it and becomes '?'.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

namespace {

// The character of well-formed UTF-8 starting at utf8[i] and its length in bytes; length 0 for
// a malformed one (overlong forms and surrogates included).
std::pair<char32_t, int> decodeUtf8(std::string_view utf8, std::size_t i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80             ? 1
                       : (b & 0xE0) == 0xC0 ? 2
                       : (b & 0xF0) == 0xE0 ? 3
                       : (b & 0xF8) == 0xF0 ? 4
                                            : 0;
    // For length 0 this value is meaningless, but the caller gets length 0 with it and must not
    // use it.
    char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = length > 0 && i + std::size_t(length) <= utf8.size();
    for (int k = 1; valid && k < length; ++k) {
        const auto cont = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
        valid = (cont & 0xC0) == 0x80;
        c = (c << 6) | (cont & 0x3F);
    }
    // Smallest character each length may encode, indexed by length. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kMin[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
        valid = false;
    return {c, valid ? length : 0};
}

} // namespace

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto [c, length] = decodeUtf8(utf8, i);
        if (length == 0) {
            out += '?';
            // Stepping a single byte lets decoding resume at the next good character. A cut-off E2
            // 82 therefore gives two '?', a well-formed character outside the code page just one.
            ++i;
            continue;
        }
        out += toByte(c);
        i += std::size_t(length);
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    // Nearly every name is plain ASCII: eight bytes are told so by one test.
    std::size_t i = 0;
    for (std::uint64_t word; i + 8 <= bytes.size(); i += 8) {
        // Copied because the text need not be aligned for a 64-bit read. On a high bit the loop
        // stops with i still at the start of this word, which is a character boundary since only
        // ASCII was skipped.
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const int length = decodeUtf8(bytes, i).second;
        if (length == 0)
            return false;
        i += std::size_t(length);
    }
    return true;
}

// One malformed sequence makes the whole name count as Windows-1252: a lone E9 becomes C3 A9.
// Bytes C3 A9 are kept as they are, so converting a name twice changes nothing more.
std::string storedNameToUtf8(std::string_view bytes) {
    return isValidUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

unsigned char upperCp1252(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    // Latin-1 letters: 0xE0..0xFE map to 0xC0..0xDE, but for the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A:
        return 0x8A; // s caron
    case 0x9C:
        return 0x8C; // oe
    case 0x9E:
        return 0x8E; // z caron
    // Subtracting 0x20 would give 0xDF, a different letter, hence its own case.
    case 0xFF:
        return 0x9F; // y diaeresis
    default:
        return c;
    }
}

std::string upperCp1252(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(upperCp1252(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// Primary weight of a byte: its class first (symbols, digits, letters), then its letter
// without case.
int cp1252OrderWeight(unsigned char c) {
    const unsigned char upper = upperCp1252(c);
    // Lower-case letters show by changing when folded; capitals, and 0xDF which has no capital
    // here, must be listed.
    const bool letter = upper != c || (c >= 'A' && c <= 'Z') ||
                        (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x8A || c == 0x8C ||
                        c == 0x8E || c == 0x9F;
    if (letter)
        return 0x200 + upper;
    if (c >= '0' && c <= '9')
        return 0x100 + c;
    return c;
}

} // namespace

// Returns 0 only for identical bytes. Length is weighed before case, so "ab" sorts before "ABC";
// "aB" sorts before "Ab" because the first differing byte is lower case in "aB".
int compareCp1252(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const int wa = cp1252OrderWeight(static_cast<unsigned char>(a[i]));
        const int wb = cp1252OrderWeight(static_cast<unsigned char>(b[i]));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Equal but for case: the first letter that differs decides, lower case first.
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) {
            const auto ca = static_cast<unsigned char>(a[i]);
            return upperCp1252(ca) == ca ? 1 : -1;
        }
    return 0;
}

} // namespace platform::codepage
