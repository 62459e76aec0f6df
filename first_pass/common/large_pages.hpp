// An allocator for the large sum arrays of the summation: a block of 2 MB or more is placed
// on 2-MB boundaries and the kernel is asked to back it with huge pages, so that the first
// writes to it take a few page faults instead of one per 4-kB page.  Smaller blocks come
// from operator new as usual.  Only where the memory comes from changes; a vector using it
// behaves as any other.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace eyewall::first_pass {

template <class T>
struct LargePageAllocator {
    using value_type = T;
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;

    LargePageAllocator() = default;
    template <class U>
    explicit LargePageAllocator(const LargePageAllocator<U>& /*other*/) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargePage) return static_cast<T*>(::operator new(bytes));
        const std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* p = std::aligned_alloc(kLargePage, whole);
        if (p == nullptr) throw std::bad_alloc();
        (void)::madvise(p, whole, MADV_HUGEPAGE);  // advice only: without it, 4-kB pages
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kLargePage) {
            ::operator delete(p);
        } else {
            std::free(p);
        }
    }

    template <class U>
    bool operator==(const LargePageAllocator<U>& /*other*/) const {
        return true;
    }
};

}  // namespace eyewall::first_pass
