/*
 * Turns text ids into French or English wording and fills their numbered placeholders. Texts.def
 * expands into one constant table indexed by TextId, and every text in it is split at its
 * placeholders during the build. The text() overload with arguments takes such a pattern, sizes
 * the string with filledSize and lets fillTo write into it, while fill() searches a pattern given
 * at run time.
 */
#include "landscape_checking/core/Texts.h"

#include <cstring>

namespace checking {

namespace {

// Lengths known when built: a check fills tens of thousands of texts.
struct Entry {
    const char* name;
    std::string_view fr;
    std::string_view en;
};

// The enum in the header expands the same Texts.def, so entry i is the text whose TextId has the
// value i.
constexpr Entry textEntries[] = {
#define TEXT(id, fr, en) {#id, fr, en},
#include "landscape_checking/core/Texts.def"
#undef TEXT
};

static_assert(std::size(textEntries) == static_cast<size_t>(TextId::Count_));

const Entry& entry(TextId id) {
    return textEntries[static_cast<size_t>(id)];
}

// Placeholders as fill() finds them: a '%' followed by 1..9, scanning on after each one.
consteval TTextPattern parse(std::string_view text) {
    TTextPattern p{text};
    // Places are stored in 16 bits. A throw reached in a consteval function stops the build, so an
    // oversized text never gets as far as running.
    if (text.size() > 0xFFFF)
        throw "a text too long for TTextPattern's places";
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%' || text[i + 1] < '1' || text[i + 1] > '9')
            continue;
        if (p.count == TTextPattern::maxSlots)
            throw "more placeholders than TTextPattern holds";
        p.at[static_cast<size_t>(p.count)] = static_cast<std::uint16_t>(i);
        // A "%3" at offset 5 is stored as at 5 and arg 2.
        p.arg[static_cast<size_t>(p.count)] = static_cast<std::uint8_t>(text[i + 1] - '1');
        ++p.count;
        ++i;
    }
    return p;
}

template <std::string_view Entry::*Form> consteval std::array<TTextPattern, textCount> parseAll() {
    std::array<TTextPattern, textCount> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = parse(textEntries[i].*Form);
    return out;
}

} // namespace

Lang langFromCode(std::string_view code) {
    return code == "FR" ? Lang::French : Lang::English;
}

const char* langCode(Lang lang) {
    return lang == Lang::French ? "FR" : "EN";
}

std::string_view textView(TextId id, Lang lang) {
    return lang == Lang::French ? entry(id).fr : entry(id).en;
}

// Usable as a C string only while each table entry views its literal up to the terminating null.
const char* text(TextId id, Lang lang) {
    return textView(id, lang).data();
}

const char* frenchText(TextId id) {
    return entry(id).fr.data();
}

const char* englishText(TextId id) {
    return entry(id).en.data();
}

const char* textName(TextId id) {
    return entry(id).name;
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    size_t size = pattern.size();
    for (std::string_view a : args)
        size += a.size();
    std::string out;
    out.reserve(size);
    size_t done = 0; // pattern before done is in out
    for (size_t i = pattern.find('%'); i != std::string_view::npos && i + 1 < pattern.size();
         i = pattern.find('%', i + 1)) {
        const char d = pattern[i + 1];
        const size_t n = static_cast<size_t>(d - '1');
        // A placeholder without an argument stays as text: "%1 of %2" filled with only "a" gives
        // "a of %2". The search resumes at the next character, so "%%1" still finds its second
        // "%".
        if (d < '1' || d > '9' || n >= args.size())
            continue;
        out.append(pattern.substr(done, i - done));
        out.append(args.begin()[n]);
        done = i + 2;
        ++i;
    }
    out.append(pattern.substr(done));
    return out;
}

// The extern declaration in the header gives these arrays external linkage, which constexpr alone
// would not.
constexpr std::array<TTextPattern, textCount> frenchPatterns = parseAll<&Entry::fr>();
constexpr std::array<TTextPattern, textCount> englishPatterns = parseAll<&Entry::en>();

namespace {

// An empty argument may have no storage at all.
char* put(char* out, const char* from, size_t size) {
    if (size > 0)
        std::memcpy(out, from, size);
    return out + size;
}

} // namespace

// For "a%1b" and "xyz" it writes "a", "xyz" and "b", five bytes and no terminating null. It must
// skip the same placeholders as filledSize, or the text would not match the room reserved for it.
void fillTo(char* out, const TTextPattern& p, std::initializer_list<std::string_view> args) {
    const char* const text = p.text.data();
    size_t done = 0; // text before done is written
    for (int k = 0; k < p.count; ++k) {
        if (p.arg[k] >= args.size())
            continue; // kept as it stands
        const size_t at = p.at[k];
        out = put(out, text + done, at - done);
        const std::string_view a = args.begin()[p.arg[k]];
        out = put(out, a.data(), a.size());
        done = at + 2;
    }
    put(out, text + done, p.text.size() - done);
}

std::string text(TextId id, Lang lang, std::initializer_list<std::string_view> args) {
    const TTextPattern& p = textPattern(id, lang);
    std::string out(filledSize(p, args), '\0');
    fillTo(out.data(), p, args);
    return out;
}

} // namespace checking
