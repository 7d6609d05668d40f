#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace checking {

// One object of a model file as the texture scans need it.
struct TMeshRow {
    std::string name;
    std::string texture;        // the reference as stored
    std::int64_t texLenPos = 0; // file position of the texture name's length byte
};

enum class MeshTableError { None, Magic, Groups, Objects, Truncated };

struct TMeshTable {
    std::vector<TMeshRow> rows;
    MeshTableError error = MeshTableError::None;
    int badObject = 0; // 1-based object where a truncated file ended
    bool ok() const { return error == MeshTableError::None; }
};

// Walks the object table of a .c3d file: magic, the LOD groups (any number), the object count
// and every object's name and texture name. Every length is checked against the bytes given;
// vertices and indices are not read.
TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes);

} // namespace checking
