#include "landscape_editing/core/AnsiText.h"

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
