#include "first_pass/xyz/sums_listing.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "first_pass/xyz/abcd.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::xyz {

namespace {

constexpr int kPerLine = 8;
constexpr std::size_t kFlushBytes = std::size_t{1} << 22;

}  // namespace

void append_e14_4(std::string& text, float v) {
    const double d = v;
    if (d == 0.0 || !std::isfinite(d)) {
        text += fortran::edit_E(d, 14, 4);
        return;
    }
    // The four significant digits, correctly rounded: "d.ddde+xx".
    char buf[32];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, 3);
    int e10 = 0;
    for (const char* c = buf + 7; c < res.ptr; ++c) e10 = 10 * e10 + (*c - '0');
    const int exponent = (buf[6] == '-' ? -e10 : e10) + 1;
    const int mag = std::abs(exponent);
    char out[14];
    int n = 0;
    const bool negative = d < 0.0;
    for (int pad = negative ? 3 : 4; pad > 0; --pad) out[n++] = ' ';
    if (negative) out[n++] = '-';
    out[n++] = '0';
    out[n++] = '.';
    out[n++] = buf[0];
    out[n++] = buf[2];
    out[n++] = buf[3];
    out[n++] = buf[4];
    out[n++] = 'E';
    out[n++] = exponent < 0 ? '-' : '+';
    out[n++] = static_cast<char>('0' + mag / 10);
    out[n++] = static_cast<char>('0' + mag % 10);
    text.append(out, out + n);
}

SumsListing::SumsListing(const std::string& name, std::int32_t imax) : imax_(imax) {
    if (!name.empty()) file_.emplace(name);
}

void SumsListing::block(const char* label, std::span<const float> values) {
    text_ += fortran::list_line(label);
    text_ += '\n';
    for (std::size_t i = 0; i < values.size(); ++i) {
        append_e14_4(text_, values[i]);
        if ((i + 1) % kPerLine == 0 || i + 1 == values.size()) text_ += '\n';
    }
}

void SumsListing::row(std::int32_t half, std::int32_t k, std::int32_t j, const AbcdGrids& grids,
                      std::size_t first) {
    if (!file_) return;
    const auto n = static_cast<std::size_t>(imax_);
    auto part = [&](const std::vector<float>& field) {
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
    if (!file_) return;
    file_->write(text_);
    text_.clear();
    file_->commit();
}

}  // namespace eyewall::first_pass::xyz
