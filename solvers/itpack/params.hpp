// Parameters, shared solve state and reports of the sparse iterative solvers.
//
// Every method takes IPARM (12 integers) and RPARM (12 doubles), filled first by
// `dfault`, and keeps its working state in the records `itcom1`, `itcom2` and `itcom3`.
// Here the three records are the bases of one state object, `Itcom`, that each solve
// creates afresh and passes by reference to the routines it calls: nothing is global.
// Reports go to the std::ostream the caller hands to the method; NOUT only travels in
// the parameters and the dumps.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace eyewall::itpack {

using Iparm = std::array<std::int32_t, 12>;
using Rparm = std::array<double, 12>;

// Positions in IPARM (entry k of the tables is index k-1).
namespace ip {
enum : int {
    ITMAX = 0,
    LEVEL,
    IRESET,
    NOUT,
    ISYM,
    IADAPT,
    ICASE,
    NWKSP,
    NB,
    IREMOVE,
    ITIME,
    IDGTS
};
}
// Positions in RPARM.
namespace rp {
enum : int { ZETA = 0, CME, SME, FF, OMEGA, SPECR, BETAB, TOL, TIME1, TIME2, DIGIT1, DIGIT2 };
}

// Machine relative precision as the package uses it.
inline constexpr double kDrelpr = 7.11e-15;

// Writes the default parameters.  The state's DRELPR is the constant kDrelpr, set in
// every new solve state, so no solver state is touched here.
void dfault(Iparm& IPARM, Rparm& RPARM);

// Matrix in compressed rows with the package's 1-based numbering: row i (1..N) occupies
// positions IA(i)..IA(i+1)-1 (1-based) of JA and A.  A view over caller-owned arrays.
struct Csr {
    std::int32_t N = 0;
    std::span<std::int32_t> IA;  // N+1
    std::span<std::int32_t> JA;  // the column-index array
    std::span<double> A;
};

struct itcom1 {
    std::int32_t ITERNUM = 0;
    std::int32_t ITERCHG = 0;
    std::int32_t ISYM = 0;
    std::int32_t ITMAX = 0;
    std::int32_t LEVEL = 0;
    std::int32_t NOUT = 6;
};

struct itcom2 {
    bool ADAPT = false;
    bool BETADT = false;
    bool CASEII = false;
    bool HALT = false;
    bool PARTAD = false;
};

struct itcom3 {
    double BDELNORM = 0.0;
    double BETAB = 0.0;
    double CME = 0.0;
    double DELNORM = 0.0;
    double DELSNORM = 0.0;
    double FF = 0.0;
    double GAMMA = 0.0;
    double OMEGA = 0.0;
    double QA = 0.0;
    double QT = 0.0;
    double RHO = 0.0;
    double RRATE = 0.0;
    double SIGMAE = 0.0;
    double SME = 0.0;
    double SPECR = 0.0;
    double SPRIME = 0.0;
    double DRELPR = kDrelpr;
    double STOPTEST = 0.0;
    double UNORM = 0.0;
    double ZETA = 0.0;
};

// The stored half of a matrix by columns: column i's entries a(k, i), k < i, in increasing
// k (the SSOR CG step's backward sweep reads them on narrow rows; ssor_step.hpp).
struct LowerColumns {
    std::vector<std::int32_t> start;  // from 0, N + 1 of them
    std::vector<std::int32_t> row;    // from 0
    std::vector<double> a;
};

// The stored half's rows cut into pieces of up to kPieceLength entries whose columns run
// down one by one (col, col - 1, ...), each coded as (column of its first entry, from 0)
// shifted left by kPieceShift, plus its entries - 1; an entry that its neighbours in the row
// do not continue is a piece of its own.  row(i) is row i's first piece (from 0), N + 1 of
// them.  The SSOR CG step scatters a piece into consecutive elements (ssor_step.hpp).
constexpr std::int32_t kPieceShift = 6;
constexpr std::int32_t kPieceLength = std::int32_t{1} << kPieceShift;
struct ColumnPieces {
    std::vector<std::int32_t> row;
    std::vector<std::int32_t> code;
};

// What a step routine keeps from one iteration to the next during one solve.
struct StepMemory {
    bool settled = false;                 // the stopping test's settled flag (UNORM frozen)
    double gamold = 0.0;                  // previous GAMMA handed back by parcon
    double rhoold = 0.0;                  // previous RHO handed back by parcon
    double t1 = 0.0, t2 = 0.0, t3 = 0.0;  // step constants of the latest parameter update
    double eigen_prev = 0.0;              // chgcon's previous largest-eigenvalue estimate
    std::int32_t counter = 0;             // JSI's counter for chgsme
    // SOR's adaptive state.
    std::int32_t itsince = 0;  // iterations since the start or the last change step
    std::int32_t ittest = 0;   // no stopping test before itsince reaches it
    std::int32_t itwait = 0;   // no new CME before itsince reaches it
    bool change = false;       // a change step is due
    double omtarget = 0.0;     // the relaxation factor the change steps aim at
    // SSOR CG with symmetric storage and fixed parameters: a step that forms the next
    // iterates also forms the next step's d = c + u and wk = RHS - (lower part) d.  The
    // next step uses them when it is step `ready_step` on these buffers.
    struct SsorPipeline {
        bool checked = false;    // the matrix structure below has been examined
        bool upper = false;      // every stored entry lies right of the diagonal
        std::int32_t reach = 0;  // largest column - row of a stored entry
        std::int32_t ready_step = -1;
        const double* u = nullptr;
        const double* c = nullptr;
        const double* d = nullptr;
        const double* wk = nullptr;
        // Wide rows: where each row's entry of column i + 1 stands (ssor_step::neighbours).
        std::vector<std::int32_t> next;
        // Wide rows: the backward sweep's place for the forward sweep's row sums.
        std::vector<double> fsum;
        // Narrow rows: the stored half by columns (ssor_step::lower_of).
        LowerColumns lower;
        // Wide rows whose columns mostly run down one by one: the rows in pieces
        // (ssor_step::pieces_of).
        ColumnPieces pieces;
    } ssor;
};

// The solve state: itcom1, itcom2 and itcom3 plus where the reports go.
struct Itcom : itcom1, itcom2, itcom3 {
    explicit Itcom(std::ostream& report) : out(&report) {}
    std::ostream& os() const { return *out; }
    std::ostream* out;
    StepMemory step;
};

// Method codes of echout and iterm.
enum MethodCode : int { JCG = 1, JSI = 2, SOR = 3, SSORCG = 4, SSORSI = 5, RSCG = 6, RSSI = 7 };

// Initialises the shared records for a solve; prints nothing.
void echout(Itcom& s, const Iparm& IPARM, const Rparm& RPARM, int method);
// Call code 1: initialises as echout does and prints the initial dump; other codes print
// the final dump and change nothing.
void echall(Itcom& s, const Csr& m, std::span<const double> RHS, const Iparm& IPARM,
            const Rparm& RPARM, int call_code);
// Prints V under "RESIDUAL VECTOR" (switch 1), "SOLUTION VECTOR" (2) or no title.
void vout(std::int32_t N, std::span<const double> V, int sw, std::ostream& out);
// The package does no real timing: always 2.0 seconds.
float timer(float dummy = 0.0f);

// Report blocks.  routine_line is the text after the block's '0' control character;
// each detail is written after a blank control character.
void fatal_block(std::ostream& out, const std::string& routine_line,
                 const std::vector<std::string>& details);
void warning_block(std::ostream& out, const std::string& routine_line,
                   const std::vector<std::string>& details);
// "    IN ITPACK ROUTINE " + name, and "    CALLED FROM ITPACK ROUTINE " + name.
std::string in_routine(const std::string& padded_name);
std::string called_from(const std::string& padded_name);

// Prints values five to a line in fields of two blanks and D20.13, the first line with
// two more leading blanks (dumps and iteration estimates).
void print_doubles(std::ostream& out, std::span<const double> v);
// Integers ten to a line in fields of two blanks and I8, same first-line rule.
void print_ints(std::ostream& out, std::span<const std::int32_t> v);

}  // namespace eyewall::itpack
