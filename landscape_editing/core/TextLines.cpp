/*
 * Cuts text into lines without copying, then copies them where the caller needs strings of its
 * own.
 */
#include "landscape_editing/core/TextLines.h"

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            // Skipping the LF makes CR LF one break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // "a\n\nb" gives "a", "" and "b"; a text ending in a break adds nothing here.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string> SplitLines(const TBytes& bytes) {
    const std::vector<std::string_view> views =
        SplitLineViews(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return std::vector<std::string>(views.begin(), views.end());
}
