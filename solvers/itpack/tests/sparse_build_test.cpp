/*
 * Tests the sparse matrix builder through its order of calls. sbini opens n rows with room for NZ
 * entries, and sbsij adds or updates entry (i, j) under a mode and a print level. sbgrow enlarges
 * the room while the matrix is in build form, sbend compacts it to a final form with 1-based IA,
 * JA and A, and sbagn reopens a final matrix for more entries. The return codes checked are 700
 * for a repeated entry, 701 for a bad index, 702 for no room, 703 for no room to reopen and 704
 * for an entry outside build form. row_of reads final rows for comparison with arrival-order
 * references.
 */
#include "solvers/itpack/sparse_build.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::itpack {
namespace {

// Row i's (column, value) pairs of a final form, in stored order.
std::vector<std::pair<int, double>> row_of(const SparseMatrix& m, int i) {
    // Row i holds IA[i] - IA[i-1] entries, and k is a 1-based slot, so JA and A are read at k - 1.
    std::vector<std::pair<int, double>> r;
    for (int k = m.IA[i - 1]; k < m.IA[i]; ++k) r.emplace_back(m.JA[k - 1], m.A[k - 1]);
    return r;
}

TEST(SparseBuild, EntriesKeepTheOrderOfFirstArrivalAndRowsAreNotSorted) {
    SparseMatrix m;
    sbini(3, 6, m);
    std::ostringstream out;
    EXPECT_EQ(sbsij(m, 2, 3, 1.0, 1, 0, out), 0);
    EXPECT_EQ(sbsij(m, 1, 1, 4.0, 1, 0, out), 0);
    EXPECT_EQ(sbsij(m, 2, 2, 2.0, 1, 0, out), 0);
    // A repeat of (2,3) in mode 1 adds 0.5 to 1.0 and takes no new slot, so four slots of six are
    // used.
    EXPECT_EQ(sbsij(m, 2, 3, 0.5, 1, 0, out), 700);
    EXPECT_EQ(sbsij(m, 3, 3, 5.0, 1, 0, out), 0);
    EXPECT_EQ(m.IA[3], 2);  // slots handed out from NZ downward: 6,5,4,3 used
    sbend(m);
    // The rows hold 1, 2 and 1 entries, so the starts run 1, 2, 4 and the end is 5.
    EXPECT_EQ(m.IA, (std::vector<std::int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(row_of(m, 1), (std::vector<std::pair<int, double>>{{1, 4.0}}));
    // (2,3) arrived before (2,2), so it stays first; the row is not sorted by column.
    EXPECT_EQ(row_of(m, 2), (std::vector<std::pair<int, double>>{{3, 1.5}, {2, 2.0}}));
    EXPECT_EQ(row_of(m, 3), (std::vector<std::pair<int, double>>{{3, 5.0}}));
    EXPECT_TRUE(out.str().empty()) << "LEVEL 0 prints no 700 warning";
}

struct ModeCase {
    int mode;
    double expected;
    const char* message;
};

class RepeatedEntry : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RepeatedEntry, IsHandledAsTheModeSays) {
    SparseMatrix m;
    sbini(2, 2, m);
    std::ostringstream out;
    // Level 1 here, unlike the 0 used elsewhere, so the 700 warning is printed.
    ASSERT_EQ(sbsij(m, 1, 2, 3.0, GetParam().mode, 1, out), 0);
    EXPECT_EQ(sbsij(m, 1, 2, 4.0, GetParam().mode, 1, out), 700);
    sbend(m);
    // Mode -1 keeps the first value 3, mode 0 replaces it with 4, and mode 1 adds the two to give
    // 7.
    EXPECT_EQ(m.A[0], GetParam().expected);
    const std::string text = out.str();
    EXPECT_NE(text.find("0*** W A R N I N G ************\n0    IN ITPACK ROUTINE SBSIJ   \n"),
              std::string::npos);
    EXPECT_NE(text.find("     IER =        700\n     (          1 ,          2 )\n"),
              std::string::npos);
    EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RepeatedEntry,
    ::testing::Values(ModeCase{-1, 3.0, "     ENTRY ALREADY SET AND IS LEFT AS  0.30000000D+01\n"},
                      ModeCase{0, 4.0,
                               "     ENTRY ALREADY SET - CURRENT VALUE OF 0.30000000D+01\n"
                               "                                RESET TO 0.40000000D+01\n"},
                      ModeCase{1, 7.0,
                               "     ENTRY ALREADY SET - CURRENT VALUE OF 0.30000000D+01\n"
                               "                                RESET TO 0.70000000D+01\n"}));

TEST(SparseBuild, BadIndexGives701AtLevelZeroAndStoresNothing) {
    SparseMatrix m;
    sbini(3, 4, m);
    // Each pair has i or j outside 1..3.
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 4}, std::pair{4, 4}, std::pair{2, 0}}) {
        std::ostringstream out;
        EXPECT_EQ(sbsij(m, i, j, 1.0, 0, 0, out), 701);
        EXPECT_NE(out.str().find("0*** F A T A L     E R R O R ************\n"
                                 "0    IN ITPACK ROUTINE SBSIJ   \n"
                                 "     IER =        701\n"),
                  std::string::npos);
        EXPECT_NE(out.str().find("     IMPROPER VALUE FOR I OR J \n"), std::string::npos);
    }
    // IA[3] is still 4, the NZ given to sbini; in the first test four entries out of six took it
    // down to 2, so nothing was stored here.
    EXPECT_EQ(m.IA[3], 4);
    std::ostringstream quiet;
    // Level -1 silences even the fatal 701 message.
    EXPECT_EQ(sbsij(m, 9, 1, 1.0, 0, -1, quiet), 701);
    EXPECT_TRUE(quiet.str().empty());
}

TEST(SparseBuild, ExactRoomBuildsAndOneMoreGives702ForThatEntryOnly) {
    SparseMatrix m;
    sbini(2, 3, m);
    std::ostringstream out;
    EXPECT_EQ(sbsij(m, 1, 1, 1.0, 0, 0, out), 0);
    EXPECT_EQ(sbsij(m, 2, 2, 2.0, 0, 0, out), 0);
    EXPECT_EQ(sbsij(m, 1, 2, 3.0, 0, 0, out), 0);
    // NZ 3 holds exactly the three entries above; a fourth new entry gets 702 and is dropped.
    EXPECT_EQ(sbsij(m, 2, 1, 9.0, 0, 0, out), 702);
    EXPECT_NE(out.str().find("     NZ TOO SMALL - NO ROOM FOR NEW ENTRY\n"), std::string::npos);
    EXPECT_EQ(sbsij(m, 1, 2, 1.0, 1, 0, out), 700) << "existing entries still update";
    sbend(m);
    // Row 1 holds (1,1) and (1,2), and row 2 only (2,2), since (2,1) was refused.
    EXPECT_EQ(m.IA, (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_EQ(row_of(m, 1), (std::vector<std::pair<int, double>>{{1, 1.0}, {2, 4.0}}));
    EXPECT_EQ(row_of(m, 2), (std::vector<std::pair<int, double>>{{2, 2.0}}));
}

TEST(SparseBuild, RowWithoutEntriesComesOutEmpty) {
    SparseMatrix m;
    sbini(3, 5, m);
    std::ostringstream out;
    sbsij(m, 3, 3, 1.0, 0, 0, out);
    sbsij(m, 1, 1, 1.0, 0, 0, out);
    sbend(m);
    // Row 2 received nothing, so its start equals the next row's start: IA[2] == IA[1] == 2.
    EXPECT_EQ(m.IA, (std::vector<std::int32_t>{1, 2, 2, 3}));
}

// Random contributions in random order, NZ exactly the number of distinct entries (the
// compaction then has no slack), compared with a reference that keeps first-arrival order.
TEST(SparseBuild, RandomAssemblyMatchesReference) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        const int n = 40;
        std::uniform_int_distribution<int> idx(1, n);
        std::vector<std::vector<std::pair<int, double>>> ref(n + 1);
        std::vector<std::tuple<int, int, double>> contributions;
        for (int t = 0; t < 600; ++t)
            contributions.emplace_back(idx(rng), idx(rng), static_cast<double>(t % 17) - 3.0);
        for (auto [i, j, v] : contributions) {
            auto& row = ref[i];
            auto it =
                std::find_if(row.begin(), row.end(), [j = j](auto& e) { return e.first == j; });
            if (it == row.end())
                row.emplace_back(j, v);
            else
                it->second += v;
        }
        int distinct = 0;
        for (auto& r : ref) distinct += static_cast<int>(r.size());
        // Slack 0 gives exactly the room needed, 7 a little more, and distinct twice the room.
        for (int slack : {0, 7, distinct}) {
            SparseMatrix m;
            sbini(n, distinct + slack, m);
            std::ostringstream out;
            for (auto [i, j, v] : contributions) sbsij(m, i, j, v, 1, 0, out);
            sbend(m);
            // The end of the last row is one past the count of distinct entries, since IA is
            // 1-based.
            ASSERT_EQ(m.IA[n], distinct + 1);
            for (int i = 1; i <= n; ++i)
                ASSERT_EQ(row_of(m, i), ref[i]) << "seed " << seed << " row " << i;
            // Slots past the compacted entries must read JA 0.
            for (int k = distinct; k < m.NZ; ++k) EXPECT_EQ(m.JA[k], 0);
            EXPECT_TRUE(out.str().empty());
        }
    }
}

TEST(SparseBuild, GrowingTheRoomMidwayKeepsEveryEntryAndItsOrder) {
    // Long rows (hash-indexed) and short ones, grown twice while entries arrive: the final
    // form is that of a build that had the room from the start.
    std::mt19937 rng(7);
    const int n = 30;
    std::uniform_int_distribution<int> idx(1, n);
    std::vector<std::tuple<int, int, double>> contributions;
    for (int t = 0; t < 2000; ++t)
        contributions.emplace_back(t % 3 == 0 ? 1 : idx(rng), idx(rng), static_cast<double>(t % 11));
    SparseMatrix big;
    SparseMatrix grown;
    sbini(n, n * n, big);
    sbini(n, 100, grown);
    std::ostringstream out;
    for (std::size_t t = 0; t < contributions.size(); ++t) {
        auto [i, j, v] = contributions[t];
        // The first growth comes at the 100th contribution, when 100 slots can at most just be
        // filled. The assertion below shows each growth came before the room ran out.
        if (t == 100) sbgrow(grown, 400);
        if (t == 700) sbgrow(grown, n * n);
        ASSERT_NE(sbsij(grown, i, j, v, 1, 0, out), 702) << t;
        sbsij(big, i, j, v, 1, 0, out);
    }
    sbend(big);
    sbend(grown);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(row_of(grown, i), row_of(big, i)) << i;
    // After sbend the matrix is in final form, so sbgrow throws instead of growing it.
    EXPECT_THROW(sbgrow(grown, 2 * n * n), InputError);  // not in build form
}

TEST(SparseBuild, ReopenedMatrixTakesNewEntriesAfterTheOldOnes) {
    SparseMatrix m;
    sbini(2, 5, m);
    std::ostringstream out;
    sbsij(m, 1, 2, 1.0, 0, 0, out);
    sbsij(m, 1, 1, 2.0, 0, 0, out);
    sbsij(m, 2, 2, 3.0, 0, 0, out);
    sbend(m);
    ASSERT_EQ(sbagn(m, 0, out), 0);
    EXPECT_EQ(m.IA[2], 2);  // two free slots
    EXPECT_EQ(sbsij(m, 2, 1, 5.0, 0, 0, out), 0);
    // Mode 1 adds 1.0 to the stored 1.0 at (1,2), giving 2.0.
    EXPECT_EQ(sbsij(m, 1, 2, 1.0, 1, 0, out), 700);
    sbend(m);
    // Old entries keep their order after reopening, and the new (2,1) follows the old (2,2).
    EXPECT_EQ(row_of(m, 1), (std::vector<std::pair<int, double>>{{2, 2.0}, {1, 2.0}}));
    EXPECT_EQ(row_of(m, 2), (std::vector<std::pair<int, double>>{{2, 3.0}, {1, 5.0}}));

    SparseMatrix full;
    sbini(1, 1, full);
    sbsij(full, 1, 1, 1.0, 0, 0, out);
    sbend(full);
    std::ostringstream msg;
    // One entry in an NZ of 1 leaves no free slot, so sbagn returns 703 and the form stays final.
    EXPECT_EQ(sbagn(full, 0, msg), 703);
    EXPECT_NE(msg.str().find("0    IN ITPACK ROUTINE SBAGN   \n     IER =        703\n"),
              std::string::npos);
    EXPECT_EQ(full.IA, (std::vector<std::int32_t>{1, 2}));
}

// Regression: sbsij after sbend, without sbagn, linked the entry into the row starts of the
// final form and returned 0.  It is refused with 704 and the arrays stay as they were;
// sbagn reopens the matrix; a second sbend is refused.
TEST(SparseBuild, EntryAfterSbendWithoutSbagnIsRefused) {
    SparseMatrix m;
    sbini(2, 4, m);
    std::ostringstream out;
    sbsij(m, 1, 1, 2.0, 1, 0, out);
    sbsij(m, 2, 2, 3.0, 1, 0, out);
    sbend(m);
    // This copy of the final form shows that the refused calls below change none of the arrays.
    const SparseMatrix before = m;
    std::ostringstream msg;
    EXPECT_EQ(sbsij(m, 1, 2, 1.0, 1, 0, msg), 704);
    EXPECT_EQ(msg.str(),
              "0*** F A T A L     E R R O R ************\n"
              "0    IN ITPACK ROUTINE SBSIJ   \n"
              "     IER =        704\n"
              "     (          1 ,          2 )\n"
              "     MATRIX NOT IN BUILD FORM - CALL SBAGN BEFORE NEW ENTRIES\n");
    std::ostringstream quiet;
    EXPECT_EQ(sbsij(m, 2, 2, 1.0, 1, -1, quiet), 704);
    EXPECT_EQ(quiet.str(), "") << "LEVEL below 0 prints nothing";
    EXPECT_EQ(m.IA, before.IA);
    EXPECT_EQ(m.JA, before.JA);
    EXPECT_EQ(m.A, before.A);
    // A second sbend without sbagn throws InputError.
    EXPECT_THROW(sbend(m), InputError);
    EXPECT_EQ(m.IA, before.IA);

    ASSERT_EQ(sbagn(m, 0, out), 0);
    // Once sbagn has reopened the matrix, the same (1,2) is a new entry and returns 0.
    EXPECT_EQ(sbsij(m, 1, 2, 1.0, 1, 0, out), 0);
    sbend(m);
    EXPECT_EQ(row_of(m, 1), (std::vector<std::pair<int, double>>{{1, 2.0}, {2, 1.0}}));
    EXPECT_EQ(row_of(m, 2), (std::vector<std::pair<int, double>>{{2, 3.0}}));
}

}  // namespace
}  // namespace eyewall::itpack
