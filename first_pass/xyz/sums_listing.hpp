// The debug listing "SUMS" of the interpolation: for every grid row after normalisation,
//   " L2,KK,JJ = " half, level, row (list-directed)
// then the blocks "SUMWTSAVE = ", "SUMMER = ", "SUM2 = ", "SUM4 = " and "SUM9 = ", each a
// list-directed label line followed by the row's values eight to a line as (8E14.4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/output_file.hpp"

namespace eyewall::first_pass::xyz {

struct AbcdGrids;

// One value as E14.4 writes it ("    0.1234E+01").
void append_e14_4(std::string& text, float v);

class SumsListing {
  public:
    // An empty name writes nothing.
    SumsListing(const std::string& name, std::int32_t imax);

    // Writes the row of grids that starts at index first (point i = 1 of the row).
    void row(std::int32_t half, std::int32_t k, std::int32_t j, const AbcdGrids& grids,
             std::size_t first);

    // Puts the listing in place.
    void close();

  private:
    void block(const char* label, std::span<const float> values);
    void flush_if_large();

    std::optional<OutputFile> file_;
    std::int32_t imax_;
    std::string text_;
};

}  // namespace eyewall::first_pass::xyz
