#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace checking {

// One object of a model file as the texture scans need it; its names point into its table.
struct TMeshRow {
    std::string_view name;
    std::string_view texture;   // the reference as stored; in UTF-8 once a scan has read it
    std::int64_t texLenPos = 0; // file position of the texture name's length byte
    // The reference's number among those a run met, 0 when none was given: the run's lookups
    // keep their answers by it rather than by the text.
    std::uint32_t ref = 0;
    // The texture was read as Windows-1252 and converted: the file holds the bytes that
    // utf8ToCp1252 gives back.
    bool converted = false;
};

// Partial: the bytes given are the file's first part only and the table reaches past them.
enum class MeshTableError { None, Magic, Groups, Objects, Truncated, Partial };

// A model's header and object table lie within its first bytes; a count of groups or objects
// that reaches past these is no model's, whatever the file's size.
constexpr std::size_t maxTableReach = std::size_t{64} << 20;

struct TMeshTable {
    std::span<TMeshRow> rows;
    MeshTableError error = MeshTableError::None;
    int badObject = 0;      // 1-based object where a truncated file ended
    std::size_t needed = 0; // with Partial: how many of the file's first bytes to give next
    bool ok() const { return error == MeshTableError::None; }

    TMeshTable() = default;
    TMeshTable(TMeshTable&& other) noexcept { *this = std::move(other); }
    TMeshTable& operator=(TMeshTable&& other) noexcept {
        rows = std::exchange(other.rows, {});
        error = other.error;
        badObject = other.badObject;
        needed = other.needed;
        block_ = std::move(other.block_);
        return *this;
    }
    // A copy's rows would point into the original's bytes.
    TMeshTable(const TMeshTable&) = delete;
    TMeshTable& operator=(const TMeshTable&) = delete;

private:
    friend TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                                    const std::function<std::byte*(size_t)>& room);
    // The rows, then the object entries' bytes they view: one allocation per table, as a run
    // keeps thousands. Empty when the caller gave the room.
    std::unique_ptr<std::byte[]> block_;
};

// Walks the object table of a .c3d file: magic, the LOD groups (any number), the object count
// and every object's name and texture name. Every length is checked against the bytes given;
// vertices and indices are not read.
TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes);
// The same with the rows and their bytes put where room(size) says (aligned for the rows), which
// must outlive the table.
TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes,
                         const std::function<std::byte*(size_t)>& room);
// The same over the first bytes of a file of fileSize bytes (at least as many): only the header
// and object table are read, so a model of gigabytes costs no more than its table. Partial asks
// for more of the file; a table that runs past the file's end is Truncated.
TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                         const std::function<std::byte*(size_t)>& room);

} // namespace checking
