// Any bytes through the landscape's .obj placement reader. A name is the bytes of its field up
// to the stored length or the first zero byte, whichever comes first; each zero byte that cuts
// one is counted. Writing what it read keeps each record's position, scale, heading and name
// (names over the 128 the writer takes are cut), and reading that back writes the same bytes.
#include "landscape_editing/core/GroundObjs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TPlacedObjectFile file = ParsePlacedObjects(TBytes(data, data + size));
    if (file.Records.size() * kPlacedObjectRecordSize + file.TrailingBytes != size)
        __builtin_trap();
    const TBytes written = FormatPlacedObjects(file.Records);
    if (written.size() != file.Records.size() * kPlacedObjectRecordSize)
        __builtin_trap();
    std::size_t cut = 0;
    for (std::size_t n = 0; n < file.Records.size(); ++n) {
        const std::uint8_t* in = data + n * kPlacedObjectRecordSize;
        const std::uint8_t* out = written.data() + n * kPlacedObjectRecordSize;
        const std::size_t field = std::min<std::size_t>(in[20], kPlacedObjectNameField);
        const std::size_t name = std::find(in + 21, in + 21 + field, 0) - (in + 21);
        cut += name < field;
        const std::size_t kept = std::min(name, kPlacedObjectNameMax);
        const std::string& stored = file.Records[n].StoredName;
        if (stored.size() != name || std::memcmp(stored.data(), in + 21, name) != 0 ||
            out[20] != kept || std::memcmp(in, out, 20) != 0 ||
            std::memcmp(in + 21, out + 21, kept) != 0)
            __builtin_trap();
        (void)StoredNameFromType(TypeNameFromStored(file.Records[n].StoredName));
    }
    if (cut != file.NamesCutAtNul ||
        FormatPlacedObjects(ParsePlacedObjects(written).Records) != written)
        __builtin_trap();
    return 0;
}
