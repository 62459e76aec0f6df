/*
 * Adds the observation terms of every sum file to the variational system. observation_pass checks
 * all sizes once. Then, for each sum file in turn, it reads that file's sums into the shared
 * buffer and visits every level and point, and a LevelTerms value adds that point's anchoring,
 * boundary penalties and radial-velocity fit. Diagonal terms reach the sink as one-slot terms, the
 * radial 3 x 3 block goes in through add_entry, and right-hand-side values are added into RHS by
 * unknown number. Nothing is cleared between files, so each file's terms add to the previous ones.
 */
#include "solvers/xyz/observation_pass.hpp"

#include <algorithm>
#include <array>

#include "analysis_files/fall_speed.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/xyz/sum_screening.hpp"

namespace eyewall::xyz_solver {

namespace {

using analysis_files::kGridMissing;

// Throws before any term is added, so a pass with mismatched sizes adds nothing to RHS, the marks
// or the sink.
void check_inputs(const ObservationInputs& in, const SumGrids& sums, std::span<double> RHS,
                  std::span<float> marks) {
    const auto& d = in.dims;
    const std::size_t n = d.points();
    const std::size_t cols = static_cast<std::size_t>(d.IMAX) * static_cast<std::size_t>(d.JMAX);
    for (std::span<const float> g :
         {in.mask, in.cspread, in.cmean, in.dbzmax, in.ufirst, in.vfirst, in.wfirst})
        if (g.size() != n) throw InputError("observation pass: a grid does not fit the job grid");
    if (in.pointflag.size() != n)
        throw InputError("observation pass: pointflag does not fit the grid");
    if (in.columns == nullptr || in.columns->kt.size() != cols || in.columns->kttop.size() != cols)
        throw InputError("observation pass: column tables do not fit the grid");
    if (in.rho.size() < static_cast<std::size_t>(d.KMAX))
        throw InputError("observation pass: density table shorter than KMAX");
    // The w variables are numbered 2 nn + p, so nn must cover every point, and index2 is read up
    // to variable 3 nn.
    if (in.nn < static_cast<std::int64_t>(n) ||
        in.index2.size() < 3 * static_cast<std::size_t>(in.nn))
        throw InputError("observation pass: variable space smaller than three blocks of the grid");
    if (in.fall_flags.size() < in.sumfile_names.size())
        throw InputError("observation pass: a fall flag for every sum file is needed");
    if (sums.IMAX != d.IMAX || sums.JMAX != d.JMAX || sums.KMAX != d.KMAX)
        throw InputError("observation pass: sum grids of another size than the job grid");
    // Unknowns count from 1 and row u sits at u - 1, so RHS and the marks need as many entries as
    // the largest unknown. Starting at 0 means entries of 0 or below ask for no room.
    std::int32_t most = 0;
    for (std::int32_t u : in.index2) most = std::max(most, u);
    if (RHS.size() < static_cast<std::size_t>(most) ||
        marks.size() < static_cast<std::size_t>(most))
        throw InputError(
            "observation pass: right-hand side or active marks shorter than the unknowns");
}

// One file's terms at one level.
struct LevelTerms {
    // References to the caller's data, held only for one file's sweep; fall is that file's fall
    // flag.
    const ObservationInputs& in;
    const ObservationSettings& s;
    const SumGrids& S;
    std::span<double> RHS;
    std::span<float> marks;
    TermSink& sink;
    bool fall;

    // Takes a variable number, not an unknown number: index2 is left to the sink, whereas rhs
    // below indexes RHS by unknown directly.
    void diagonal(std::int32_t unknown_var, float weight) {
        Term t;
        t.add(unknown_var, 1.0);
        sink.add_term(t, weight);
    }
    void rhs(std::int32_t unknown, float value) {
        RHS[static_cast<std::size_t>(unknown - 1)] += static_cast<double>(value);
    }

    using Vars = std::array<std::int32_t, 3>;

    // b. Anchoring of the valid point `at` to the first guess (w alone where there is
    // none), weighted by wa inside the data and its column and 10 outside.
    void anchor(std::size_t at, bool inside, float wa, const Vars& var, const Vars& unk) {
        // Worked example: with wa = 0.5 and anchfac 0.03, an inside point gets 0.015 and an
        // outside point gets 10 x 0.03 = 0.3.
        std::array<float, 3> f;
        for (std::size_t m = 0; m < 3; ++m)
            f[m] = inside ? wa * s.anchfac[m] : 10.0f * s.anchfac[m];
        // Whether the first-guess u is present decides the case for all three components. A point
        // with no guess only draws w towards zero, through a diagonal term with no right-hand
        // side.
        if (in.ufirst[at] > kGridMissing) {
            const std::array<float, 3> guess = {in.ufirst[at], in.vfirst[at], in.wfirst[at]};
            // A guess without w (beside a direction) leaves the w term out.
            const std::size_t anchored = guess[2] > kGridMissing ? 3 : 2;
            for (std::size_t m = 0; m < anchored; ++m) {
                diagonal(var[m], f[m]);
                // An inactive unknown (0 or below) still has its diagonal term passed on, but it
                // gets no right-hand side.
                if (unk[m] > 0) rhs(unk[m], f[m] * guess[m]);
            }
        } else {
            diagonal(var[2], f[2]);
        }
    }

    // d. Top penalty on w at level k of column (i, j), whose top of data is level kt.
    void top_penalty(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t kt,
                     std::int32_t w_var) {
        // kt = 0 means the column has no level with pointflag > 0, so the taper and the cmean
        // factor stay at 1.
        float g = 1.0f, c = 1.0f;
        if (kt > 0) {
            const std::size_t top = in.dims.index(i, j, kt);
            const float cm = in.cmean[top];
            g = boundary_taper(in.cspread[top]);
            c = 1.0f - cm * cm;
        }
        // Uses the density of the point's own level k, while the statistics come from level kt.
        const float rho = in.rho[static_cast<std::size_t>(k - 1)];
        // Worked example: g = 1, top_factor 1 and cmean 0.5 give c = 0.75, and with rho 0.5 this
        // gives w = 0.75 / 0.25 = 3. A negative top factor is clamped to 0 and so adds nothing.
        const float w = g * std::max(s.top_factor, 0.0f) * c / rho / rho;
        if (w > 0.0f) diagonal(w_var, w);
    }

    // e. The radial velocities' terms of level l of column (i, j) (at the height z of the
    // point's level) on the unknowns unk, where all three are active.
    void radial_terms(std::int32_t i, std::int32_t j, std::int32_t l, float z, float wa,
                      const Vars& unk) {
        // Each unknown must exist and be marked active, either by step a of this file or by the
        // marks the caller passes in.
        if (unk[0] <= 0 || unk[1] <= 0 || unk[2] <= 0) return;
        for (std::int32_t u : unk)
            if (!(marks[static_cast<std::size_t>(u - 1)] > 0.0f)) return;
        // q is at level l, which point() may lower from k to kt; the sums, dbzmax and rho below
        // all come from level l.
        const std::size_t q = in.dims.index(i, j, l);
        sink.add_entry(unk[0], unk[0], static_cast<double>(wa * S.SUM5[q]));
        sink.add_entry(unk[1], unk[1], static_cast<double>(wa * S.SUM3[q]));
        sink.add_entry(unk[2], unk[2], static_cast<double>(wa * S.SUM8[q]));
        sink.add_entry(unk[0], unk[1], static_cast<double>(wa * S.SUM1[q]));
        sink.add_entry(unk[0], unk[2], static_cast<double>(wa * S.SUM6[q]));
        sink.add_entry(unk[1], unk[2], static_cast<double>(wa * S.SUM7[q]));
        // The reflectivity of level l with the height of level k.
        const float vt =
            fall ? analysis_files::vterm_new(in.dbzmax[q], z, s.fall.HTBB, s.fall.DBB,
                                             s.fall.rain_law, s.fall.dbz_ice, s.fall.dbz_rain)
                 : 0.0f;
        // The fall-speed projection is subtracted from each right-hand side, scaled by the density
        // of level l. Worked example: vt = 2, SUM6 = 0.1 and rl = 0.8 take 0.16 from SUM4.
        const float rl = in.rho[static_cast<std::size_t>(l - 1)];
        rhs(unk[0], wa * (S.SUM4[q] - vt * S.SUM6[q] * rl));
        rhs(unk[1], wa * (S.SUM2[q] - vt * S.SUM7[q] * rl));
        rhs(unk[2], wa * (S.SUM9[q] - vt * S.SUM8[q] * rl));
    }

    void point(std::int32_t i, std::int32_t j, std::int32_t k, float z, float wa) {
        const auto& d = in.dims;
        const std::size_t at = d.index(i, j, k);
        const std::size_t col = d.index(i, j, 1);
        // Point numbers start at 1, so the three variables of point p are p, nn + p and 2 nn + p.
        const std::int32_t p = static_cast<std::int32_t>(at) + 1;
        const Vars var = {p, in.nn + p, 2 * in.nn + p};
        Vars unk{};
        for (std::size_t m = 0; m < 3; ++m)
            unk[m] = in.index2[static_cast<std::size_t>(var[m] - 1)];
        const std::int32_t kt = in.columns->kt[col];
        const std::int32_t kttop = in.columns->kttop[col];
        // s3 > 0 means this file has observations at the point's own level.
        const float s3 = S.SUM3[at] + S.SUM5[at] + S.SUM8[at];
        const bool valid = in.mask[at] > kGridMissing;

        // a. Active marks without a continuity pass.
        if (s3 > 0.0f && !s.continuity_ran)
            for (std::int32_t u : unk)
                if (u > 0) marks[static_cast<std::size_t>(u - 1)] = 1.0f;

        // b. Anchoring.
        if (valid) anchor(at, in.pointflag[at] > 0 || s3 > 0.0f || k <= kttop, wa, var, unk);

        // c. Bottom penalty.
        if (valid && (k == 1 || !s.continuity_ran)) {
            // Worked example: cspread 0.2 gives a taper of 0.25, and with bottom_factor 1 and
            // cmean 0 the weight is 0.25.
            const float cm = in.cmean[at];
            const float w = boundary_taper(in.cspread[at]) * s.bottom_factor * (1.0f - cm * cm);
            if (w > 0.0f) diagonal(var[2], w);
        }

        // d. Top penalty.
        if (k == d.KMAX || k == kttop) top_penalty(i, j, k, kt, var[2]);

        // e. Radial velocities.
        if (!(k <= kttop || s3 > 0.0f)) return;
        // Worked example: kt = 8, k = 10, s3 = 0 and top_factor > 0 give l = 8, so the point uses
        // level 8's sums.
        const std::int32_t l = (k > kt && s3 <= 0.0f && s.top_factor > 0.0f) ? kt : k;
        radial_terms(i, j, l, z, wa, unk);
    }
};

}  // namespace

// Continuous at both bends: 0.25 gives 0 and 0.15 gives 0.1^2 x 100 = 1. A spread that is not a
// number fails both tests and gets 1.
float boundary_taper(float spread) {
    if (spread > 0.25f) return 0.0f;
    if (spread > 0.15f) {
        const float t = 0.25f - spread;
        return t * t * 100.0f;
    }
    return 1.0f;
}

// Worked example: z0 = 0.5 and dz = 0.25 give z = 1.0 at level k = 3.
float level_height(float z0, double dz_km, std::int32_t k) {
    return static_cast<float>(static_cast<double>(z0) + static_cast<double>(k - 1) * dz_km);
}

void observation_pass(const ObservationInputs& in, const ObservationSettings& s,
                      analysis_files::SumGrids& sums, std::span<double> RHS,
                      std::span<float> active_marks, TermSink& sink, std::ostream& out) {
    check_inputs(in, sums, RHS, active_marks);
    const auto& d = in.dims;
    for (std::size_t f = 0; f < in.sumfile_names.size(); ++f) {
        // Overwrites the shared sums buffer with this file's sums for in.levels levels before its
        // terms are added.
        xyz_solver::readabcd(RecordReader(in.sumfile_names[f]), sums, in.levels, out);
        LevelTerms terms{in, s, sums, RHS, active_marks, sink, in.fall_flags[f] != 0};
        for (std::int32_t k = 1; k <= d.KMAX; ++k) {
            fortran::list_print(out, "anchoring points at level ", k);
            const float z = level_height(in.z0, in.dz_km, k);
            const float rho = in.rho[static_cast<std::size_t>(k - 1)];
            // Worked example: radial_weight 1 and rho 0.8 give wa = 1 / 0.64 = 1.5625, used for
            // anchoring and for the radial fit.
            const float wa = s.radial_weight / rho / rho;
            // i runs fastest, in the same order as dims.index.
            for (std::int32_t j = 1; j <= d.JMAX; ++j)
                for (std::int32_t i = 1; i <= d.IMAX; ++i) terms.point(i, j, k, z, wa);
        }
    }
}

}  // namespace eyewall::xyz_solver
