/*
 * Makes text of mixed encoding valid UTF-8 and returns text that is already valid unchanged.
 */
#include "landscape_checking/core/ReadableText.h"

#include "platform/Codepage.h"

namespace checking {

namespace codepage = platform::codepage;

bool isReadable(std::string_view text) {
    return codepage::isValidUtf8(text);
}

std::string readableText(std::string_view text) {
    if (isReadable(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte only proposes a length; the check below decides. For the bytes E9 20 it
        // proposes 3, the check fails, E9 alone is converted and the space is read afresh.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + length <= text.size() && codepage::isValidUtf8(text.substr(i, length))) {
            out.append(text, i, length);
            i += length;
        } else {
            out += codepage::cp1252ToUtf8(text.substr(i, 1));
            ++i;
        }
    }
    return out;
}

} // namespace checking
