/*
 * Reads the mesh table at the start of a C3D file into rows of name, texture and file position. It
 * may be given just the first part of a file: have() then tells a damaged file from one where more
 * bytes are needed, and the caller can come back with at least table.needed bytes, as parsing
 * starts afresh on each call. Entries are measured in full before memory is taken, so a failed
 * read returns no rows.
 */
#include "landscape_checking/core/MeshTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace checking {

namespace {

// A read position that does not pass the end of the bytes: a step that does not fit returns false
// and leaves the position where it was.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    size_t pos() const { return pos_; }
    size_t left() const { return bytes_.size() - pos_; }
    bool skip(size_t n) {
        if (n > left())
            return false;
        pos_ += n;
        return true;
    }
    bool int32(std::int32_t& v) {
        if (left() < 4)
            return false;
        const auto* p = bytes_.data() + pos_;
        v = static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                      std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        pos_ += 4;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    size_t pos_ = 0;
};

// name(1) + 16 + texture(1) + 28: the smallest object entry.
constexpr size_t minObjectBytes = 46;

} // namespace

// Giving the span's own length as the file size means that running out of bytes is an error and
// Partial cannot occur.
TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes) {
    return ReadMeshTable(bytes, bytes.size(), {});
}

TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes,
                         const std::function<std::byte*(size_t)>& room) {
    return ReadMeshTable(bytes, bytes.size(), room);
}

TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes, std::uint64_t fileSize,
                         const std::function<std::byte*(size_t)>& room) {
    TMeshTable table;
    // A stated file size smaller than the bytes in hand is raised to their number.
    const std::uint64_t total = std::max<std::uint64_t>(fileSize, bytes.size());
    // Whether n bytes from at are in hand; when not, the table says why: past the file's end
    // (error), or past the part given (more is asked for, up to the table's reach).
    const auto have = [&](std::uint64_t at, std::uint64_t n, MeshTableError pastEnd) {
        if (at + n <= bytes.size())
            return true;
        if (at + n > total) {
            table.error = pastEnd;
        } else if (at + n > maxTableReach) {
            // Asking for more would not help beyond this reach, so the table is refused; a cut-off
            // entry then counts as an object error and gets no badObject.
            table.error = pastEnd == MeshTableError::Truncated ? MeshTableError::Objects : pastEnd;
        } else {
            table.error = MeshTableError::Partial;
            table.needed = static_cast<size_t>(at + n);
        }
        return false;
    };
    Cursor in(bytes);
    if (total < 3 || !have(0, 3, MeshTableError::Magic) || bytes[0] != 'C' || bytes[1] != '3' ||
        bytes[2] != 'D') {
        if (table.error != MeshTableError::Partial)
            table.error = MeshTableError::Magic;
        return table;
    }
    in.skip(3);
    std::int32_t groups = 0;
    if (!have(3, 4, MeshTableError::Groups))
        return table;
    in.int32(groups);
    // The product is formed in 64 bits so that a huge count cannot wrap. The subtraction cannot go
    // below zero, since seven bytes are known to be there.
    if (groups < 0 || static_cast<std::uint64_t>(groups) * 8 > total - 7) {
        table.error = MeshTableError::Groups;
        return table;
    }
    const std::uint64_t countAt = 7 + static_cast<std::uint64_t>(groups) * 8;
    if (!have(countAt, 4,
              countAt + 4 > maxTableReach ? MeshTableError::Groups : MeshTableError::Objects))
        return table;
    // The results of this skip and the next read can be ignored, because have() has just confirmed
    // the bytes up to the end of the count.
    in.skip(static_cast<size_t>(groups) * 8);
    std::int32_t count = 0;
    in.int32(count);
    if (count < 0) {
        table.error = MeshTableError::Objects;
        return table;
    }
    // The entries are walked once to find where they end, every length checked, then again in
    // the table's copy of them, where the rows point.
    const size_t first = in.pos();
    size_t end = first;
    const size_t size = bytes.size();
    for (int i = 0; i < count; ++i) {
        // name(1 + n) and 16 bytes, then texture(1 + n) and 28 bytes.
        size_t want = 1;
        // Testing end first keeps the length byte inside the span. A name of 5 characters needs 5
        // + 17 = 22 bytes; with none left, want stays 1 and just the length byte is asked for.
        bool good = end < size && (want = size_t{bytes[end]} + 17) <= size - end;
        if (good) {
            end += 1 + bytes[end] + 16;
            want = 1;
            good = end < size && (want = size_t{bytes[end]} + 29) <= size - end;
        }
        if (!good) {
            // Past the bytes given: past the file's end, or more of the file is wanted.
            static_cast<void>(have(end, want, MeshTableError::Truncated));
            if (table.error == MeshTableError::Truncated)
                table.badObject = i + 1;
            return table;
        }
        end += 1 + bytes[end] + 28;
    }
    // The walk has bounded the count by real bytes, so this product stays in proportion to the
    // input.
    const size_t rowBytes = static_cast<size_t>(count) * sizeof(TMeshRow);
    const size_t entryBytes = end - first;
    std::byte* block = nullptr;
    if (room) {
        // The caller keeps ownership of this block: it must be aligned for TMeshRow and outlive
        // the rows.
        block = room(rowBytes + entryBytes);
    } else {
        table.block_ = std::make_unique_for_overwrite<std::byte[]>(rowBytes + entryBytes);
        block = table.block_.get();
    }
    // Rows come first, where the block's alignment holds, and the entry bytes follow, as they need
    // none.
    auto* const copy = reinterpret_cast<std::uint8_t*>(block + rowBytes);
    // The texts point into this copy, so the rows do not depend on the caller's bytes after the
    // return.
    std::memcpy(copy, bytes.data() + first, entryBytes);
    auto* const rows = reinterpret_cast<TMeshRow*>(block);
    const auto text = [&](size_t at) {
        return std::string_view(reinterpret_cast<const char*>(copy + at + 1), copy[at]);
    };
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        // The block is raw storage, so each row is constructed in place before it is filled.
        TMeshRow& row = *::new (rows + i) TMeshRow;
        row.name = text(at);
        at += 1 + row.name.size() + 16;
        // The position in the file of the texture's length byte. With no groups the entries start
        // at 11, and a first name of 5 characters puts it at 11 + 22 = 33.
        row.texLenPos = static_cast<std::int64_t>(first + at);
        row.texture = text(at);
        at += 1 + row.texture.size() + 28;
    }
    table.rows = {rows, static_cast<size_t>(count)};
    return table;
}

} // namespace checking
