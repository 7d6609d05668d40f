// Any bytes through the landscape's .obj placement reader. Writing what it read keeps each
// record's position, scale, heading and name bytes (names over the 128 the writer takes are
// cut), and reading that back writes the same bytes again.
#include "landscape_editing/core/GroundObjs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TPlacedObjectFile file = ParsePlacedObjects(TBytes(data, data + size));
    if (file.Records.size() * kPlacedObjectRecordSize + file.TrailingBytes != size)
        __builtin_trap();
    const TBytes written = FormatPlacedObjects(file.Records);
    if (written.size() != file.Records.size() * kPlacedObjectRecordSize)
        __builtin_trap();
    for (std::size_t n = 0; n < file.Records.size(); ++n) {
        const std::uint8_t* in = data + n * kPlacedObjectRecordSize;
        const std::uint8_t* out = written.data() + n * kPlacedObjectRecordSize;
        const std::size_t kept = std::min<std::size_t>(in[20], kPlacedObjectNameMax);
        if (file.Records[n].StoredName.size() > kPlacedObjectNameField || out[20] != kept ||
            std::memcmp(in, out, 20) != 0 || std::memcmp(in + 21, out + 21, kept) != 0)
            __builtin_trap();
        (void)StoredNameFromType(TypeNameFromStored(file.Records[n].StoredName));
    }
    if (FormatPlacedObjects(ParsePlacedObjects(written).Records) != written)
        __builtin_trap();
    return 0;
}
