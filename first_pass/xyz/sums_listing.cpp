/*
 * Builds the SUMS debug listing as text, one labelled group of five blocks per grid row, and
 * writes it to the output file in pieces of about 4 MiB; close writes what remains and commits the
 * file, and with no file every row is ignored.
 */
#include "first_pass/xyz/sums_listing.hpp"

#include <cmath>
#include <vector>

#include "first_pass/xyz/abcd.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::xyz {

namespace {

constexpr int kPerLine = 8;
// The 4 MiB size at which a row's call writes the gathered text out.
constexpr std::size_t kFlushBytes = std::size_t{1} << 22;

}  // namespace

void append_e14_4(std::string& text, float v) {
    fortran::append_edit_E(text, v, 14, 4);
}

SumsListing::SumsListing(const std::string& name, std::int32_t imax) : imax_(imax) {
    if (name.empty()) return;
    file_.emplace(name);
    // Room for the text held between writes, made once: a text grown by doubling would
    // copy itself into ever larger fresh memory on the way.
    text_.reserve(2 * kFlushBytes);
}

void SumsListing::block(const char* label, std::span<const float> values) {
    text_ += fortran::list_line(label);
    text_ += '\n';
    for (std::size_t i = 0; i < values.size(); ++i) {
        append_e14_4(text_, values[i]);
        // Ends a line after every eighth value and after the last, so 10 values give lines of 8
        // and 2.
        if ((i + 1) % kPerLine == 0 || i + 1 == values.size()) text_ += '\n';
    }
}

void SumsListing::row(std::int32_t half, std::int32_t k, std::int32_t j, const AbcdGrids& grids,
                      std::size_t first) {
    if (!file_) return;
    const auto n = static_cast<std::size_t>(imax_);
    auto part = [&](const std::vector<float>& field) {
        // Each field's row is the imax values starting at index first.
        return std::span<const float>(field).subspan(first, n);
    };
    text_ += fortran::list_line("L2,KK,JJ = ", half, k, j);
    text_ += '\n';
    block("SUMWTSAVE = ", part(grids.SUMWTSAVE));
    block("SUMMER = ", part(grids.summer));
    block("SUM2 = ", part(grids.sums.SUM2));
    block("SUM4 = ", part(grids.sums.SUM4));
    block("SUM9 = ", part(grids.sums.SUM9));
    flush_if_large();
}

void SumsListing::flush_if_large() {
    if (text_.size() < kFlushBytes) return;
    file_->write(text_);
    text_.clear();
}

void SumsListing::close() {
    // Without a file nothing is written or committed.
    if (!file_) return;
    file_->write(text_);
    text_.clear();
    file_->commit();
}

}  // namespace eyewall::first_pass::xyz
