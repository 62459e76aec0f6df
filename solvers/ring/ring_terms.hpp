// What the assemblies of both Fourier solver builds share: their settings, the ring
// geometry (radii and heights, density, radial-velocity weight, basis tables), the
// continuity term of one point and the fall speed of a point.
//
// Units: job lengths arrive in km and are turned into metres for the continuity and
// smoothing terms, DRM = 1000 DR and DZM = 1000 DZ (real64); the ring radius r_i = 1000
// (rmin + (i - 1) DR) is formed in real64 and held in real32, the level height z_k = z0 +
// (k - 1) DZ km likewise.  rho_k = exp(-0.10437052 z_k) in real32 (z in km) and the
// radial-velocity weight W_k = D / rho_k / rho_k.
//
// Continuity term of point (i, j, k): DZM times du/dr + u/r + (1/r) dv/dtheta + dw/dz of
// the density-weighted ring series at column j, 11 NT entries in this order: the five
// radial groups (offsets of the radial stencil from the highest down; slot U_n of ring
// (i + o, k) with DZM / DRM w_o f_n(j), at offset 0 plus DZM / r_i f_n(j)), the tangential
// group (V_n of ring (i, k) with DZM / r_i g_n(j)), the five vertical groups (W_n of ring
// (i, k + o) with w_o f_n(j)); n runs 1 .. NT within a group.  The stencils are the fourth-
// order first-derivative stencils of the variational floor (the first of the centred, the
// two shifted and the two one-sided stencils that stays inside the grid); a grid with
// fewer than five radii or levels has none, and the assemblies refuse it when continuity
// is on.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "analysis_files/storm/storm_grid.hpp"
#include "analysis_files/sum_file.hpp"
#include "solvers/ring/data_mask.hpp"
#include "solvers/ring/fourier_basis.hpp"
#include "solvers/ring/unknowns.hpp"

namespace eyewall::ring_solver {

// The fall-speed law of the job file (lines 20 and 21) and the files it applies to.
struct FallSpeedLaw {
    float HTBB = -99.0f;    // melting band height, km
    float DBB = 2.0f;       // melting band depth, km
    std::int32_t law = 0;   // rain law flag of vterm_new
    float dbz_ice = 0.0f;   // all ice at or below
    float dbz_rain = 0.0f;  // all rain above
    std::array<std::int32_t, 2> subtract{1, 1};  // per file: 1 removes the fall speed
};

struct AssemblySettings {
    std::int32_t NUMWAVE = 0;
    float FACTZ = 0.0f;              // fourth-order continuity factor (line 19)
    float FACTRH = 1.0f;             // horizontal smoothing factor
    float FACTRV = 1.0f;             // vertical smoothing factor
    float filled_smoothing = 1.0f;   // the smoothing weight where the ring mask is set
    float D = 1.0f;                  // Doppler radial weight
    float FACTWBOT = 1.0f;           // bottom boundary factor
    float FACTWTOP = 0.0f;           // top boundary factor
    float thickness_of_top = 0.0f;   // metres, printed through KADD only
    std::int32_t test_stride = 64000;
    FallSpeedLaw fall;
    MaskSettings mask;               // files, displacement and |SUM12| limits, levels
};

// Geometry of the grid as the assemblies use it.
class RingGeometry {
  public:
    RingGeometry(const storm_files::StormGrid& grid, std::int32_t NUMWAVE, float D,
                 std::ostream& out);

    const storm_files::StormGrid& grid() const { return grid_; }
    std::int32_t NT() const { return NT_; }
    double DRM() const { return DRM_; }
    double DZM() const { return DZM_; }
    float r(std::int32_t i) const { return r_[static_cast<std::size_t>(i - 1)]; }
    float z(std::int32_t k) const { return z_[static_cast<std::size_t>(k - 1)]; }
    float rho(std::int32_t k) const { return rho_[static_cast<std::size_t>(k - 1)]; }
    float W(std::int32_t k) const { return W_[static_cast<std::size_t>(k - 1)]; }
    // Basis values of terms 1 .. max(NT, 3).
    const BasisTable& basis() const { return basis_; }
    double f(std::int32_t n, std::int32_t j) const { return basis_.f(n, j); }
    double g(std::int32_t n, std::int32_t j) const { return basis_.g(n, j); }

  private:
    storm_files::StormGrid grid_;
    std::int32_t NT_;
    double DRM_;
    double DZM_;
    std::vector<float> r_, z_, rho_, W_;
    BasisTable basis_;
};

// A term of the assemblies: slots and real64 coefficients (up to 11 NT entries).
struct RingTerm {
    std::vector<std::int32_t> slots;
    std::vector<double> coef;
    void clear() {
        slots.clear();
        coef.clear();
    }
    void add(std::int32_t s, double c) {
        slots.push_back(s);
        coef.push_back(c);
    }
    std::int32_t count() const { return static_cast<std::int32_t>(slots.size()); }
};

// The stencil type of index `at` of a line of `length` (0, -1, 1, -2 or 2), or `previous`
// when none fits.
std::int32_t ring_stencil(std::int32_t at, std::int32_t length, std::int32_t previous);

// Refuses (InputError naming the program) a grid with fewer than five radii or levels when
// continuity is on.
void check_continuity_grid(const storm_files::StormGrid& grid, float FACTZ, const char* program);

// Builds the continuity term of point (i, j, k) with the two stencil types into term.
void continuity_term(const RingGeometry& geo, const SlotLayout& layout, std::int32_t i,
                     std::int32_t j, std::int32_t k, std::int32_t IBOUNDX, std::int32_t IBOUNDZ,
                     RingTerm& term);

// The fall speed to remove at point p of level k for file f (0 .. 1): vterm_new of the
// point's reflectivity when the file's flag is 1, else 0.
float fall_speed(const FallSpeedLaw& law, std::size_t f, float sumdbz, float z_k);

// "J,FUNC = " and "J,DFUNC = " lines of terms 1 .. NT for every column.
void print_basis(const RingGeometry& geo, std::ostream& out);

// The sum files' reads of an assembly: the file of index f, the build's form and levels.
void read_sum_file(const MaskSettings& mask, std::size_t f, const storm_files::SumFileForm& form,
                   analysis_files::SumGrids& sums, std::ostream& out);

}  // namespace eyewall::ring_solver
