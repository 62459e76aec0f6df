/*
 * Assembles the leg analysis's sparse normal equations. sparse checks the grids and clears the
 * guesses and wind grids. It builds the mask (through column_steps in mode 0, otherwise from
 * pointflag) and numbers the unknowns from that mask. It then sizes and opens the itpack build
 * and, for each sum file in turn, rereads the sums so that RadialTerms can add every point's
 * entries and right-hand side. In mode 0 the full variational terms go in before the radial ones.
 * A refused entry ends the run through check_entry_status, and sbend closes the build before the
 * flags and wguess are rewritten for the caller.
 */
#include "solvers/leg/assembly.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis_files/fall_speed.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/leg/full_variational.hpp"
#include "solvers/leg/sum_file.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::leg_solver {

namespace {

using fortran::list_print;

// Largest magnitude of a matrix entry that passes without a message.
constexpr double kLargeEntry = 1e5;

// Rejects a job before anything is written: an empty grid, a grid beyond the point, level or
// column capacities, any point grid whose length differs from g.points() (kt from g.columns()), a
// sum buffer of other dimensions or with halves other than 1, and more names than kSumFiles.
void check_inputs(const StormGrid& g, const AssemblyGrids& a, const SumGrids& sums,
                  std::span<const std::string> names) {
    if (g.IRMAX < 1 || g.ITMAX < 1 || g.KMAX < 1)
        throw InputError("sparse: the grid has no points");
    if (static_cast<std::int64_t>(g.points()) > kMaxGridPoints)
        throw InputError("sparse: " + std::to_string(g.points()) + " grid points exceed " +
                         std::to_string(kMaxGridPoints));
    if (g.KMAX > kMaxLevels)
        throw InputError("sparse: " + std::to_string(g.KMAX) + " levels exceed " +
                         std::to_string(kMaxLevels));
    if (g.columns() > static_cast<std::size_t>(kMaxColumns))
        throw InputError("sparse: " + std::to_string(g.columns()) + " columns exceed " +
                         std::to_string(kMaxColumns));
    const std::size_t n = g.points();
    for (std::span<const float> f :
         {std::span<const float>(a.u), std::span<const float>(a.v), std::span<const float>(a.w),
          std::span<const float>(a.uguess), std::span<const float>(a.vguess),
          std::span<const float>(a.wguess), std::span<const float>(a.divgrid), a.dbzmax})
        if (f.size() != n) throw InputError("sparse: a grid does not fit the job grid");
    if (a.pointflag.size() != n || a.keepflag.size() != n || a.pruning.size() != n ||
        a.kt.size() != g.columns())
        throw InputError("sparse: a flag grid does not fit the job grid");
    if (sums.IMAX != g.IRMAX || sums.JMAX != g.ITMAX || sums.KMAX != g.KMAX || sums.halves != 1)
        throw InputError("sparse: the sum buffer does not fit the job grid");
    if (names.size() > static_cast<std::size_t>(kSumFiles))
        throw InputError("sparse: more than two sum files");
}

// The mask: 0 where the point is usable, -1e10 elsewhere.
void set_mask(AssemblyGrids& a) {
    // A point is usable only when its flag is exactly 1; flags 0 and -1 alike get kGridMissing,
    // which number_unknowns reads as carrying no unknowns.
    for (std::size_t p = 0; p < a.u.size(); ++p) a.u[p] = a.pointflag[p] == 1 ? 0.0f : kGridMissing;
}

// index2 marks of every point with a valid mask, then the numbering in position order.
void number_unknowns(const StormGrid& g, const AssemblyGrids& a, LegSystem& sys,
                     std::ostream& out) {
    // A position's three components sit kBlock apart, so positions p, p + kBlock and p + 2 kBlock
    // share one mark taken from the mask at p.
    sys.index1.assign(static_cast<std::size_t>(kPositions), 0);
    sys.index2.assign(static_cast<std::size_t>(kPositions), 0);
    const std::size_t nn = static_cast<std::size_t>(kBlock);
    for (std::size_t p = 0; p < g.points(); ++p) {
        // The mask holds either 0 or exactly kGridMissing, so the strict test marks only usable
        // points.
        const std::int32_t mark = a.u[p] > kGridMissing ? 1 : 0;
        sys.index2[p] = sys.index2[p + nn] = sys.index2[p + 2 * nn] = mark;
    }
    sys.IPOS = 0;
    // Positions are numbered in order, so all u unknowns come first, then v, then w; e.g. usable
    // points at positions 5 and 9 get u unknowns 1 and 2, then 3 and 4 at 5 + kBlock and 9 +
    // kBlock, then 5 and 6.
    for (std::int32_t q = 1; q <= kPositions; ++q) {
        std::int32_t& u = sys.index2[static_cast<std::size_t>(q - 1)];
        if (u == 0) continue;
        ++sys.IPOS;
        // The count is checked before index1 is written, and the position reached is printed
        // before the stop.
        if (sys.IPOS > kMaxUnknowns) {
            list_print(out, "I= ", q, "  IPOS = ", sys.IPOS);
            throw FatalStop("sparse: more unknowns than the system has room for");
        }
        // index1 maps unknown to position; index2 is overwritten from its 0/1 mark to the 1-based
        // unknown, so later lookups give 0 for none.
        sys.index1[static_cast<std::size_t>(sys.IPOS - 1)] = q;
        u = sys.IPOS;
    }
}

// An explicit NZ wins, capped at kMaxEntries. Otherwise mode 0 asks kMode0EntriesPerUnknown per
// unknown and the other modes two per unknown, worked in 64 bits and clamped to 1..kMaxEntries.
// For example, 144,000 unknowns in mode 2 ask for 288,000 entries, and zero unknowns still get
// room for one.
std::int32_t room_for_entries(const AssemblySettings& s, std::int32_t IPOS) {
    if (s.NZ > 0) return std::min(s.NZ, kMaxEntries);
    const std::int64_t need =
        s.IWZERO == 0 ? std::int64_t{IPOS} * kMode0EntriesPerUnknown : 2 * std::int64_t{IPOS};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(need, 1, kMaxEntries));
}

// The sums of the point of one file that the terms read.
struct PointSums {
    float aa, bb, cc, ab, ac, bc, ad, bd, cd;
};
// Maps SUM5, SUM3 and SUM8 to the diagonal sums, SUM1, SUM6 and SUM7 to the couplings, and SUM4,
// SUM2 and SUM9 to the right-hand-side sums.
PointSums sums_at(const SumGrids& s, std::size_t q) {
    return {s.SUM5[q], s.SUM3[q], s.SUM8[q], s.SUM1[q], s.SUM6[q],
            s.SUM7[q], s.SUM4[q], s.SUM2[q], s.SUM9[q]};
}

// The radial-velocity terms of every point for the file just read into sums.
class RadialTerms {
  public:
    // Holds references only: the grids, sums and rho (one density per level) must outlive the
    // object, and sys must already be opened by sbini with RHS, norm and active sized.
    RadialTerms(const StormGrid& g, const AssemblySettings& s, AssemblyGrids& a, LegSystem& sys,
                const SumGrids& sums, const std::vector<float>& rho, std::ostream& out)
        : g_(g), s_(s), a_(a), sys_(sys), sums_(sums), rho_(rho), out_(out) {}

    // Visits every point level by level with i fastest; the fall flag is kept for point to read.
    void file(std::int32_t fall_flag) {
        fall_flag_ = fall_flag;
        for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
            list_print(out_, "anchoring points at level ", k);
            const float rk = rho_[static_cast<std::size_t>(k - 1)];
            // For example, radial_weight 1 and rho 0.5 give wt = 4.
            const float wt = s_.radial_weight / rk / rk;
            for (std::int32_t j = 1; j <= g_.ITMAX; ++j)
                for (std::int32_t i = 1; i <= g_.IRMAX; ++i) point(i, j, k, wt);
        }
    }

  private:
    std::int32_t unknown(std::size_t position) const { return sys_.index2[position]; }
    // norm and active are indexed by unknown - 1, so callers pass only unknowns above 0.
    double norm(std::int32_t u) const { return sys_.norm[static_cast<std::size_t>(u - 1)]; }
    float& active(std::int32_t u) { return sys_.active[static_cast<std::size_t>(u - 1)]; }

    void point(std::int32_t i, std::int32_t j, std::int32_t k, float wt) {
        const std::size_t p0 = g_.index(i, j, k);
        const std::size_t nn = static_cast<std::size_t>(kBlock);
        const std::int32_t iu = unknown(p0), iv = unknown(p0 + nn), iw = unknown(p0 + 2 * nn);
        const std::int32_t flag = a_.pointflag[p0];
        // In modes 1 and 2, every present component of a positively flagged point is activated,
        // and the marks persist across files; mode 0 sets no marks here.
        if (s_.IWZERO != 0 && flag > 0)
            for (std::int32_t u : {iu, iv, iw})
                if (u > 0) active(u) = 1.0f;

        // Damping of w at level 1, once per file.
        if (k == 1 && a_.u[p0] > kGridMissing && (s_.top_factor <= 0.01f || flag == 1)) {
            // A one-term row on the w position (1-based, hence + 1) with coefficient 1, summed
            // with weight bottom_factor at any unmasked level-1 point when top_factor is at most
            // 0.01, otherwise only where the flag is 1.
            variational::Term t;
            t.add(static_cast<std::int32_t>(p0 + 2 * nn) + 1, 1.0);
            // Status 700 passes; any other nonzero status stops the run.
            check_entry_status(
                variational::matrixsum(t.var, sys_.index2, t.coef, t.count, s_.bottom_factor,
                                       sys_.norm, sys_.matrix, out_),
                out_);
        }
        // Flag 0 gets no radial terms; flags -1 and above 0 go on to the checks below.
        if (flag == 0) return;

        // The level whose sums the point observes (mode 0: a point above its column's top
        // reuses the top's sums).
        std::int32_t kk = k;
        // In mode 0 a point above its column's top reads the top's sums; e.g. top 12 and k 15 give
        // kk = 12, while top 0 leaves kk = k.
        if (s_.IWZERO == 0) {
            const std::int32_t top = a_.kt[g_.index(i, j, 1)];
            if (k > top && top >= 1) kk = top;
        }
        const std::size_t q = g_.index(i, j, kk);
        if (iu <= 0 || iv <= 0 || iw <= 0) return;
        if (!within_limits(sums_, q, s_.limits)) return;
        // The nonzero test reads the point's own level p0 even when kk points the sums at q.
        const float b3 = sums_.SUM3[p0], b5 = sums_.SUM5[p0], b8 = sums_.SUM8[p0];
        if (!(b3 * b3 + b5 * b5 + b8 * b8 > 0.0f)) return;
        if (!(active(iu) > 0.0f && active(iv) > 0.0f && active(iw) > 0.0f)) return;

        // Mode 1 adds bottom_factor times norm(iw) to the w diagonal once for each file that
        // reaches this line.
        if (s_.IWZERO == 1) add_entry(sys_.matrix, iw, iw, s_.bottom_factor * norm(iw), out_);

        const PointSums S = sums_at(sums_, q);
        // message and shown are used only in the large-entry line.
        struct Entry {
            std::int32_t I, J;
            float sum;
            const char* message;
            float shown;
        };
        const Entry entries[6] = {
            {iu, iu, S.aa, "POSITION 1 ERROR ,I,J,K,SM,SUM5 = ", S.aa},
            {iv, iv, S.bb, "POSITION 2 ERROR ,I,J,K,SM,SUM3 = ", S.bb},
            {iw, iw, S.cc, "POSITION 3 ERROR ,I,J,K,SM,SUM8 = ", S.cc},
            {iu, iv, S.ab, "POSITION 4 ERROR ,I,J,K,SM,SUM4 = ", S.ad},
            {iu, iw, S.ac, "POSITION 5 ERROR ,I,J,K,SM,SUM6 = ", S.ac},
            {iv, iw, S.bc, "POSITION 6 ERROR ,I,J,K,SM,SUM7 = ", S.bc},
        };
        for (const Entry& e : entries) {
            // wt times the sum is formed in float and then widened and scaled by both norms (1.0
            // as sparse sets them). For example, wt 4 and a sum of 30000 give 120000, which
            // exceeds kLargeEntry and is printed but still added.
            const double value = static_cast<double>(wt * e.sum) * norm(e.I) * norm(e.J);
            if (std::fabs(value) > kLargeEntry)
                list_print(out_, e.message, i, j, kk, value, e.shown);
            add_entry(sys_.matrix, e.I, e.J, value, out_);
        }

        // The height is that of the point's own level k, even when the sums come from kk.
        const float zk =
            static_cast<float>(static_cast<double>(g_.z0) + static_cast<double>(k - 1) * g_.dz);
        // The fall speed is used only for files flagged 1, taken from the reflectivity at q;
        // otherwise it is 0.
        const float vt = fall_flag_ == 1
                             ? analysis_files::vterm_new(a_.dbzmax[q], zk, s_.HTBB, s_.DBB,
                                                         s_.rain_flag, s_.dbz_ice, s_.dbz_water)
                             : 0.0f;
        const float r = rho_[static_cast<std::size_t>(kk - 1)];
        const float ug = a_.uguess[q], vg = a_.vguess[q], wg = a_.wguess[q];
        // Each bracket takes the observation sum and removes the part explained by fall speed
        // times rho(kk) and by the first guess, which sparse has zeroed before the files.
        const float bu = S.ad - S.ac * vt * r - S.aa * ug - S.ab * vg - S.ac * wg;
        const float bv = S.bd - S.bc * vt * r - S.ab * ug - S.bb * vg - S.bc * wg;
        const float bw = S.cd - S.cc * vt * r - S.ac * ug - S.bc * vg - S.cc * wg;
        // Each bracket is weighted by wt and scaled by its own unknown's norm.
        sys_.RHS[static_cast<std::size_t>(iu - 1)] += static_cast<double>(wt * bu) * norm(iu);
        sys_.RHS[static_cast<std::size_t>(iv - 1)] += static_cast<double>(wt * bv) * norm(iv);
        sys_.RHS[static_cast<std::size_t>(iw - 1)] += static_cast<double>(wt * bw) * norm(iw);
    }

    const StormGrid& g_;
    const AssemblySettings& s_;
    AssemblyGrids& a_;
    LegSystem& sys_;
    const SumGrids& sums_;
    const std::vector<float>& rho_;
    std::ostream& out_;
    std::int32_t fall_flag_ = 0;
};

// The first 100 values of a list, 0 beyond its end, on one list-directed line.
template <class T>
void print_hundred(std::ostream& out, const char* title, const std::vector<T>& v) {
    // Short lists are padded with T{}, so the line always carries 100 values.
    fortran::ListWriter w;
    w << title;
    for (std::size_t l = 0; l < 100; ++l) w << (l < v.size() ? v[l] : T{});
    out << w.str() << '\n';
}

}  // namespace

// For example, ZZ 0.5, dz 0.25 and k 3 give z = 1.0 and rho = exp(-0.10437052), about 0.901.
float assembly_density(float ZZ, double dz, std::int32_t k) {
    const float z = static_cast<float>(static_cast<double>(ZZ) + static_cast<double>(k - 1) * dz);
    return std::exp(-(z * 0.10437052f));
}

void check_entry_status(int ier, std::ostream& out) {
    // 0 and 700 are the statuses that let the assembly continue.
    if (ier == 0 || ier == 700) return;
    const std::string line =
        "SPARSE: THE MATRIX BUILD REFUSED AN ENTRY (IER = " + std::to_string(ier) +
        "); THE SYSTEM WOULD BE INCOMPLETE";
    list_print(out, line);
    throw FatalStop(line);
}

void add_entry(itpack::SparseMatrix& m, std::int32_t I, std::int32_t J, double value,
               std::ostream& out) {
    check_entry_status(itpack::sbsij(m, I, J, value, 1, 0, out), out);
}

LegSystem sparse(const StormGrid& g, std::span<const std::string> sumfile_names,
                 const AssemblySettings& s, AssemblyGrids& a, SumGrids& sums, std::ostream& out) {
    check_inputs(g, a, sums, sumfile_names);
    const std::size_t n = g.points();
    const std::int32_t nn = kBlock;

    // Set-up.
    list_print(out, "POSITION 1");
    list_print(out, "nz = ", kMaxEntries);
    std::vector<float> rho(static_cast<std::size_t>(g.KMAX));
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        rho[static_cast<std::size_t>(k - 1)] = assembly_density(g.z0, g.dz, k);
    list_print(out, "AFTER ENTERING SPARSE, FACTZ,FACTRH = ", s.FACTZ, s.FACTRH);
    list_print(out, "SUM1,SUM2,SUM3 = ", sums.SUM1[0], sums.SUM2[0], sums.SUM3[0]);
    // Printed only: e.g. a 100 x 72 grid gives (72 + 14) x 100 + 15 = 8615, with its v and w
    // positions kBlock and 2 kBlock further.
    const std::int32_t test = (g.ITMAX + 14) * g.IRMAX + 15;
    list_print(out, "POSITIONS FOR TEST POINT ARE ", test, test + nn, test + 2 * nn);
    list_print(out, "FACTZZ,IWZERO = ", s.FACTZ, s.IWZERO);

    // keepflag takes pointflag before anything below changes it.
    std::copy(a.pointflag.begin(), a.pointflag.end(), a.keepflag.begin());
    for (std::size_t p = 0; p < n; ++p) {
        if (s.zero_guess) a.uguess[p] = a.vguess[p] = a.wguess[p] = 0.0f;
        a.wguess[p] = 0.0f;
        if (a.pointflag[p] == 1)
            a.u[p] = a.v[p] = a.w[p] = 0.0f;
        else
            a.u[p] = kGridMissing;
    }
    // Mode 0 builds the mask through column_steps; the other modes take it directly from
    // pointflag.
    if (s.IWZERO == 0)
        column_steps(g, s, a);
    else
        set_mask(a);

    LegSystem sys;
    number_unknowns(g, a, sys, out);
    // The build gets room sized by the unknowns, while asked is printed in the trace lines only.
    const std::int32_t NZ = room_for_entries(s, sys.IPOS);
    // The trace shows the room the system asks for; the matrix is made with what the
    // unknowns need of it.
    const std::int32_t asked = s.NZ > 0 ? std::min(s.NZ, kMaxEntries) : kMaxEntries;
    list_print(out, "calling sbini with ");
    list_print(out, "ipos,nz = ", sys.IPOS, asked);
    list_print(out, "index1(1)= ", sys.index1[0]);
    list_print(out, "SBINI--IPOS,NZ = ", sys.IPOS, asked);
    // sbini must come before any entry is added; RHS, norm and active get one value per unknown.
    itpack::sbini(sys.IPOS, NZ, sys.matrix);
    sys.RHS.assign(static_cast<std::size_t>(sys.IPOS), 0.0);
    sys.norm.assign(static_cast<std::size_t>(sys.IPOS), 1.0);
    sys.active.assign(static_cast<std::size_t>(sys.IPOS), 0.0f);
    // The full variational terms run before the guesses, v and w are cleared below.
    if (s.FACTZ > 0.0f && s.IWZERO == 0) full_variational_terms(g, s, rho, a, sys, out);

    // The radial-velocity terms, file by file.
    for (std::size_t p = 0; p < n; ++p)
        a.uguess[p] = a.vguess[p] = a.wguess[p] = a.v[p] = a.w[p] = 0.0f;
    RadialTerms terms(g, s, a, sys, sums, rho, out);
    for (std::size_t f = 0; f < sumfile_names.size(); ++f) {
        // read_sum_file overwrites sums, which terms holds by reference, so each file's pass sees
        // that file's sums; v takes its reflectivity.
        read_sum_file(sumfile_names[f], sums, s.levels, out);
        std::copy(sums.SUMDBZ.begin(), sums.SUMDBZ.end(), a.v.begin());
        // check_inputs has limited the names to kSumFiles, so f indexes fall_flags within range.
        terms.file(s.fall_flags[f]);
    }

    // Completion.
    list_print(out, "Reforming w vector");
    // sbend closes the build; the first hundred values of IA, JA and A follow as trace lines.
    itpack::sbend(sys.matrix);
    print_hundred(out, "ia(i),i=1,100 = ", sys.matrix.IA);
    print_hundred(out, "runa(i),i=1,100 = ", sys.matrix.JA);
    print_hundred(out, "m(i),i=1,100 = ", sys.matrix.A);
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                const std::size_t p = g.index(i, j, k);
                // A level above its column's kt loses the flag; e.g. kt 0 clears every level.
                if (a.kt[g.index(i, j, 1)] < k) a.pointflag[p] = 0;
                if (a.pointflag[p] == -1) a.pointflag[p] = 0;
                // Divergence is reported in wguess scaled by 1e6, with the missing value kept
                // where it is absent.
                a.wguess[p] =
                    a.divgrid[p] > kGridMissing ? a.divgrid[p] * 1000000.0f : kGridMissing;
            }
    return sys;
}

}  // namespace eyewall::leg_solver
