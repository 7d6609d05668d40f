/*
 * Tests the text FormatByteSize2 gives for a size in English and French.
 */
#include "landscape_checking/core/ByteSize.h"

#include <gtest/gtest.h>

using namespace checking;

// A unit changes only above its bound: 1024 stays in bytes, 1025 becomes 1 KB. 1600 / 1024 is
// 1.56, shown as 2.
TEST(ByteSize, Table) {
    struct Case {
        std::uint64_t size;
        const char* en;
        const char* fr;
    } cases[] = {
        {0, "0 bytes", "0 octets"},
        {1024, "1024 bytes", "1024 octets"},
        {1025, "1 KB", "1 Ko"},
        {1600, "2 KB", "2 Ko"},
        {1048576, "1 024 KB", "1 024 Ko"},
        {1048577, "1 MB", "1 Mo"},
        {5242880000ULL, "5 000 MB", "5 000 Mo"},
        {1536ULL * 1024 * 1024 * 1024, "1572 864 MB", "1572 864 Mo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteSize2(c.size, Lang::English), c.en) << c.size;
        EXPECT_EQ(FormatByteSize2(c.size, Lang::French), c.fr) << c.size;
    }
}
