#include "landscape_checking/core/MeshTable.h"

namespace checking {

namespace {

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
    bool shortString(std::string_view& s) {
        if (left() < 1)
            return false;
        const size_t n = bytes_[pos_];
        if (n + 1 > left())
            return false;
        s = {reinterpret_cast<const char*>(bytes_.data() + pos_ + 1), n};
        pos_ += n + 1;
        return true;
    }

private:
    std::span<const std::uint8_t> bytes_;
    size_t pos_ = 0;
};

// name(1) + 16 + texture(1) + 28: the smallest object entry.
constexpr size_t minObjectBytes = 46;

} // namespace

TMeshTable ReadMeshTable(std::span<const std::uint8_t> bytes) {
    TMeshTable table;
    Cursor in(bytes);
    if (bytes.size() < 3 || bytes[0] != 'C' || bytes[1] != '3' || bytes[2] != 'D') {
        table.error = MeshTableError::Magic;
        return table;
    }
    in.skip(3);
    std::int32_t groups = 0;
    if (!in.int32(groups) || groups < 0 || static_cast<std::uint64_t>(groups) * 8 > in.left()) {
        table.error = MeshTableError::Groups;
        return table;
    }
    in.skip(static_cast<size_t>(groups) * 8);
    std::int32_t count = 0;
    if (!in.int32(count) || count < 0 ||
        static_cast<std::uint64_t>(count) * minObjectBytes > in.left()) {
        table.error = MeshTableError::Objects;
        return table;
    }
    table.rows.reserve(static_cast<size_t>(count));
    const size_t first = in.pos();
    for (int i = 0; i < count; ++i) {
        TMeshRow row;
        bool good = in.shortString(row.name) && in.skip(16);
        if (good) {
            row.texLenPos = static_cast<std::int64_t>(in.pos());
            good = in.shortString(row.texture) && in.skip(28);
        }
        if (!good) {
            table.rows.clear();
            table.error = MeshTableError::Truncated;
            table.badObject = i + 1;
            return table;
        }
        table.rows.push_back(row);
    }
    // The rows view the caller's bytes until here: they move to a copy of the entries.
    const auto* base = reinterpret_cast<const char*>(bytes.data());
    table.entries_.assign(base + first, base + in.pos());
    const auto rebase = [&](std::string_view s) {
        return std::string_view(table.entries_.data() + (s.data() - base - first), s.size());
    };
    for (TMeshRow& row : table.rows) {
        row.name = rebase(row.name);
        row.texture = rebase(row.texture);
    }
    return table;
}

} // namespace checking
