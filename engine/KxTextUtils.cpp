/*
 * Looks up paths and file sizes through the platform layer, and reads fields and angles out of
 * text. The parsers report bad input through their return value: an empty string or -999.
 */
#include "engine/KxTextUtils.h"

#include "platform/Paths.h"

std::string ExtractPathPart(std::string_view FileName) {
    return platform::paths::extractFilePath(FileName);
}

// A result of 0 does not tell a missing file from an empty one.
std::int64_t GetFileSize64(const std::string& FileName) {
    // Names come from files written on Windows: found in any letter case.
    return std::int64_t(platform::paths::fileSize(FileName).value_or(0));
}

namespace {

std::string_view trimmed(std::string_view s) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from comparing as negative and being
    // trimmed.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A group of decimal digits; -1 when any character is not one.
int digits(std::string_view s) {
    // There is no overflow check, so groups must stay short; ParseLatLonText passes two or three
    // digits.
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

std::string GetCSVField(std::string_view Line, int N) {
    std::string field;
    int current = 1;
    bool quoted = false;
    for (char c : Line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            if (current == N)
                break;
            ++current;
        } else if (current == N) {
            field += c;
        }
    }
    // The break above leaves current at N, so a difference means too few fields or an N below 1.
    if (current != N)
        return {};
    return std::string(trimmed(field));
}

double ParseLatLonText(std::string_view Text) {
    constexpr double Invalid = -999;
    if (Text.size() != 12 && Text.size() != 13)
        return Invalid;
    // Thirteen characters give d = 3, so minutes start at 4, seconds at 7 and hundredths at 10.
    const std::size_t d = Text.size() - 10; // width of the degrees group
    const int deg = digits(Text.substr(0, d));
    const int min = digits(Text.substr(d + 1, 2));
    const int sec = digits(Text.substr(d + 4, 2));
    const int hundredths = digits(Text.substr(d + 7, 2));
    if (deg < 0 || min < 0 || sec < 0 || hundredths < 0)
        return Invalid;
    const double value = deg + min / 60.0 + sec / 3600.0 + hundredths / 360000.0;
    const char hemisphere = Text.back();
    // The sign goes on the whole sum, so 47 degrees 30 minutes west is -47.5, not -46.5.
    return hemisphere == 'S' || hemisphere == 'W' ? -value : value;
}
