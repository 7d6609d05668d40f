/*
 * Checks the 16-byte header, unpacks the body if needed, and builds the object tree from a text or
 * binary token stream. Parser works by recursive descent with one token at a time and never steps
 * back, so each method relies on its caller having consumed the token that led to it. References
 * are kept as names while parsing and are tied to objects in a second pass, because they may name
 * something that comes later. Errors inside the token stream or grammar travel as XFileError and
 * become an error result in parseXFile.
 */
#include "platform/xfile/MsZip.h"
#include "platform/xfile/XFile.h"
#include "platform/xfile/XFileTokens.h"

#include <string_view>
#include <unordered_map>

namespace platform {

namespace {

constexpr std::size_t HeaderSize = 16;
// The top level is depth 0, so depth 128 is still accepted and 129 throws. The limit bounds the
// recursion of object() and with it the stack use.
constexpr int MaxDepth = 128; // deeper nesting is hostile input, not a model

class Parser {
public:
    explicit Parser(XTokenizer& tokens) : tokens_(tokens) {}

    // A name at the top level is the type of a new object. No vector is passed to next(), since a
    // number here is an error anyway.
    std::vector<std::unique_ptr<XObject>> file() {
        std::vector<std::unique_ptr<XObject>> objects;
        for (;;) {
            XToken t = tokens_.next(nullptr);
            switch (t.kind) {
            case XTokenKind::End:
                return objects;
            case XTokenKind::Template:
                skipTemplate();
                break;
            case XTokenKind::Name:
                objects.push_back(object(std::move(t.text), 0));
                break;
            case XTokenKind::OpenBrace:
                reference(); // a stray reference at the top has nothing to attach to
                break;
            case XTokenKind::Separator:
                break;
            default:
                throw XFileError("unexpected token at the top level");
            }
        }
    }

private:
    // Called after the template keyword. Everything up to the brace that closes the first opened
    // one is dropped, including names, GUIDs and brackets, so the template's content is not
    // checked.
    void skipTemplate() {
        int depth = 0;
        for (;;) {
            XToken t = tokens_.next(nullptr);
            if (t.kind == XTokenKind::End)
                throw XFileError("unterminated template");
            if (t.kind == XTokenKind::OpenBrace)
                ++depth;
            else if (t.kind == XTokenKind::CloseBrace && --depth <= 0)
                return;
        }
    }

    // After the type name: [name] "{" data and children "}".
    std::unique_ptr<XObject> object(std::string type, int depth) {
        if (depth > MaxDepth)
            throw XFileError("objects nested too deeply");
        auto obj = std::make_unique<XObject>();
        obj->type = std::move(type);
        XToken t = tokens_.next(nullptr);
        if (t.kind == XTokenKind::Name) {
            obj->name = std::move(t.text);
            t = tokens_.next(nullptr);
        }
        if (t.kind != XTokenKind::OpenBrace)
            throw XFileError("expected \"{\" after object " + obj->type);
        for (;;) {
            // Numbers land in this object's own list as they are read. A child passes its own
            // vector, so its values never mix with those of its parent, whose list simply
            // continues after the child's closing brace.
            t = tokens_.next(&obj->numbers);
            switch (t.kind) {
            case XTokenKind::CloseBrace:
                return obj;
            case XTokenKind::End:
                throw XFileError("unterminated object " + obj->type);
            case XTokenKind::String:
                obj->strings.push_back(std::move(t.text));
                break;
            // A bare name within the data can only be the type of a nested object, whose own name
            // and opening brace object() reads next.
            case XTokenKind::Name: {
                XChild child;
                child.object = object(std::move(t.text), depth + 1);
                obj->children.push_back(std::move(child));
                break;
            }
            // A brace without a type before it opens a reference. The child keeps a null `object`,
            // which is what marks it as a reference.
            case XTokenKind::OpenBrace: {
                XChild child;
                child.reference = reference();
                obj->children.push_back(std::move(child));
                break;
            }
            case XTokenKind::Numbers:
            case XTokenKind::Separator:
            case XTokenKind::Guid:
                break;
            default:
                throw XFileError("unexpected token in object " + obj->type);
            }
        }
    }

    // After "{": name and/or GUID, then "}".
    std::string reference() {
        std::string name;
        for (;;) {
            XToken t = tokens_.next(nullptr);
            if (t.kind == XTokenKind::CloseBrace)
                return name;
            if (t.kind == XTokenKind::Name && name.empty())
                name = std::move(t.text);
            else if (t.kind != XTokenKind::Guid)
                throw XFileError("malformed reference");
        }
    }

    XTokenizer& tokens_;
};

// References name an object anywhere in the file; a top-level object wins over a nested one
// of the same name, and the first of equals wins.
void resolveReferences(XDocument& doc) {
    // The keys are views of the objects' own name strings, so names must not change while the map
    // is in use.
    std::unordered_map<std::string_view, const XObject*> byName;
    std::vector<XObject*> order;
    for (const auto& o : doc.objects)
        order.push_back(o.get());
    // The list grows during the loop, so it is walked by index; iterators would be invalidated by
    // push_back. All top-level objects are queued before any nested one and emplace keeps the
    // first entry. For a Frame holding a nested "Red", followed by a top-level "Red", the order is
    // Frame, top-level Red, nested Red, and the top-level one is kept.
    for (std::size_t i = 0; i < order.size(); ++i) { // breadth-first
        const XObject* o = order[i];
        if (!o->name.empty())
            byName.emplace(o->name, o);
        for (const XChild& c : o->children)
            if (c.object)
                order.push_back(c.object.get());
    }
    // Runs only after all names are collected, so a reference can point forward as well as back.
    for (XObject* o : order)
        for (XChild& c : o->children)
            if (!c.object) {
                auto it = byName.find(c.reference);
                c.target = it == byName.end() ? nullptr : it->second;
            }
}

// Zero means an unsupported size; the caller rejects it before a tokenizer is made.
int parseFloatBits(std::string_view field) {
    if (field == "0032")
        return 32;
    if (field == "0064")
        return 64;
    return 0;
}

} // namespace

XParseResult parseXFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HeaderSize)
        return {std::nullopt, "file too short for an xof header"};
    const std::string_view header(reinterpret_cast<const char*>(bytes.data()), HeaderSize);
    if (header.substr(0, 4) != "xof ")
        return {std::nullopt, "not an xof file"};
    const std::string_view version = header.substr(4, 4);
    if (version != "0302" && version != "0303")
        return {std::nullopt, "unsupported xof version " + std::string(version)};
    const std::string_view format = header.substr(8, 4);
    const int floatBits = parseFloatBits(header.substr(12, 4));
    if (floatBits == 0)
        return {std::nullopt, "unsupported float size"};
    const bool text = format == "txt " || format == "tzip";
    const bool compressed = format == "tzip" || format == "bzip";
    if (!text && format != "bin " && !compressed)
        return {std::nullopt, "unknown xof format " + std::string(format)};

    std::span<const std::uint8_t> body = bytes.subspan(HeaderSize);
    // Declared outside the `if` because `body` becomes a view of its data, which the tokenizer
    // reads until parsing ends.
    MsZipResult inflated;
    if (compressed) {
        inflated = inflateMsZip(body, HeaderSize);
        if (!inflated.error.empty())
            return {std::nullopt, inflated.error};
        body = inflated.data;
    }
    try {
        auto tokens =
            text ? makeTextTokenizer(body, floatBits) : makeBinaryTokenizer(body, floatBits);
        XDocument doc;
        doc.floatBits = floatBits;
        doc.objects = Parser(*tokens).file();
        resolveReferences(doc);
        // Moving the document leaves the objects where they are on the heap, so the target
        // pointers set above stay valid.
        return {std::move(doc), {}};
    } catch (const XFileError& e) {
        return {std::nullopt, e.what()};
    }
}

} // namespace platform
