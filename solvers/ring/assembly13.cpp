/*
 * Builds ring solver 13's sparse least-squares system from the sum files. sparse13 checks the
 * inputs, then Assembly13::run works in a fixed order. It screens rings by their count of usable
 * points, marks column tops and numbers the unknowns of marked rings. It then adds continuity
 * terms when FACTZ > 0, and for each sum file the gap and edge ties, the vertical-wind and inner
 * radial terms and the data fits. Smoothing comes after the files. The steps share the DataMask
 * planes, the per-ring counts (counter_ after screening, counter2_ as first counted) and
 * IMAXNONE_, the outermost radius with data at each level. m_ points to the matrix only while run
 * is working.
 */
#include "solvers/ring/assembly13.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "analysis_files/grid_layout.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/ring/assembly_steps.hpp"
#include "solvers/ring/diagonal_settings.hpp"
#include "solvers/ring/ring_build.hpp"

namespace eyewall::ring_solver {

namespace {

using analysis_files::kGridMissing;
using analysis_files::SumGrids;
using fortran::list_print;
using storm_files::StormGrid;

// Rings with at most this many usable points are dropped, and are the gaps the inner ties
// bridge.
constexpr std::int32_t kPoorRing = 3;
// The inner mean radial wind is pulled towards 0 inside this radius.
constexpr std::int32_t kInnerRadii = 10;
// The outer-edge ties reach this many radii beyond the outermost data ring.
constexpr std::int32_t kOuterTieRadii = 5;
// The smoothing factors below which a factor counts as off.
constexpr float kSmoothingOff = 0.0001f;

class Assembly13 : private AssemblyFrame {
  public:
    Assembly13(const RingGeometry& geo, const AssemblySettings& s, DataMask& mask, SumGrids& sums,
               std::span<const float> sumdbz, std::ostream& out)
        : AssemblyFrame(geo, s, kRingSolver13, mask, sums, sumdbz, out) {}

    // Each step reads state left by the ones before it. Screening must come before columns, and
    // columns before number_unknowns. All terms must be added before m.finish(). u is moved into
    // the result only after the matrix and right-hand side have been taken out of m, which was
    // built from it.
    RingSystem run() {
        list_print(out_, "NUMWAVE = ", s_.NUMWAVE);
        list_print(out_, "FACTWBOT,FACTWTOP = ", s_.FACTWBOT, s_.FACTWTOP);
        for (std::int32_t nm = 0; nm <= s_.NUMWAVE; ++nm)
            list_print(out_, "NM,NSY = ", nm, g_.ITMAX);
        list_print(out_, "POSITION 1");
        list_print(out_, "nz = ", 0);
        print_tables();
        screen_rings();
        columns();
        Unknowns u = number_unknowns(layout_, ring_marks());
        list_print(out_, "calling sbini with ");
        list_print(out_, "ipos,nz = ", u.N, 0);
        list_print(out_, "index1(1)= ", u.index1.empty() ? 0 : u.index1[0]);
        list_print(out_, "SBINI--IPOS,NZ = ", u.N, 0);
        // m_ lets the private steps reach the local matrix; it is reset to nullptr before run
        // returns.
        RingMatrix m(u, out_, s_.plans);
        m_ = &m;
        DiagonalSettings listing(s_.diagonal_file, static_cast<std::size_t>(layout_.slots()),
                                 static_cast<std::size_t>(u.N), s_.FACTZ);
        if (s_.FACTZ > 0.0f) continuity(listing);
        // Each file is read into sums_ in turn, so the file's own terms use that file's sums.
        for (std::size_t f = 0; f < s_.mask.files.size(); ++f) sum_file(f);
        smoothing();
        report_looker(m, layout_, out_);
        m.finish();
        final_masks();
        listing.close();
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
    std::size_t point(std::int32_t i, std::int32_t j, std::int32_t k) const {
        return g_.index(i, j, k);
    }
    std::int32_t imaxnone(std::int32_t k) const {
        return IMAXNONE_[static_cast<std::size_t>(k - 1)];
    }

    // Basis lines and the test prints of the start.
    void print_tables() {
        for (std::int32_t j = 1; j <= g_.ITMAX; ++j) {
            list_print(out_, "numwave,nncoef = ", s_.NUMWAVE, NT_);
            fortran::ListWriter f;
            f << "J,FUNC = " << j;
            for (std::int32_t n = 1; n <= NT_; ++n) f << geo_.f(n, j);
            out_ << f.view() << '\n';
            fortran::ListWriter d;
            d << "J,DFUNC = " << j;
            for (std::int32_t n = 1; n <= NT_; ++n) d << geo_.g(n, j);
            out_ << d.view() << '\n';
        }
        print_test_point(geo_, s_, sums_, out_);
    }

    // Sets every point of ring (i, k) of a mask to v.
    void set_ring(std::vector<std::int32_t>& mask, std::int32_t i, std::int32_t k, std::int32_t v) {
        for (std::int32_t j = 1; j <= g_.ITMAX; ++j) mask[point(i, j, k)] = v;
    }
    void set_ring(std::vector<float>& plane, std::int32_t i, std::int32_t k, float v) {
        for (std::int32_t j = 1; j <= g_.ITMAX; ++j) plane[point(i, j, k)] = v;
    }

    // Counts the points with index4 == 1 in each ring. It also sets uxyz to 0 at those points and
    // to kGridMissing everywhere else. index4save keeps the mask as it was before screening
    // changes it. counter2_ keeps these first counts for the later tie and mask decisions, which
    // must see rings that screening drops.
    void count_points() {
        counter_.assign(rings_, 0);
        mask_.index4save = mask_.index4;
        mask_.uxyz.assign(g_.points(), kGridMissing);
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                    const std::size_t p = point(i, j, k);
                    if (mask_.index4[p] != 1) continue;
                    mask_.uxyz[p] = 0.0f;
                    ++counter_[ring(i, k)];
                }
        counter2_ = counter_;
    }

    // Worked example: if a level has counts above zero at radii 2 and 5 only, its IMAXNONE is 5. A
    // level with no data keeps 0, and KTMAX_ ends at the highest level with any data.
    void find_imaxnone() {
        IMAXNONE_.assign(static_cast<std::size_t>(g_.KMAX), 0);
        KTMAX_ = 0;
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i)
                if (counter_[ring(i, k)] > 0) IMAXNONE_[static_cast<std::size_t>(k - 1)] = i;
            if (imaxnone(k) > 0) KTMAX_ = k;
        }
        list_print(out_, "KTMAX = ", KTMAX_);
        fortran::ListWriter w;
        w << "IMAXNONE = ";
        for (const std::int32_t v : IMAXNONE_) w << v;
        out_ << w.view() << '\n';
    }

    // Rings of at most kPoorRing points lose their count and are cleared in both masks, so the tie
    // steps later treat them as gaps.
    void screen_rings() {
        list_print(out_, "POSITION 2");
        count_points();
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                if (counter_[ring(i, k)] > kPoorRing) continue;
                counter_[ring(i, k)] = 0;
                set_ring(mask_.index4, i, k, 0);
                set_ring(mask_.index4save, i, k, 0);
            }
        find_imaxnone();
        list_print(out_, "position 3");
        // Worked example: with thickness_of_top 2 and DZM 0.5, KADD = 12 / 0.5 = 24, truncated by
        // the cast. KADD is only printed here.
        const auto KADD = static_cast<std::int32_t>(
            (10.0 + static_cast<double>(s_.thickness_of_top)) / geo_.DZM());
        list_print(out_, "KADD = ", KADD);
        // Ring status and the gap test: a run of JMAX azimuths without a usable point,
        // across the wrap included, drops the ring, so exactly the rings left without a
        // usable point are absent.
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                bool any = false;
                for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                    any = any || mask_.index4[point(i, j, k)] > 0;
                if (!any) counter_[ring(i, k)] = 0;
                // Sets the whole ring at once, so every azimuth of a ring ends up either present
                // or absent.
                set_ring(mask_.uxyz, i, k, any ? 0.0f : kGridMissing);
            }
    }

    // The columns' tops (kt) and, with continuity on, the presence cut at a column's first
    // absent level; then the filled mode.
    void columns() {
        kt_.assign(static_cast<std::size_t>(g_.IRMAX) * static_cast<std::size_t>(g_.ITMAX), 0);
        for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                std::int32_t& kt =
                    kt_[static_cast<std::size_t>(i - 1) +
                        static_cast<std::size_t>(g_.IRMAX) * static_cast<std::size_t>(j - 1)];
                for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
                    // With FACTZ off, every column takes KMAX as its top and nothing is cut.
                    if (mask_.uxyz[point(i, j, k)] > kGridMissing || s_.FACTZ <= 0.0f) {
                        kt = g_.KMAX;
                        continue;
                    }
                    for (std::int32_t q = k; q <= g_.KMAX; ++q)
                        mask_.uxyz[point(i, j, q)] = kGridMissing;
                    break;
                }
            }
        // With continuity or filled smoothing on, every ring is marked present and uxyz is
        // cleared, so number_unknowns gives every ring its unknowns.
        if (s_.FACTZ > 0.0f || s_.filled_smoothing > 0.0f) {
            std::fill(counter_.begin(), counter_.end(), 1);
            std::fill(mask_.uxyz.begin(), mask_.uxyz.end(), 0.0f);
        }
    }

    // The marks come from counter_ as it stands after columns, so ring status follows the last
    // change made to the counts.
    std::vector<std::uint8_t> ring_marks() const {
        std::vector<std::uint8_t> marks(rings_, 0);
        for (std::size_t r = 0; r < rings_; ++r) marks[r] = counter_[r] > 0 ? 1 : 0;
        return marks;
    }

    // Each continuity term is added to the matrix and also written to the diagonal listing through
    // showsums.
    void continuity(DiagonalSettings& listing) {
        add_continuity(geo_, layout_, s_.FACTZ, *m_, out_,
                       [&](const RingTerm& t, std::int32_t i, std::int32_t j, std::int32_t k) {
                           listing.showsums(t.slots, t.coef, t.count(), m_->unknowns().index2,
                                            s_.FACTZ, i, j, k);
                       });
    }

    void sum_file(std::size_t f) {
        read_sum_file(s_.mask, f, kRingSolver13.sums, sums_, out_);
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                    // inner_gap_ties does not depend on j, so its ties are added once per azimuth,
                    // ITMAX times per ring and again for each file.
                    inner_gap_ties(i, k);
                    outer_edge_ties(i, j, k);
                }
        // A level's points add to the entries of its rings, at every azimuth again.
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            list_print(out_, "anchoring points at level ", k);
            m_->begin_group();
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                    vertical_wind_terms(i, j, k);
                    inner_radial_term(i, j, k);
                    if (passes(i, j, k)) fit(f, i, j, k);
                }
            m_->end_group();
        }
    }

    // The nearest radius of level k from i in direction step (up to the grid's edge) with
    // more than kPoorRing usable points at first count, or nothing.
    std::optional<std::int32_t> data_ring(std::int32_t i, std::int32_t k, std::int32_t step) const {
        for (std::int32_t r = i + step; r >= 1 && r <= g_.IRMAX; r += step)
            if (counter2_[ring(r, k)] > kPoorRing) return r;
        return std::nullopt;
    }

    // Adds the single term ca·x[a] + cb·x[b], with the given weight.
    void two_entry_term(std::int32_t a, double ca, std::int32_t b, double cb, float weight) {
        RingTerm& t = term_;
        t.clear();
        t.add(a, ca);
        t.add(b, cb);
        m_->add_term(t.slots, t.coef, t.count(), weight);
    }

    // Ties each coefficient of a poor ring inside the level's data edge to the same coefficients
    // of the nearest data rings on either side. The tie weights fall off linearly with distance.
    // Worked example: s = 2, b = 6 and i = 3 give a span of 4. The tie to radius 2 then has weight
    // 3/4 and the tie to radius 6 has 1/4, so the nearer ring pulls harder. No tie is made when
    // either ring is missing or they lie more than kRingGapLimit apart.
    void inner_gap_ties(std::int32_t i, std::int32_t k) {
        if (i >= imaxnone(k) || counter2_[ring(i, k)] > kPoorRing) return;
        const std::optional<std::int32_t> s = data_ring(i, k, -1);
        const std::optional<std::int32_t> b = data_ring(i, k, 1);
        if (!s || !b || *b - *s > kRingGapLimit) return;
        const auto span = static_cast<float>(*b - *s);
        const float wout = static_cast<float>(*b - i) / span;
        const float win = static_cast<float>(i - *s) / span;
        const float W = geo_.W(k);
        for (const auto& [other, c] : {std::pair{*s, wout}, std::pair{*b, win}})
            for (Component comp : {Component::u, Component::v, Component::w})
                for (std::int32_t n = 1; n <= NT_; ++n)
                    two_entry_term(layout_.slot(i, k, comp, n), c, layout_.slot(other, k, comp, n),
                                   -static_cast<double>(c), W);
    }

    // Ties v at radii edge+1 to edge+kOuterTieRadii, capped at IRMAX, to v at the edge ring and
    // the ring inside it. The ties apply only where the edge point has A = 2·SUM3 + SUM8 above
    // 0.1. A level with no data has edge 0, so A stays 0 and no ties are made. The !(A > 0.1f)
    // form also refuses a NaN A.
    void outer_edge_ties(std::int32_t i, std::int32_t j, std::int32_t k) {
        const std::int32_t edge = imaxnone(k);
        if (i <= edge || i > std::min(edge + kOuterTieRadii, g_.IRMAX) || i <= 1) return;
        float A = 0.0f;
        if (edge > 0) {
            const std::size_t p = point(edge, j, k);
            A = 2.0f * sums_.SUM3[p] + sums_.SUM8[p];
        }
        for (const std::int32_t e : {-1, 0}) {
            const std::int32_t IS = std::max(edge + e, 1);
            // Radii 1 and 2 never serve as the inner end of a tie, nor does a ring cleared in
            // index4save.
            if (IS <= 2 || !(A > 0.1f) || mask_.index4save[point(IS, j, k)] <= 0) continue;
            for (std::int32_t n = 1; n <= NT_; ++n)
                two_entry_term(layout_.slot(i, k, Component::v, n), 1.0,
                               layout_.slot(IS, k, Component::v, n), -1.0, geo_.W(k));
        }
    }

    void vertical_wind_terms(std::int32_t i, std::int32_t j, std::int32_t k) {
        // With continuity on, only level 1 gets this term, weighted FACTWBOT. With it off, every
        // level gets 1000·W(k).
        if (s_.FACTZ != 0.0f && k != 1) return;
        RingTerm& t = term_;
        t.clear();
        for (std::int32_t n = 1; n <= NT_; ++n)
            t.add(layout_.slot(i, k, Component::w, n), geo_.f(n, j));
        m_->add_term(t.slots, t.coef, t.count(),
                     s_.FACTZ == 0.0f ? 1000.0f * geo_.W(k) : s_.FACTWBOT);
    }

    // Pulls the first u coefficient towards 0 inside kInnerRadii. The weight is (kInnerRadii −
    // i)·D/100/ρ², so it falls to zero at i = 10. Worked example: i = 4, D = 50 and ρ = 1 give 6 ·
    // 0.5 = 3.
    void inner_radial_term(std::int32_t i, std::int32_t j, std::int32_t k) {
        if (i > kInnerRadii) return;
        RingTerm& t = term_;
        t.clear();
        t.add(layout_.slot(i, k, Component::u, 1), geo_.f(1, j));
        const float rho = geo_.rho(k);
        m_->add_term(t.slots, t.coef, t.count(),
                     static_cast<float>(kInnerRadii - i) * s_.D / 100.0f / rho / rho);
    }

    bool passes(std::int32_t i, std::int32_t j, std::int32_t k) const {
        const std::size_t p = point(i, j, k);
        const DisplacementLimits& lim = s_.mask.limits;
        // index4 != 0 lets points flagged -1 through as well as those flagged 1. The point also
        // needs a numbered u unknown, displacements within the limits, a positive diagonal sum and
        // |SUM12| under its limit.
        return mask_.index4[p] != 0 &&
               m_->unknowns()
                       .index2[static_cast<std::size_t>(layout_.slot(i, k, Component::u, 1) - 1)] >
                   0 &&
               std::fabs(sums_.vels[0][p]) < lim.radial &&
               std::fabs(sums_.vels[1][p]) < lim.azimuthal &&
               std::fabs(sums_.vels[2][p]) < lim.vertical &&
               sums_.SUM3[p] + sums_.SUM5[p] + sums_.SUM8[p] > 0.0f &&
               std::fabs(sums_.SUM12[p]) < s_.mask.sum12_limit;
    }

    void block(Component a, Component b, std::int32_t i, std::int32_t j, std::int32_t k, float sw,
               bool upper) {
        // upper is true for a component paired with itself, the three diagonal blocks.
        add_fit_block(geo_, layout_, *m_, a, b, i, j, k, sw, upper);
    }

    void fit(std::size_t f, std::int32_t i, std::int32_t j, std::int32_t k) {
        const std::size_t p = point(i, j, k);
        const SumGrids& S = sums_;
        const float W = geo_.W(k);
        // Every point of a ring adds to the same entries in the same order.
        m_->begin_run(static_cast<std::int64_t>(ring(i, k)));
        block(Component::u, Component::u, i, j, k, S.SUM5[p] * W, true);
        block(Component::v, Component::v, i, j, k, S.SUM3[p] * W, true);
        block(Component::w, Component::w, i, j, k, S.SUM8[p] * W, true);
        block(Component::u, Component::v, i, j, k, S.SUM1[p] * W, false);
        block(Component::u, Component::w, i, j, k, S.SUM6[p] * W, false);
        block(Component::v, Component::w, i, j, k, S.SUM7[p] * W, false);
        m_->end_run();
        const float rho = geo_.rho(k);
        const float Vt = fall_speed(s_.fall, f, sumdbz_[p], geo_.z(k));
        // The right-hand sides take away the fall-speed share ρ·Vt times the cross sum with w. Vt
        // depends on the file, the point's reflectivity and the level's height.
        const float ru = S.SUM4[p] - rho * Vt * S.SUM6[p];
        const float rv = S.SUM2[p] - rho * Vt * S.SUM7[p];
        const float rw = S.SUM9[p] - rho * Vt * S.SUM8[p];
        for (std::int32_t m = 1; m <= NT_; ++m) {
            // Each basis function m adds W·f(m, j) times the residual to the u, v and w entries of
            // this ring.
            const double wf = static_cast<double>(W) * geo_.f(m, j);
            m_->rhs_of_slot(layout_.slot(i, k, Component::u, m)) += wf * static_cast<double>(ru);
            m_->rhs_of_slot(layout_.slot(i, k, Component::v, m)) += wf * static_cast<double>(rv);
            m_->rhs_of_slot(layout_.slot(i, k, Component::w, m)) += wf * static_cast<double>(rw);
        }
    }

    // The vertical places of (i, j, k): the second difference in height only in columns
    // without data there, and none beyond the level's outermost data ring.
    void vertical_places(std::int32_t i, std::int32_t j, std::int32_t k,
                         const SmoothingCoefficients& c, SmoothingPlaces& p) const {
        auto mask = [&](std::int32_t kk) { return mask_.index4save[point(i, j, kk)]; };
        if (k == 1) {
            p[0] = {i, 2, 0.0f};
            p[4] = {i, 3, 0.0f};
        } else if (k == g_.KMAX) {
            const bool on = mask(k) <= 0 && mask(k - 1) > 0 && mask(k - 2) <= 0;
            p[0] = {i, k - 2, on ? c.half : 0.0f};
            p[4] = {i, k - 1, on ? c.two : 0.0f};
        } else {
            const bool on = mask(k - 1) <= 0 && mask(k) <= 0 && mask(k + 1) <= 0;
            p[0] = {i, k - 1, on ? c.one : 0.0f};
            p[4] = {i, k + 1, on ? c.one : 0.0f};
        }
        // Beyond the level's data edge, when the edge point has data and k ≤ KTMAX_, the vertical
        // places are switched off.
        const std::int32_t edge = std::max(imaxnone(k), 1);
        if (i > edge && k <= KTMAX_ && mask_.index4[point(edge, j, k)] > 0) {
            p[0].c = 0.0f;
            p[4].c = 0.0f;
        }
    }

    void smoothing_point(std::int32_t i, std::int32_t j, std::int32_t k, double DZM4) {
        const bool in_mask = mask_.index4save[point(i, j, k)] > 0;
        // Points inside the saved mask use filled_smoothing; points outside it use FACTRH and are
        // skipped when that is off.
        const float F = in_mask ? s_.filled_smoothing : s_.FACTRH;
        if (!in_mask && s_.FACTRH < kSmoothingOff) return;
        const float rho = geo_.rho(k);
        // Worked weight: F = 1, ρ = 1 and DZM = 0.5 give 0.0625.
        const auto w = static_cast<float>(static_cast<double>(F / rho / rho) * DZM4);
        const SmoothingCoefficients c(geo_.DZM());
        SmoothingPlaces places{};
        vertical_places(i, j, k, c, places);
        radial_places(i, k, g_.IRMAX, c, places);
        centre_place(i, k, places);
        RingTerm& t = term_;
        t.clear();
        for (std::int32_t n = 1; n <= NT_; ++n)
            for (const SmoothingPlace& q : places)
                t.add(layout_.slot(q.i, q.k, Component::u, n),
                      static_cast<double>(q.c) * geo_.f(n, j));
        // u, then the same list moved to v and to w.
        for (int c3 = 0; c3 < 3; ++c3) {
            // Shifting every positive slot by NT_ turns the u list into v, and again into w. This
            // holds only while the layout puts each component's NT_ slots right after the last
            // one's. Slots of 0 or less are left as they are.
            if (c3 > 0)
                for (std::int32_t& s : t.slots)
                    if (s > 0) s += NT_;
            m_->add_term(t.slots, t.coef, t.count(), w);
        }
    }

    void smoothing() {
        list_print(out_, "GAMMAMAX = ", 0.0f);
        list_print(out_, "AT I,J,K,NF = ", 0, 0, 0, 0);
        // Smoothing is skipped only when both FACTRH and FACTRV are below kSmoothingOff.
        if (s_.FACTRH < kSmoothingOff && s_.FACTRV < kSmoothingOff) return;
        if (g_.IRMAX < 3 || g_.KMAX < 3) return;  // no one-sided form fits
        const double DZM4 = std::pow(geo_.DZM(), 4);
        // A level's terms reach the entries of three levels only, at every azimuth again.
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            list_print(out_, "SUMMING FOR FILTER AT LEVEL ", k);
            m_->begin_group();
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) smoothing_point(i, j, k, DZM4);
            m_->end_group();
        }
    }

    void final_masks() {
        for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
                const std::int32_t kt =
                    kt_[static_cast<std::size_t>(i - 1) +
                        static_cast<std::size_t>(g_.IRMAX) * static_cast<std::size_t>(j - 1)];
                for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
                    std::int32_t& v = mask_.index4[point(i, j, k)];
                    // Flags of -1 become 0 here, after the fits have used them. With FACTWTOP on,
                    // levels above the column's top are cleared as well.
                    if ((s_.FACTWTOP > 0.0f && k > kt) || v == -1) v = 0;
                }
            }
        // index4save ends as 1 for each ring that had any usable point at first count, including
        // rings that screening dropped.
        for (std::int32_t k = 1; k <= g_.KMAX; ++k)
            for (std::int32_t i = 1; i <= g_.IRMAX; ++i)
                set_ring(mask_.index4save, i, k, counter2_[ring(i, k)] > 0 ? 1 : 0);
    }

    // Highest level with any ring of data; 0 when there is none.
    std::int32_t KTMAX_ = 0;
    std::vector<std::int32_t> IMAXNONE_;
    // Ring counts after screening, and later set to 1 when columns fills every ring.
    std::vector<std::int32_t> counter_;
    // Ring counts as first made, before screening; the ties and the final masks read these.
    std::vector<std::int32_t> counter2_;
    // Column tops, indexed by (i, j) with i varying fastest.
    std::vector<std::int32_t> kt_;
    // Scratch term, cleared and reused by every step that adds a term.
    RingTerm term_;
};

}  // namespace

RingSystem sparse13(const RingGeometry& geo, const AssemblySettings& s, DataMask& mask,
                    SumGrids& sums, std::span<const float> sumdbz, std::ostream& out) {
    // The inputs are checked before Assembly13 is built, so run starts only on inputs that passed
    // the check.
    check_assembly_inputs(geo, s, kRingSolver13, mask, sums, sumdbz, out);
    return Assembly13(geo, s, mask, sums, sumdbz, out).run();
}

}  // namespace eyewall::ring_solver
