// Large work arrays of the solver, allocated for what a run needs.  `zeroed` takes its
// memory from calloc, so a large array comes straight from the operating system as zero
// pages and costs resident memory only where it is written; nothing is value-initialised
// element by element.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

namespace eyewall::variational {

template <class T>
class Array {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    Array() = default;
    ~Array() { std::free(data_); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    Array(Array&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    Array& operator=(Array&& o) noexcept {
        if (this != &o) {
            std::free(data_);
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }

    // n elements of all-zero bits.
    static Array zeroed(std::size_t n) {
        Array a;
        if (n == 0) return a;
        a.data_ = static_cast<T*>(std::calloc(n, sizeof(T)));
        if (a.data_ == nullptr) throw std::bad_alloc();
        a.size_ = n;
        a.advise_huge_pages(kSparseLarge);
        return a;
    }
    // n elements the caller fills.
    static Array uninitialised(std::size_t n) {
        Array a;
        if (n == 0) return a;
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        a.data_ = static_cast<T*>(std::malloc(n * sizeof(T)));
        if (a.data_ == nullptr) throw std::bad_alloc();
        a.size_ = n;
        a.advise_huge_pages(kWrittenLarge);
        return a;
    }
    // n elements of one value.
    static Array filled(std::size_t n, const T& value) {
        Array a = uninitialised(n);
        for (std::size_t i = 0; i < n; ++i) a.data_[i] = value;
        return a;
    }

    // Keeps the first n elements and gives the rest back.
    void shrink(std::size_t n) {
        if (n >= size_) return;
        if (n == 0) {
            reset();
            return;
        }
        if (T* p = static_cast<T*>(std::realloc(data_, n * sizeof(T)))) data_ = p;
        size_ = n;
    }
    void reset() {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<T> span() { return {data_, size_}; }
    std::span<const T> span() const { return {data_, size_}; }
    operator std::span<T>() { return span(); }
    operator std::span<const T>() const { return span(); }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

  private:
    // Large arrays are filled in one sweep: transparent huge pages spare most of the page
    // faults of that first touch (a hint; nothing depends on it).  An array its caller
    // writes through gets them from 2 MB, the size of one such page; a zeroed one, which
    // may be written only here and there, from 32 MB, so that it keeps costing little more
    // than the memory written.
    static constexpr std::size_t kWrittenLarge = std::size_t{1} << 21;
    static constexpr std::size_t kSparseLarge = std::size_t{1} << 25;
    void advise_huge_pages(std::size_t large) {
        const std::size_t bytes = size_ * sizeof(T);
        if (bytes < large) return;
        const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto begin = reinterpret_cast<std::uintptr_t>(data_);
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = (begin + bytes) / page * page;
        if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace eyewall::variational
