#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace checking {

// The two languages of the checker; anything but the code "FR" counts as English.
enum class Lang { French, English };

Lang langFromCode(std::string_view code);
const char* langCode(Lang lang);

enum class TextId {
#define TEXT(id, fr, en) id,
#include "landscape_checking/core/Texts.def"
#undef TEXT
    Count_
};

constexpr int textCount = static_cast<int>(TextId::Count_);

// The fixed text in the given language (UTF-8).
const char* text(TextId id, Lang lang);
std::string_view textView(TextId id, Lang lang);
// Both forms, for checks of the catalogue itself.
const char* frenchText(TextId id);
const char* englishText(TextId id);
const char* textName(TextId id);

// Replaces "%1".."%9" in order of the arguments; other text is kept as it is, so an argument
// holding "%2" is never expanded again.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args);
// The text of id in lang with its placeholders filled.
std::string text(TextId id, Lang lang, std::initializer_list<std::string_view> args);

// A fixed text with its placeholders found when built: filling it copies the runs between them
// and the arguments, with no search. Fills exactly as fill() does.
struct TTextPattern {
    static constexpr int maxSlots = 8;
    std::string_view text;
    // Where each "%n" starts in text, in order, and n - 1.
    std::array<std::uint16_t, maxSlots> at{};
    std::array<std::uint8_t, maxSlots> arg{};
    int count = 0; // placeholders
};

// Every text split when built; inline, as a check fills a caption for every mesh row.
extern const std::array<TTextPattern, textCount> frenchPatterns, englishPatterns;
inline const TTextPattern& textPattern(TextId id, Lang lang) {
    return (lang == Lang::French ? frenchPatterns : englishPatterns)[static_cast<size_t>(id)];
}

// The length of the pattern's filled text.
inline size_t filledSize(const TTextPattern& p, std::initializer_list<std::string_view> args) {
    size_t size = p.text.size();
    for (int k = 0; k < p.count; ++k)
        if (p.arg[k] < args.size())
            size += args.begin()[p.arg[k]].size() - 2;
    return size;
}

// Writes the filled text at out, which has room for filledSize(p, args) bytes.
void fillTo(char* out, const TTextPattern& p, std::initializer_list<std::string_view> args);

} // namespace checking
