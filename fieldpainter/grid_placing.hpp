// Where the points of an analysis file's grid lie, km from the origin, and so where the
// plotter draws them, splits the wind about the origin and puts them into rings.
//
//   cell_centred  the suite's Cartesian wind files (xyz_solver's analyses, the first
//                 guesses, the grids grid_exporter reads): point i lies at the centre of
//                 its cell, x = (i - 0.5) SX - XZ (analysis_files/grid_layout.hpp), and
//                 y likewise from SY and YZ.
//   corner        the leg-profile wind file (radius r(i) = rmin + (i - 1) dr, XZ = rmin),
//                 the TA3D, CMP and cross-section grids: point 1 is drawn at -XZ and the
//                 rest every SX from it; the wind split and the rings take point i at
//                 x = i SX - XZ.
#pragma once

namespace eyewall::fieldpainter {

enum class GridPlacing { cell_centred, corner };

// The x of point i (from 1) on an axis of spacing s and origin distance z, km, where the
// split and the rings take it.
inline float point_coordinate(GridPlacing p, int i, float s, float z) {
    const float n = static_cast<float>(i);
    return (p == GridPlacing::cell_centred ? n - 0.5f : n) * s - z;
}

}  // namespace eyewall::fieldpainter
