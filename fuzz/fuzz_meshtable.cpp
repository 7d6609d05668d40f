// Any bytes through the checker's object-table reader. The ghost-texture repair writes at the
// positions it returns, so each must hold the length byte and the name it was read from.
#include "landscape_checking/core/MeshTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const checking::TMeshTable table = checking::ReadMeshTable({data, size});
    if (!table.ok()) {
        if (!table.rows.empty() ||
            (table.error == checking::MeshTableError::Truncated) != (table.badObject > 0))
            __builtin_trap();
        return 0;
    }
    for (const checking::TMeshRow& row : table.rows) {
        const auto at = static_cast<std::size_t>(row.texLenPos);
        if (row.texLenPos < 0 || at + 1 + row.texture.size() > size ||
            data[at] != row.texture.size() ||
            std::memcmp(data + at + 1, row.texture.data(), row.texture.size()) != 0)
            __builtin_trap();
    }
    return 0;
}
