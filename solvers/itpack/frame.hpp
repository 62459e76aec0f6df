// The frame every solution method shares: banner, parameter set-up, the ZETA check, row
// elimination, workspace check, red-black ordering, scaling, and after the iteration the
// restoration, accuracy estimate and write-back, each with the method's own report
// blocks.  Each helper returns 0 or the IER that ends the method.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "solvers/itpack/checkpoint.hpp"
#include "solvers/itpack/kernels.hpp"
#include "solvers/itpack/methods.hpp"
#include "solvers/itpack/params.hpp"

namespace eyewall::itpack {

// The caller's arrays and parameters of one solve.
struct SolveArgs {
    Csr m;
    std::span<double> RHS;
    std::span<double> U;
    std::span<std::int32_t> IWKSP;
    std::int32_t NW;
    std::span<double> WKSP;
    Iparm& IPARM;
    Rparm& RPARM;

    // Segment k (from 0) of N doubles of the workspace.
    Vec segment(std::size_t k) const {
        const std::size_t n = m.N > 0 ? static_cast<std::size_t>(m.N) : 0;
        return WKSP.subspan(k * n, n);
    }
};

// Defines the public method `name` (arguments EYEWALL_ITPACK_METHOD_ARGS) over its runner,
// int runner(SolveArgs& a, int& IER, std::ostream& out, const CheckpointPolicy& checkpoint).
#define EYEWALL_ITPACK_DEFINE_METHOD(name, runner)             \
    int name(EYEWALL_ITPACK_METHOD_ARGS) {                     \
        SolveArgs a{m, RHS, U, IWKSP, NW, WKSP, IPARM, RPARM}; \
        return runner(a, IER, out, checkpoint);                \
    }

class Frame {
  public:
    Frame(Itcom& s, SolveArgs& a, const char* name, int code)
        : s_(s), a_(a), name_(name), code_(code) {}

    // Steps before any check: LEVEL and NOUT into the state, the banner.  Returns false
    // when ITMAX <= 0 (the method returns at once).
    bool start();
    // echall/echout, ZETA check, TIME1..DIGIT2 from RPARM.
    void init();
    // Fatal block with the method's routine line and these details.
    void fatal(const std::vector<std::string>& details) const;
    void warning(const std::vector<std::string>& details) const;

    int check_order(int ier_code);  // N <= 0
    int eliminate();                // IREMOVE: sbelm
    int check_workspace(std::int64_t need, int ier_code);
    int reorder();  // NB >= 0: prbndx, permat, pervec
    int scale();    // clear WKSP(1..IPARM(8)), scal with W1
    // The convergence line or the failure warning with IER; returns the IER (0 or code).
    int report_end(int fail_code);
    // unscal with W1; the permutation undone when asked; returns the new IER.
    int restore(int ier, bool undo_permutation);
    // The red-black permutation undone (when one was made) without unscaling, for a stop
    // before or at the scaling; returns the new IER.
    int unpermute(int ier);
    // perror2 with W1, TIME2, write-back when IRESET is 0.
    void finish(std::int64_t nw_reduction, bool write_back_omega, bool write_back_ssor);
    void final_dump();

    std::int32_t nb = -1;  // black rows (IPARM(9)) of this solve
    bool permuted = false;
    bool undo_failed = false;  // the permutation could not be undone: no estimate, no write-back

  private:
    Itcom& s_;
    SolveArgs& a_;
    std::string name_;
    int code_;
    float call_start_ = 0.0f;
    double time1_ = 0.0, time2_ = 0.0, digit1_ = 0.0, digit2_ = 0.0;

  public:
    float loop_start = 0.0f;
    void set_time1() {
        if (a_.IPARM[ip::ITIME] == 0) time1_ = static_cast<double>(timer() - loop_start);
    }
};

// Tridiagonal store of the conjugate-gradient methods: 2 ITMAX doubles, 4 ITMAX + 2 with
// full storage (the eigenvalue routine's two work vectors follow the filled columns); and
// the part a solve of ITERNUM steps leaves unused, given back from IPARM(8).
std::int64_t cg_store(const Itcom& s);
std::int64_t cg_store_unused(const Itcom& s);

// The set-up of the adaptive SSOR methods before their first step: with ADAPT, BETAB from
// the vector of ones (when BETADT), then OMEGA and SPECR from CME and BETAB (omeg with
// IFLAG 1) and ITERCHG = 0.  Uses the first three workspace segments.
void adaptive_ssor_setup(Itcom& s, const SolveArgs& a);

// Checks the sizes of the caller's arrays against N, NW and the integer workspace the
// method will use; throws InputError naming the method.
void check_solve_args(const SolveArgs& a, const char* method, std::size_t iwksp_needed);

// What sets one method apart in the frame.
struct MethodSpec {
    const char* name;            // as in the reports
    const char* lower;           // for input errors
    int code;                    // method code
    int ier_base;                // 10, 20, ...: +1 order, +2 workspace, +3 no convergence
    bool alternating;            // iterates alternate between U and WKSP(1..N)
    bool write_omega;            // OMEGA written back
    bool write_ssor;             // OMEGA, SPECR and BETAB written back
    bool red_black_fixes_omega;  // IPARM(9) >= 0 sets IADAPT to 2 (the SSOR methods)
};

// The method's own parts, called by run_method in this order: the workspace need (after
// row elimination), the LEVEL >= 3 explanation, the set-up before the first step, one
// step (odd: the iterates' roles are swapped), and the workspace left unused at the end.
struct MethodSteps {
    std::function<std::int64_t(const Itcom&)> need;
    std::function<void(Itcom&)> explain;
    std::function<void(Itcom&)> setup;
    std::function<void(Itcom&, bool odd)> step;
    std::function<std::int64_t(const Itcom&)> nw_reduction;
};

// The whole frame around a method: checks, ordering and scaling, the iteration
// (ITERNUM = 0..ITMAX, each step's stopping test as its method states it; the loop ends at
// the first step that sets HALT), the checkpoints, restoration and write-back.  Returns
// the error code, also stored in IER.
int run_method(SolveArgs& a, int& IER, std::ostream& out, const MethodSpec& spec,
               const CheckpointPolicy& checkpoint, const MethodSteps& steps);

}  // namespace eyewall::itpack
