#include "solvers/ring/diagonal_settings.hpp"

#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"

namespace eyewall::ring_solver {

namespace {

// Bytes gathered before a block is written.
constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

DiagonalSettings::DiagonalSettings(const std::string& path, std::size_t slots, std::size_t unknowns,
                                   float FACTZZ)
    : file_(path), diagonal_(slots, 0.0f), diagonalindex_(unknowns, 0.0f) {
    buffer_.reserve(kBlock + 4096);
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

void DiagonalSettings::showsums(std::span<const std::int32_t> slots, std::span<const double> coef,
                                std::int32_t count, std::span<const std::int32_t> index2,
                                float FACTOR, std::int32_t I, std::int32_t J, std::int32_t K) {
    line_ << "I,J,K = " << I << J << K;
    end_list_line();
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
        line_ << "DIVERGENCE I,J,K = " << I << J << K;
        end_list_line();
        line_ << "INDEX2(INDEXNN(N),INDEXNN(N) = " << p << s;
        end_list_line();
        line_ << "VALUES(N),FACTOR,FACTORADD= " << c << FACTOR << add;
        end_list_line();
        line_ << "NEW VALUES OF DIAGONAL AND DIAGONALINDEX";
        end_list_line();
        fortran::append_edit_F(buffer_, by_slot, 15, 2);
        fortran::append_edit_F(buffer_, by_unknown, 15, 2);
        buffer_ += '\n';
    }
    flush_if_full();
}

void DiagonalSettings::close() {
    file_.write(buffer_);
    buffer_.clear();
    file_.commit();
}

}  // namespace eyewall::ring_solver
