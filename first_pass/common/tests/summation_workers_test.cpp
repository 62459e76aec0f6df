#include "first_pass/common/summation_workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "first_pass/common/gaussian_terms.hpp"

namespace eyewall::first_pass {
namespace {

// Every share of every batch runs exactly once, on as many threads as shares, share 0 on
// the caller; the workers serve batch after batch.
TEST(SummationWorkers, EveryShareOfEveryBatchRunsOnce) {
    for (unsigned size : {1u, 2u, 5u}) {
        SummationWorkers workers(size);
        EXPECT_EQ(workers.size(), size);
        for (unsigned batch = 0; batch < 50; ++batch) {
            const unsigned shares = 1 + batch % 7;  // beyond size: limited to it
            std::vector<std::atomic<int>> runs(8);
            std::thread::id first_share;
            workers.run(shares, [&](unsigned t) {
                runs[t].fetch_add(1);
                if (t == 0) first_share = std::this_thread::get_id();
            });
            const unsigned used = std::min(shares, size);
            for (unsigned t = 0; t < 8; ++t) ASSERT_EQ(runs[t].load(), t < used ? 1 : 0) << t;
            EXPECT_EQ(first_share, std::this_thread::get_id());
        }
    }
    EXPECT_EQ(SummationWorkers(0).size(), 1u);
}

TEST(SummationWorkers, AFailingShareIsThrownOnceAllHaveFinished) {
    SummationWorkers workers(3);
    std::atomic<int> finished = 0;
    EXPECT_THROW(workers.run(3,
                             [&](unsigned t) {
                                 if (t == 2) throw std::runtime_error("share 2");
                                 finished.fetch_add(1);
                             }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 2);
    // The workers go on serving.
    finished = 0;
    workers.run(3, [&](unsigned) { finished.fetch_add(1); });
    EXPECT_EQ(finished.load(), 3);
}

TEST(SummationWorkers, TheRunMayUseTheProcessorsItIsAllowed) {
    const unsigned n = summation_threads();
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 8u);
}

}  // namespace
}  // namespace eyewall::first_pass
