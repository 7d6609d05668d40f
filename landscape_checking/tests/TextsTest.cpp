/*
 * Walks the text ids from 0 to textCount - 1 and checks that both languages have a text, that they
 * use the same placeholders and that the prebuilt form fills like the plain pattern. The ids must
 * therefore run without gaps, and a new text is covered without changing the loops. Two further
 * tests pin the language codes and the replacement rules on fixed inputs.
 */
#include "landscape_checking/core/Texts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace checking;

TEST(Texts, EveryIdHasBothLanguages) {
    std::set<std::string> names;
    for (int i = 0; i < textCount; ++i) {
        const auto id = static_cast<TextId>(i);
        // insert reports false for a name already in the set, so two ids sharing a name fail here.
        EXPECT_TRUE(names.insert(textName(id)).second) << textName(id);
        EXPECT_NE(std::string(frenchText(id)), "") << textName(id);
        EXPECT_NE(std::string(englishText(id)), "") << textName(id);
        EXPECT_EQ(text(id, Lang::French), frenchText(id));
        EXPECT_EQ(text(id, Lang::English), englishText(id));
    }
}

TEST(Texts, PlaceholdersMatchBetweenLanguages) {
    for (int i = 0; i < textCount; ++i) {
        const auto id = static_cast<TextId>(i);
        // Only the presence of each mark is compared, not its position or how often it occurs, so
        // word order may differ between the languages.
        for (char n = '1'; n <= '9'; ++n) {
            const std::string mark{'%', n};
            EXPECT_EQ(std::string(frenchText(id)).find(mark) == std::string::npos,
                      std::string(englishText(id)).find(mark) == std::string::npos)
                << textName(id) << " " << mark;
        }
    }
}

// Only the exact code FR selects French; an unknown or empty code gives English.
TEST(Texts, LanguageCodes) {
    struct Case {
        const char* code;
        Lang lang;
    } cases[] = {{"FR", Lang::French},
                 {"fr", Lang::English},
                 {"EN", Lang::English},
                 {"XX", Lang::English},
                 {"", Lang::English}};
    for (const auto& c : cases)
        EXPECT_EQ(langFromCode(c.code), c.lang) << c.code;
    EXPECT_STREQ(langCode(Lang::French), "FR");
    EXPECT_STREQ(langCode(Lang::English), "EN");
}

// Inserted arguments are not scanned again, so the %2 inside "a%2b" stays. A placeholder without
// an argument is left as written, a repeated one is replaced each time, and a % with no digit
// after it is plain text.
TEST(Texts, FillReplacesPlaceholdersOnce) {
    EXPECT_EQ(fill("File #%1 : %2", {"3", "a%2b"}), "File #3 : a%2b");
    EXPECT_EQ(fill("100% of %1", {"x"}), "100% of x");
    EXPECT_EQ(fill("%1 and %2", {"only"}), "only and %2");
    EXPECT_EQ(fill("%1 or %1%", {"ab"}), "ab or ab%");
    EXPECT_EQ(text(TextId::FileLine, Lang::English, {"3", "/a/b.c3d"}), "\r\nFile #3 : /a/b.c3d");
    EXPECT_EQ(text(TextId::FileLine, Lang::French, {"3", "/a/b.c3d"}),
              "\r\nFichier n°3 : /a/b.c3d");
}

// Every text is split into its placeholders when built; filled from that form it must read as
// fill() makes it from the pattern, however many arguments are given, empty ones and ones
// holding a placeholder too.
TEST(Texts, EveryTextFillsAsItsPattern) {
    // The sets run from no argument to all nine. A default string_view has a null data pointer as
    // well as zero length, which the filling must cope with.
    const std::initializer_list<std::string_view> argSets[] = {
        {},
        {"A"},
        {"", "%1"},
        {"first", std::string_view(), "%2%3"},
        {"1", "22", "333", "4444", "55555", "666666", "7777777", "88888888", "999999999"},
    };
    for (int i = 0; i < textCount; ++i) {
        const auto id = static_cast<TextId>(i);
        for (Lang lang : {Lang::French, Lang::English})
            for (const auto& args : argSets)
                EXPECT_EQ(text(id, lang, args), fill(textView(id, lang), args))
                    << textName(id) << " with " << args.size() << " arguments";
    }
}
