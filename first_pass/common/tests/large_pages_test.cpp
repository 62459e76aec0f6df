#include "first_pass/common/large_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace eyewall::first_pass {
namespace {

using LargeVector = std::vector<float, LargePageAllocator<float>>;

// Blocks below, at and above the large-page size (and one that grows across it) hold what
// is put in them like any vector; the large ones start on a 2-MB boundary.
TEST(LargePageAllocator, VectorsOfEverySizeHoldTheirValues) {
    constexpr std::size_t kPage = LargePageAllocator<float>::kLargePage / sizeof(float);
    for (std::size_t n : {std::size_t{1}, std::size_t{1000}, kPage - 1, kPage, 3 * kPage + 17}) {
        SCOPED_TRACE(n);
        LargeVector v(n, 0.0f);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; }));
        std::iota(v.begin(), v.end(), 1.0f);
        if (n >= kPage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % LargePageAllocator<float>::kLargePage,
                      0u);
        }
        const LargeVector copy = v;
        EXPECT_EQ(copy, v);
        EXPECT_EQ(v.back(), static_cast<float>(n));
    }
    LargeVector grown;
    for (std::size_t k = 0; k < 2 * kPage; ++k) grown.push_back(static_cast<float>(k % 1000));
    EXPECT_EQ(grown[kPage + 5], static_cast<float>((kPage + 5) % 1000));
}

}  // namespace
}  // namespace eyewall::first_pass
