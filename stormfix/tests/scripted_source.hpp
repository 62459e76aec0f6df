// A source of rays for the centre finder's tests: rays handed out in order with their
// statuses, and rays made from a time and the flight-level words.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "stormfix/ray_source.hpp"

namespace eyewall::stormfix {

// Rays handed out in order with their statuses; past the last, the end of the data.
class ScriptedSource final : public FlightRaySource {
  public:
    struct Step {
        std::int32_t status = kRayRead;
        FlightLevelRay ray;  // ignored for the empty ray, which repeats the ray before
    };
    explicit ScriptedSource(std::vector<Step> steps) : steps_(std::move(steps)) {}
    void search(float) override {}
    std::int32_t read(FlightLevelRay& ray) override {
        ++reads;
        if (next_ >= steps_.size()) return -9;
        const Step& s = steps_[next_++];
        if (s.status != kRayEmpty) ray = s.ray;
        return s.status;
    }
    int reads = 0;

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

inline FlightLevelRay ray_at(float t, float lat = 20.0f, float lon = -60.0f, float wd = 90.0f,
                             float ws = 10.0f) {
    FlightLevelRay r;
    r.rtime = t;
    const int s = static_cast<int>(t);
    r.ihr = s / 3600;
    r.imin = (s % 3600) / 60;
    r.isec = s % 60;
    r.rlat = lat;
    r.rlon = lon;
    r.wd = wd;
    r.ws = ws;
    r.heading = 87.5f;
    r.drift = 2.5f;
    return r;
}

}  // namespace eyewall::stormfix
