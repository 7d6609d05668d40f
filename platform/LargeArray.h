#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// Storage for arrays that are filled whole right after they are sized (a terrain grid read from
// its file): resize() leaves the elements uninitialised instead of zeroing them, and the memory
// is aligned to 64 bytes, which the system's copy from its file cache wants at full speed. Arrays
// of 2 MiB and more are mapped from the system in huge pages where it has them: a fresh array
// then costs a fault every 2 MiB instead of every 4 KiB, and is given back at once when freed.
template <class T> class LargeAllocator {
public:
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > (std::size_t(-1) - 2 * kHugePage) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(64)));
        // Mapped with a huge page to spare, the part before the first huge-page boundary and
        // after the array's last huge page unmapped again.
        const std::size_t mapped = Rounded(bytes) + kHugePage;
        void* const at =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            throw std::bad_alloc();
        auto* const start = static_cast<std::uint8_t*>(at);
        const std::size_t lead =
            (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
        if (lead > 0)
            ::munmap(start, lead);
        if (const std::size_t trail = mapped - lead - Rounded(bytes); trail > 0)
            ::munmap(start + lead + Rounded(bytes), trail);
        ::madvise(start + lead, Rounded(bytes), MADV_HUGEPAGE); // a hint: fine to be refused
        return reinterpret_cast<T*>(start + lead);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePage)
            ::operator delete(p, std::align_val_t(64));
        else
            ::munmap(p, Rounded(bytes));
    }

    // Value-initialisation left out: the caller fills what it sized.
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }

private:
    static std::size_t Rounded(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

template <class T> using LargeArray = std::vector<T, LargeAllocator<T>>;

} // namespace platform
