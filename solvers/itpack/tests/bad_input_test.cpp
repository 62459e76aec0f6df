// Inputs that cannot be iterated on are refused by every method before anything is
// touched: non-finite matrix entries, right-hand sides or start values, entries left of
// the diagonal in symmetric storage, a column stored twice in a row.  Each ends at once
// with an InputError naming the fault, and the caller's matrix, right-hand side and start
// vector come back bit for bit as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "solvers/itpack/tests/systems.hpp"

namespace eyewall::itpack {
namespace {

using systems::kMethods;
using systems::Method;
using systems::System;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Position (0-based) of entry (i, j) in the compressed rows.
std::size_t slot_of(const SparseMatrix& m, int i, int j) {
    for (int k = m.IA[i - 1]; k < m.IA[i]; ++k)
        if (m.JA[k - 1] == j) return static_cast<std::size_t>(k - 1);
    ADD_FAILURE() << "no entry (" << i << ", " << j << ")";
    return 0;
}

// Row 1 gets its diagonal a second time, at the end of the row, as a hand-built row might.
void store_diagonal_twice(System& s) {
    SparseMatrix& m = s.m;
    const std::size_t end = static_cast<std::size_t>(m.IA[1] - 1);
    m.JA.insert(m.JA.begin() + static_cast<std::ptrdiff_t>(end), 1);
    m.A.insert(m.A.begin() + static_cast<std::ptrdiff_t>(end), 2.0);
    m.A[slot_of(m, 1, 1)] = 2.0;
    for (std::size_t i = 1; i < m.IA.size(); ++i) ++m.IA[i];
}

struct BadInput {
    const char* what;
    bool full_storage_data;  // the matrix holds both triangles but is passed as symmetric
    void (*spoil)(System& s, std::vector<double>& u);
    const char* message;  // after "<method>: "
};

const BadInput kBadInputs[] = {
    {"NaN off the diagonal", false,
     [](System& s, std::vector<double>&) { s.m.A[slot_of(s.m, 1, 2)] = kNaN; },
     "matrix entry (1, 2) is NaN"},
    {"NaN diagonal", false,
     [](System& s, std::vector<double>&) { s.m.A[slot_of(s.m, 3, 3)] = kNaN; },
     "matrix entry (3, 3) is NaN"},
    {"infinite entry", false,
     [](System& s, std::vector<double>&) { s.m.A[slot_of(s.m, 2, 2)] = kInf; },
     "matrix entry (2, 2) is +Inf"},
    {"NaN right-hand side", false, [](System& s, std::vector<double>&) { s.rhs[1] = kNaN; },
     "right-hand side entry 2 is NaN"},
    {"infinite right-hand side", false, [](System& s, std::vector<double>&) { s.rhs[4] = -kInf; },
     "right-hand side entry 5 is -Inf"},
    {"NaN start value", false, [](System&, std::vector<double>& u) { u[0] = kNaN; },
     "start value 1 is NaN"},
    {"full storage passed as symmetric", true, [](System&, std::vector<double>&) {},
     "row 2 holds column 1 left of the diagonal, but symmetric storage (IPARM(5) = 0) keeps "
     "only the upper triangle"},
    {"diagonal stored twice", false,
     [](System& s, std::vector<double>&) { store_diagonal_twice(s); },
     "row 1 holds column 1 twice"},
};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(BadInput, EveryMethodRefusesItBeforeIterating) {
    for (const BadInput& bad : kBadInputs) {
        for (const Method& method : kMethods) {
            const std::string what = std::string(bad.what) + ", " + method.name;
            System s = systems::poisson2d(4, 3, bad.full_storage_data);
            std::vector<double> u(static_cast<std::size_t>(s.n), 0.5);
            bad.spoil(s, u);
            const SparseMatrix given = s.m;
            const std::vector<double> rhs_given = s.rhs;
            const std::vector<double> u_given = u;

            Iparm ip = systems::default_iparm();
            Rparm rp = systems::default_rparm();
            ip[ip::ITMAX] = 50;
            ip[ip::LEVEL] = 2;
            ip[ip::ISYM] = 0;
            const std::int32_t nw = 6 * s.n + 4 * ip[ip::ITMAX] + 2;
            std::vector<double> wksp(static_cast<std::size_t>(nw));
            std::vector<std::int32_t> iwksp(static_cast<std::size_t>(3 * s.n));
            std::vector<double> rhs = s.rhs;
            std::ostringstream out;
            int ier = -99;
            try {
                method.fn(s.m.csr(), rhs, u, iwksp, nw, wksp, ip, rp, ier, out,
                          CheckpointPolicy::none());
                ADD_FAILURE() << what << ": accepted, IER " << ier;
            } catch (const InputError& e) {
                EXPECT_EQ(std::string(e.what()), std::string(method.name) + ": " + bad.message)
                    << what;
            }
            EXPECT_EQ(ier, -99) << what;
            EXPECT_EQ(out.str().find("INTERMEDIATE OUTPUT"), std::string::npos) << what;
            EXPECT_EQ(s.m.IA, given.IA) << what;
            EXPECT_EQ(s.m.JA, given.JA) << what;
            EXPECT_TRUE(same_bits(s.m.A, given.A)) << what;
            EXPECT_TRUE(same_bits(rhs, rhs_given)) << what;
            EXPECT_TRUE(same_bits(u, u_given)) << what;
        }
    }
}

// The same matrix without the fault is solved by every method: the refusals come from
// the faults alone.
TEST(BadInput, TheSoundSystemIsSolved) {
    for (const Method& method : kMethods) {
        System s = systems::poisson2d(4, 3);
        Iparm ip = systems::default_iparm();
        ip[ip::ITMAX] = 200;
        const systems::Outcome r = systems::run(method, s, ip, systems::default_rparm());
        EXPECT_EQ(r.ier, 0) << method.name;
        EXPECT_LT(s.relative_residual(r.u, s.rhs), 1e-4) << method.name;
    }
}

}  // namespace
}  // namespace eyewall::itpack
