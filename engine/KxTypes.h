#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// The shared value types of the engine core's math unit.

// Three singles; also the position part of a model vertex.
struct TVector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const TVector3&, const TVector3&) = default;
};

// One model vertex: position, normal, texture coordinates; 32 bytes, in this order on disk and
// in vertex buffers.
struct TModelVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    friend bool operator==(const TModelVertex&, const TModelVertex&) = default;
};
static_assert(sizeof(TModelVertex) == 32);

// The allocator of the model's large arrays: std::allocator's behaviour, except that an element
// constructed from TUnfilled keeps whatever the memory holds. A reader makes an array of such
// elements (UnfilledArray) and reads a file straight into it, with no pass that zero-fills the
// array first: on a large model that pass costs about half as much as the read itself.
struct TUnfilled {};

template <typename T> struct TArrayAllocator {
    using value_type = T;
    TArrayAllocator() = default;
    template <typename U> TArrayAllocator(const TArrayAllocator<U>&) noexcept {}
    T* allocate(std::size_t Count) { return std::allocator<T>().allocate(Count); }
    void deallocate(T* At, std::size_t Count) noexcept {
        std::allocator<T>().deallocate(At, Count);
    }
    template <typename U, typename... Args> void construct(U* At, Args&&... Values) {
        ::new (static_cast<void*>(At)) U(std::forward<Args>(Values)...);
    }
    template <typename U> void construct(U*, TUnfilled) noexcept {
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
    }
    template <typename U> bool operator==(const TArrayAllocator<U>&) const noexcept { return true; }
};

using TVertexArray = std::vector<TModelVertex, TArrayAllocator<TModelVertex>>;
// Absolute indices into a model's whole vertex array; three make a triangle.
using TIndexArray = std::vector<std::uint32_t, TArrayAllocator<std::uint32_t>>;

// The positions 0 to Count of an array, each read as TUnfilled: enough of an iterator for the
// array's range constructor, which takes the count from the difference of two positions.
struct TUnfilledPositions {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TUnfilled;
    using difference_type = std::ptrdiff_t;
    using pointer = const TUnfilled*;
    using reference = TUnfilled;
    std::ptrdiff_t At;
    TUnfilled operator*() const { return {}; }
    TUnfilledPositions& operator++() { return ++At, *this; }
    TUnfilledPositions operator++(int) { return {At++}; }
    difference_type operator-(const TUnfilledPositions& Other) const { return At - Other.At; }
    bool operator==(const TUnfilledPositions&) const = default;
};

// An array of Count elements that the caller fills before reading any of them.
template <typename TArray> TArray UnfilledArray(std::size_t Count) {
    return TArray(TUnfilledPositions{0}, TUnfilledPositions{static_cast<std::ptrdiff_t>(Count)});
}

// Indexed [first][second].
using THeightMap = std::vector<std::vector<float>>;

// Four singles in this order; the model class fills RGBA colours with it.
struct TRectF {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const TRectF&, const TRectF&) = default;
};
