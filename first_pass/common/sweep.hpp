// The sweep buffers of the first pass: gate-by-ray arrays (gate index fastest, both
// counted from 1) with their gate and ray extents, and the work space of the sweep
// editing routines, made once per sweep reader and reused for every sweep.
//
// The extents of a buffer are its dimensions (the caller's array sizes, 2048 gates by
// 800 rays in the sweep reader); how many gates and rays of it are in use is passed to
// each routine separately, as the routines may look beyond the counts in use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/missing_values.hpp"

namespace eyewall::first_pass {

inline constexpr int kSweepGates = 2048;  // gate dimension of the sweep buffers
inline constexpr int kSweepRays = 800;    // ray dimension of the sweep buffers

// Missing and removed values of the edited sweep.
inline constexpr float kVelocityFill = missing_value::kVelocityFill;        // a gate without data
inline constexpr float kVelocityRemoved = missing_value::kVelocityRemoved;  // for quality
inline constexpr float kEchoRemoved = missing_value::kEchoRemoved;          // echo contamination
inline constexpr float kNoEcho = missing_value::kNoEcho;  // reflectivity without echo
// A velocity from a reader is missing at or below kReaderVelocityMissing; the editing
// steps after the ray editor take a velocity below kEditedVelocityMissing as missing.
inline constexpr float kReaderVelocityMissing = missing_value::kReaderVelocity;
inline constexpr float kEditedVelocityMissing = missing_value::kEditedVelocity;

// Throws InputError unless 1 <= gate_dim <= 2048 and 1 <= ray_dim <= 800.
void check_sweep_extents(int gate_dim, int ray_dim);

// The storage of the sweep arrays: calloc's memory, and elements made without a value
// unless one is given.  A buffer of zeros made fresh thus costs nothing until a page of
// it is used: the sweeps of a flight fill a fraction of the largest extents.
template <class T>
struct ZeroPageAllocator {
    using value_type = T;
    ZeroPageAllocator() = default;
    template <class U>
    ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(p)) U;
        } else {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    }
    template <class U>
    bool operator==(const ZeroPageAllocator<U>&) const noexcept {
        return true;
    }
};

// A gate-by-ray array of fixed extents.  Its fill value is laid down a ray at a time,
// when a ray is first reached through the accessors: the memory of rays a flight never
// reaches is never touched (fresh pages are dear), and every value read is the one a
// whole fill would have given.
template <class T>
class SweepArray {
  public:
    SweepArray() : SweepArray(kSweepGates, kSweepRays) {}
    SweepArray(int gate_dim, int ray_dim, T fill = T{})
        : gate_dim_(gate_dim), ray_dim_(ray_dim), fill_(fill) {
        static_assert(std::is_trivially_copyable_v<T>);
        check_sweep_extents(gate_dim, ray_dim);
        const std::size_t n =
            static_cast<std::size_t>(gate_dim) * static_cast<std::size_t>(ray_dim);
        data_.resize(n);  // fresh calloc memory: all zero bits
        const T zero{};
        filled_rays_ = std::memcmp(&fill, &zero, sizeof(T)) == 0 ? ray_dim : 0;
    }

    int gate_dim() const { return gate_dim_; }
    int ray_dim() const { return ray_dim_; }

    // Gate g of ray r, both from 1; unchecked.
    T& operator()(int g, int r) {
        reach(r);
        return data_[index(g, r)];
    }
    const T& operator()(int g, int r) const {
        reach(r);
        return data_[index(g, r)];
    }

    // All gate_dim values of ray r (from 1); unchecked.
    std::span<T> ray(int r) {
        reach(r);
        return std::span<T>(data_).subspan(index(1, r), static_cast<std::size_t>(gate_dim_));
    }
    std::span<const T> ray(int r) const {
        reach(r);
        return std::span<const T>(data_).subspan(index(1, r), static_cast<std::size_t>(gate_dim_));
    }

    std::span<T> values() {
        reach(ray_dim_);
        return data_;
    }
    std::span<const T> values() const {
        reach(ray_dim_);
        return data_;
    }
    void fill(T v) {
        data_.assign(data_.size(), v);
        filled_rays_ = ray_dim_;
    }
    // Rays 1..rays (clamped to the ray extent), every gate, set to v.
    void fill_rays(int rays, T v) {
        const int r = std::clamp(rays, 0, ray_dim_);
        const auto n = static_cast<std::size_t>(r) * static_cast<std::size_t>(gate_dim_);
        std::fill_n(data_.begin(), n, v);
        filled_rays_ = std::max(filled_rays_, r);
    }

    template <class U>
    bool same_shape(const SweepArray<U>& other) const {
        return gate_dim_ == other.gate_dim() && ray_dim_ == other.ray_dim();
    }

  private:
    std::size_t index(int g, int r) const {
        return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(gate_dim_) +
               static_cast<std::size_t>(g - 1);
    }
    // Lays the fill value into the rays up to r (the extent at most) not yet reached.
    void reach(int r) const {
        if (r > filled_rays_) [[unlikely]] {
            fill_to(r);
        }
    }
    void fill_to(int r) const {
        const int to = std::min(r, ray_dim_);
        if (to <= filled_rays_) return;
        const auto gates = static_cast<std::size_t>(gate_dim_);
        std::fill(data_.begin() + static_cast<std::ptrdiff_t>(
                                      static_cast<std::size_t>(filled_rays_) * gates),
                  data_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(to) * gates),
                  fill_);
        filled_rays_ = to;
    }

    int gate_dim_;
    int ray_dim_;
    T fill_;
    mutable int filled_rays_ = 0;  // rays 1..filled_rays_ hold what was written or the fill
    mutable std::vector<T, ZeroPageAllocator<T>> data_;
};

using Sweep = SweepArray<float>;
using IntSweep = SweepArray<std::int32_t>;

// Angle key of a ray: the sweep reader keeps (ROTATION, TILT) per ray; the ordering
// routines use only the first value.
using KeyPair = std::array<float, 2>;

// Work space of the editing routines of one sweep reader.  The buffers have the reader's
// extents and are reused by every call; the routines only resize the per-ray lists.
struct SweepWork {
    SweepWork() : SweepWork(kSweepGates, kSweepRays) {}
    SweepWork(int gate_dim, int ray_dim);

    Sweep sort_reals;                    // ray buffer of azisort2
    IntSweep sort_ints;                  // ray buffer of iazisort2
    Sweep sweepkeep;                     // aziunfldg's copy of the sweep on entry
    std::vector<int> order;              // ray order of the azimuth sort
    std::vector<float> ray_reals;        // ray buffer of azisort
    std::vector<std::int32_t> ray_ints;  // ray buffer of iazisort
    std::vector<float> ray_angles;       // aziunfldg's increasing ray angles
    std::vector<float> good_gates;       // unfolded values of the good gates of a ray
    std::vector<int> neighbour_rays;     // defreckle's rays within 4 degrees
    std::vector<float> gate_means;       // defreckle's mean difference per gate
    std::vector<int> dirty_low;          // defreckle's changed-gate bounds per ray
    std::vector<int> dirty_high;
    std::vector<int> next_low;
    std::vector<int> next_high;
};

// What a sweep reader's call returned.
enum class [[nodiscard]] SweepStatus{
    sweep,        // a sweep (nrays may be 0: ask again)
    end_of_data,  // the data ran out: these are the last rays, later calls return none
};

}  // namespace eyewall::first_pass
