// The flight-level sample series: one sample per second of radar rays, taken from the
// flight-level data every ray carries (time, aircraft position and track, wind), in the
// order the rays were read.  The estimation, the centre fit and the legs map all read it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace eyewall::stormfix {

// The series holds at most this many samples; the ray loop stops at the first it cannot
// keep.
inline constexpr int kMaxSamples = 36000;

struct FlightSample {
    float time = 0;   // seconds of day, +86400 after the midnight that follows the data's start
    float lat = 0;    // aircraft latitude, degrees north
    float lon = 0;    // aircraft longitude, degrees east (-180 .. 180)
    float wd = 0;     // flight-level wind direction, compass degrees it blows from
    float ws = 0;     // flight-level wind speed, m/s
    float track = 0;  // aircraft track = heading + drift, degrees (not wrapped)
};

// Six arrays of one length, samples numbered from 1 as the messages and reports count them.
class SampleSeries {
  public:
    // Appends a sample; false (and nothing kept) when the series already holds kMaxSamples.
    bool add(const FlightSample& s);

    int n_smpl() const { return static_cast<int>(time_s_.size()); }
    bool empty() const { return time_s_.empty(); }
    // Sample i, from 1 to n_smpl().
    FlightSample sample(int i) const;
    float time(int i) const { return time_s_.at(at(i)); }
    float lat(int i) const { return rlat_s_.at(at(i)); }
    float lon(int i) const { return rlon_s_.at(at(i)); }
    float wd(int i) const { return wd_s_.at(at(i)); }
    float ws(int i) const { return ws_s_.at(at(i)); }
    float track(int i) const { return track_s_.at(at(i)); }

    // The whole arrays, first sample first.
    std::span<const float> time_s() const { return time_s_; }
    std::span<const float> rlat_s() const { return rlat_s_; }
    std::span<const float> rlon_s() const { return rlon_s_; }
    std::span<const float> wd_s() const { return wd_s_; }
    std::span<const float> ws_s() const { return ws_s_; }
    std::span<const float> track_s() const { return track_s_; }

  private:
    static std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

    std::vector<float> time_s_, rlat_s_, rlon_s_, wd_s_, ws_s_, track_s_;
};

}  // namespace eyewall::stormfix
