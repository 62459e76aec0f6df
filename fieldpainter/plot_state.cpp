/*
 * Holds the out-of-line parts of the records: the blank-filled StrRecord texts, the storage of
 * DataPlanes and small helpers for volume words, rounding, message numbers and text trimming. A
 * DataPlanes takes its megabyte from a per-thread spare slot when one is held, and its destructor
 * returns the buffer to that slot, so successive planes on a thread reuse one allocation. Because
 * reused storage keeps old values, every constructor clears or copies all the points.
 */
#include "fieldpainter/plot_state.hpp"

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace eyewall::fieldpainter {

StrRecord::StrRecord() {
    for (auto& name : boxname_) name = unset_text(6);
    for (auto& name : field_name_) name = unset_text(15);
}

namespace {

// The storage of the thread's last planes, kept for its next.
std::unique_ptr<float[]>& spare_planes() {
    thread_local std::unique_ptr<float[]> spare;
    return spare;
}

}  // namespace

std::unique_ptr<float[]> DataPlanes::storage() {
    std::unique_ptr<float[]> p = std::move(spare_planes());
    // make_unique_for_overwrite leaves the values uninitialised, so each caller fills them all.
    if (p == nullptr) p = std::make_unique_for_overwrite<float[]>(kPoints);
    return p;
}

DataPlanes::DataPlanes() : values_(storage()) {
    std::memset(values_.get(), 0, kPoints * sizeof(float));  // 0.0f is all zero bits
}

DataPlanes::DataPlanes(const DataPlanes& other)
    : values_(storage()), missing_marks_(other.missing_marks_) {
    std::memcpy(values_.get(), other.values_.get(), kPoints * sizeof(float));
}

DataPlanes& DataPlanes::operator=(const DataPlanes& other) {
    // A plane that has been moved from holds no storage, so it takes new storage before copying
    // into it.
    if (values_ == nullptr) values_ = storage();
    if (this != &other) std::memcpy(values_.get(), other.values_.get(), kPoints * sizeof(float));
    missing_marks_ = other.missing_marks_;
    return *this;
}

DataPlanes::~DataPlanes() {
    // The slot holds a single buffer, so a later destroyed plane replaces, and frees, any spare
    // already held.
    if (values_ != nullptr) spare_planes() = std::move(values_);
}

std::size_t DataPlanes::index(int i, int j, int k) {
    // Bounds are checked here: a point outside the planes is a fault of the caller.
    if (i < 1 || i > kPlaneSize || j < 1 || j > kPlaneSize || k < 1 || k > 4)
        throw std::out_of_range("plot plane point (" + std::to_string(i) + ", " +
                                std::to_string(j) + ", " + std::to_string(k) + ")");
    // i varies fastest, then j, then k. For example, (2,1,1) is index 1, (1,2,1) is 256 and
    // (1,1,2) is 65536.
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(kPlaneSize) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(kPlaneSize) * (k - 1));
}

std::int32_t upper_chars(char a, char b) {
    // The lower 16 bits stay zero, and a first character at or above 0x80 makes the word negative.
    const auto hi = static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24 |
                    static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16;
    return static_cast<std::int32_t>(hi);
}

std::int32_t round_half_away(float v) {
    const float r = std::round(v);  // halves away from zero
    if (!(std::fabs(r) < 2.1e9f)) return 0;
    return static_cast<std::int32_t>(r);
}

std::string message_number(float v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

std::string trimmed(std::string_view s) {
    // The text is cut at the first zero byte before blanks are stripped, so an unset text becomes
    // empty.
    const auto nul = s.find('\0');
    if (nul != std::string_view::npos) s = s.substr(0, nul);
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

}  // namespace eyewall::fieldpainter
