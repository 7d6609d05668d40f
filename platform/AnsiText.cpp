#include "platform/AnsiText.h"

unsigned char AnsiUpper(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    // Latin-1 letters of Windows-1252: 0xE0..0xFE map to 0xC0..0xDE, but for the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A:
        return 0x8A; // s caron
    case 0x9C:
        return 0x8C; // oe
    case 0x9E:
        return 0x8E; // z caron
    case 0xFF:
        return 0x9F; // y diaeresis
    default:
        return c;
    }
}

std::string AnsiUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
    return out;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AnsiUpper(static_cast<unsigned char>(a[i])) !=
            AnsiUpper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool AnsiEndsWithText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           AnsiSameText(text.substr(text.size() - suffix.size()), suffix);
}

namespace {

// Primary weight of a byte: its class first (symbols, digits, letters), then its letter
// without case.
int ansiPrimaryWeight(unsigned char c) {
    const unsigned char upper = AnsiUpper(c);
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

int AnsiCompareStr(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const int wa = ansiPrimaryWeight(static_cast<unsigned char>(a[i]));
        const int wb = ansiPrimaryWeight(static_cast<unsigned char>(b[i]));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Equal but for case: the first letter that differs decides, lower case first.
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) {
            const auto ca = static_cast<unsigned char>(a[i]);
            return AnsiUpper(ca) == ca ? 1 : -1;
        }
    return 0;
}
