#include "tools/leg_bearing/bearing_bins.hpp"

#include <cmath>
#include <limits>

#include "foundation/errors.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::tools::leg_bearing {

namespace {

// pi as the table's makers take it.
constexpr float kPi = 3.14159f;
// What a value left unread (a null value ",," or one after a '/') keeps.
constexpr std::int32_t kUnset = std::numeric_limits<std::int32_t>::min();
constexpr float kUnsetReal = std::numeric_limits<float>::lowest();

[[noreturn]] void refuse(const std::string& where, const std::string& what) {
    throw InputError(where + ": " + what +
                     "; a position is four numbers: leg flag, distance (km), azimuth "
                     "(degrees) and time hhmmss");
}

}  // namespace

TrackRecord parse_track_line(std::string_view line, const std::string& where) {
    TrackRecord r{kUnset, kUnsetReal, kUnsetReal, kUnset};
    const fortran::ReadResult read =
        fortran::read_list(line, {&r.flag, &r.distance, &r.azimuth, &r.time});
    if (!read) refuse(where, read.detail.empty() ? "too few values" : read.detail);
    if (r.flag == kUnset || r.time == kUnset || r.distance == kUnsetReal || r.azimuth == kUnsetReal)
        refuse(where, "a value is missing");
    if (!std::isfinite(r.distance) || !std::isfinite(r.azimuth))
        refuse(where, "the distance and the azimuth must be finite");
    return r;
}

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
