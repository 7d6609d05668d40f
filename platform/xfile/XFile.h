#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Reader of DirectX "xof " model files (versions 0302 and 0303; text, binary and their
// MSZIP-compressed forms; 32- or 64-bit floats). Templates are skipped: the file is read into
// plain data objects whose members come out as flat lists of numbers and strings in file order,
// which is all a caller that knows the standard templates needs.

struct XObject;

// A child of a data object: an object written in place, or a reference "{ name }" to a named
// object elsewhere in the file.
struct XChild {
    std::unique_ptr<XObject> object;
    std::string reference;
    const XObject* target = nullptr; // the referenced object; null when the name was not found

    bool isReference() const { return !object; }
    // The child's data object, or null for a reference that names nothing.
    const XObject* get() const { return object ? object.get() : target; }
};

struct XObject {
    std::string type;                 // template name, as written ("Mesh", "Frame", ...)
    std::string name;                 // the object's own name, empty when it has none
    std::vector<double> numbers;      // every integer and float of the data, in order
    std::vector<std::string> strings; // every string of the data, in order (bytes as stored)
    std::vector<XChild> children;
};

struct XDocument {
    int floatBits = 32;
    std::vector<std::unique_ptr<XObject>> objects; // top-level data objects in file order
};

struct XParseResult {
    std::optional<XDocument> document;
    std::string error; // why the file could not be read; empty on success
};

// Parses a whole file image. Any malformed, truncated or unsupported input gives an error,
// never a partial document.
XParseResult parseXFile(std::span<const std::uint8_t> bytes);

} // namespace platform
