/*
 * add pushes one value onto each of the six arrays, or onto none once kMaxSamples are held, so
 * they keep one length; sample reads index i (from 1) back from all six.
 */
#include "stormfix/flight_series.hpp"

namespace eyewall::stormfix {

bool SampleSeries::add(const FlightSample& s) {
    if (n_smpl() >= kMaxSamples) return false;
    time_s_.push_back(s.time);
    rlat_s_.push_back(s.lat);
    rlon_s_.push_back(s.lon);
    wd_s_.push_back(s.wd);
    ws_s_.push_back(s.ws);
    track_s_.push_back(s.track);
    return true;
}

FlightSample SampleSeries::sample(int i) const {
    return {time(i), lat(i), lon(i), wd(i), ws(i), track(i)};
}

}  // namespace eyewall::stormfix
