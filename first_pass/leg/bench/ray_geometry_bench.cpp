// Per-ray work of the leg-profile sweep reader on a full ray of 2048 gates every 150 m:
// the storm-relative gate location, the first-guess radial velocity of every gate from a
// 101 x 101 x 20 guess vortex, and the surface search on a downward ray.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "first_pass/common/ground.hpp"
#include "first_pass/common/guess_nodes.hpp"
#include "first_pass/leg/first_guess_vr.hpp"
#include "first_pass/leg/storm_gate_location.hpp"
#include "first_pass/leg/surface.hpp"

namespace {

using namespace eyewall::first_pass;

constexpr int kGates = 2048;

std::vector<float> gate_ranges() {
    std::vector<float> r;
    for (int g = 1; g <= kGates; ++g) r.push_back(0.15f * static_cast<float>(g));
    return r;
}

RayPosition a_ray() {
    RayPosition ray;
    ray.time = 36100.0f;
    ray.aircraft_lat = 25.2f;
    ray.aircraft_lon = -80.3f;
    ray.altitude = 3000.0f;
    ray.elevation = -8.0f;
    ray.direction = 110.0f;
    return ray;
}

void BM_StormRelativeGateLocation(benchmark::State& state) {
    const std::vector<float> ranges = gate_ranges();
    const RayPosition ray = a_ray();
    leg::StormRelativeGates gates;
    for (auto _ : state) {
        leg::vrlocate(ray, AnalysisOrigin{25.0f, -80.0f}, StormMotion{3.0f, 4.0f, 36000.0f}, {},
                      ranges, kGates, gates);
        benchmark::DoNotOptimize(gates.azi.data());
    }
    state.SetItemsProcessed(state.iterations() * kGates);
}
BENCHMARK(BM_StormRelativeGateLocation);

leg::FirstGuess guess_vortex() {
    leg::FirstGuess g;
    g.grid = eyewall::analysis_files::GridSpec{101,  101,    20,     2.0f, 2.0f,
                                               0.5f, 101.0f, 101.0f, 0.5f, 0.0f};
    g.fields.imax = 101;
    g.fields.jmax = 101;
    g.fields.kmax = 20;
    const std::size_t n = g.grid.points();
    g.fields.u.assign(n, 0.0f);
    g.fields.v.assign(n, 0.0f);
    g.fields.w.assign(n, 0.5f);
    for (int k = 1; k <= 20; ++k)
        for (int j = 1; j <= 101; ++j)
            for (int i = 1; i <= 101; ++i) {
                const float x = g.grid.x_of(i), y = g.grid.y_of(j);
                const float r = std::sqrt(x * x + y * y);
                if (r == 0.0f) continue;
                const float vt = r < 30.0f ? 50.0f * r / 30.0f : 50.0f * 30.0f / r;
                g.fields.u[g.fields.index(i, j, k)] = -vt * y / r - 5.0f * x / r;
                g.fields.v[g.fields.index(i, j, k)] = vt * x / r - 5.0f * y / r;
            }
    return g;
}

// The guess looked up point by point (range(0) 0) or from the node table (range(0) 1).
void BM_FirstGuessRadialVelocityOfMeasuredGates(benchmark::State& state) {
    const leg::FirstGuess g = guess_vortex();
    const GuessNodes nodes(g.grid, g.fields);
    const std::vector<float> ranges = gate_ranges();
    leg::StormRelativeGates gates;
    leg::vrlocate(a_ray(), AnalysisOrigin{25.0f, -80.0f}, StormMotion{3.0f, 4.0f, 36000.0f}, {},
                  ranges, kGates, gates);
    std::vector<float> velocity(kGates, 10.0f);
    std::vector<float> vrrad(kGates);
    const leg::GuessRay ray{gates.x, gates.y, gates.z, velocity, -20.0f, -8.0f};
    for (auto _ : state) {
        if (state.range(0) == 0) {
            leg::first_guess_radial_velocity_of_measured_gates(g, ray, vrrad);
        } else {
            leg::first_guess_radial_velocity_of_measured_gates(nodes, ray, vrrad);
        }
        benchmark::DoNotOptimize(vrrad.data());
    }
    state.SetItemsProcessed(state.iterations() * kGates);
}
BENCHMARK(BM_FirstGuessRadialVelocityOfMeasuredGates)->Arg(0)->Arg(1);

// The Cartesian pass's first guess of every gate of a ray, from the node table: the full
// ray of 2048 gates, mostly beyond the grid (range(0) 0), or 400 gates every 50 m climbing
// at 20 degrees, all inside it, as the tail radar's rays mostly are (range(0) 1).
void BM_GuessNodesRadialVelocity(benchmark::State& state) {
    const leg::FirstGuess g = guess_vortex();
    const GuessNodes nodes(g.grid, g.fields);
    const bool inside = state.range(0) == 1;
    const int n = inside ? 400 : kGates;
    std::vector<float> ranges = gate_ranges();
    RayPosition where = a_ray();
    if (inside) {
        for (std::size_t k = 0; k < ranges.size(); ++k)
            ranges[k] = 0.05f * static_cast<float>(k + 1);
        where.elevation = 20.0f;
    }
    std::vector<float> x(kGates), y(kGates), z(kGates), vrrad(kGates), distance(kGates);
    vrlocater(where, AnalysisOrigin{25.0f, -80.0f}, StormMotion{3.0f, 4.0f, 36000.0f}, ranges, x, y,
              z, n);
    for (auto _ : state) {
        nodes.radial_velocity(x, y, z, -20.0f, where.elevation, where.elevation, n, vrrad,
                              distance);
        benchmark::DoNotOptimize(vrrad.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GuessNodesRadialVelocity)->Arg(0)->Arg(1);

void BM_LegFindGround(benchmark::State& state) {
    const std::vector<float> ranges = gate_ranges();
    std::vector<float> dbz(kGates, 15.0f);
    for (int g = 135; g < 150; ++g) dbz[static_cast<std::size_t>(g)] = 45.0f;
    GroundRay ray;
    ray.ray_dbz = dbz;
    ray.ranges_ta = ranges;
    ray.angle2 = 160.0f;
    ray.ralt = 3000.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(leg::find_ground(ray, 0.017453292f, 1.6f, 5));
    }
}
BENCHMARK(BM_LegFindGround);

// The Cartesian reader's surface search on a ray of 400 gates, beam 2.7 degrees wide,
// rotation range(0): 160 looks 70 degrees down (a window of 2 gates), 100 grazes the
// surface 10 degrees down (a window of 49 gates).
void BM_FindGround(benchmark::State& state) {
    const std::vector<float> ranges = gate_ranges();
    std::vector<float> dbz(kGates, 15.0f);
    for (int g = 135; g < 150; ++g) dbz[static_cast<std::size_t>(g)] = 45.0f;
    for (int g = 0; g < kGates; g += 7) dbz[static_cast<std::size_t>(g)] = -32.0f;
    GroundRay ray;
    ray.ray_dbz = dbz;
    ray.ranges_ta = ranges;
    ray.angle2 = static_cast<float>(state.range(0));
    ray.ralt = 3000.0f;
    ray.nbins = 400;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_ground(ray, 0.017453292f, 2.7f, 5));
    }
}
BENCHMARK(BM_FindGround)->Arg(160)->Arg(100);

}  // namespace
