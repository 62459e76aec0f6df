// `wzero`, the data mask of the Fourier wind solver: before the system is assembled it
// reads the aft and the fore sum file, decides for every grid point whether both beams give
// usable sums (the data mask index4), marks the rings (one radius and level, all azimuths)
// that are to carry a solution (the ring mask index4save), reports the highest level with
// data (KTMAX) and merges the files' reflectivity into sumdbz.
//
// Screening, file by file (aft, then fore), every point of levels 1 .. kmax2 (level
// outermost, then azimuth, then radius):
//   - a point passes when one of SUM3, SUM5, SUM8 is nonzero, |SUM12| is not above its
//     limit (1.0), none of the three mean offsets exceeds its limit in magnitude (radial
//     DR km, azimuthal 99 or 200 degrees by build, vertical 2 DZ km; a limit itself
//     passes) and the radius lies beyond the zero radius (0: every radius);
//   - a passing point with SUM3, SUM5 or SUM8 positive is counted once for the file (and
//     raises KTMAX to its level); ring_solver13 prints "NF,I,J,K,INDEX1,SUMS = " with i,
//     j, k, the count, SUM3, SUM5 and SUM8 for a counted point beyond radius 42;
//   - a passing point with none of them positive (negative sums) adds, in the first file
//     only, SUM5, SUM3, SUM8 to the planes uxyz, vxyz, wxyz and SUM10, SUM11, SUM12 to the
//     three vels planes;
//   - at every point sumdbz becomes the file's SUMDBZ where that is larger, and at most 75.
// A point is usable (index4 = 1) when it was counted in at least min_files files (2: both
// beams).  A comparison with a NaN fails, so a NaN sum or offset never passes.
//
// Ring mask: ring_solver13 marks every ring with a usable point.  ring_solver24 marks
// those and, level by level from the centre outward, every empty ring between two marked
// rings of its level at most 10 radii apart (a ring filled counts as marked for the next),
// printing "0,I,J,K,ILOW,ITESTLOW,IHIGH,ITESTHIGH = " for every empty ring and "I,J,K,ILOW,
// ITESTLOW,IHIGH,ITESTHIGH = " for each ring it fills (J printed as JMAX + 1; a radius
// printed beside a 0 flag is left over from an earlier search).  Rings inside the innermost
// or outside the outermost marked ring of a level stay empty.
//
// Every mask and plane is sized from the grid.  The three vels planes are planes of their
// own, not the first blocks of the solver's coefficient array (which is sized by slots).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/sum_file.hpp"
#include "solvers/ring/ring_build.hpp"

namespace eyewall::ring_solver {

// Limits on the magnitude of the observations' mean offsets from the grid point.
struct DisplacementLimits {
    float radial = 0.0f;     // km
    float azimuthal = 0.0f;  // degrees
    float vertical = 0.0f;   // km
};

struct MaskSettings {
    std::int32_t kmax2 = 0;          // levels to read and screen
    std::vector<std::string> files;  // the sum files, aft first
    DisplacementLimits limits;
    std::int32_t min_files = 2;  // looks needed for a usable point
    float sum12_limit = 1.0f;    // on |SUM12|
};

// The driver's settings: every level, "SUMFILE_aft_rt_auto_first" and
// "SUMFILE_fore_rt_auto_first", limits DR, the build's azimuthal limit and 2 DZ, two looks,
// |SUM12| at most 1.
MaskSettings mask_settings(const storm_files::StormGrid& grid, const RingBuild& build);

struct DataMask {
    std::vector<std::int32_t> index4;      // per point: 1 usable, else 0
    std::vector<std::int32_t> index4save;  // per point: 1 at every azimuth of a marked ring
    std::vector<float> sumwtsave;          // per point: 0.0
    // The first file's planes: 0.0, plus the negative points' sums (see above).
    std::vector<float> uxyz, vxyz, wxyz;
    std::array<std::vector<float>, 3> vels;
    std::int32_t KTMAX = 0;        // highest level with a counted point, 0 for none
    std::int32_t zero_radius = 0;  // radii up to it are excluded: none
};

// Screens the files into a mask as described above.  sums: grids of the grid's sizes and
// of the build's form; on return they hold the last file's values.  sumdbz: one value per
// grid point, merged in place (the driver sets -1e10 first).  Prints "kmax2 = ", "Out to
// what radial grid point should you set to zero?" and "KTMAX = ".  A file that cannot be
// read stops the run as its reader says (the header's lines and FatalStop, or an error
// naming the file); InputError for grids, sumdbz or kmax2 that do not fit the grid.
DataMask wzero(const storm_files::StormGrid& grid, const RingBuild& build, const MaskSettings& s,
               analysis_files::SumGrids& sums, std::span<float> sumdbz, std::ostream& out);

}  // namespace eyewall::ring_solver
