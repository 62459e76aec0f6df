/*
 * Provides the memory behind the grid store and the reset of what the viewer shows. StoreWords
 * maps anonymous private pages for the 16-bit words and unmaps them when dropped or moved over.
 * GridStore sizes one such block to idim x jdim x kdim points of kSlots words and fills it.
 * set_startup_values copies selected fields from a freshly built default chitra.
 */
#include "grid_viewer/viewer_state.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace eyewall::grid_viewer {

StoreWords::StoreWords(std::size_t count) {
    // A zero count keeps the null pointer and size 0, so release never unmaps anything for this
    // object.
    if (count == 0) return;
    const std::size_t bytes = count * sizeof(std::int16_t);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    (void)::madvise(p, bytes, MADV_HUGEPAGE);  // a hint; without it pages are small
    words_ = static_cast<std::int16_t*>(p);
    count_ = count;
}

StoreWords::StoreWords(const StoreWords& other) : StoreWords(other.count_) {
    std::copy(other.words_, other.words_ + other.count_, words_);
}

StoreWords& StoreWords::operator=(const StoreWords& other) {
    // The copy is built in a temporary first, so a failed mapping throws before this object's
    // pages are released; the move assignment then releases them and takes the new ones.
    if (this != &other) *this = StoreWords(other);
    return *this;
}

StoreWords::StoreWords(StoreWords&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)), count_(std::exchange(other.count_, 0)) {}

StoreWords& StoreWords::operator=(StoreWords&& other) noexcept {
    if (this != &other) {
        release();
        words_ = std::exchange(other.words_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

StoreWords::~StoreWords() {
    release();
}

void StoreWords::release() {
    // The unmapped length is recomputed from count_, so count_ must stay the word count the pages
    // were mapped with.
    if (words_ != nullptr) ::munmap(words_, count_ * sizeof(std::int16_t));
    words_ = nullptr;
    count_ = 0;
}

GridStore::GridStore(std::int32_t idim, std::int32_t jdim, std::int32_t kdim, std::int16_t fill) {
    // Any non-positive dimension leaves an empty 0 x 0 x 0 store, whose word() answers
    // kMissingWord everywhere.
    if (idim <= 0 || jdim <= 0 || kdim <= 0) return;
    idim_ = idim;
    jdim_ = jdim;
    kdim_ = kdim;
    // For example the largest grid, 240 x 240 x 200 points of 5 words, takes 57,600,000 words, or
    // 115,200,000 bytes.
    words_ = StoreWords(static_cast<std::size_t>(idim) * static_cast<std::size_t>(jdim) *
                        static_cast<std::size_t>(kdim) * kSlots);
    std::fill(words_.data(), words_.data() + words_.size(), fill);
}

bool operator==(const GridStore& a, const GridStore& b) {
    // Stores of different sizes compare unequal, because the four-iterator std::equal checks both
    // lengths.
    return a.idim_ == b.idim_ && a.jdim_ == b.jdim_ && a.kdim_ == b.kdim_ &&
           std::equal(a.words_.data(), a.words_.data() + a.words_.size(), b.words_.data(),
                      b.words_.data() + b.words_.size());
}

void set_startup_values(chitra& flic) {
    const chitra fresh;
    flic.var_type = fresh.var_type;
    flic.level = fresh.level;
    flic.orientation = fresh.orientation;
    flic.shift_center = fresh.shift_center;
    flic.cen_shift = fresh.cen_shift;
    flic.remove_motion = fresh.remove_motion;
    flic.storm_uv = fresh.storm_uv;
    flic.xy_arrows = fresh.xy_arrows;
    flic.w_exag = fresh.w_exag;
    flic.arc_min_frac = fresh.arc_min_frac;
    flic.arrow_shaft_width = fresh.arrow_shaft_width;
    flic.arrow_shaft_length = fresh.arrow_shaft_length;
    flic.arrow_interval = fresh.arrow_interval;
    flic.var_scale = fresh.var_scale;
}

}  // namespace eyewall::grid_viewer
