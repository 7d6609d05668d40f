/*
 * Runs SplitLines over one table of byte strings with CR LF, lone LF and lone CR breaks; a final
 * break ends the last line without adding an empty one.
 */
#include "landscape_editing/core/TextLines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLines, LineBreaksOfEveryKind) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\xe9t\xe9\n", {"\xe9t\xe9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(TBytes(c.text.begin(), c.text.end())), c.lines) << c.text;
}

} // namespace
