/*
 * Builds the normal equations of ring_solver24 for the Fourier coefficients of u, v and w on every
 * ring, plus one east slot and one north slot per level. run screens the data mask, numbers every
 * ring, then adds terms in a fixed order: continuity when FACTZ > 0; then, for each sum file, the
 * gap ties between rings, the boundary terms and the per-point data fit; then smoothing. counter2_
 * holds each ring's count of masked points from the start, and counter_ marks the rings that end
 * up in the ring mask. m_ points at a matrix local to run and is valid only while run executes.
 * data_mask must count before it overwrites index4, and close_ring_mask must run after every file
 * has read index4save.
 */
#include "solvers/ring/assembly24.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "analysis_files/grid_layout.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/ring/assembly_steps.hpp"
#include "solvers/ring/fit_reach.hpp"
#include "solvers/ring/ring_build.hpp"
#include "solvers/ring/ring_matrix.hpp"

namespace eyewall::ring_solver {

namespace {

using analysis_files::SumGrids;
using fortran::list_print;
using storm_files::StormGrid;

// Rings with at most this many data columns are filled from their neighbours.
constexpr std::int32_t kPoorRing = 3;

// Runs one assembly over references held by AssemblyFrame, so the caller's mask and sum grids are
// changed in place; use each object for one run only.
class Assembly24 : private AssemblyFrame {
  public:
    Assembly24(const RingGeometry& geo, const AssemblySettings& s, DataMask& mask, SumGrids& sums,
               std::span<const float> sumdbz, std::ostream& out)
        : AssemblyFrame(geo, s, kRingSolver24, mask, sums, sumdbz, out) {}

    // The order of these steps is fixed: the ring counts, the ring flags and the terms each depend
    // on what the earlier steps leave behind.
    RingSystem run() {
        start_up();
        data_mask();
        stencil_screen();
        // every_ring gives every ring its unknowns whether or not it has data, so poor rings are
        // only kept determined by the ties and the smoothing.
        Unknowns u = number_unknowns(layout_, every_ring(layout_));
        list_print(out_, "calling sbini with ");
        list_print(out_, "ipos,nz = ", u.N, 0);
        list_print(out_, "index1(1)= ", u.index1.empty() ? 0 : u.index1[0]);
        list_print(out_, "SBINI--IPOS,NZ,NCOMPLETE,NNCOEFTOTAL = ", u.N, 0,
                   layout_.north_slot(g_.KMAX), layout_.ring_slots());
        // The matrix is local to run and m_ borrows it for the member functions; it is cleared
        // before returning so no later call can reach a dead object.
        RingMatrix m(u, out_, s_.plans);
        m_ = &m;
        if (s_.FACTZ > 0.0f) continuity();
        for (std::size_t f = 0; f < s_.mask.files.size(); ++f) sum_file(f);
        // Receives the number of points fitted over both files and KTMAX once all sum files have
        // been added.
        refuse_empty_fit(fitted_, KTMAX_, out_);
        smoothing();
        report_looker(m, layout_, out_);
        m.finish();
        close_ring_mask();
        // The second member is left empty and the unknowns are moved in afterwards, because u is
        // still needed while the looker copy is made.
        RingSystem r{layout_,
                     {},
                     m.take_matrix(),
                     m.take_rhs(),
                     std::vector<std::int32_t>(m.looker().begin(), m.looker().end())};
        m_ = nullptr;
        r.unknowns = std::move(u);
        return r;
    }

  private:
    void start_up() {
        // KTMAX: the top of the tallest column with data from level 1 up without a break.
        const FitReach reach = fit_reach(g_, mask_.index4);
        KTMAX_ = reach.KTMAX;
        list_print(out_, "KTMAX = ", KTMAX_);
        print_levels_left_out(reach, out_);
        for (std::int32_t nm = 0; nm <= s_.NUMWAVE; ++nm)
            list_print(out_, "NM,NSY = ", nm, g_.ITMAX);
        list_print(out_, "POSITION 1");
        list_print(out_, "nz = ", 0);
        print_basis(geo_, out_);
        // counter_ starts at 0 for every ring; only sum_file and radial_fill set entries to 1.
        counter_.assign(rings_, 0);
        print_test_point(geo_, s_, sums_, out_);
    }

    void data_mask() {
        list_print(out_, "POSITION 2");
        // counter2_[ring] counts the azimuths where the incoming mask is positive, for example 2
        // of ITMAX, which makes the ring poor.
        counter2_.assign(rings_, 0);
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i)
                    if (mask_.index4[g_.index(i, j, k)] > 0) ++counter2_[ring(i, k)];
        // This must follow the count: after it, every point of index4 reads as 1, so the original
        // data mask survives only in counter2_ and index4save.
        std::fill(mask_.index4.begin(), mask_.index4.end(), 1);
        mask_.uxyz.assign(g_.points(), 0.0f);
        list_print(out_, "position 3");
        const auto KADD = static_cast<std::int32_t>(
            (10.0 + static_cast<double>(s_.thickness_of_top)) / geo_.DZM());
        list_print(out_, "KADD = ", KADD);
    }

    void stencil_screen() {
        // With continuity off there is nothing to report; otherwise the step only prints the grid
        // sizes.
        if (s_.FACTZ <= 0.0f) return;
        list_print(out_, "position 4 imax,jmax,kmax = ", g_.IRMAX, g_.ITMAX, g_.KMAX);
        // Every point is present and the azimuth wraps: a ring would lose its stencil only
        // on a grid of fewer than five radii or levels, which continuity refuses.
    }

    void continuity() { add_continuity(geo_, layout_, s_.FACTZ, *m_, out_); }

    void sum_file(std::size_t f) {
        // Each file overwrites the work sums, so anything the previous file left in them,
        // including the negated sums from fit, is replaced.
        read_sum_file(s_.mask, f, kRingSolver24.sums, sums_, out_);
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                    const std::size_t p = g_.index(i, j, k);
                    // A ring counts as having data when any azimuth has SUM3 + SUM5 + SUM8 above
                    // 0.01 in the saved mask; this test is looser than the 0.1 used by passes.
                    if (sums_.SUM3[p] + sums_.SUM5[p] + sums_.SUM8[p] > 0.01f &&
                        mask_.index4save[p] > 0)
                        counter_[ring(i, k)] = 1;
                }
        // Called once per file, so the gap ties are added once per file as well.
        radial_fill();
        // A level's points add to the entries of its rings, at every azimuth again.
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            list_print(out_, "anchoring points at level ", k);
            list_print(out_, "imax,jmax = ", g_.IRMAX, g_.ITMAX);
            m_->begin_group();
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) point(f, i, j, k);
            m_->end_group();
        }
    }

    // The nearest ring of level k from radius i in direction step with more than kPoorRing
    // data columns, or 0.
    std::int32_t data_ring(std::int32_t i, std::int32_t k, std::int32_t step) const {
        // The search starts one radius away and stops at radius 1 or IRMAX. A ring with exactly
        // kPoorRing columns never qualifies, and a return of 0 means none was found.
        for (std::int32_t r = i + step; r >= 1 && r <= g_.IRMAX; r += step)
            if (counter2_[ring(r, k)] > kPoorRing) return r;
        return 0;
    }

    // Adds the squared residual (x_other - x_slot) times weight, which pulls the two coefficients
    // together.
    void tie(std::int32_t slot, std::int32_t other, float weight) {
        RingTerm t;
        t.add(slot, -1.0);
        t.add(other, 1.0);
        m_->add_term(t.slots, t.coef, t.count(), weight);
    }

    // Fills each poor ring from the nearest data rings inward (id) and outward (iu), at most
    // kRingGapLimit radii apart. The ties do not depend on j, so each one is added ITMAX times per
    // file.
    void radial_fill() {
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            const float rho = geo_.rho(k);
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                    if (counter2_[ring(i, k)] > kPoorRing) continue;
                    const std::int32_t iu = data_ring(i, k, 1);
                    const std::int32_t id = data_ring(i, k, -1);
                    if (iu == 0 || id == 0 || iu - id > kRingGapLimit) continue;
                    const float span = static_cast<float>(iu - id);
                    // The nearer neighbour gets the larger weight. With id = 4, iu = 8 and i = 5,
                    // span is 4, so the tie to ring 4 has weight 0.001 D * 3/4 / rho^2 and the tie
                    // to ring 8 has 0.001 D * 1/4 / rho^2.
                    const float w_in =
                        0.001f * s_.D * static_cast<float>(iu - i) / span / rho / rho;
                    const float w_out =
                        0.001f * s_.D * static_cast<float>(i - id) / span / rho / rho;
                    // Only coefficient 1 of u and v is tied; w and the higher coefficients are
                    // left to the other terms.
                    for (Component c : {Component::u, Component::v}) {
                        tie(layout_.slot(i, k, c, 1), layout_.slot(id, k, c, 1), w_in);
                        tie(layout_.slot(i, k, c, 1), layout_.slot(iu, k, c, 1), w_out);
                    }
                    // A filled ring joins the final ring mask even though it had no data of its
                    // own.
                    counter_[ring(i, k)] = 1;
                }
        }
    }

    void point(std::size_t f, std::int32_t i, std::int32_t j, std::int32_t k) {
        const std::size_t p = g_.index(i, j, k);
        if (i == 30 && j == 35) list_print(out_, "index4 at level ", k, " is ", mask_.index4[p]);
        // Boundary terms go in at every point of every file, whether or not the point passes the
        // data screen.
        boundary_terms(i, j, k);
        if (passes(p, k)) {
            fit(f, p, i, j, k);
            ++fitted_;
        }
    }

    void boundary_terms(std::int32_t i, std::int32_t j, std::int32_t k) {
        RingTerm t;
        // Sums f(n,j) times the w coefficients, which is w evaluated at azimuth j. The weight is
        // 0.1 W(k) at every level when continuity is off; otherwise the term applies at level 1
        // only, with weight FACTWBOT.
        if (s_.FACTZ == 0.0f || k == 1) {
            for (std::int32_t n = 1; n <= NT_; ++n)
                t.add(layout_.slot(i, k, Component::w, n), geo_.f(n, j));
            m_->add_term(t.slots, t.coef, t.count(),
                         s_.FACTZ == 0.0f ? 0.1f * geo_.W(k) : s_.FACTWBOT);
        }
        // At the innermost radius, coefficient 1 of u times f(1,j) is pulled toward zero with
        // weight FACTWBOT. The clear is needed because t still holds the w term.
        if (i == 1) {
            t.clear();
            t.add(layout_.slot(i, k, Component::u, 1), geo_.f(1, j));
            m_->add_term(t.slots, t.coef, t.count(), s_.FACTWBOT);
        }
    }

    bool passes(std::size_t p, std::int32_t k) const {
        const DisplacementLimits& lim = s_.mask.limits;
        // Every bound is strict: a displacement equal to its limit, or a SUM3 + SUM5 + SUM8 of
        // exactly 0.1, fails the screen.
        return mask_.index4[p] != 0 && k <= KTMAX_ && std::fabs(sums_.vels[0][p]) < lim.radial &&
               std::fabs(sums_.vels[1][p]) < lim.azimuthal &&
               std::fabs(sums_.vels[2][p]) < lim.vertical &&
               sums_.SUM3[p] + sums_.SUM5[p] + sums_.SUM8[p] > 0.1f &&
               std::fabs(sums_.SUM12[p]) < s_.mask.sum12_limit;
    }

    void block(Component a, Component b, std::int32_t i, std::int32_t j, std::int32_t k, float sw,
               bool upper) {
        add_fit_block(geo_, layout_, *m_, a, b, i, j, k, sw, upper);
    }
    // Entries of a component against one level slot.
    void level_column(Component a, std::int32_t level_slot, std::int32_t i, std::int32_t j,
                      std::int32_t k, float sw) {
        // Adds sw f(n,j) to the entry of each coefficient of component a at ring (i, k) against
        // the given level slot.
        for (std::int32_t n = 1; n <= NT_; ++n)
            m_->add_entry(layout_.slot(i, k, a, n), level_slot,
                          static_cast<double>(sw) * geo_.f(n, j));
    }

    void fit(std::size_t f, std::size_t p, std::int32_t i, std::int32_t j, std::int32_t k) {
        SumGrids& S = sums_;
        // The sums as read, for the right-hand side.
        const float ad = S.SUM4[p], bd = S.SUM2[p], cd = S.SUM9[p], sd = S.SUM23[p],
                    md = S.SUM24[p];
        // The negation stays in the grid until the next file is read; the right-hand side uses the
        // copies saved above.
        for (std::vector<float>* v : {&S.SUM2, &S.SUM4, &S.SUM9, &S.SUM23, &S.SUM24})
            (*v)[p] = -(*v)[p];
        if (i == 30 && j == 35)
            list_print(out_, "sum2,sum4,sum9 at level ", k, " equal ", S.SUM2[p], S.SUM4[p],
                       S.SUM9[p]);
        const float W = geo_.W(k);
        const std::int32_t A = layout_.east_slot(k);
        const std::int32_t B = layout_.north_slot(k);
        // Every point of a ring adds to the same entries in the same order.
        m_->begin_run(static_cast<std::int64_t>(ring(i, k)));
        block(Component::u, Component::u, i, j, k, S.SUM5[p] * W, true);
        block(Component::v, Component::v, i, j, k, S.SUM3[p] * W, true);
        block(Component::w, Component::w, i, j, k, S.SUM8[p] * W, true);
        m_->add_entry(A, A, static_cast<double>(S.SUM15[p] * W));
        m_->add_entry(B, B, static_cast<double>(S.SUM21[p] * W));
        level_column(Component::u, A, i, j, k, S.SUM14[p] * W);
        block(Component::u, Component::v, i, j, k, S.SUM1[p] * W, false);
        level_column(Component::u, B, i, j, k, S.SUM19[p] * W);
        block(Component::u, Component::w, i, j, k, S.SUM6[p] * W, false);
        level_column(Component::v, A, i, j, k, S.SUM17[p] * W);
        m_->add_entry(A, B, static_cast<double>(S.SUM16[p] * W));
        level_column(Component::w, A, i, j, k, S.SUM18[p] * W);
        level_column(Component::v, B, i, j, k, S.SUM20[p] * W);
        block(Component::v, Component::w, i, j, k, S.SUM7[p] * W, false);
        level_column(Component::w, B, i, j, k, S.SUM22[p] * W);
        m_->end_run();

        const float rho = geo_.rho(k);
        // The fall speed depends on the file's fall settings, the merged reflectivity at the
        // point, and the height of the level.
        const float Vt = fall_speed(s_.fall, f, sumdbz_[p], geo_.z(k));
        // The data sum minus the fall-speed part carried by the cross sum. For example, ad = 2,
        // rho = 1.1, Vt = 3 and SUM6 = 0.5 give ru = 2 - 1.65 = 0.35.
        const float ru = ad - rho * Vt * S.SUM6[p];
        const float rv = bd - rho * Vt * S.SUM7[p];
        const float rw = cd - rho * Vt * S.SUM8[p];
        for (std::int32_t n = 1; n <= NT_; ++n) {
            const double wf = static_cast<double>(W) * geo_.f(n, j);
            m_->rhs_of_slot(layout_.slot(i, k, Component::u, n)) += wf * static_cast<double>(ru);
            m_->rhs_of_slot(layout_.slot(i, k, Component::v, n)) += wf * static_cast<double>(rv);
            m_->rhs_of_slot(layout_.slot(i, k, Component::w, n)) += wf * static_cast<double>(rw);
        }
        m_->rhs_of_slot(A) +=
            static_cast<double>(W) * static_cast<double>(sd - rho * Vt * S.SUM18[p]);
        m_->rhs_of_slot(B) +=
            static_cast<double>(W) * static_cast<double>(md - rho * Vt * S.SUM22[p]);
    }

    SmoothingPlaces smoothing_places(std::int32_t i, std::int32_t k) const {
        const SmoothingCoefficients c(geo_.DZM());
        SmoothingPlaces p{};
        // Vertical places 0 and 4 form a second difference. At level 1 it is one-sided, using
        // levels 2 and 3 with weights two and half; the top level mirrors this. The guard in
        // smoothing ensures that KMAX is at least 3, so these levels exist.
        if (k == 1) {
            p[0] = {i, 2, c.two};
            p[4] = {i, 3, c.half};
        } else if (k == g_.KMAX) {
            p[0] = {i, k - 2, c.half};
            p[4] = {i, k - 1, c.two};
        } else {
            p[0] = {i, k - 1, c.one};
            p[4] = {i, k + 1, c.one};
        }
        // The remaining places, radial and centre, are filled by the shared helpers.
        radial_places(i, k, g_.IRMAX, c, p);
        centre_place(i, k, p);
        return p;
    }

    void smoothing_term(const SmoothingPlaces& places, Component c, std::int32_t j, float weight) {
        RingTerm t;
        for (std::int32_t n = 1; n <= NT_; ++n)
            for (const SmoothingPlace& q : places)
                t.add(layout_.slot(q.i, q.k, c, n), static_cast<double>(q.c) * geo_.f(n, j));
        // For u and v, the level's east and north slots enter rotated: u takes cos1 E + sin1 N and
        // v takes -sin1 E + cos1 N. w has no level term.
        if (c != Component::w) {
            const double cos1 = geo_.f(2, j);
            const double sin1 = geo_.f(3, j);
            for (const SmoothingPlace& q : places) {
                const auto qc = static_cast<double>(q.c);
                t.add(layout_.east_slot(q.k), c == Component::u ? qc * cos1 : -qc * sin1);
                t.add(layout_.north_slot(q.k), c == Component::u ? qc * sin1 : qc * cos1);
            }
        }
        m_->add_term(t.slots, t.coef, t.count(), weight);
    }

    void smoothing() {
        list_print(out_, "GAMMAMAX = ", 0.0f);
        list_print(out_, "AT I,J,K,NF = ", 0, 0, 0, 0);
        // With fewer than three radii or levels, the one-sided stencils would reach outside the
        // grid, so no smoothing is added.
        if (g_.IRMAX < 3 || g_.KMAX < 3) return;  // no one-sided form fits
        const double DZM4 = std::pow(geo_.DZM(), 4);
        // A level's terms reach the entries of three levels only, at every azimuth again.
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            list_print(out_, "SUMMING FOR FILTER AT LEVEL ", k);
            m_->begin_group();
            const float rho = geo_.rho(k);
            // The weight is the same at every point of a level. For example, filled_smoothing =
            // 0.01, rho = 1 and DZM = 0.5 give 0.01 * 0.0625 = 0.000625.
            const auto w =
                static_cast<float>(static_cast<double>(s_.filled_smoothing / rho / rho) * DZM4);
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                    const SmoothingPlaces places = smoothing_places(i, k);
                    for (Component c : {Component::u, Component::v, Component::w})
                        smoothing_term(places, c, j, w);
                }
            m_->end_group();
        }
    }

    // Overwrites index4save with a ring-wide mask of 1 or 0 from counter_; this must come after
    // every file has read index4save in sum_file.
    void close_ring_mask() {
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                const std::int32_t on = counter_[ring(i, k)] == 1 ? 1 : 0;
                for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                    mask_.index4save[g_.index(i, j, k)] = on;
            }
    }

    // Highest level allowed to fit data; points with k above it fail passes.
    std::int32_t KTMAX_ = 1;
    std::int64_t fitted_ = 0;  // points of both files that passed the radial-velocity screen
    // One flag per ring, set to 1 when the ring has data or was filled by radial_fill.
    std::vector<std::int32_t> counter_;
    // Masked azimuths per ring, counted before index4 is overwritten.
    std::vector<std::int32_t> counter2_;
};

}  // namespace

RingSystem sparse24(const RingGeometry& geo, const AssemblySettings& s, DataMask& mask,
                    SumGrids& sums, std::span<const float> sumdbz, std::ostream& out) {
    // Validates the inputs before any state is built; the assembly then runs once on a temporary
    // object.
    check_assembly_inputs(geo, s, kRingSolver24, mask, sums, sumdbz, out);
    return Assembly24(geo, s, mask, sums, sumdbz, out).run();
}

}  // namespace eyewall::ring_solver
