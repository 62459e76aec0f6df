// Small fixtures of the variational tests: variable spaces, recorded terms and matrices
// compared entry by entry.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::variational::fixtures {

// The assembly's variable space over a grid: nn = points + 1000, n = 3 points + 5000,
// every point carrying its three unknowns.
struct Space {
    analysis_files::GridDims dims;
    std::int32_t np = 0, nn = 0, n = 0, ipos = 0;
    std::vector<std::int32_t> index2;

    explicit Space(analysis_files::GridDims d) : dims(d) {
        np = static_cast<std::int32_t>(d.points());
        nn = np + 1000;
        n = 3 * np + 5000;
        index2.assign(static_cast<std::size_t>(n), 0);
        for (std::int32_t m = 0; m < 3; ++m)
            for (std::int32_t p = 1; p <= np; ++p)
                index2[static_cast<std::size_t>(m * nn + p - 1)] = ++ipos;
    }
    std::int32_t var(std::int32_t m, std::int32_t i, std::int32_t j, std::int32_t k) const {
        return m * nn + static_cast<std::int32_t>(dims.index(i, j, k)) + 1;
    }
};

// A sink that keeps every term and entry as it arrives (before matrixsum's sorting).
struct RecordedTerm {
    Term term;
    float weight;
};
class RecordingSink : public TermSink {
  public:
    void add_term(Term& t, float w) override { terms.push_back({t, w}); }
    void add_entry(std::int32_t r, std::int32_t c, double v) override {
        entries.push_back({r, c, v});
    }
    struct Entry {
        std::int32_t row, col;
        double value;
    };
    std::vector<RecordedTerm> terms;
    std::vector<Entry> entries;
};

// Two compressed-row matrices equal: same rows, same columns in the same order, values
// equal bit for bit.
inline void expect_same_rows(std::int32_t N, std::span<const std::int32_t> ia1,
                             std::span<const std::int32_t> ja1, std::span<const double> a1,
                             std::span<const std::int32_t> ia2, std::span<const std::int32_t> ja2,
                             std::span<const double> a2) {
    ASSERT_EQ(ia1[static_cast<std::size_t>(N)], ia2[static_cast<std::size_t>(N)]);
    for (std::int32_t i = 0; i <= N; ++i) ASSERT_EQ(ia1[i], ia2[i]) << "row start " << i + 1;
    const std::int32_t nz = ia1[static_cast<std::size_t>(N)] - 1;
    for (std::int32_t s = 0; s < nz; ++s) {
        ASSERT_EQ(ja1[s], ja2[s]) << "slot " << s + 1;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a1[s]), std::bit_cast<std::uint64_t>(a2[s]))
            << "slot " << s + 1 << ": " << a1[s] << " vs " << a2[s];
    }
}

}  // namespace eyewall::variational::fixtures
