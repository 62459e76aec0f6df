#include "solvers/ring/diagonal_settings.hpp"

#include <array>
#include <bit>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::ring_solver {

namespace {

// Bytes gathered before a block is written: small enough for the block to be still in the
// processor's cache when the kernel copies it.
constexpr std::size_t kBlock = std::size_t{64} << 10;

constexpr std::string_view kNewValues = " NEW VALUES OF DIAGONAL AND DIAGONALINDEX\n";

// The "VALUES" lines kept at most: past this the table starts again (every line is laid
// out anew once and kept again).
constexpr std::size_t kMaxValueLines = std::size_t{1} << 15;

}  // namespace

DiagonalSettings::DiagonalSettings(const std::string& path, std::size_t slots, std::size_t unknowns,
                                   float FACTZZ)
    : file_(path), diagonal_(slots, 0.0f), diagonalindex_(unknowns, 0.0f) {
    buffer_.reserve(kBlock + 1024);
    line_ << "FACTZZ = " << FACTZZ;
    end_list_line();
}

void DiagonalSettings::end_list_line() {
    buffer_ += line_.view();
    buffer_ += '\n';
    line_.clear();
}

void DiagonalSettings::flush_if_full() {
    if (buffer_.size() < kBlock) return;
    file_.write(buffer_);
    buffer_.clear();
}

// The text "VALUES(N),FACTOR,FACTORADD= " c FACTOR add, its newline and the constant line
// after it, from the table while c has been seen with the same FACTOR.
std::string_view DiagonalSettings::values_line(double c, float FACTOR, float add) {
    const auto factor_bits = std::bit_cast<std::uint32_t>(FACTOR);
    if (values_slots_.empty() || factor_bits != values_factor_ ||
        values_count_ >= kMaxValueLines) {
        values_factor_ = factor_bits;
        values_count_ = 0;
        values_text_.clear();
        values_slots_.assign(std::size_t{1} << 12, ValueSlot{});
    }
    const auto key = std::bit_cast<std::uint64_t>(c);
    const std::size_t mask = values_slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 40) & mask;
    while (values_slots_[at].length != 0) {
        const ValueSlot& slot = values_slots_[at];
        if (slot.key == key) return std::string_view(values_text_).substr(slot.offset, slot.length);
        at = (at + 1) & mask;
    }
    line_ << "VALUES(N),FACTOR,FACTORADD= " << c << FACTOR << add;
    const std::size_t offset = values_text_.size();
    values_text_ += line_.view();
    values_text_ += '\n';
    values_text_ += kNewValues;
    line_.clear();
    const std::size_t length = values_text_.size() - offset;
    values_slots_[at] = ValueSlot{key, static_cast<std::uint32_t>(offset),
                                  static_cast<std::uint32_t>(length)};
    // At most half full, so that a probe soon meets an empty slot.
    if (++values_count_ * 2 > values_slots_.size()) grow_values();
    return std::string_view(values_text_).substr(offset, length);
}

void DiagonalSettings::grow_values() {
    std::vector<ValueSlot> old(values_slots_.size() * 2, ValueSlot{});
    old.swap(values_slots_);
    const std::size_t mask = values_slots_.size() - 1;
    for (const ValueSlot& slot : old) {
        if (slot.length == 0) continue;
        std::size_t at = static_cast<std::size_t>((slot.key * 0x9E3779B97F4A7C15ULL) >> 40) & mask;
        while (values_slots_[at].length != 0) at = (at + 1) & mask;
        values_slots_[at] = slot;
    }
}

void DiagonalSettings::showsums(std::span<const std::int32_t> slots, std::span<const double> coef,
                                std::int32_t count, std::span<const std::int32_t> index2,
                                float FACTOR, std::int32_t I, std::int32_t J, std::int32_t K) {
    // The point's fields, as list-directed output lays out three integers after text: a
    // blank and 11 columns each, i.e. I12 (an INTEGER(4) never needs more than 11).
    const std::array<std::int32_t, 3> ijk{I, J, K};
    entry_head_.assign(" I,J,K = ");
    fortran::append_I_rows(entry_head_, ijk, 12, 3);
    buffer_ += entry_head_;
    // Every entry begins with the same "DIVERGENCE" line and the text of the "INDEX2" one.
    entry_head_.assign(" DIVERGENCE I,J,K = ");
    fortran::append_I_rows(entry_head_, ijk, 12, 3);
    entry_head_ += " INDEX2(INDEXNN(N),INDEXNN(N) = ";
    for (std::int32_t m = 0; m < count; ++m) {
        const std::int32_t s = slots[static_cast<std::size_t>(m)];
        if (s < 1 || static_cast<std::size_t>(s) > diagonal_.size())
            throw InputError("showsums: slot " + std::to_string(s) + " outside 1 .. " +
                             std::to_string(diagonal_.size()));
        const double c = coef[static_cast<std::size_t>(m)];
        const std::int32_t p = index2[static_cast<std::size_t>(s - 1)];
        const auto add = static_cast<float>(static_cast<double>(FACTOR) * c * c);
        float& by_slot = diagonal_[static_cast<std::size_t>(s - 1)];
        by_slot += add;
        float by_unknown = 0.0f;
        if (p > 0) {
            float& t = diagonalindex_[static_cast<std::size_t>(p - 1)];
            t += add;
            by_unknown = t;
        }
        buffer_ += entry_head_;
        const std::array<std::int32_t, 2> ps{p, s};
        fortran::append_I_rows(buffer_, ps, 12, 2);
        buffer_ += values_line(c, FACTOR, add);
        const std::array<float, 2> tallies{by_slot, by_unknown};
        fortran::append_F_rows(buffer_, tallies, 15, 2, 2);
        flush_if_full();
    }
}

void DiagonalSettings::close() {
    file_.write(buffer_);
    buffer_.clear();
    file_.commit();
}

}  // namespace eyewall::ring_solver
