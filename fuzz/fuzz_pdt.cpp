// Feeds arbitrary bytes to the plane data reader. A file it accepts is exactly the file our
// writer makes of the record it copied.
#include "model_editing/core/PlaneData.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TPlaneData Record;
    try {
        ReadPlaneData({Data, Size}, Record);
    } catch (const TPlaneDataError&) {
        return 0;
    }
    const std::vector<std::uint8_t> Written = PlaneDataFile(Record);
    if (Size != PlaneDataFileSize || !std::equal(Written.begin(), Written.end(), Data))
        std::abort();
    Record.Eye(true);
    Record.Pitch(false);
    return 0;
}
