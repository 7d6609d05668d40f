#include "landscape_checking/core/Texts.h"

#include <vector>

namespace checking {

namespace {

struct Entry {
    const char* name;
    const char* fr;
    const char* en;
};

constexpr Entry textEntries[] = {
#define TEXT(id, fr, en) {#id, fr, en},
#include "landscape_checking/core/Texts.def"
#undef TEXT
};

static_assert(std::size(textEntries) == static_cast<size_t>(TextId::Count_));

const Entry& entry(TextId id) {
    return textEntries[static_cast<size_t>(id)];
}

} // namespace

Lang langFromCode(std::string_view code) {
    return code == "FR" ? Lang::French : Lang::English;
}

const char* langCode(Lang lang) {
    return lang == Lang::French ? "FR" : "EN";
}

const char* text(TextId id, Lang lang) {
    return lang == Lang::French ? entry(id).fr : entry(id).en;
}

const char* frenchText(TextId id) {
    return entry(id).fr;
}

const char* englishText(TextId id) {
    return entry(id).en;
}

const char* textName(TextId id) {
    return entry(id).name;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> list(args);
    std::string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < list.size()) {
                out += list[n];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string text(TextId id, Lang lang, std::initializer_list<std::string_view> args) {
    return fill(text(id, lang), args);
}

} // namespace checking
