/*
 * Writes the default parameters, loads them into a solve's Itcom state, and prints the parameter
 * dumps, vectors and report blocks. echout must run before a solve iterates, because it resets the
 * counters, flags, norms and StepMemory as well as copying the parameters. echall with call code 1
 * does the same and, at LEVEL >= 5, also dumps the system. Any other code only prints the final
 * values, taking ZETA through BETAB and LEVEL, NOUT and ISYM from the state rather than from the
 * arrays.
 */
#include "solvers/itpack/params.hpp"

#include <algorithm>

#include "solvers/itpack/fields.hpp"

namespace eyewall::itpack {

void dfault(Iparm& IPARM, Rparm& RPARM) {
    // In IPARM order: ITMAX 100, NOUT 6, IADAPT 1, ICASE 1, and NB -1, so the reduced methods
    // compute their own red-black split.
    IPARM = {100, 0, 0, 6, 0, 1, 1, 0, -1, 0, 0, 0};
    // ZETA 5e-6, FF 0.75, OMEGA 1, BETAB 0.25 and TOL 100 kDrelpr; CME, SME and SPECR start at 0.
    RPARM = {5.0e-6, 0.0, 0.0, 0.75, 1.0, 0.0, 0.25, 100.0 * kDrelpr, 0.0, 0.0, 0.0, 0.0};
}

void echout(Itcom& s, const Iparm& IPARM, const Rparm& RPARM, int /*method*/) {
    s.ZETA = RPARM[rp::ZETA];
    s.CME = RPARM[rp::CME];
    s.SME = RPARM[rp::SME];
    s.FF = RPARM[rp::FF];
    s.OMEGA = RPARM[rp::OMEGA];
    s.SPECR = RPARM[rp::SPECR];
    s.BETAB = RPARM[rp::BETAB];
    s.ITMAX = IPARM[ip::ITMAX];
    s.LEVEL = IPARM[ip::LEVEL];
    s.ISYM = IPARM[ip::ISYM];

    // IADAPT 1 sets ADAPT and BETADT, 2 sets PARTAD alone, 3 sets ADAPT alone; any other value
    // leaves all three off.
    s.ADAPT = s.BETADT = s.PARTAD = false;
    const int iadapt = IPARM[ip::IADAPT];
    if (iadapt == 1 || iadapt == 3) s.ADAPT = true;
    if (iadapt == 1) s.BETADT = true;
    if (iadapt == 2) s.PARTAD = true;

    s.CASEII = false;
    // ICASE 2 takes SME = -CME. Otherwise an SME of 0 becomes -1, and SPRIME copies the result.
    if (IPARM[ip::ICASE] == 2) {
        s.CASEII = true;
        s.SME = -s.CME;
    } else if (s.SME == 0.0) {
        s.SME = -1.0;
    }
    s.SPRIME = s.SME;

    s.ITERNUM = 0;
    s.ITERCHG = 0;
    s.HALT = false;
    s.BDELNORM = s.DELNORM = s.DELSNORM = s.GAMMA = s.QA = s.QT = s.RHO = 0.0;
    s.RRATE = s.SIGMAE = s.STOPTEST = s.UNORM = 0.0;
    // Clears what the step routines carried over, such as SOR's itsince and JSI's counter.
    s.step = StepMemory{};
}

void print_doubles(std::ostream& out, std::span<const double> v) {
    // Seven values print as a line of five, with two extra leading blanks, then a line of two.
    for (std::size_t i = 0; i < v.size(); i += 5) {
        if (i == 0) out << "  ";
        for (std::size_t k = i; k < std::min(v.size(), i + 5); ++k) out << "  " << fD(v[k], 20, 13);
        out << '\n';
    }
}

void print_ints(std::ostream& out, std::span<const std::int32_t> v) {
    for (std::size_t i = 0; i < v.size(); i += 10) {
        if (i == 0) out << "  ";
        for (std::size_t k = i; k < std::min(v.size(), i + 10); ++k) out << "  " << fI(v[k], 8);
        out << '\n';
    }
}

void echall(Itcom& s, const Csr& m, std::span<const double> RHS, const Iparm& IPARM,
            const Rparm& RPARM, int call_code) {
    std::ostream& out = s.os();
    if (call_code == 1) {
        echout(s, IPARM, RPARM, 0);
        if (s.LEVEL >= 5) {
            const std::int32_t N = m.N;
            // IA is 1-based, so IA(N+1) - 1 counts the stored entries: N = 3, IA = {1,3,5,7} gives
            // 6. A negative N or a short IA gives 0.
            const std::int32_t nz = N >= 0 && static_cast<std::size_t>(N) < m.IA.size()
                                        ? std::max<std::int32_t>(m.IA[N] - 1, 0)
                                        : 0;
            out << "\n\n\n" << blanks(30) << "THE LINEAR SYSTEM IS AS FOLLOWS\n";
            out << "\n  IA ARRAY\n";
            print_ints(out, m.IA.first(static_cast<std::size_t>(std::max(N + 1, 0))));
            out << "\n  JA ARRAY\n";
            print_ints(out, m.JA.first(static_cast<std::size_t>(nz)));
            out << "\n   A ARRAY\n";
            print_doubles(out, std::span<const double>(m.A.data(), static_cast<std::size_t>(nz)));
            out << "\n  RHS ARRAY\n";
            print_doubles(out, RHS.first(static_cast<std::size_t>(std::max(N, 0))));
        }
    }
    out << "\n\n\n"
        << blanks(30)
        << (call_code == 1 ? "INITIAL ITERATIVE PARAMETERS" : "FINAL ITERATIVE PARAMETERS") << '\n';
    static const char* const ilabel[12] = {
        "IPARM(1)  =", "IPARM(2)  =", "IPARM(3)  =", "IPARM(4)  =", "IPARM(5)  =", "IPARM(6)  =",
        "IPARM(7)  =", "IPARM(8)  =", "IPARM(9)  =", "IPARM(10) =", "IPARM(11) =", "IPARM(12) ="};
    static const char* const itag[12] = {"(ITMAX)", "(LEVEL)",   "(IRESET)", "(NOUT)",
                                         "(ISYM)",  "(IADAPT)",  "(ICASE)",  "(NWKSP)",
                                         "(NB)",    "(IREMOVE)", "(ITIME)",  "(IDGTS)"};
    for (int k = 0; k < 12; ++k) {
        std::int32_t v = IPARM[k];
        // These three print the state's values, so the final dump shows what the solve used.
        if (k == ip::LEVEL) v = s.LEVEL;
        if (k == ip::NOUT) v = s.NOUT;
        if (k == ip::ISYM) v = s.ISYM;
        out << blanks(35) << ilabel[k] << fI(v, 15) << "    " << itag[k] << '\n';
    }
    static const char* const rlabel[12] = {
        "RPARM(1)  =", "RPARM(2)  =", "RPARM(3)  =", "RPARM(4)  =", "RPARM(5)  =", "RPARM(6)  =",
        "RPARM(7)  =", "RPARM(8)  =", "RPARM(9)  =", "RPARM(10) =", "RPARM(11) =", "RPARM(12) ="};
    static const char* const rtag[12] = {"(ZETA)",  "(CME)",   "(SME)",    "(FF)",
                                         "(OMEGA)", "(SPECR)", "(BETAB)",  "(TOL)",
                                         "(TIME1)", "(TIME2)", "(DIGIT1)", "(DIGIT2)"};
    // The first seven real values come from the state and may have been changed by the solve; the
    // rest are read from RPARM.
    const double shared[7] = {s.ZETA, s.CME, s.SME, s.FF, s.OMEGA, s.SPECR, s.BETAB};
    for (int k = 0; k < 12; ++k) {
        const double v = k < 7 ? shared[k] : RPARM[k];
        out << blanks(35) << rlabel[k] << fD(v, 15, 8) << "    " << rtag[k] << '\n';
    }
}

void vout(std::int32_t N, std::span<const double> V, int sw, std::ostream& out) {
    if (sw == 1) out << "\n\n     RESIDUAL VECTOR\n";
    if (sw == 2) out << "\n\n     SOLUTION VECTOR\n";
    out << blanks(10);
    // Column headings 1..8 at most, whatever N is.
    for (int k = 1; k <= std::min(N, 8); ++k) out << fI(k, 15);
    out << '\n' << blanks(10) << std::string(120, '-') << "\n\n";
    // Eight values a row, each row labelled with its 0-based offset: N = 10 gives rows 0+ and 8+.
    for (std::int32_t k = 0; 8 * k < N; ++k) {
        out << "    " << fI(8 * k, 5) << "+  ";
        for (std::int32_t i = 8 * k; i < std::min(N, 8 * k + 8); ++i) out << fD(V[i], 15, 5);
        out << '\n';
    }
}

float timer(float /*dummy*/) {
    return 2.0f;
}

namespace {
void block(std::ostream& out, const char* head, const std::string& routine_line,
           const std::vector<std::string>& details) {
    // The heading and the routine line each start with '0'.
    out << '0' << head << '\n' << '0' << routine_line << '\n';
    for (const auto& d : details) out << ' ' << d << '\n';
}
}  // namespace

void fatal_block(std::ostream& out, const std::string& routine_line,
                 const std::vector<std::string>& details) {
    block(out, "*** F A T A L     E R R O R ************", routine_line, details);
}

void warning_block(std::ostream& out, const std::string& routine_line,
                   const std::vector<std::string>& details) {
    block(out, "*** W A R N I N G ************", routine_line, details);
}

std::string in_routine(const std::string& padded_name) {
    return "    IN ITPACK ROUTINE " + padded_name;
}
std::string called_from(const std::string& padded_name) {
    return "    CALLED FROM ITPACK ROUTINE " + padded_name;
}

}  // namespace eyewall::itpack
