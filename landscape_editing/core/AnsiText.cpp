/*
 * Compares and upper-cases text byte by byte through the platform's Windows-1252 tables; the
 * suffix test cuts the tail and hands it to the equality test.
 */
#include "landscape_editing/core/AnsiText.h"

#include "platform/Codepage.h"

unsigned char AnsiUpper(unsigned char c) {
    return platform::codepage::upperCp1252(c);
}

std::string AnsiUpperCase(std::string_view text) {
    return platform::codepage::upperCp1252(text);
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
    // The size check must come first: for a shorter text the unsigned subtraction would wrap.
    return text.size() >= suffix.size() &&
           AnsiSameText(text.substr(text.size() - suffix.size()), suffix);
}
