/*
 * Rebuilds the polar wind from a Fourier solve's coefficients and writes it as the polar first
 * guess. run_coef_expander reads the template's header and planes, then newwind reads the solution
 * and the index, refuses an index solved for another NUMWAVE, gathers every slot's scaled
 * coefficient, saves the Fourier slots to the coefficient file and sums the series at every point.
 * The divergence is then recomputed from the new wind and all planes are written in the real form,
 * divided by density. The basis table, the slot vector and the index are built once and shared by
 * the check, the coefficient file and the expansion; the check runs before any output file is
 * opened.
 */
#include "converters/coef_expander.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/storm/polar_divergence.hpp"
#include "converters/converter_files.hpp"
#include "converters/solution_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::kGridMissing;
using fortran::list_print;

constexpr const char* kPolarFirstGuess = file_names::kPolarFirstGuess;
constexpr const char* kTempCoef = file_names::kTempCoef;

// basis[(t - 1) * JMAX + (j - 1)], t = 1 .. max(3, NT).
std::vector<float> basis_table(const ExpansionGrid& g, std::ostream& out) {
    // At least 3 terms even for NUMWAVE 0 (NT 1), because expand always reads terms 2 and 3, the
    // cosine and sine of the azimuth, to turn the mean flow.
    const std::int32_t terms = std::max(3, g.NT());
    std::vector<float> basis(static_cast<std::size_t>(terms) * static_cast<std::size_t>(g.JMAX));
    for (std::int32_t j = 1; j <= g.JMAX; ++j)
        for (std::int32_t t = 1; t <= terms; ++t)
            basis[static_cast<std::size_t>((t - 1) * g.JMAX + (j - 1))] = fun(t, j, g.SY, out);
    return basis;
}

// Every slot from 1 to `count`: U(m) norm(m) with m = index2(s), -1e10 without a variable.
std::vector<float> fill_slots(const Solution& sol, const storm_files::FourierIndexRecord& x,
                              std::size_t count) {
    // count can exceed the index's slots; those extra slots get m = 0 below and stay -1e10.
    std::vector<float> slots(count, kGridMissing);
    const std::size_t N = sol.U.size();
    for (std::size_t s = 0; s < count; ++s) {
        // index2 counts slots from 1, so slot s + 1 is asked for.
        const std::int32_t m = s < x.slots() ? x.index2(s + 1) : 0;
        if (m < 1) continue;
        const auto mm = static_cast<std::size_t>(m);
        // Both the solution and the normalisation vectors are bounds-checked before they are
        // indexed with mm - 1.
        if (mm > N || mm > x.norms())
            throw InputError(std::string(file_names::kIndexNorm) + ": slot " +
                             std::to_string(s + 1) + " names variable " + std::to_string(m) +
                             ", beyond the " + std::to_string(N) + " variables of " +
                             file_names::kSolution + " and the " + std::to_string(x.norms()) +
                             " normalisation factors");
        const double d = sol.D[mm - 1];
        // The negated test also catches NaN, so a zero, infinite or NaN scaling is refused rather
        // than divided by.
        if (!(d != 0.0) || !std::isfinite(d))
            throw InputError(std::string(file_names::kSolution) + ": variable " +
                             std::to_string(m) + " (slot " + std::to_string(s + 1) +
                             ") has the scaling " + std::to_string(d));
        // Computed in double, stored as float. Example: U 2.0, D 4.0, norm 3.0 gives 1.5.
        slots[s] = static_cast<float>(sol.U[mm - 1] / d * x.norm(mm));
    }
    return slots;
}

void write_tempcoef(const ExpansionGrid& g, std::span<const float> slots) {
    // Two records: 12 bytes of little-endian int32 IMAX, KMAX and NUMWAVE, then NC float32
    // coefficients; the level slots after NC are not stored.
    RecordWriter w(kTempCoef);
    ByteWriter head(12);
    head.i32le(g.IMAX);
    head.i32le(g.KMAX);
    head.i32le(g.NUMWAVE);
    w.write(head);
    const auto nc = static_cast<std::size_t>(g.NC());
    // The record is reserved at its final size of 4 NC bytes and filled by copying row's bytes
    // into it.
    std::uint8_t* p = w.add_record(4 * nc).data();
    ByteWriter row(4 * nc);
    for (std::size_t s = 0; s < nc; ++s) row.f32le(slots[s]);
    std::copy(row.data().begin(), row.data().end(), p);
    w.commit();
}

float slot_or_zero(std::span<const float> slots, std::size_t s) {
    // Slots counted from 1; a slot beyond the vector reads 0, so the fixed diagnostic slot 6706
    // can be printed on any grid size.
    return s >= 1 && s <= slots.size() ? slots[s - 1] : 0.0f;
}

// Level k's mean flow (A east, B north): present when N reaches its slots and both slots
// hold a value (a slot without a variable gives no mean flow rather than -1e10 m/s).
struct MeanFlow {
    float A = 0.0f, B = 0.0f;
};
MeanFlow level_mean_flow(std::span<const float> slots, const ExpansionGrid& g, std::int32_t N,
                         std::int32_t k) {
    // Slot number of level k's eastward flow, counted from 1. Example: NC 100, k 1 gives a = 101,
    // read from slots[100], with the northward flow in slots[101].
    const std::int64_t a = g.NC() + 2 * k - 1;
    // When the solution's variable count N is below slot a, the level has no mean flow and A = B =
    // 0.
    if (static_cast<std::int64_t>(N) < a) return {};
    const float A = slots[static_cast<std::size_t>(a - 1)];
    const float B = slots[static_cast<std::size_t>(a)];
    if (A <= kGridMissing || B <= kGridMissing) return {};
    return {A, B};
}

// Step 11 of the expansion at every point.
void expand(analysis_files::WindFields& f, const ExpansionGrid& g, std::span<const float> slots,
            std::span<const float> basis, const storm_files::FourierIndexRecord& x,
            std::int32_t N) {
    const std::int32_t NT = g.NT();
    auto B = [&](std::int32_t t, std::int32_t j) {
        return basis[static_cast<std::size_t>((t - 1) * g.JMAX + (j - 1))];
    };
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const MeanFlow mf = level_mean_flow(slots, g, N, k);
        for (std::int32_t i = 1; i <= g.IMAX; ++i) {
            // Offset from 0 of the ring's first slot (wavenumber-0 radial wind). Example: IMAX 49,
            // NT 9, k 1, i 2 gives b = 27.
            const auto b = static_cast<std::size_t>(((k - 1) * g.IMAX + (i - 1)) * 3 * NT);
            for (std::int32_t j = 1; j <= g.JMAX; ++j) {
                const std::size_t p = f.index(i, j, k);
                // A ring whose first slot has no value, or a point the index's mask excludes,
                // loses all three components; the mask uses the same i-fastest point index as the
                // grids.
                if (slots[b] <= kGridMissing || x.mask(p) < 1) {
                    f.u[p] = f.v[p] = f.w[p] = kGridMissing;
                    continue;
                }
                float su = 0.0f, sv = 0.0f, sw = 0.0f;
                for (std::int32_t t = 1; t <= NT; ++t) {
                    const float bt = B(t, j);
                    const auto s = b + static_cast<std::size_t>(t - 1);
                    // The radial, tangential and vertical terms of a ring sit NT slots apart.
                    su += bt * slots[s];
                    sv += bt * slots[s + static_cast<std::size_t>(NT)];
                    sw += bt * slots[s + 2 * static_cast<std::size_t>(NT)];
                }
                const float c = B(2, j), sn = B(3, j);
                // Terms 2 and 3 are cos and sin of (j - 1) SY degrees for any NUMWAVE; they
                // project the level's east and north mean flow onto this azimuth's radial and
                // tangential directions.
                f.u[p] = mf.A * c + mf.B * sn + su;
                f.v[p] = sv + mf.B * c - mf.A * sn;
                f.w[p] = sw;
            }
        }
    }
}

// The argument as the refusals name it.
std::string argument_text(const ExpansionGrid& g) {
    return (g.argument.empty() ? std::string("no argument")
                               : "the argument \"" + g.argument + "\"") +
           " (NUMWAVE " + std::to_string(g.NUMWAVE) + ")";
}

bool has_variable(const storm_files::FourierIndexRecord& x, std::int64_t slot) {
    // Out-of-range slots (below 1 or past the index) count as having no variable.
    return slot >= 1 && static_cast<std::size_t>(slot) <= x.slots() &&
           x.index2(static_cast<std::size_t>(slot)) >= 1;
}

// The highest slot with a variable, 0 when none has one.
std::int64_t last_slot_with_variable(const storm_files::FourierIndexRecord& x) {
    // Scans down from the last slot; an index with no slots skips the loop and gives 0.
    for (std::size_t s = x.slots(); s >= 1; --s)
        if (x.index2(s) >= 1) return static_cast<std::int64_t>(s);
    return 0;
}

// The NUMWAVE whose whole layout on the grid ends at slot last: ring_solver24's, with its two
// level slots per level, or ring_solver13's, without; -1 when neither does.
std::int32_t numwave_ending_at(std::int64_t last, const ExpansionGrid& g) {
    // Example: IMAX 49, KMAX 37 give 5439 slots per term; a ring_solver24 solve with NUMWAVE 2
    // ends at 27195 + 74 = 27269, and 27269 - 74 = 27195 = 5 x 5439, so NT 5 and NUMWAVE 2.
    const std::int64_t ring_terms = static_cast<std::int64_t>(3) * g.IMAX * g.KMAX;
    // ring_solver24's layout, which has level slots, is tried first; then the whole of last as
    // ring_solver13's.
    for (const std::int64_t rings : {last - 2 * static_cast<std::int64_t>(g.KMAX), last}) {
        if (rings <= 0 || rings % ring_terms != 0) continue;
        const std::int64_t NT = rings / ring_terms;
        // Only an odd NT is a valid term count (2 NUMWAVE + 1).
        if (NT % 2 == 1) return static_cast<std::int32_t>((NT - 1) / 2);
    }
    return -1;
}

}  // namespace

void check_wavenumbers(const storm_files::FourierIndexRecord& x, const ExpansionGrid& g) {
    // The expansion's last slot: the Fourier slots plus two per level.
    const std::int64_t top = g.NC() + 2 * static_cast<std::int64_t>(g.KMAX);
    // A solve with more terms per component: variables beyond the expansion's slots.
    for (auto s = static_cast<std::size_t>(top) + 1; s <= x.slots(); ++s)
        if (x.index2(s) >= 1)
            throw InputError(std::string(file_names::kIndexNorm) + ": slot " + std::to_string(s) +
                             " has a variable, beyond the " + std::to_string(top) +
                             " slots of the expansion for " + argument_text(g) +
                             ": the coefficients were solved with more wavenumbers; give "
                             "coef_expander the solver's NUMWAVE");
    // A solve with fewer terms: a ring of the expansion's layout that has its wavenumber-0
    // radial wind but not all its other terms.
    const std::int32_t NT = g.NT();
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t i = 1; i <= g.IMAX; ++i) {
            // Slots b + 1 .. b + 3 NT, counted from 1, are this ring's radial, tangential and
            // vertical terms.
            const std::int64_t b = (static_cast<std::int64_t>(k - 1) * g.IMAX + (i - 1)) * 3 * NT;
            if (!has_variable(x, b + 1)) continue;
            for (std::int64_t t = 2; t <= 3 * NT; ++t)
                if (!has_variable(x, b + t))
                    throw InputError(
                        std::string(file_names::kIndexNorm) + ": slot " + std::to_string(b + t) +
                        " (radius " + std::to_string(i) + ", level " + std::to_string(k) +
                        ") has no variable while its ring's wavenumber-0 radial wind, slot " +
                        std::to_string(b + 1) + ", has one, for " + argument_text(g) +
                        ": the coefficients were solved with fewer wavenumbers; give "
                        "coef_expander the solver's NUMWAVE");
        }
    // A solve with fewer terms whose variables end on a ring boundary of the expansion's
    // layout passes the ring test: every solve numbers its slots without a gap up to its
    // last, the level slots of ring_solver24 (NC + 2 KMAX) or the last ring slot of
    // ring_solver13 (NC), so the last slot with a variable lies from NC to NC + 2 KMAX for
    // the solve's own NUMWAVE, and at least 6 IMAX KMAX - 2 KMAX slots below NC for a smaller.
    const std::int64_t last = last_slot_with_variable(x);
    // An index without any variable (last 0) passes.
    if (last != 0 && last < g.NC()) {
        // Used only to name the solver's NUMWAVE in the message; -1 leaves it out.
        const std::int32_t solved = numwave_ending_at(last, g);
        throw InputError(
            std::string(file_names::kIndexNorm) + ": the last slot with a variable is " +
            std::to_string(last) + ", short of the " + std::to_string(g.NC()) +
            " Fourier slots of the expansion for " + argument_text(g) +
            ": the coefficients were solved with fewer wavenumbers" +
            (solved >= 0 ? " (the slots of NUMWAVE " + std::to_string(solved) + ")" : "") +
            "; give coef_expander the solver's NUMWAVE");
    }
}

namespace {

storm_files::FourierIndexRecord read_index(const ExpansionGrid& g, std::ostream& out) {
    storm_files::FourierIndexRecord x =
        storm_files::FourierIndexRecord::read(file_names::kIndexNorm);
    const auto n1 = static_cast<std::int32_t>(x.slots());
    const auto n3 = static_cast<std::int32_t>(x.norms());
    list_print(out, "n,nn,nnnn = ", n1, x.nn(), n3);
    list_print(out, "n,nn,nnnn = ", n1, x.nn(), n3);
    const std::size_t points = static_cast<std::size_t>(g.IMAX) * static_cast<std::size_t>(g.JMAX) *
                               static_cast<std::size_t>(g.KMAX);
    // expand reads the mask at every grid point, so a shorter mask is refused here.
    if (x.mask_length() < points)
        throw InputError(std::string(file_names::kIndexNorm) + ": the data mask holds " +
                         std::to_string(x.mask_length()) + " points, the polar grid has " +
                         std::to_string(points));
    return x;
}

}  // namespace

std::int32_t numwave_argument(std::span<const std::string> args) {
    // Only the first character counts: "12" gives 1, "3x" gives 3.
    if (args.empty() || args[0].empty() || args[0][0] == ' ') return 0;
    const char c = args[0][0];
    if (c < '0' || c > '9')
        throw InputError("NUMWAVE argument \"" + args[0] + "\" does not start with a digit");
    return c - '0';
}

float fun(std::int32_t t, std::int32_t j, float SY, std::ostream& out) {
    // Term 1 is the wavenumber-0 constant.
    if (t == 1) return 1.0f;
    // After the t == 1 test, t < 2 means t of 0 or below.
    if (t < 2 || t > 9) {
        list_print(out, "PROBLEM IN FUN, I = ", t);
        throw FatalStop("PROBLEM IN FUN");
    }
    // Degrees to radians, with pi taken as 2 asin(1).
    const float degree = 2.0f * std::asin(1.0f) / 180.0f;
    const std::int32_t m = t / 2;
    const float a = static_cast<float>(m * (j - 1)) * SY * degree;
    // Even terms are cosines and odd terms sines of wavenumber t / 2. Example: SY 10, j 3, t 4
    // gives cos(2 x 20) = cos 40 degrees; t 5 gives sin 40 degrees.
    return t % 2 == 0 ? std::cos(a) : std::sin(a);
}

void newwind(analysis_files::WindFields& f, const ExpansionGrid& g, std::ostream& out) {
    list_print(out, "ENTERED NEWWIND,IMAX,JMAX,KMAX = ", g.IMAX, g.JMAX, g.KMAX);
    // "solution" and "indexnorm" are read as one run's pair: their readers complete a
    // Fourier solve killed while it put its files in place first.
    Solution sol = read_solution(file_names::kSolution);
    list_print(out, "n1 = ", sol.N());
    list_print(out, "NUMWAVE = ", g.NUMWAVE);
    // The question is only printed; nothing is read, and every wavenumber from 0 to NUMWAVE is
    // used.
    for (std::int32_t n = 0; n <= g.NUMWAVE; ++n)
        list_print(out, "INCLUDE WAVE NUMBER ", n, "? YES(1)/NO(0)");
    const std::vector<float> basis = basis_table(g, out);
    const storm_files::FourierIndexRecord x = read_index(g, out);
    check_wavenumbers(x, g);

    const std::size_t points = static_cast<std::size_t>(g.IMAX) * static_cast<std::size_t>(g.JMAX) *
                               static_cast<std::size_t>(g.KMAX);
    // At least NC + 2 KMAX slots, so level_mean_flow's reads up to slot NC + 2 KMAX always stay
    // inside the vector.
    const auto count =
        std::max(points, static_cast<std::size_t>(g.NC() + 2 * static_cast<std::int64_t>(g.KMAX)));
    const std::vector<float> slots = fill_slots(sol, x, count);
    list_print(out, "VEL(6706) = ", slot_or_zero(slots, 6706));
    list_print(out, "ONE");
    list_print(out, "TWO");
    // Written after check_wavenumbers and before the fields change, so a refused index leaves no
    // coefficient file.
    write_tempcoef(g, slots);
    list_print(out, "VEL(6706) = ", slot_or_zero(slots, 6706));
    expand(f, g, slots, basis, x, sol.N());
}

int run_coef_expander(std::span<const std::string> args, Io& io) {
    return guarded_run("coef_expander", io, [&]() {
        std::ostream& out = io.out;
        const std::int32_t NUMWAVE = numwave_argument(args);
        // fun rejects term 10, so NUMWAVE 5 .. 9 stops here before any file is opened.
        if (NUMWAVE > 4) (void)fun(10, 1, 0.0f, out);

        analysis_files::OpenedWindFile in = analysis_files::readheader(file_names::kDiverFile);
        WindHeader h = in.header;
        check_polar_grid(file_names::kDiverFile, h);
        print_header_echo(h, out);
        // The template's keyword selects the packed or real plane form for reading.
        WindFields f = ldpln(in.unit, h.IMAX, h.JMAX, h.KMAX, plane_form(h));

        const ExpansionGrid g{h.IMAX, h.JMAX,  h.KMAX,
                              h.SY,   NUMWAVE, args.empty() ? std::string() : args[0]};
        newwind(f, g, out);

        fortran::format_print(out, "(\"Enter output file name: \")", {});
        list_print(out, "Enter output type wind (0) or ruv (1)");
        // Forced to the real form so the header matches the IUV 1 planes written below.
        h.KEYWORD = "RUV ";
        list_print(out, "calling writeheader for output file");
        RecordWriter w = converters::writeheader(5, kPolarFirstGuess, h, out);
        list_print(out, "called it");
        print_header_echo(h, out);

        list_print(out, "filter across jmax y(1)/n(0)?");
        // Fills f.fifth with the divergence of the new wind before the planes are written.
        storm_files::diver3(f.u, f.v, f.w, {h.IMAX, h.JMAX, h.KMAX}, h.SX, h.SY, h.SZ, f.fifth, 1,
                            out);
        // kExpandedRuv supplies only the real-form rule, so the form here is 1; it divides each
        // present point by its level's density.
        analysis_files::write_wind_planes(w, f, 1, h.ZZ, h.SZ, kExpandedRuv, "wrpln");
        w.commit();
        list_print(out, "Disk file has been stored.");
        return kExitOk;
    });
}

}  // namespace eyewall::converters
