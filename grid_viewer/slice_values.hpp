// The values a slice paints: the current quantity decoded from the store's words at every
// point of the slice, or, for the sections (RZ, AZ-Z, ARB), reduced to 200 columns per
// level by the section accumulator `rav_array`.
//
// Quantities and their missing thresholds (`bad_val`; a value is present only above it):
//   1 reflectivity   slot 3 x 0.1 dBZ                              -900
//   2 wind speed     sqrt(u^2 + v^2) of the (storm-relative) u, v   -900
//   3 vertical wind  slot 2 x 0.01 m/s                              -90
//   4 tangential     Vt about the (shifted) centre                  -900
//   5 radial         Vr                                             -900
//   6, 7 U, V        u, v, the storm motion removed when that is on -900
// A wind whose direction word is not 0 to 3600 (every missing word) is missing.  The
// sections sum reflectivity as linear Z = 10^(0.1 dBZ) and show 10 log10 of the mean.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "grid_viewer/slice_geometry.hpp"
#include "grid_viewer/viewer_state.hpp"
#include "grid_viewer/wind_functions.hpp"

namespace eyewall::grid_viewer {

// u and v of a point's direction and speed words, exactly as wdir2uv gives them for the
// decoded direction (word x 0.1 degrees) and speed (word x 0.1 m/s), with the cosine and
// sine of every valid direction word worked out once.
class DirectionWords {
  public:
    static const DirectionWords& table();
    // False (u, v untouched) for a direction outside 0 to 360 degrees.
    bool uv(std::int16_t direction, std::int16_t speed, float& u, float& v) const {
        if (direction < 0 || direction > kLastWord) return false;
        const auto ws = static_cast<double>(static_cast<float>(speed * 0.1));
        const auto n = static_cast<std::size_t>(direction);
        u = static_cast<float>(ws * cos_[n]);
        v = static_cast<float>(ws * sin_[n]);
        return true;
    }

  private:
    static constexpr int kLastWord = 3600;  // 360.0 degrees
    DirectionWords();
    std::array<double, kLastWord + 1> cos_{}, sin_{};
};

// Missing threshold of a quantity code.
float bad_value_of(std::int32_t var_type);

// The current quantity at one point, from its five store words and the angle of its
// position about the centre.
class QuantityReader {
  public:
    explicit QuantityReader(const chitra& flic);

    float bad_val() const { return bad_val_; }
    // The quantity's value, or bad_val when a wind is missing.
    float value(const std::int16_t* words, const PositionAngle& angle) const;
    // What a section sums: linear reflectivity for code 1 (bad_val when missing), else
    // value().
    float section_value(const std::int16_t* words, const PositionAngle& angle) const;
    // A section column's mean as the quantity: 10 log10(mean) for reflectivity.
    float from_section_mean(float mean) const;

  private:
    std::int32_t var_type_;
    float bad_val_;
    CentreCorrection correction_;
    const DirectionWords& directions_;
};

// The values of a slice: columns x rows points, row q upwards (a level, or a row of the
// XY slice), painted `lift` rows of cells up (kcorn in the vertical slices).
struct SliceValues {
    std::int32_t columns = 0, rows = 0, lift = 0;
    float bad_val = 0.0f;
    std::vector<float> values;  // row by row, values[q * columns + p]

    float at(std::int32_t p, std::int32_t q) const {
        return values[static_cast<std::size_t>(q) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(p)];
    }
};

// The section accumulator: per level and column a sum and a count of present values.
class rav_array {
  public:
    explicit rav_array(std::int32_t levels);
    void add(std::int32_t k, std::int32_t column, float value) {
        Cell& c = cells_[index(k, column)];
        c.sum += value;
        c.count += 1.0f;
    }
    // sum / count, or bad when no value came.
    float mean(std::int32_t k, std::int32_t column, float bad) const {
        const Cell& c = cells_[index(k, column)];
        return c.count > 0.0f ? c.sum / c.count : bad;
    }

  private:
    struct Cell {
        float sum = 0.0f, count = 0.0f;
    };
    static std::size_t index(std::int32_t k, std::int32_t column) {
        return static_cast<std::size_t>(k) * kSectionColumns + static_cast<std::size_t>(column);
    }
    std::vector<Cell> cells_;
};

// A grid is loaded and the store holds it (its sizes are the state's).
bool grid_loaded(const chitra& flic);

// The values of the current orientation, level and quantity; no columns where no grid is
// loaded or its sizes do not match the store.  A level outside the grid reads missing.
SliceValues slice_values(const chitra& flic);

}  // namespace eyewall::grid_viewer
