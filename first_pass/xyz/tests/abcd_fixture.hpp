// Small synthetic sweeps for the interpolation's tests: a scripted sweep source, a first
// guess on the test grid, and settings derived from the grid as the main program derives
// them.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "first_pass/xyz/abcd.hpp"
#include "first_pass/xyz/sweep_reader_source.hpp"
#include "first_pass/xyz/sweepin.hpp"

namespace eyewall::first_pass::xyz::abcd_fixture {

// 21 x 21 x 6 points of 1 km and 0.5 km; point i lies at x = i - 11, level k at
// 0.5 k km; origin at 20 N, 70 W.
inline AbcdSettings test_settings(float rot = 0.0f) {
    AbcdSettings s;
    s.grid = analysis_files::GridSpec{21, 21, 6, 1.0f, 1.0f, 0.5f, 10.5f, 10.5f, 0.5f, rot};
    s.OLAT = 20.0f;
    s.OLON = -70.0f;
    s.TSTART = 43000.0f;
    s.TEND = 44000.0f;
    s.TCENTER = 43500.0f;
    s.influence = influence_of_spacing(s.grid);
    s.level_max = s.grid.KMAX;
    s.fall = FallSpeedLimits{99.0f, 100.0f, 5.5f, 2.0f};
    return s;
}

// Writes the first-guess file for the grid: 1 m/s from the west everywhere (a calm point
// is written as missing), 20 dBZ, u missing at the
// listed points (i, j, k).
inline void write_test_guess(const AbcdSettings& s,
                             const std::vector<std::array<int, 3>>& missing = {},
                             int kmax_of_file = 0) {
    const analysis_files::GridSpec& g = s.grid;
    const int kmax = kmax_of_file > 0 ? kmax_of_file : g.KMAX;
    analysis_files::WindFields w(g.IMAX, g.JMAX, kmax, 0.0f);
    for (float& d : w.dBZ) d = 20.0f;
    for (float& u : w.u) u = 1.0f;
    for (const auto& p : missing) w.u[w.index(p[0], p[1], p[2])] = analysis_files::kGridMissing;
    analysis_files::WindHeader h;
    h.IMAX = g.IMAX;
    h.JMAX = g.JMAX;
    h.KMAX = kmax;
    h.SX = g.SX;
    h.SY = g.SY;
    h.SZ = g.SZ;
    h.XZ = g.XZ;
    h.YZ = g.YZ;
    h.ZZ = g.ZZ;
    h.OLAT = s.OLAT;
    h.OLON = s.OLON;
    std::ostringstream quiet;
    RecordWriter out = analysis_files::writeheader(99, s.guess_file, h, quiet);
    analysis_files::wrpln(out, w, 0, g.ZZ, g.SZ);
    out.commit();
}

struct TestRay {
    float time = 43200.0f;  // seconds of day
    float bearing = 90.0f;  // compass degrees
    float rotation = 0.0f;  // antenna rotation, for the display
    float elevation = 0.0f;
    float tilt = -20.0f;
    int iuse = 1;
    float altitude = 2000.0f;  // m
    float lat = 20.0f;
    float lon = -70.0f;
    std::vector<std::pair<float, float>> gates;  // velocity and reflectivity per gate
};

// Stores ray n (from 0) of a sweep as the sweep reader does: its per-ray values and its
// gates, the rest of its column the fill values.
inline void store_ray(const TestRay& ray, int n, SweepBuffers& buffers, SweepOut& out) {
    const auto r = static_cast<std::size_t>(n);
    out.raytime[r] = ray.time;
    out.rayaz[r] = 90.0f - ray.bearing;  // counter-clockwise from east
    out.rayel[r] = ray.elevation;
    out.raytilt[r] = ray.tilt;
    out.iuse[r] = ray.iuse;
    out.rayalt[r] = ray.altitude;
    out.raylat[r] = ray.lat;
    out.raylon[r] = ray.lon;
    out.azel[r] = {ray.rotation, ray.tilt};
    auto v = buffers.vrswp.ray(n + 1);
    auto z = buffers.refswp.ray(n + 1);
    std::fill(v.begin(), v.end(), kVelocityFill);
    std::fill(z.begin(), z.end(), kNoEcho);
    for (std::size_t g = 0; g < ray.gates.size() && g < v.size(); ++g) {
        v[g] = ray.gates[g].first;
        z[g] = ray.gates[g].second;
    }
}

// A sweep of the given rays with gates at the given ranges.  last: the data end with it.
struct TestSweep {
    std::vector<TestRay> rays;
    std::vector<float> ranges;
    bool last = false;
};

// Hands out the scripted sweeps in order, as the sweep reader fills the buffers, then
// reports the end of the data.
class ScriptedSweeps final : public SweepSource {
  public:
    explicit ScriptedSweeps(std::vector<TestSweep> sweeps) : sweeps_(std::move(sweeps)) {}

    void start(const SweepStart& start) override {
        ++started;
        guess_given = start.guess != nullptr && reader_settings(start).IGUESS == 1;
    }

    SweepStatus next(SweepView& view) override {
        ++calls;
        const SweepStatus status = fill(*buffers_, *out_);
        view = sweep_view(*buffers_, *out_);
        return status;
    }

    int started = 0;
    int calls = 0;
    bool guess_given = false;

  private:
    SweepStatus fill(SweepBuffers& buffers, SweepOut& out) {
        buffers.vrswp.fill(kVelocityFill);
        buffers.refswp.fill(kNoEcho);
        out.nrays = 0;
        out.ISCANMAX = 0;
        if (next_ >= sweeps_.size()) return SweepStatus::end_of_data;
        const TestSweep& t = sweeps_[next_++];
        out.nrays = static_cast<int>(t.rays.size());
        out.ISCANMAX = static_cast<int>(t.ranges.size());
        std::fill(out.gaterange.begin(), out.gaterange.end(), 1000.0f);
        std::copy(t.ranges.begin(), t.ranges.end(), out.gaterange.begin());
        for (std::size_t r = 0; r < t.rays.size(); ++r)
            store_ray(t.rays[r], static_cast<int>(r), buffers, out);
        return t.last ? SweepStatus::end_of_data : SweepStatus::sweep;
    }

    std::unique_ptr<SweepBuffers> buffers_ = std::make_unique<SweepBuffers>();
    std::unique_ptr<SweepOut> out_ = std::make_unique<SweepOut>();
    std::vector<TestSweep> sweeps_;
    std::size_t next_ = 0;
};

}  // namespace eyewall::first_pass::xyz::abcd_fixture
