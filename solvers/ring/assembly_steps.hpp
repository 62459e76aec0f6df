// The steps that the assemblies of both Fourier solver builds take alike: the checks of
// their inputs, the test prints of the start, the continuity terms of every point and the
// radial-velocity blocks of one point.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>

#include "analysis_files/sum_file.hpp"
#include "solvers/ring/data_mask.hpp"
#include "solvers/ring/ring_build.hpp"
#include "solvers/ring/ring_matrix.hpp"
#include "solvers/ring/ring_terms.hpp"

namespace eyewall::ring_solver {

// What an assembly holds while it runs: its inputs, the slot layout of its build and the
// matrix being built (set by the assembly once the unknowns are numbered).
class AssemblyFrame {
  protected:
    AssemblyFrame(const RingGeometry& geo, const AssemblySettings& s, const RingBuild& build,
                  DataMask& mask, analysis_files::SumGrids& sums, std::span<const float> sumdbz,
                  std::ostream& out)
        : geo_(geo),
          g_(geo.grid()),
          s_(s),
          mask_(mask),
          sums_(sums),
          sumdbz_(sumdbz),
          out_(out),
          layout_(g_.IRMAX, g_.KMAX, s.NUMWAVE, build),
          NT_(layout_.NT()),
          rings_(static_cast<std::size_t>(g_.IRMAX) * static_cast<std::size_t>(g_.KMAX)) {}

    // Ring (i, k), radius fastest.
    std::size_t ring(std::int32_t i, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(g_.IRMAX) * static_cast<std::size_t>(k - 1);
    }

    const RingGeometry& geo_;
    const storm_files::StormGrid& g_;
    const AssemblySettings& s_;
    DataMask& mask_;
    analysis_files::SumGrids& sums_;
    std::span<const float> sumdbz_;
    std::ostream& out_;
    SlotLayout layout_;
    std::int32_t NT_;
    std::size_t rings_;
    RingMatrix* m_ = nullptr;
};

// Refuses what an assembly cannot take: a grid too small for continuity (InputError), masks,
// reflectivity or sum grids of other sizes or form (InputError naming the build), and a
// data mask without a usable point (FatalStop, refuse_empty_mask).
void check_assembly_inputs(const RingGeometry& geo, const AssemblySettings& s,
                           const RingBuild& build, const DataMask& mask,
                           const analysis_files::SumGrids& sums, std::span<const float> sumdbz,
                           std::ostream& out);

// "AFTER ENTERING SPARSE, FACTZ,FACTRH = ", "SUM1,SUM2,SUM3 = " at radius 15, azimuth 15,
// level 2 (where the grid has that point) and "POSITIONS FOR TEST POINT ARE " with P =
// (JMAX + 14) IMAX + 15, P + t and P + 2 t (t the test-point stride).
void print_test_point(const RingGeometry& geo, const AssemblySettings& s,
                      const analysis_files::SumGrids& sums, std::ostream& out);

// The continuity term of every point with weight FACTZ, levels outermost, then radii, then
// azimuths, with "SUMMING FOR DIV AND VR AT LEVEL " and "height, rho = " per level and the
// stencil warning; before_add (when given) sees each term before it is added.
using TermHook =
    std::function<void(const RingTerm&, std::int32_t i, std::int32_t j, std::int32_t k)>;
void add_continuity(const RingGeometry& geo, const SlotLayout& layout, float FACTZ, RingMatrix& m,
                    std::ostream& out, const TermHook& before_add = {});

// One block of the radial-velocity fit at point (i, j, k): rows of component a (term m)
// against columns of component b (term n), n from m on when upper, value sw f_m f_n (sw
// widened, then the products in real64), m outer.
void add_fit_block(const RingGeometry& geo, const SlotLayout& layout, RingMatrix& m, Component a,
                   Component b, std::int32_t i, std::int32_t j, std::int32_t k, float sw,
                   bool upper);

}  // namespace eyewall::ring_solver
