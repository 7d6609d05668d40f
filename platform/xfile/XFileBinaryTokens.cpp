/*
 * Splits the binary encoding into the same tokens as the text form. Each token starts with a
 * 16-bit number that decides what follows: nothing, a fixed number of bytes, or a 32-bit count and
 * its data. next() turns that into an XToken, and numeric values go straight into the caller's
 * vector instead of the token. All reads share the position p_, and lengths are checked against
 * the remaining bytes before it moves.
 */
#include "platform/xfile/XFileTokens.h"

#include <bit>

namespace platform {

namespace {

// Token numbers of the binary encoding.
enum : std::uint16_t {
    TokName = 1,
    TokString = 2,
    TokInteger = 3,
    TokGuid = 5,
    TokIntegerList = 6,
    TokFloatList = 7,
    TokOpenBrace = 10,
    TokCloseBrace = 11,
    TokComma = 19,
    TokSemicolon = 20,
    TokTemplate = 31,
};

// The parser accepts these only while it skips a template; inside an object or at the top level
// they are an error.
bool isSyntaxToken(std::uint16_t t) {
    return (t >= 12 && t <= 18) || (t >= 40 && t <= 52); // brackets, dot, type keywords, array
}

class BinaryTokenizer : public XTokenizer {
public:
    BinaryTokenizer(std::span<const std::uint8_t> body, int floatBits)
        : s_(body), floatSize_(floatBits / 8) {}

    XToken next(std::vector<double>* numbers) override {
        // The end is valid only on a token boundary; one leftover byte makes read(2) throw.
        if (p_ == s_.size())
            return {XTokenKind::End, {}};
        const std::uint16_t token = std::uint16_t(read(2));
        switch (token) {
        case TokName:
        case TokString: {
            const std::size_t n = read(4);
            need(n);
            std::string text(s_.begin() + p_, s_.begin() + p_ + n);
            p_ += n;
            return {token == TokName ? XTokenKind::Name : XTokenKind::String, std::move(text)};
        }
        case TokInteger: {
            // Taken as unsigned, so FF FF FF FF becomes 4294967295.
            const std::uint32_t v = read(4);
            if (numbers)
                numbers->push_back(v);
            return {XTokenKind::Numbers, {}};
        }
        case TokGuid:
            need(16);
            p_ += 16;
            return {XTokenKind::Guid, {}};
        case TokIntegerList:
        case TokFloatList: {
            const std::size_t count = read(4);
            const std::size_t size = token == TokIntegerList ? 4 : floatSize_;
            // Dividing the remaining bytes avoids overflow in count * size. With 10 bytes left and
            // 4-byte items, 10 / 4 allows 2, so a count of 3 throws.
            if (count > (s_.size() - p_) / size)
                throw XFileError("list runs past the end of the file");
            if (numbers)
                appendList(*numbers, count, token == TokIntegerList);
            // Moves past the list even when the caller passed no vector, so the next token is
            // still found.
            p_ += count * size;
            return {XTokenKind::Numbers, {}};
        }
        case TokOpenBrace:
            return {XTokenKind::OpenBrace, {}};
        case TokCloseBrace:
            return {XTokenKind::CloseBrace, {}};
        case TokComma:
        case TokSemicolon:
            return {XTokenKind::Separator, {}};
        case TokTemplate:
            return {XTokenKind::Template, {}};
        default:
            if (isSyntaxToken(token))
                return {XTokenKind::Other, {}};
            throw XFileError("unknown binary token " + std::to_string(token));
        }
    }

private:
    // p_ never passes the end, so the subtraction cannot wrap, as p_ + n might for a huge n.
    void need(std::size_t n) const {
        if (s_.size() - p_ < n)
            throw XFileError("token runs past the end of the file");
    }

    std::uint32_t read(int size) {
        need(std::size_t(size));
        std::uint32_t v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | s_[p_ + i];
        p_ += std::size_t(size);
        return v;
    }

    // Reads relative to p_ without checking or moving it; next() has already checked the whole
    // list and advances p_ afterwards.
    std::uint64_t at(std::size_t offset, std::size_t size) const {
        std::uint64_t v = 0;
        for (std::size_t i = size; i-- > 0;)
            v = (v << 8) | s_[p_ + offset + i];
        return v;
    }

    // Stored bits are reinterpreted, not converted: 00 00 80 3F is read as 0x3F800000, which is
    // the float 1.0. Widening a float to double keeps its value exactly.
    void appendList(std::vector<double>& out, std::size_t count, bool integers) const {
        out.reserve(out.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            if (integers)
                out.push_back(double(at(4 * i, 4)));
            else if (floatSize_ == 4)
                out.push_back(std::bit_cast<float>(std::uint32_t(at(4 * i, 4))));
            else
                out.push_back(std::bit_cast<double>(at(8 * i, 8)));
        }
    }

    // Only a view: the caller keeps the bytes alive as long as the tokenizer is used.
    std::span<const std::uint8_t> s_;
    std::size_t p_ = 0;
    std::size_t floatSize_;
};

} // namespace

std::unique_ptr<XTokenizer> makeBinaryTokenizer(std::span<const std::uint8_t> body, int floatBits) {
    return std::make_unique<BinaryTokenizer>(body, floatBits);
}

} // namespace platform
