/*
 * Runs the shared frame around every iterative method. run_method builds the solve state and a
 * Frame and calls its steps in a fixed order: start, the array-size checks, init, then the order,
 * elimination, workspace, red-black ordering and scaling steps. Next come the method's own set-up
 * and step loop with checkpoints, and after that the end report, restoration, write-back and final
 * dump. Frame holds the red-black flags, the timers and the accuracy values between these calls,
 * and it shares the Itcom state and the SolveArgs by reference. Each step returns 0 or an IER, and
 * the first nonzero one ends the method through stop.
 */
#include "solvers/itpack/frame.hpp"

#include <algorithm>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/itpack/adaptive.hpp"
#include "solvers/itpack/fields.hpp"
#include "solvers/itpack/transform.hpp"

namespace eyewall::itpack {

// Runs before any array is written. N is clamped at 0 here, so a nonpositive N is not turned into
// a huge size; check_order reports it later.
void check_solve_args(const SolveArgs& a, const char* method, std::size_t iwksp_needed) {
    const std::string who = std::string(method) + ": ";
    const std::size_t n = static_cast<std::size_t>(std::max(a.m.N, 0));
    if (a.RHS.size() < n) throw InputError(who + "right-hand side shorter than N");
    if (a.U.size() < n) throw InputError(who + "solution vector shorter than N");
    // NW is tested for a negative value before the cast, because a negative value cast to size_t
    // would wrap and pass the size test.
    if (a.NW < 0 || a.WKSP.size() < static_cast<std::size_t>(a.NW))
        throw InputError(who + "workspace shorter than NW");
    if (a.IWKSP.size() < iwksp_needed) throw InputError(who + "integer workspace too short");
    check_csr(a.m, method);
    check_system(a.m, a.IPARM[ip::ISYM], a.RHS, a.U, method);
}

// Computed in 64 bits so that 4 ITMAX cannot overflow. For example, ITMAX = 100 gives 200 with
// ISYM = 0 and 402 otherwise.
std::int64_t cg_store(const Itcom& s) {
    return s.ISYM != 0 ? 4 * std::int64_t{s.ITMAX} + 2 : 2 * std::int64_t{s.ITMAX};
}

// Example: ITMAX = 100 and ITERNUM = 30 give 140 with ISYM = 0 and 280 otherwise. The extra 2 of
// cg_store is never given back.
std::int64_t cg_store_unused(const Itcom& s) {
    const std::int64_t unused = 2 * (std::int64_t{s.ITMAX} - s.ITERNUM);
    return s.ISYM != 0 ? 2 * unused : unused;
}

void adaptive_ssor_setup(Itcom& s, const SolveArgs& a) {
    if (!s.ADAPT) return;
    if (s.BETADT) {
        vfill(a.m.N, a.segment(0), 1.0);
        // The pbeta numerator is divided by N, and BETAB takes the largest of its current value,
        // 0.25 and that estimate. Segments 1 and 2 serve only as pbeta's work vectors.
        s.BETAB = std::max(
            {s.BETAB, 0.25, pbeta(s, a.m, a.segment(0), a.segment(1), a.segment(2)) / a.m.N});
    }
    omeg(s, 0.0, 1);
    s.ITERCHG = 0;
}

// LEVEL and NOUT are copied into the state first, because LEVEL decides whether the banner is
// printed. When this returns false, run_method returns IER unchanged and runs no checks.
bool Frame::start() {
    s_.LEVEL = a_.IPARM[ip::LEVEL];
    s_.NOUT = a_.IPARM[ip::NOUT];
    if (s_.LEVEL >= 1) s_.os() << "0\n\n\n BEGINNING OF ITPACK SOLUTION MODULE  " << name_ << '\n';
    return a_.IPARM[ip::ITMAX] > 0;
}

void Frame::init() {
    // The whole-call timer runs only when ITIME is 0. finish reads it again for TIME2.
    if (a_.IPARM[ip::ITIME] == 0) call_start_ = timer();
    if (s_.LEVEL >= 3)
        echall(s_, a_.m, a_.RHS, a_.IPARM, a_.RPARM, 1);
    else
        echout(s_, a_.IPARM, a_.RPARM, code_);
    // Floor on ZETA: if DRELPR is 1e-16, any ZETA below 5e-14 is raised to 5e-14. The reset
    // happens even when LEVEL < 1 hides the warning.
    const double least = 500.0 * s_.DRELPR;
    if (s_.ZETA < least) {
        if (s_.LEVEL >= 1)
            warning({"    RPARM(1) =" + fD(s_.ZETA, 10, 3) + " (ZETA)",
                     "    A VALUE THIS SMALL MAY HINDER CONVERGENCE ",
                     "    SINCE MACHINE PRECISION DRELPR =" + fD(s_.DRELPR, 10, 3),
                     "    ZETA RESET TO " + fD(least, 10, 3)});
        s_.ZETA = least;
    }
    // These values are held here so that finish can write them back. set_time1 and finish replace
    // the two times when ITIME is 0.
    time1_ = a_.RPARM[rp::TIME1];
    time2_ = a_.RPARM[rp::TIME2];
    digit1_ = a_.RPARM[rp::DIGIT1];
    digit2_ = a_.RPARM[rp::DIGIT2];
}

void Frame::fatal(const std::vector<std::string>& details) const {
    fatal_block(s_.os(), called_from(name_ + " "), details);
}

void Frame::warning(const std::vector<std::string>& details) const {
    warning_block(s_.os(), in_routine(name_), details);
}

// Returns 0 for N > 0. Otherwise it returns ier_code, which run_method passes as ier_base + 1; the
// fatal block is printed only when LEVEL >= 0.
int Frame::check_order(int ier_code) {
    if (a_.m.N > 0) return 0;
    if (s_.LEVEL >= 0) fatal({"    INVALID MATRIX DIMENSION, N =" + fI(a_.m.N, 8)});
    return ier_code;
}

int Frame::eliminate() {
    if (a_.IPARM[ip::IREMOVE] == 0) return 0;
    const std::int32_t N = a_.m.N;
    const std::size_t n = static_cast<std::size_t>(N);
    // The first N entries of both workspaces are cleared and handed to sbelm. When IREMOVE is set,
    // check_solve_args has already required N integers.
    ivfill(N, a_.IWKSP, 0);
    vfill(N, a_.WKSP, 0.0);
    const int ier = sbelm(a_.m, a_.RHS, a_.IWKSP.first(n), a_.WKSP.first(n), a_.RPARM[rp::TOL],
                          s_.ISYM, s_.LEVEL, s_.os());
    if (ier != 0 && s_.LEVEL >= 0)
        fatal({"    ERROR DETECTED IN SUBROUTINE  SBELM ",
               "    WHICH REMOVES ROWS AND COLUMNS OF SYSTEM ",
               "    WHEN DIAGONAL ENTRY TOO LARGE  ",
               "    IER = " + fI(ier, 5) + blanks(5) +
                   " RPARM(8) = " + fD(a_.RPARM[rp::TOL], 10, 3) + " (TOL)"});
    return ier;
}

int Frame::check_workspace(std::int64_t need, int ier_code) {
    // The need is clamped to the 32-bit range so it fits IPARM(8). It is stored even when the
    // check passes, and scale clears exactly that many doubles. That count stays within WKSP,
    // because passing requires NW >= need and check_solve_args requires WKSP to hold NW.
    const std::int32_t shown = static_cast<std::int32_t>(std::min<std::int64_t>(need, INT32_MAX));
    a_.IPARM[ip::NWKSP] = shown;
    if (a_.NW >= need) return 0;
    if (s_.LEVEL >= 0)
        fatal({"    NOT ENOUGH WORKSPACE AT " + fI(a_.NW, 10),
               "    SET IPARM(8) =" + fI(shown, 10) + " (NW)"});
    return ier_code;
}

int Frame::reorder() {
    // nb is stored before the NB < 0 early return so that finish writes back the value in force. A
    // negative NB means no red-black ordering.
    nb = a_.IPARM[ip::NB];
    if (nb < 0) return 0;
    const std::int32_t N = a_.m.N;
    const std::size_t n = static_cast<std::size_t>(N);
    // IWKSP holds three segments of N: P, the inverse IP kept for unpermute, and a third segment
    // used as permat's scratch. This is why run_method asks for 3N integers when NB >= 0.
    ivfill(3 * N, a_.IWKSP, 0);
    auto P = a_.IWKSP.first(n);
    auto IP = a_.IWKSP.subspan(n, n);
    int ier = prbndx(a_.m, nb, P, IP, s_.LEVEL, s_.os());
    if (ier != 0) {
        if (s_.LEVEL >= 0)
            fatal({"    ERROR DETECTED IN SUBROUTINE  PRBNDX",
                   "    WHICH COMPUTES THE RED-BLACK INDEXING",
                   "    IER = " + fI(ier, 5) + " IPARM(9) = " + fI(nb, 5) + " (NB)"});
        return ier;
    }
    if (s_.LEVEL >= 2)
        s_.os() << '\n' << blanks(10) << "ORDER OF BLACK SUBSYSTEM = " << fI(nb, 5) << " (NB)\n";
    ier = permat(a_.m, P, a_.IWKSP.subspan(2 * n, n), s_.ISYM, s_.LEVEL, s_.os());
    if (ier != 0) {
        if (s_.LEVEL >= 0)
            fatal({"    ERROR DETECTED IN SUBROUTINE  PERMAT",
                   "    WHICH DOES THE RED-BLACK PERMUTATION", "    IER = " + fI(ier, 5)});
        return ier;
    }
    // The matrix, RHS and U are permuted with the same P so the system stays consistent. permuted
    // is set only after all three are done.
    pervec(N, a_.RHS, P);
    pervec(N, a_.U, P);
    permuted = true;
    return 0;
}

int Frame::scale() {
    const std::int32_t N = a_.m.N;
    vfill(a_.IPARM[ip::NWKSP], a_.WKSP, 0.0);
    // The first N doubles are scal's W1. restore and finish pass the same segment to unscal and
    // perror2.
    const int ier =
        scal(a_.m, a_.RHS, a_.U, a_.WKSP.first(static_cast<std::size_t>(N)), s_.LEVEL, s_.os());
    if (ier != 0 && s_.LEVEL >= 0)
        fatal({"    ERROR DETECTED IN SUBROUTINE  SCAL  ", "    WHICH SCALES THE SYSTEM   ",
               "    IER = " + fI(ier, 5)});
    return ier;
}

int Frame::report_end(int fail_code) {
    // The loop time is taken first, so it excludes the report output.
    set_time1();
    if (s_.HALT) {
        if (s_.LEVEL >= 1)
            s_.os() << "\n " << name_ << "  HAS CONVERGED IN " << fI(s_.ITERNUM, 5)
                    << " ITERATIONS\n";
        return 0;
    }
    if (s_.LEVEL >= 1) warning({"    FAILURE TO CONVERGE IN" + fI(s_.ITMAX, 5) + " ITERATIONS"});
    // When IRESET is 0, the stopping-test value reached is written into RPARM's ZETA slot for the
    // caller.
    if (a_.IPARM[ip::IRESET] == 0) a_.RPARM[rp::ZETA] = s_.STOPTEST;
    return fail_code;
}

int Frame::restore(int ier, bool undo_permutation) {
    const std::int32_t N = a_.m.N;
    const std::size_t n = static_cast<std::size_t>(N);
    // Unscaling happens on every path, including failures, so the caller gets back the matrix and
    // vectors as given.
    unscal(a_.m, a_.RHS, a_.U, a_.WKSP.first(n));
    if (!undo_permutation) return ier;
    return unpermute(ier);
}

int Frame::unpermute(int ier) {
    if (!permuted) return ier;
    const std::int32_t N = a_.m.N;
    const std::size_t n = static_cast<std::size_t>(N);
    // permuted is cleared before permat runs, so a second call does nothing and the permutation is
    // never undone twice.
    permuted = false;
    auto IP = a_.IWKSP.subspan(n, n);
    const int perr = permat(a_.m, IP, a_.IWKSP.subspan(2 * n, n), s_.ISYM, s_.LEVEL, s_.os());
    if (perr != 0) {
        if (s_.LEVEL >= 0)
            fatal({"    ERROR DETECTED IN SUBROUTINE  PERMAT",
                   "    WHICH UNDOES THE RED-BLACK PERMUTATION   ", "    IER = " + fI(perr, 5)});
        undo_failed = true;
        // The earlier error is kept if there was one. Otherwise the permat error becomes the IER.
        // undo_failed stops finish from running.
        return ier == 0 ? perr : ier;
    }
    pervec(N, a_.RHS, IP);
    pervec(N, a_.U, IP);
    return ier;
}

void Frame::finish(std::int64_t nw_reduction, bool write_back_omega, bool write_back_ssor) {
    const std::int32_t N = a_.m.N;
    if (a_.IPARM[ip::IDGTS] >= 0) {
        // The accuracy estimate always runs when IDGTS >= 0, but it prints digits only when LEVEL
        // >= 1.
        const int idgts = s_.LEVEL < 1 ? 0 : a_.IPARM[ip::IDGTS];
        perror2(s_, a_.m, a_.RHS, a_.U, a_.WKSP.first(static_cast<std::size_t>(N)), digit1_,
                digit2_, idgts);
    }
    if (a_.IPARM[ip::ITIME] == 0) time2_ = static_cast<double>(timer() - call_start_);
    // The unused part of the workspace is taken off the reported need, for example cg_store_unused
    // for the conjugate-gradient methods.
    a_.IPARM[ip::NWKSP] -= static_cast<std::int32_t>(nw_reduction);
    if (a_.IPARM[ip::IRESET] != 0) return;
    // When IRESET is 0, ITMAX is overwritten with the number of iterations actually used.
    a_.IPARM[ip::ITMAX] = s_.ITERNUM;
    a_.IPARM[ip::NB] = nb;
    a_.RPARM[rp::CME] = s_.CME;
    a_.RPARM[rp::SME] = s_.SME;
    if (write_back_omega || write_back_ssor) a_.RPARM[rp::OMEGA] = s_.OMEGA;
    if (write_back_ssor) {
        a_.RPARM[rp::SPECR] = s_.SPECR;
        a_.RPARM[rp::BETAB] = s_.BETAB;
    }
    a_.RPARM[rp::TIME1] = time1_;
    a_.RPARM[rp::TIME2] = time2_;
    a_.RPARM[rp::DIGIT1] = digit1_;
    a_.RPARM[rp::DIGIT2] = digit2_;
}

void Frame::final_dump() {
    if (s_.LEVEL >= 3) echall(s_, a_.m, a_.RHS, a_.IPARM, a_.RPARM, 2);
}

int run_method(SolveArgs& a, int& IER, std::ostream& out, const MethodSpec& spec,
               const CheckpointPolicy& checkpoint, const MethodSteps& steps) {
    if (checkpoint.announce_nout) fortran::list_print(out, "NOUT = ", a.IPARM[ip::NOUT]);
    Itcom s(out);
    Frame f(s, a, spec.name, spec.code);
    // This is set before start so that the method sees IADAPT = 2 whenever a red-black ordering is
    // asked for.
    if (spec.red_black_fixes_omega && a.IPARM[ip::NB] >= 0) a.IPARM[ip::IADAPT] = 2;
    if (!f.start()) return IER;
    const std::size_t n = static_cast<std::size_t>(std::max(a.m.N, 0));
    // The integer need is 3N with red-black ordering, N with row removal alone, and 0 otherwise.
    check_solve_args(a, spec.lower,
                     a.IPARM[ip::NB] >= 0 ? 3 * n : (a.IPARM[ip::IREMOVE] != 0 ? n : 0));
    f.init();
    auto stop = [&](int code) {
        IER = code;
        f.final_dump();
        return IER;
    };
    const std::int32_t N = a.m.N;
    if (int e = f.check_order(spec.ier_base + 1)) return stop(e);
    if (int e = f.eliminate()) return stop(e);
    if (int e = f.check_workspace(steps.need(s), spec.ier_base + 2)) return stop(e);
    if (int e = f.reorder()) return stop(e);
    // Scaling did not complete, so only the permutation is undone and unscal is not called.
    if (int e = f.scale()) return stop(f.unpermute(e));
    if (s.LEVEL >= 3) steps.explain(s);
    if (a.IPARM[ip::ITIME] == 0) f.loop_start = timer();
    steps.setup(s);
    CheckpointWriter checkpoints(checkpoint);
    // On any exception from checkpoint output, the scaling and the permutation are undone before
    // the exception is rethrown.
    auto checkpoint_io = [&](auto&& write) {
        try {
            write();
        } catch (...) {
            // The caller gets the matrix and right-hand side back as given.
            f.restore(0, f.permuted);
            throw;
        }
    };
    // ITERNUM runs from 0 to ITMAX inclusive, so up to ITMAX + 1 steps run. step is told that the
    // count is odd when ITERNUM is odd.
    for (s.ITERNUM = 0; s.ITERNUM <= s.ITMAX; ++s.ITERNUM) {
        steps.step(s, s.ITERNUM % 2 != 0);
        if (checkpoint.due(s.ITERNUM, s.HALT, s.ITMAX))
            checkpoint_io([&] { checkpoints.due(N, a.m.A.first(n), a.U); });
        if (s.HALT) break;
    }
    checkpoint_io([&] { checkpoints.finish(); });
    // Without HALT the loop leaves ITERNUM at ITMAX + 1. For example, ITMAX = 50 exits at 51 and
    // is reported as 50.
    if (s.ITERNUM > s.ITMAX) s.ITERNUM = s.ITMAX;
    IER = f.report_end(spec.ier_base + 3);
    // After an odd final count, the newest iterate is in WKSP(1..N), so it is copied into U before
    // restoration.
    if (spec.alternating && s.ITERNUM % 2 != 0) dcopy(N, a.WKSP, a.U);
    IER = f.restore(IER, f.permuted);
    // If the permutation could not be undone, there is no accuracy estimate and no write-back.
    if (!f.undo_failed) f.finish(steps.nw_reduction(s), spec.write_omega, spec.write_ssor);
    return stop(IER);
}

}  // namespace eyewall::itpack
