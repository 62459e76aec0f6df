// Where a slice's grid points lie, shared by the slice painter, the wind overlay and the
// frame: the pixels per cell of each orientation, the angle and radius bin of every grid
// column (i, j) about the storm centre, the samples of the AZ-Z ring and of the ARB line,
// and the level kept inside the grid.
//
// Cell (p, q) of a slice, p along the picture's horizontal axis and q upwards, covers the
// image columns pic_left + p nzx ... + nzx - 1 and the rows height - (pic_bottom + q nzy + r),
// r = 0 .. nzy - 1.  The vertical slices and sections are lifted by one row of cells
// (`kcorn`) when the grid's first level lies above the ground (ZZ > 0), and that row is
// reserved in the cell height.
#pragma once

#include <cstdint>
#include <vector>

#include "grid_viewer/viewer_state.hpp"
#include "grid_viewer/wind_functions.hpp"

namespace eyewall::grid_viewer {

// The sections' columns: radius bins (RZ), ring azimuths (AZ-Z), line samples (ARB).
inline constexpr std::int32_t kSectionColumns = 200;

// 1 when the first level lies above the ground (ZZ > 0), else 0.
std::int32_t kcorn(const hdr& head);

// Pixels per cell of the current orientation: XY square cells of min(pic_wid / idim,
// pic_ht / jdim); XZ pic_wid / idim, YZ pic_wid / jdim, the sections pic_wid / 200, all
// with pic_ht / (kdim + kcorn) rows.  Zero where the grid's sizes are unknown.
struct CellSize {
    std::int32_t nzx = 0, nzy = 0;
    bool usable() const { return nzx > 0 && nzy > 0; }
};
CellSize cell_size(const chitra& flic);

// The centre the winds are split about (the header's XZ, YZ) and the corrections.
KmPoint storm_centre(const chitra& flic);
CentreCorrection centre_correction(const chitra& flic);

// Whether the current quantity is split about the centre (the radial and tangential winds).
bool needs_angles(std::int32_t var_type);

// The angle of every grid column (i, j), at (i SX, j SY) km, about the (shifted) centre,
// and its radius bin of the RZ section: int((r - rad_min) 199 / (rad_max - rad_min)), or -1
// when outside 0 .. 199 (or when the radius range has no width).  Worked out once per
// painting or overlay: neither depends on the level.
class PlaneGeometry {
  public:
    // What to work out: the angles (the radial and tangential winds need them), the bins.
    struct Needs {
        bool angles = true;
        bool bins = true;
    };
    PlaneGeometry() = default;
    PlaneGeometry(const chitra& flic, Needs needs);

    std::int32_t idim() const { return idim_; }
    std::int32_t jdim() const { return jdim_; }
    // Not worked out: every point off the centre at angle 0, and in no bin.
    const PositionAngle& angle(std::int32_t i, std::int32_t j) const {
        return angles_.empty() ? kNoAngle : angles_[index(i, j)];
    }
    std::int32_t bin(std::int32_t i, std::int32_t j) const {
        return bins_.empty() ? -1 : bins_[index(i, j)];
    }

  private:
    std::size_t index(std::int32_t i, std::int32_t j) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(idim_) +
               static_cast<std::size_t>(i);
    }
    static constexpr PositionAngle kNoAngle{};
    std::int32_t idim_ = 0, jdim_ = 0;
    std::vector<PositionAngle> angles_;
    std::vector<std::int16_t> bins_;
};

// One sample of the AZ-Z ring or the ARB line: the grid column it reads, and (AZ-Z) the
// angle of the sample point itself, the position its winds are split at.
struct SectionSample {
    bool inside = false;  // the grid column lies in the grid
    std::int32_t i = 0, j = 0;
    PositionAngle angle;
};

// The ring of radius `level` km about the shifted centre: 200 azimuths from az_min to
// az_max; grid column (int(x / SX), int(y / SY)), truncated toward zero.
std::vector<SectionSample> ring_samples(const chitra& flic);

// The ARB line from (x_beg, y_beg) to (x_end, y_end), grid-index units: 200 points a 199th
// of its length apart, each coordinate at its nearest index (an exact half rounds down);
// the winds are split at the grid point (i SX, j SY).
std::vector<SectionSample> line_samples(const chitra& flic);
// The line's direction in index space, radians counter-clockwise from the i axis.
float line_direction(const chitra& flic);

// Keeps the level of the XY, XZ and YZ slices inside the loaded grid (a level left from
// another orientation may lie beyond it).  Returns whether the level changed.
bool clamp_level(chitra& flic);

}  // namespace eyewall::grid_viewer
