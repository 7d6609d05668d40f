/*
 * Folds letter case with plain range tests instead of the locale's tables, so the result is the
 * same under every locale and bytes outside A-Z and a-z pass through unchanged.
 */
#include "platform/SameText.h"

#include <algorithm>

namespace platform {

namespace {
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
} // namespace

bool sameText(std::string_view a, std::string_view b) {
    // The sizes must be compared first: std::equal takes its length from a and would read past the
    // end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), lower);
    return r;
}

std::string upperAscii(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), upper);
    return r;
}

} // namespace platform
