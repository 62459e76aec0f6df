// Small synthetic sweeps for the storm-centred interpolation's tests: a scripted sweep
// source, the first guess and the leg azimuth table, settings as the main program derives
// them, and a literal summation of the gates to compare with.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "first_pass/leg/abcd.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg::abcd_fixture {

// 20 radii of 2 km from 2 km, 24 azimuths of 15 degrees from 0, 6 levels of 0.5 km from
// 0.5 km; the storm centre at 20 N, 70 W at 43500 s; the azimuthal radius rtmax.
inline AbcdSettings test_settings(float rtmax = 10.0f) {
    AbcdSettings s;
    s.grid = StormGrid{20, 24, 6, 2.0f, 15.0f, 0.5f, 2.0f, 0.0f, 0.5f, 0.0f};
    const StormGrid& g = s.grid;
    s.influence = StormInfluence{g.radius_step(),
                                 rtmax,
                                 g.level_step(),
                                 0.5f * g.radius_step(),
                                 g.azimuth_step(),
                                 0.5f * g.level_step(),
                                 1.0f,
                                 1,
                                 g.KMAX};
    s.OLAT = 20.0f;
    s.OLON = -70.0f;
    s.TSTART = 43000.0f;
    s.TEND = 44000.0f;
    s.TCENTER = 43500.0f;
    s.fall = FallSpeedLimits{99.0f, 100.0f, 5.5f, 2.0f};
    return s;
}

// The leg azimuth table with one azimuth for every radius (degrees counter-clockwise from
// east).
inline LegAzimuthTable uniform_table(float azimuth) {
    LegAzimuthTable t;
    t.fill(azimuth);
    return t;
}

// Writes the leg azimuth table and a first guess of 3 x 3 x 2 points of 10 km (5 m/s
// from the west) in the current directory.
inline void write_test_inputs(const AbcdSettings& s, const LegAzimuthTable& table) {
    test_support::write_text(s.table_file, format_leg_azimuth_table(table));
    analysis_files::WindFields w(3, 3, 2, 0.0f);
    for (float& d : w.dBZ) d = 20.0f;
    for (float& u : w.u) u = 5.0f;
    analysis_files::WindHeader h;
    h.IMAX = h.JMAX = 3;
    h.KMAX = 2;
    h.SX = h.SY = 10.0f;
    h.SZ = 1.0f;
    h.XZ = h.YZ = 15.0f;
    h.ZZ = 0.5f;
    h.OLAT = s.OLAT;
    h.OLON = s.OLON;
    std::ostringstream quiet;
    RecordWriter out = analysis_files::writeheader(99, s.guess_file, h, quiet);
    analysis_files::wrpln(out, w, 0, h.ZZ, h.SZ);
    out.commit();
}

struct TestRay {
    float time = 43500.0f;     // seconds of day
    float azimuth = 0.0f;      // degrees counter-clockwise from east
    float elevation = 0.0f;    // degrees
    float tilt = -20.0f;       // aft
    float altitude = 2000.0f;  // m
    float lat = 20.0f;         // the aircraft at the storm centre
    float lon = -70.0f;
    std::vector<std::pair<float, float>> gates;  // velocity and reflectivity per gate
};

// A sweep of the given rays; gate g (from 1) lies at range g * gate_km.
struct TestSweep {
    std::vector<TestRay> rays;
    float gate_km = 0.5f;
};

inline constexpr int kTestGates = 400;  // gate extent of the buffers
inline constexpr int kTestRays = 16;    // ray extent

// Hands out the scripted sweeps in order, then reports the end of the data (with the
// last sweep, or with an empty call after it).
class ScriptedSweeps final : public SweepSource {
  public:
    explicit ScriptedSweeps(std::vector<TestSweep> sweeps, bool end_with_last = false)
        : sweeps_(std::move(sweeps)), end_with_last_(end_with_last) {}

    void start(const SweepStart& start) override {
        ++started;
        guess_points = start.guess->fields.u.size();
        started_motion = start.motion;
    }

    SweepStatus next(SweepView& out) override {
        ++calls;
        vr_.fill(kVelocityFill);
        ref_.fill(kNoEcho);
        out = SweepView{};
        out.vrswp = &vr_;
        out.refswp = &ref_;
        out.gates = kTestGates;
        out.gate_range = ranges_;
        out.rays = &rays_;
        if (next_ >= sweeps_.size()) return SweepStatus::end_of_data;
        const TestSweep& t = sweeps_[next_++];
        for (int g = 0; g < kTestGates; ++g)
            ranges_[static_cast<std::size_t>(g)] = static_cast<float>(g + 1) * t.gate_km;
        out.nrays = static_cast<std::int32_t>(t.rays.size());
        for (std::size_t r = 0; r < t.rays.size(); ++r) {
            const TestRay& ray = t.rays[r];
            rays_.raytime[r] = ray.time;
            rays_.rayaz[r] = ray.azimuth;
            rays_.rayel[r] = ray.elevation;
            rays_.raytilt[r] = ray.tilt;
            rays_.rayalt[r] = ray.altitude;
            rays_.raylat[r] = ray.lat;
            rays_.raylon[r] = ray.lon;
            rays_.azel[r] = {90.0f, ray.tilt};
            auto v = vr_.ray(static_cast<int>(r) + 1);
            auto z = ref_.ray(static_cast<int>(r) + 1);
            for (std::size_t g = 0; g < ray.gates.size() && g < v.size(); ++g) {
                v[g] = ray.gates[g].first;
                z[g] = ray.gates[g].second;
            }
        }
        return end_with_last_ && next_ == sweeps_.size() ? SweepStatus::end_of_data
                                                         : SweepStatus::sweep;
    }

    int started = 0;
    int calls = 0;
    std::size_t guess_points = 0;
    StormMotion started_motion;

  private:
    std::vector<TestSweep> sweeps_;
    bool end_with_last_;
    std::size_t next_ = 0;
    Sweep vr_{kTestGates, kTestRays};
    Sweep ref_{kTestGates, kTestRays};
    std::vector<float> ranges_ = std::vector<float>(kTestGates, 0.0f);
    SweepRays rays_;
};

// A gate as the literal summation takes it.
struct LiteralGate {
    StormObservation obs;
    GridCosines beam;  // a, b, c of the ray on the grid axes
    int beam_index = 1;
};

// Gates 2 .. 300 of a scripted ray (gate g at 0.5 g km) as the literal summation takes
// them: placed by the storm-centred gate location about the centre moving with the
// settings' storm motion, with the beam's direction cosines from the ray's azimuth and
// elevation, in the fore beam when the tilt is above 0.
inline std::vector<LiteralGate> literal_ray_gates(const AbcdSettings& s, const TestRay& ray) {
    std::vector<float> ranges;
    for (int g = 1; g <= kLocatedGates; ++g) ranges.push_back(0.5f * static_cast<float>(g));
    const float bearing = 90.0f - ray.azimuth;
    RayPosition pos{ray.time, ray.lat, ray.lon, ray.altitude, ray.elevation, bearing};
    StormRelativeGates located;
    vrlocate(pos, {s.OLAT, s.OLON}, {s.ustorm, s.vstorm, s.TCENTER}, {}, ranges, kLocatedGates,
             located);
    const float h = bearing * 0.017453292f, e = ray.elevation * 0.017453292f;
    const GridCosines beam{std::sin(h) * std::cos(e), std::cos(h) * std::cos(e), std::sin(e)};
    std::vector<LiteralGate> gates;
    for (std::size_t g = 1; g < kLocatedGates; ++g) {
        gates.push_back({{located.x[g], located.y[g], located.z[g], located.rad[g], located.azi[g],
                          ray.gates[g].first, ray.gates[g].second},
                         beam,
                         ray.tilt > 0.0f ? 2 : 1});
    }
    return gates;
}

// The raw sums of every point, (IRMAX, ITMAX, KMAX, 2) with i fastest, slots as the
// summation keeps them; and the octant distances, 8 per point.
struct LiteralSums {
    std::vector<float> slots;
    std::vector<float> octants;
    std::size_t at(const StormGrid& g, int i, int j, int k, int beam) const {
        return static_cast<std::size_t>(
            (i - 1) + g.IRMAX * ((j - 1) + g.ITMAX * ((k - 1) + g.KMAX * (beam - 1))));
    }
};

// The gate step as written out for the interpolation: for each level, radius and column
// of the gate's box (in that order) the weight is worked out anew.
inline LiteralSums literal_sums(const AbcdSettings& s, const LegAzimuthTable& table,
                                const std::vector<LiteralGate>& gates) {
    const StormGrid& g = s.grid;
    const StormInfluence& in = s.influence;
    LiteralSums out;
    const std::size_t points = static_cast<std::size_t>(g.IRMAX) * g.ITMAX * g.KMAX * 2;
    out.slots.assign(points * kSlotCount, 0.0f);
    out.octants.assign(points * 8, 1000.0f);
    const float er2 = in.radial_efold * in.radial_efold;
    const float et2 = in.azimuthal_efold * in.azimuthal_efold;
    const float ez2 = in.vertical_efold * in.vertical_efold;
    const int ni = static_cast<int>(in.radial_radius / g.radius_step()) + 1;
    const int nj = static_cast<int>(in.azimuthal_radius / g.azimuth_step()) + 1;
    const int nk = static_cast<int>(in.vertical_radius / g.level_step()) + 1;
    for (const LiteralGate& lg : gates) {
        const StormObservation& o = lg.obs;
        const float R = o.radius;
        const int iG = std::clamp(
            static_cast<int>(std::round((R - g.rmin) / g.radius_step() + 1.0f)), 1, g.IRMAX);
        const float A = o.azimuth < 0.0f ? o.azimuth + 360.0f : o.azimuth;
        const int jG = static_cast<int>(std::round((A - g.azmin) / g.azimuth_step() + 1.0f));
        const int kG = static_cast<int>(std::round((o.height - g.z0) / g.level_step() + 1.0f));
        const int ilo = std::max(iG - ni, 1), ihi = std::min(iG + ni, g.IRMAX);
        int klo = kG - nk, khi = kG + nk;
        if (klo > in.level_max || khi < in.level_min) continue;
        klo = std::max(klo, in.level_min);
        khi = std::min(khi, in.level_max);
        const float ap = (lg.beam.a * o.x + lg.beam.b * o.y) / R;
        const float bp = (lg.beam.b * o.x - lg.beam.a * o.y) / R;
        const float c = lg.beam.c;
        float dth = A - table[static_cast<std::size_t>(iG - 1)];
        if (dth > 180.0f) dth -= 360.0f;
        if (dth < -180.0f) dth += 360.0f;
        const float arc = dth * 3.14159f / 180.0f * R;
        for (int k = klo; k <= khi; ++k) {
            const float zk = g.z0 + static_cast<float>(k - 1) * g.level_step();
            const float d = std::exp(-0.10437052f * zk) * o.v;
            const float dz = o.height - zk;
            for (int i = ilo; i <= ihi; ++i) {
                const float dr = R - (g.rmin + static_cast<float>(i - 1) * g.radius_step());
                for (int j = jG - nj; j <= jG + nj; ++j) {
                    int jj = j;
                    if (jj <= 0) jj += g.ITMAX;
                    if (jj > g.ITMAX) jj -= g.ITMAX;
                    if (jj < 1 || jj > g.ITMAX) continue;
                    if (std::fabs(dr) > in.radial_radius || std::fabs(arc) > in.azimuthal_radius ||
                        std::fabs(dz) > in.vertical_radius)
                        continue;
                    const std::size_t p = out.at(g, i, jj, k, lg.beam_index);
                    const int oct =
                        (dr <= 0.0f ? 0 : 4) + (arc <= 0.0f ? 0 : 2) + (dz <= 0.0f ? 0 : 1);
                    const float dist = std::sqrt(dr * dr + arc * arc + dz * dz);
                    if (o.v > -800.0f && dist < out.octants[p * 8 + static_cast<std::size_t>(oct)])
                        out.octants[p * 8 + static_cast<std::size_t>(oct)] = dist;
                    const float w = std::exp(-(dr * dr / er2 + arc * arc / et2 + dz * dz / ez2));
                    float* q = out.slots.data() + p * kSlotCount;
                    if (o.dbz > -100.0f) {
                        q[kSlotDbz] += w * std::pow(10.0f, o.dbz * in.dbz_factor / 10.0f);
                        q[kSlotEchoWeight] += w;
                    }
                    if (o.v > -800.0f) {
                        q[kSlotWeight] += w;
                        q[1] += w * ap * bp;
                        q[2] += w * bp * d;
                        q[3] += w * bp * bp;
                        q[4] += w * ap * d;
                        q[5] += w * ap * ap;
                        q[6] += w * ap * c;
                        q[7] += w * bp * c;
                        q[8] += w * c * c;
                        q[9] += w * c * d;
                        q[10] += w * ap;
                        q[11] += w * bp;
                        q[12] += w * c;
                        q[13] += w * d;
                        q[kSlotVelsX] += w * dr;
                        q[kSlotVelsY] += w * arc;
                        q[kSlotVelsZ] += w * dz;
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace eyewall::first_pass::leg::abcd_fixture
