#include "platform/Codepage.h"

#include <gtest/gtest.h>

namespace cp = platform::codepage;

TEST(Codepage, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string utf8 = cp::cp1252ToUtf8(all);
    EXPECT_EQ(cp::utf8ToCp1252(utf8), all);
}

TEST(Codepage, CharacterTable) {
    struct Case {
        const char* cp1252;
        const char* utf8;
    } cases[] = {
        {"Hangar_01.dds", "Hangar_01.dds"},
        {"\x80", "\xE2\x82\xAC"},         // euro sign
        {"\x8A\x9A", "\xC5\xA0\xC5\xA1"}, // S and s with caron
        {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"}, // undefined bytes
        {"a\xE9roport", "a\xC3\xA9roport"},                                   // aéroport
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp::cp1252ToUtf8(c.cp1252), c.utf8) << c.cp1252;
        EXPECT_EQ(cp::utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    }
}

TEST(Codepage, UnmappableAndMalformedBecomeQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"\xE4\xB8\xAD", "?"},       // a CJK character
        {"\xF0\x9F\x98\x80!", "?!"}, // an emoji
        {"\xC2\x80", "?"},           // U+0080 has no byte: 0x80 is the euro sign
        {"a\xFF"
         "b",
         "a?b"},                 // invalid byte
        {"\xC3", "?"},           // truncated sequence
        {"\xC0\xAF", "??"},      // overlong "/"
        {"\xED\xA0\x80", "???"}, // surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp::utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}
