// The quality control and the averages of superob_maker's bins.  The spread S of a set of
// velocities is sqrt(sum of (v - mean)^2) / (N - 1), as the program has always used it (it
// is not the standard deviation).
#include <cmath>
#include <ostream>

#include "foundation/fortran_format.hpp"
#include "tools/superob/superob_pass.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

constexpr float kPi = 3.14159f;
// Bins of more observations than this are checked for outliers and spread.
constexpr std::int32_t kChecked = 4;
// The fewest usable velocities of a spread or a mean.
constexpr int kFewestUsable = 4;
constexpr float kNoSpread = -888.0f;
constexpr float kNoValue = -999.0f;

struct Moments {
    int n = 0;
    float mean = 0.0f;
    float spread = 0.0f;  // sqrt(sum of squares) / (n - 1)
};

// Mean and spread of the velocities that `use` accepts.
template <class Use>
Moments moments(std::span<const float> v, Use use) {
    Moments m;
    float sum = 0.0f;
    for (float x : v) {
        if (!use(x)) continue;
        sum += x;
        ++m.n;
    }
    if (m.n == 0) return m;
    m.mean = sum / static_cast<float>(m.n);
    float squares = 0.0f;
    for (float x : v) {
        if (use(x)) squares += (x - m.mean) * (x - m.mean);
    }
    if (m.n > 1) m.spread = std::sqrt(squares) / static_cast<float>(m.n - 1);
    return m;
}

void remove_outliers(BinState& b, float stdrv) {
    const Moments m = moments(b.velocity, [](float) { return true; });
    for (float& v : b.velocity) {
        if (std::fabs(v - m.mean) / stdrv > m.spread) v = -888.0f;
    }
}

}  // namespace

void quality_control(std::vector<BinState>& bins, const SuperobSettings& s, std::ostream& out) {
    list_print(out, "======= raw data qulity control =====");
    for (BinState& b : bins) {
        if (b.count > kChecked) remove_outliers(b, s.stdrv);
    }
    list_print(out, "======= so bin spread check  =====");
    const float maxrv = s.maxrv;
    auto usable = [maxrv](float v) { return std::fabs(v) <= maxrv; };
    // The average spread of the bins of enough usable velocities.
    std::vector<float> spread(bins.size(), kNoValue);
    float total = 0.0f;
    int contributing = 0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
        if (bins[k].count <= kChecked) continue;
        const Moments m = moments(bins[k].velocity, usable);
        if (m.n < kFewestUsable) continue;
        spread[k] = m.spread;
        total += m.spread;
        ++contributing;
    }
    const float average = contributing < 2 ? kNoSpread : total / static_cast<float>(contributing);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        if (bins[k].count <= kChecked) continue;
        if (std::fabs(spread[k]) - average * s.stdrv > 0.0f) bins[k].count = kRejected;
    }
}

namespace {

// The member nearest the bin's centre in the scan plane (the angle turned into km at the
// bin's range), the first on ties.
std::int32_t representative(const BinState& b, const SuperobBin& bin, const RawObservations& obs) {
    std::int32_t best = b.members.front();
    float nearest = 0.0f;
    bool first = true;
    for (std::int32_t p : b.members) {
        const auto at = static_cast<std::size_t>(p);
        const float dr = obs.rtrack[at] - bin.range;
        const float ds = (obs.rows[at][kAngle] - bin.angle) * kPi / 180.0f * bin.range;
        const float d = dr * dr + ds * ds;
        if (first || d < nearest) {
            best = p;
            nearest = d;
            first = false;
        }
    }
    return best;
}

}  // namespace

void bin_averages(const std::vector<BinState>& bins, const BinGrid& grid,
                  const RawObservations& obs, const SuperobSettings& s,
                  std::vector<ObservationRow>& results, std::ostream& out) {
    list_print(out, "======= so bin average  =====");
    results.assign(bins.size(), ObservationRow{});
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const BinState& b = bins[k];
        ObservationRow& row = results[k];
        row.fill(kNoResult);
        if (b.count < kFewestUsable) continue;
        const std::size_t first =
            std::min<std::size_t>(static_cast<std::size_t>(b.count), kAveraged);
        const float maxrv = s.maxrv;
        const Moments m = moments(std::span<const float>(b.velocity).first(first),
                                  [maxrv](float v) { return std::fabs(v) <= maxrv; });
        row = obs.rows[static_cast<std::size_t>(
            representative(b, grid.bin(static_cast<int>(k)), obs))];
        row[kVelocity] = m.n >= kFewestUsable ? m.mean : kNoResult;
    }
}

}  // namespace eyewall::tools::superob
