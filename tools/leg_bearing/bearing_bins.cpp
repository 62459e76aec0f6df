#include "tools/leg_bearing/bearing_bins.hpp"

#include <cmath>

namespace eyewall::tools::leg_bearing {

namespace {

// pi as the table's makers take it.
constexpr float kPi = 3.14159f;

}  // namespace

int radius_bin(float distance) {
    const float x = distance / kBinKm;
    // nint(x) lies in 1..200 exactly for 0.5 <= x < 200.5; outside (and for NaN) no bin.
    if (!(x >= 0.5f && x < static_cast<float>(kLegAzimuthBins) + 0.5f)) return 0;
    return static_cast<int>(std::lround(x));
}

void BearingBins::add(int bin, float azimuth) {
    const auto n = static_cast<std::size_t>(bin - 1);
    const float a = azimuth * kPi / 180.0f;
    count_[n] += 1.0f;
    sines_[n] += std::sin(a);
    cosines_[n] += std::cos(a);
}

LegAzimuths BearingBins::means() const {
    LegAzimuths table{};
    for (std::size_t n = 0; n < table.size(); ++n) {
        if (!(count_[n] > 0.0f)) {
            table[n] = analysis_files::kEmptyAzimuthBin;
            continue;
        }
        float mean = std::atan2(sines_[n] / count_[n], cosines_[n] / count_[n]) * 180.0f / kPi;
        if (mean > 360.0f) mean -= 360.0f;
        if (mean < 0.0f) mean += 360.0f;
        table[n] = mean;
    }
    return table;
}

}  // namespace eyewall::tools::leg_bearing
