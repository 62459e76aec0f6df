/*
 * Drives one sparse solve. check_system validates the sizes and both index maps, the workspace
 * length is fixed, "indexnorm" is written in block or ring form, the start vector is gathered from
 * gridsol and scaled, ssorcg runs with fixed parameters, and its status decides whether the
 * solution is scattered back. index1 maps each unknown to its 1-based variable, index2 each
 * variable to its 1-based unknown or 0. The optional norm divides each unknown on the way in and
 * multiplies it on the way out. The listing gets the sizes, both parameter arrays before and after
 * the solve, and any status line.
 */
#include "solvers/variational/solve_driver.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"
#include "solvers/itpack/ssorcg.hpp"
#include "solvers/variational/arrays.hpp"

namespace eyewall::variational {

namespace {

using fortran::list_print;

// Text for the status codes in the fatal line; any code not listed gets a generic phrase.
std::string meaning(int ier) {
    switch (ier) {
        case 41:
            return "invalid matrix dimension";
        case 42:
            return "not enough workspace";
        case 43:
            return "no convergence";
        case 401:
            return "a diagonal entry that is not positive";
        case 402:
            return "a row without a diagonal entry";
        case 701:
            return "an entry outside the matrix";
        case 702:
            return "no room for a matrix entry";
        default:
            return "an error of the solver package";
    }
}

void check_system(const SolveSystem& sys, std::span<float> gridsol, std::span<double> U,
                  std::span<const std::int32_t> pointflag, const SolveSettings& s) {
    // Ring systems are bounded by the index file's capacity and mask length, instead of the block
    // form's n >= 3 nn rule and its pointflag limit of nn.
    const bool rings = s.index_form == IndexForm::rings;
    if (rings) {
        if (s.ring_index.capacity < sys.n || s.ring_index.capacity < sys.IPOS ||
            pointflag.size() > static_cast<std::size_t>(s.ring_index.mask_length))
            throw InputError("solvesparse: the system does not fit in the index file's capacity");
        // A non-empty norm must cover every unknown, since unknown_scale indexes it by unknown
        // number.
        if (!s.norm.empty() && s.norm.size() < static_cast<std::size_t>(sys.IPOS))
            throw InputError("solvesparse: fewer scales than unknowns");
        // A copy_back of -1 (all variables) passes this test; a larger count than n is refused.
        if (s.copy_back > sys.n) throw InputError("solvesparse: copy-back beyond the variables");
    }
    // IPOS must lie in 1 .. NNNN, and in block form n must hold at least three blocks of nn.
    if (sys.IPOS < 1 || sys.IPOS > sys.NNNN || sys.nn < 0 || (!rings && sys.n < 3 * sys.nn))
        throw InputError("solvesparse: sizes IPOS " + std::to_string(sys.IPOS) + ", NNNN " +
                         std::to_string(sys.NNNN) + ", nn " + std::to_string(sys.nn) + ", n " +
                         std::to_string(sys.n) + " do not fit together");
    // Each span must hold what the later loops index: index1, U and RHS up to IPOS, index2 and
    // gridsol up to n, and the matrix order must equal IPOS.
    if (sys.index1.size() < static_cast<std::size_t>(sys.IPOS) ||
        sys.index2.size() < static_cast<std::size_t>(sys.n) ||
        gridsol.size() < static_cast<std::size_t>(sys.n) ||
        U.size() < static_cast<std::size_t>(sys.IPOS) ||
        sys.RHS.size() < static_cast<std::size_t>(sys.IPOS) || sys.matrix.N != sys.IPOS)
        throw InputError("solvesparse: an array is shorter than the system");
    if (!rings && pointflag.size() > static_cast<std::size_t>(sys.nn))
        throw InputError("solvesparse: pointflag longer than a block of the variable space");
    // index1 values are 1-based variables, read as gridsol[var - 1] by start_vector.
    for (std::int32_t i = 0; i < sys.IPOS; ++i) {
        const std::int32_t var = sys.index1[static_cast<std::size_t>(i)];
        if (var < 1 || var > sys.n)
            throw InputError("solvesparse: index1 names a variable outside the space");
    }
    // index2 values are 0 (no unknown) or 1-based unknowns, read as U[u - 1] by copy_back.
    for (std::int32_t var = 0; var < sys.n; ++var) {
        const std::int32_t u = sys.index2[static_cast<std::size_t>(var)];
        if (u < 0 || u > sys.IPOS)
            throw InputError("solvesparse: index2 names an unknown outside the system");
    }
}

}  // namespace

// Each array goes through one list-directed writer, so all its values share one line.
void print_parameters(std::ostream& out, const itpack::Iparm& IPARM, const itpack::Rparm& RPARM) {
    fortran::ListWriter a;
    a << "IPARM = ";
    for (std::int32_t v : IPARM) a << v;
    out << a.str() << '\n';
    fortran::ListWriter b;
    b << "RPARM = ";
    for (double v : RPARM) b << v;
    out << b.str() << '\n';
}

void solve_parameters(std::int32_t ITMAX, float ZETA, itpack::Iparm& IPARM, itpack::Rparm& RPARM) {
    itpack::dfault(IPARM, RPARM);
    // The braced lists assign every entry after dfault; 1.3f and 7.11e-13f are cast from float, so
    // their single-precision values are passed.
    IPARM = {ITMAX, 2, 0, 6, 0, 0, 1, 0, -1, 0, 0, 0};
    // clang-format off
    RPARM = {static_cast<double>(ZETA), 0.0, 0.0, 0.75, static_cast<double>(1.3f), 0.0, 0.25,
             static_cast<double>(7.11e-13f), 0.0, 0.0, 0.0, 0.0};
    // clang-format on
}

void write_indexnorm(const std::string& path, const SolveSystem& sys,
                     std::span<const std::int32_t> pointflag) {
    // Record 1 is the 16-byte head of four int32 sizes.
    RecordWriter w(path);
    ByteWriter head(16);
    head.i32le(sys.n);
    head.i32le(sys.nn);
    head.i32le(sys.NNNN);
    head.i32le(sys.IPOS);
    w.write(head);
    // Each int32 goes out as its own 4-byte record, little-endian byte by byte.
    auto one = [&](std::int32_t v) {
        std::uint8_t* b = w.add_record(4).data();
        const auto u = static_cast<std::uint32_t>(v);
        b[0] = static_cast<std::uint8_t>(u);
        b[1] = static_cast<std::uint8_t>(u >> 8);
        b[2] = static_cast<std::uint8_t>(u >> 16);
        b[3] = static_cast<std::uint8_t>(u >> 24);
    };
    for (std::int32_t i = 0; i < sys.nn; ++i) one(sys.index2[static_cast<std::size_t>(i)]);
    // A pointflag shorter than nn is padded with 0 records, so the file always has 2 nn + 1
    // records: 24 + 24 nn bytes, e.g. 24024 for nn 1000.
    for (std::int32_t i = 0; i < sys.nn; ++i)
        one(static_cast<std::size_t>(i) < pointflag.size() ? pointflag[static_cast<std::size_t>(i)]
                                                           : 0);
    // The file is put in place only here, after every record.
    w.commit();
}

namespace {

// The ring form of "indexnorm", laid out by the Fourier index module.
void write_ring_indexnorm(const std::string& path, const SolveSystem& sys,
                          std::span<const double> norm, std::span<const std::int32_t> ring_mask,
                          const RingIndex& form) {
    // Both capacity fields take the slot capacity; index2 and norm are cut to the system's n slots
    // and IPOS unknowns (negative sizes as 0), and the mask to mask_length.
    const auto n = static_cast<std::size_t>(form.capacity);
    const auto m = static_cast<std::size_t>(form.mask_length);
    const std::size_t slots = std::min(sys.index2.size(), static_cast<std::size_t>(std::max(sys.n, 0)));
    const std::size_t unknowns = std::min(norm.size(), static_cast<std::size_t>(std::max(sys.IPOS, 0)));
    storm_files::FourierIndexSource x;
    x.nn = sys.nn;
    x.index2 = sys.index2.first(slots);
    x.n1 = n;
    x.norm = norm.first(unknowns);
    x.n3 = n;
    x.mask = ring_mask.first(std::min(ring_mask.size(), m));
    x.m = m;
    storm_files::write_fourier_index(path, x);
}

}  // namespace

namespace {

// The scale of unknown p (from 1): 1 without scales.
double unknown_scale(const SolveSettings& s, std::int32_t p) {
    // p counts from 1, hence norm[p - 1].
    return s.norm.empty() ? 1.0 : s.norm[static_cast<std::size_t>(p - 1)];
}

// The length of the package's workspace.
std::int32_t workspace_length(const SolveSystem& sys, const SolveSettings& s) {
    if (s.ITMAX < 1) throw InputError("solvesparse: ITMAX must be at least 1");
    // 6 IPOS + 2 ITMAX in 64 bits, so a size beyond int32 is refused rather than wrapped: IPOS
    // 1000 and ITMAX 50000 give 6000 + 100000 = 106000.
    const std::int64_t nw64 =
        6 * static_cast<std::int64_t>(sys.IPOS) + 2 * static_cast<std::int64_t>(s.ITMAX);
    if (nw64 > std::numeric_limits<std::int32_t>::max())
        throw InputError("solvesparse: workspace too large");
    return static_cast<std::int32_t>(nw64);
}

// The sizes to the listing and the "indexnorm" file of the system's form.
void write_index_file(const SolveSystem& sys, std::span<const std::int32_t> pointflag,
                      const SolveSettings& s, std::int32_t NW, std::ostream& out) {
    list_print(out, "nw = ", NW);
    // check_system has required IPOS >= 1 and index1 holding IPOS values, so index1[0] exists.
    list_print(out, "index1(1) = ", sys.index1[0]);
    if (s.index_form == IndexForm::rings) {
        // The ring listing prints the capacity in the n and nnnn places and nn twice.
        list_print(out, "n,nn,nnnn,n4 = ", s.ring_index.capacity, sys.nn, s.ring_index.capacity,
                   sys.nn);
        // In ring form pointflag is the ring mask.
        write_ring_indexnorm(s.indexnorm, sys, s.norm, pointflag, s.ring_index);
    } else {
        list_print(out, "n,nn,nnnn = ", sys.n, sys.nn, sys.NNNN);
        write_indexnorm(s.indexnorm, sys, pointflag);
    }
}

// The start vector from the grid's solution, scaled.
void start_vector(const SolveSystem& sys, std::span<const float> gridsol, std::span<double> U,
                  const SolveSettings& s, std::ostream& out) {
    for (std::int32_t i = 0; i < sys.IPOS; ++i) {
        const std::int32_t var = sys.index1[static_cast<std::size_t>(i)];
        // Each unknown is gathered from its variable and divided by its scale: gridsol 10 with
        // norm 2 starts U at 5.
        U[static_cast<std::size_t>(i)] =
            static_cast<double>(gridsol[static_cast<std::size_t>(var - 1)]) /
            unknown_scale(s, i + 1);
        // Lists start values below -1e8, such as the -1e10 missing marker, that reached an
        // unknown.
        if (U[static_cast<std::size_t>(i)] < -1e8)
            list_print(out, "I,INDEX1(I),X(I) = ", i + 1, var, U[static_cast<std::size_t>(i)]);
    }
}

// The solution back in variable order, unscaled (missing where a variable is no unknown).
void copy_back(const SolveSystem& sys, std::span<float> gridsol, std::span<const double> U,
               const SolveSettings& s) {
    // -1 copies all n variables; the ring solvers pass their slot count.
    const std::int32_t copied = s.copy_back < 0 ? sys.n : s.copy_back;
    for (std::int32_t i = 0; i < copied; ++i) {
        const std::int32_t u = sys.index2[static_cast<std::size_t>(i)];
        // An unknown's value times its scale (U 5 and norm 2 give 10); a variable whose index2 is
        // 0 gets kGridMissing.
        gridsol[static_cast<std::size_t>(i)] =
            u > 0 ? static_cast<float>(U[static_cast<std::size_t>(u - 1)] * unknown_scale(s, u))
                  : analysis_files::kGridMissing;
    }
}

}  // namespace

SolveOutcome solvesparse(const SolveSystem& sys, std::span<float> gridsol, std::span<double> U,
                         std::span<const std::int32_t> pointflag, const SolveSettings& s,
                         std::ostream& out) {
    // Validation and the workspace size, which also refuses ITMAX < 1, come before "indexnorm" is
    // written, so a refused system writes no file.
    check_system(sys, gridsol, U, pointflag, s);
    const std::int32_t NW = workspace_length(sys, s);

    // 1, 2.
    write_index_file(sys, pointflag, s, NW, out);

    // 3. The start vector.
    if (s.start_flag == 1) start_vector(sys, gridsol, U, s, out);

    // 4, 5.
    SolveOutcome r;
    // The parameters are set in the outcome, so the caller receives them as ssorcg leaves them.
    solve_parameters(s.ITMAX, s.ZETA, r.IPARM, r.RPARM);
    list_print(out, "IPOS,NW,NNNN,NNNNN = ", sys.IPOS, NW, sys.NNNN, sys.room);
    print_parameters(out, r.IPARM, r.RPARM);

    // 6, 7.
    // Zeros written here rather than taken as zero pages: the package clears and uses the
    // whole workspace, and an array written through gets large pages.
    Array<double> WKSP = Array<double>::filled(static_cast<std::size_t>(NW), 0.0);
    // U is both the start and the result; the workspace is zero-filled to NW before the call.
    itpack::ssorcg(sys.matrix, sys.RHS, U, {}, NW, WKSP.span(), r.IPARM, r.RPARM, r.ier, out,
                   s.checkpoint);
    // The workspace is released before the copy back.
    WKSP.reset();
    // The iteration count is read from the ITMAX slot of IPARM after the call.
    r.iterations = r.IPARM[itpack::ip::ITMAX];
    print_parameters(out, r.IPARM, r.RPARM);

    // The package's status.
    if (r.ier != 0 && r.ier != 43) {
        // Any status but 0 and 43 stops the run once the line is listed; gridsol has only been
        // read by then.
        const std::string line = "SOLVESPARSE: SSORCG ENDED WITH IER = " + std::to_string(r.ier) +
                                 " (" + meaning(r.ier) + "); NO SOLUTION";
        list_print(out, line);
        throw FatalStop(line);
    }

    // 8. Copy back in variable order.
    copy_back(sys, gridsol, U, s);
    // Status 43 keeps the last iterate, already copied back, and only warns.
    if (r.ier == 43)
        list_print(out, "WARNING: NO CONVERGENCE WITHIN " + std::to_string(s.ITMAX) +
                            " ITERATIONS; THE WIND IS THE LAST ITERATE");
    return r;
}

}  // namespace eyewall::variational
