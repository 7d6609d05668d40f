/*
 * Splits the text encoding into tokens for the shared parser. next() first skips blanks and
 * comments, then picks the token from a single character; anything that is not punctuation, a
 * string or a GUID goes to word(), which tells numbers, the template keyword and names apart. The
 * helpers share the position p_, and each leaves it just behind what it consumed.
 */
#include "platform/xfile/XFileTokens.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace platform {

namespace {

// Every control character, including a zero byte, counts as a blank.
bool isBlank(std::uint8_t c) {
    return c <= ' ';
}
// strchr also matches the terminating zero of its list, hence the separate test for 0.
bool isSpecial(std::uint8_t c) {
    return c != 0 && std::strchr("{};,\"<>[]()", c) != nullptr;
}

class TextTokenizer : public XTokenizer {
public:
    TextTokenizer(std::span<const std::uint8_t> body, int floatBits)
        : s_(body), singles_(floatBits == 32) {}

    XToken next(std::vector<double>* numbers) override {
        skipBlanksAndComments();
        if (p_ >= s_.size())
            return {XTokenKind::End, {}};
        const std::uint8_t c = s_[p_];
        switch (c) {
        case '{':
            ++p_;
            return {XTokenKind::OpenBrace, {}};
        case '}':
            ++p_;
            return {XTokenKind::CloseBrace, {}};
        case ';':
        case ',':
            ++p_;
            return {XTokenKind::Separator, {}};
        case '"':
            return quoted();
        case '<':
            return guid();
        case '[':
        case ']':
        case '(':
        case ')':
        case '>':
            ++p_;
            return {XTokenKind::Other, {}};
        default:
            return word(numbers);
        }
    }

private:
    void skipBlanksAndComments() {
        while (p_ < s_.size()) {
            const std::uint8_t c = s_[p_];
            if (isBlank(c)) {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/')) {
                // Stops on the line feed, which the outer loop then skips as a blank. A comment
                // may also run to the end of the file.
                while (p_ < s_.size() && s_[p_] != '\n')
                    ++p_;
            } else {
                return;
            }
        }
    }

    // There are no escapes: the string ends at the next quote, and backslashes and line breaks are
    // kept as they are.
    XToken quoted() {
        const std::size_t start = ++p_;
        while (p_ < s_.size() && s_[p_] != '"')
            ++p_;
        if (p_ >= s_.size())
            throw XFileError("unterminated string");
        XToken t{XTokenKind::String, std::string(s_.begin() + start, s_.begin() + p_)};
        ++p_;
        return t;
    }

    // The text between the angle brackets is skipped unchecked.
    XToken guid() {
        while (p_ < s_.size() && s_[p_] != '>')
            ++p_;
        if (p_ >= s_.size())
            throw XFileError("unterminated GUID");
        ++p_;
        return {XTokenKind::Guid, {}};
    }

    // At least one character is always consumed, because next() has already dealt with blanks and
    // every special character; reading `*first` depends on that.
    XToken word(std::vector<double>* numbers) {
        const std::size_t start = p_;
        while (p_ < s_.size() && !isBlank(s_[p_]) && !isSpecial(s_[p_]))
            ++p_;
        const char* first = reinterpret_cast<const char*>(s_.data()) + start;
        const char* last = reinterpret_cast<const char*>(s_.data()) + p_;
        const char lead = *first;
        if ((lead >= '0' && lead <= '9') || lead == '-' || lead == '+' || lead == '.') {
            // from_chars does not accept a leading plus sign.
            const char* from = lead == '+' ? first + 1 : first;
            // Fractions of a 32-bit file are singles, as the binary form stores them; integers
            // stay exact.
            const bool fraction = std::find_if(from, last, [](char ch) {
                                      return ch == '.' || ch == 'e' || ch == 'E';
                                  }) != last;
            double value = 0;
            std::from_chars_result res;
            // In a 32-bit file 0.1 is rounded to the nearest float before it is widened. 16777217
            // has no fraction or exponent and is read as a double, as a float would turn it into
            // 16777216.
            if (fraction && singles_) {
                float f = 0;
                res = std::from_chars(from, last, f);
                value = f;
            } else {
                res = std::from_chars(from, last, value);
            }
            // The whole word has to be a number. For "3DBox" parsing stops after the 3, so the
            // word falls through and becomes a name, as does the "..." in a template's "[...]".
            if (res.ec == std::errc() && res.ptr == last) {
                if (numbers)
                    numbers->push_back(value);
                return {XTokenKind::Numbers, {}};
            }
        }
        std::string text(first, last);
        // Only a bare word gets here, so a quoted "template" stays a string.
        if (text == "template")
            return {XTokenKind::Template, {}};
        return {XTokenKind::Name, std::move(text)};
    }

    // Not a copy; the bytes have to outlive the tokenizer.
    std::span<const std::uint8_t> s_;
    std::size_t p_ = 0;
    bool singles_;
};

} // namespace

std::unique_ptr<XTokenizer> makeTextTokenizer(std::span<const std::uint8_t> body, int floatBits) {
    return std::make_unique<TextTokenizer>(body, floatBits);
}

} // namespace platform
