#include "solvers/ring/row_entries.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace eyewall::ring_solver {
namespace {

// Rows filled a few entries at a time, one row after another, so that every row's blocks
// are spread over the store: each row's compressed entries are its columns in the order
// they first arrived with their sums in the order of the additions, also where an addition
// went through a kept place.  The cases: a store grown several times past its first room;
// rows of whole blocks only, with empty rows between (no gap to take out, rows without
// blocks); rows of one to a few entries in a store that never grows.
struct FillCase {
    const char* name;
    std::int32_t N;
    std::int32_t rounds;
    std::int32_t each;      // entries a row a round (all new while columns remain)
    std::int32_t row_step;  // only rows 1, 1 + row_step, ... get entries
    std::int64_t room;      // the store's first room (-1: the default)
    bool fresh_only;        // every entry a new column (rows of exactly rounds * each)
};

void check_fill(const FillCase& c) {
    SCOPED_TRACE(c.name);
    const std::int32_t N = c.N;
    RowEntries rows(N, c.room);
    struct Row {
        std::vector<std::int32_t> cols;
        std::vector<double> values;
        std::unordered_map<std::int32_t, std::size_t> at;
    };
    std::vector<Row> want(static_cast<std::size_t>(N));
    std::uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (std::int32_t t = 0; t < c.rounds; ++t) {
        for (std::int32_t r = 1; r <= N; r += c.row_step) {
            for (std::int32_t e = 0; e < c.each; ++e) {
                // A new column most of the time, else any column of the row.
                const std::uint32_t fresh_col = (static_cast<std::uint32_t>(r) * 31u +
                                                 static_cast<std::uint32_t>(t * c.each + e)) %
                                                N;
                const auto col = static_cast<std::int32_t>(
                    (c.fresh_only || next() % 8 != 0 ? fresh_col
                                                     : next() % static_cast<std::uint32_t>(N)) +
                    1);
                const double v = static_cast<double>(next() % 1000) / 7.0 - 50.0;
                const EntryPlace place = rows.add(r, col, v);
                Row& w = want[static_cast<std::size_t>(r - 1)];
                const auto [it, fresh] = w.at.try_emplace(col, w.cols.size());
                if (fresh) {
                    w.cols.push_back(col);
                    w.values.push_back(v);
                } else {
                    w.values[it->second] += v;
                }
                if (e == 3) {  // again through the place
                    rows.add_at(place.at, 0.1 * v);
                    w.values[it->second] += 0.1 * v;
                }
            }
        }
    }
    itpack::SparseMatrix m;
    rows.move_to(m);
    ASSERT_EQ(m.N, N);
    std::vector<std::int32_t> ia{1};
    std::vector<std::int32_t> ja;
    std::vector<double> a;
    for (const Row& w : want) {
        ja.insert(ja.end(), w.cols.begin(), w.cols.end());
        a.insert(a.end(), w.values.begin(), w.values.end());
        ia.push_back(static_cast<std::int32_t>(ja.size()) + 1);
    }
    if (c.room >= 0) {
        ASSERT_GT(ja.size(), static_cast<std::size_t>(4 * c.room));
    }
    EXPECT_EQ(m.NZ, static_cast<std::int32_t>(ja.size()));
    EXPECT_EQ(m.IA, ia);
    EXPECT_EQ(m.JA, ja);
    ASSERT_EQ(m.A.size(), a.size());
    EXPECT_EQ(std::memcmp(m.A.data(), a.data(), a.size() * sizeof(double)), 0);
    EXPECT_FALSE(m.building);
}

TEST(RowEntries, RowsSpreadOverTheStoreKeepTheirEntriesInArrivalOrder) {
    const FillCase cases[] = {
        // Some 650,000 entries in a store whose first room is 1/16 of them.
        {"grown store", 1200, 70, 8, 1, 1 << 14, false},
        {"whole blocks, empty rows between", 300, 6, RowEntries::kBlock / 2, 3, 1 << 8, true},
        {"short rows, default room", 500, 1, 5, 1, -1, false},
    };
    for (const FillCase& c : cases) check_fill(c);
}

}  // namespace
}  // namespace eyewall::ring_solver
