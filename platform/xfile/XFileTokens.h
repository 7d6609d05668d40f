#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Token streams of the two "xof " encodings, shared by the one parser in XFileParser.cpp.

struct XFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class XTokenKind {
    End,
    Name,
    String,
    Numbers, // one text number, or a binary integer or float list
    OpenBrace,
    CloseBrace,
    Template,
    Guid,
    Separator, // ";" or ","
    Other,     // template syntax: brackets, dots, type keywords
};

struct XToken {
    XTokenKind kind = XTokenKind::End;
    std::string text; // Name, String
};

class XTokenizer {
public:
    virtual ~XTokenizer() = default;
    // Reads the next token; a Numbers token appends its values to `numbers` when not null.
    // Throws XFileError on malformed input.
    virtual XToken next(std::vector<double>* numbers) = 0;
};

std::unique_ptr<XTokenizer> makeTextTokenizer(std::span<const std::uint8_t> body, int floatBits);
std::unique_ptr<XTokenizer> makeBinaryTokenizer(std::span<const std::uint8_t> body, int floatBits);

} // namespace platform
