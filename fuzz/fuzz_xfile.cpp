// Every "xof " form through the reader: text, binary and both compressed forms share the header,
// so the fuzzer reaches each from the first 16 bytes.
#include "platform/xfile/XFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::parseXFile({data, size});
    return 0;
}
