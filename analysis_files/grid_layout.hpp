// The analysis grid: sizes, spacings, origin offsets and rotation, as the job files and
// the wind-file header carry them, and the layout of the grid fields held in memory.
//
// Grid point (i, j, k), counted from 1, lies in the grid frame at
//   x = (i - 0.5) * SX - XZ,  y = (j - 0.5) * SY - YZ   (km)
// and at height ZZ + (k - 1) * SZ (km).  The grid frame is the earth frame turned
// clockwise by ROT degrees.  Fields are stored with i fastest, then j, then k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/job_file.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::analysis_files {

// The value of a grid point without data; a grid value is present when it is greater.
inline constexpr float kGridMissing = missing_value::kGrid;

// Grid sizes alone: the shape of a field (i fastest, k outermost).
struct GridDims {
    std::int32_t IMAX = 0;
    std::int32_t JMAX = 0;
    std::int32_t KMAX = 0;

    // IMAX * JMAX * KMAX; throws InputError for a negative size or a product that does
    // not fit in memory.
    std::size_t points() const;

    // Position in a field of point (i, j, k), counted from 1.  Not checked.
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IMAX) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(JMAX) * static_cast<std::size_t>(k - 1));
    }

    bool operator==(const GridDims&) const = default;
};

// The whole grid description: sizes, spacings (km), origin offsets (km) and rotation
// (degrees clockwise from north of the grid's y axis).
struct GridSpec {
    std::int32_t IMAX = 0;
    std::int32_t JMAX = 0;
    std::int32_t KMAX = 0;
    float SX = 1.0f;   // spacing along i, km
    float SY = 1.0f;   // spacing along j, km
    float SZ = 1.0f;   // level spacing, km
    float XZ = 0.0f;   // distance of the origin from the grid's left edge, km
    float YZ = 0.0f;   // distance of the origin from the grid's lower edge, km
    float ZZ = 0.0f;   // height of level 1, km
    float ROT = 0.0f;  // degrees

    GridDims dims() const { return {IMAX, JMAX, KMAX}; }
    std::size_t points() const { return dims().points(); }
    std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return dims().index(i, j, k);
    }

    // Grid-frame position of a point, in single precision as the grid routines use it.
    float x_of(std::int32_t i) const { return (static_cast<float>(i) - 0.5f) * SX - XZ; }
    float y_of(std::int32_t j) const { return (static_cast<float>(j) - 0.5f) * SY - YZ; }
    float z_of(std::int32_t k) const { return ZZ + static_cast<float>(k - 1) * SZ; }

    bool operator==(const GridSpec&) const = default;
};

// The grid of lines 7 to 9 of "jobfile_radar": sizes, spacings (read in real64, kept in
// single precision), origin offsets, level 1 and rotation.
GridSpec grid_of_job(const JobFile& job);

// Throws InputError naming `what` unless the field holds exactly dims.points() values.
void check_field_size(std::span<const float> field, const GridDims& dims, const char* what);

}  // namespace eyewall::analysis_files
