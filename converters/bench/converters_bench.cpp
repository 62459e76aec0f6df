// The Fourier first-guess chain at ring_solver24's size: coef_expander 4 over an "indexnorm"
// of 2,432,000 slots on a ring grid of 49 x 24 x 37, and polar_regridder onto 98 x 98 x 37;
// grid_exporter over a 200 x 200 x 25 WIND file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/coef_expander.hpp"
#include "converters/grid_exporter.hpp"
#include "converters/polar_regridder.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::test_support;

// A scratch directory holding the chain's inputs at full size, made once.
struct ChainInputs {
    // Members are built before the constructor body runs, so the scratch directory exists before
    // any input file is written.
    ScratchDir dir;
    ChainInputs() {
        RingJobFile ring = converters::testing::small_ring_job();
        ring.IRMAX = 49;
        ring.KMAX = 37;
        ring.z0 = 0.0f;
        FourierTruth truth;
        truth.from_vortex = true;
        write_fourier_solution(".", ring, truth,
                               {.NUMWAVE = 4, .slot_capacity = storm_files::kRingSolver24Slots});
        write_job_file(kJobFileName,
                       converters::testing::cartesian_job(98, 98, 37, 2.0, 2.0, 98.0f, 98.0f));
        // Runs the expander once here, so the chain's later step has its input whichever benchmark
        // runs first.
        quiet({"4"}, converters::run_coef_expander);
    }
    static void quiet(std::vector<std::string> args,
                      int (*run)(std::span<const std::string>, Io&)) {
        CapturedIo io;
        // A nonzero status becomes an exception carrying the captured error text, so a broken
        // input aborts the benchmark instead of timing a failing run.
        if (run(args, io.io) != 0) throw std::runtime_error(io.err.str());
    }
};

ChainInputs& inputs() {
    // Built on the first call only; both chain benchmarks share the same inputs and directory.
    static ChainInputs in;
    return in;
}

void BM_CoefExpander4(benchmark::State& state) {
    // Called before the timed loop so that building the inputs is not measured.
    inputs();
    for (auto _ : state) ChainInputs::quiet({"4"}, converters::run_coef_expander);
}
BENCHMARK(BM_CoefExpander4)->Unit(benchmark::kMillisecond);

void BM_PolarRegridder98(benchmark::State& state) {
    inputs();
    for (auto _ : state) ChainInputs::quiet({}, converters::run_polar_regridder);
}
BENCHMARK(BM_PolarRegridder98)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// grid_exporter over a 200 x 200 x 25 WIND file.
struct ExportInputs {
    ScratchDir dir;
    ExportInputs() {
        analysis_files::WindHeader h;
        h.KEYWORD = "WIND";
        h.IMAX = 200;
        h.JMAX = 200;
        h.KMAX = 25;
        h.SX = h.SY = 1.0f;
        h.SZ = 0.5f;
        h.XZ = h.YZ = 100.0f;
        h.OLAT = 20.0f;
        h.OLON = -70.0f;
        // Every grid is sized here and then overwritten at every point below, so no point is
        // missing.
        analysis_files::WindFields f(200, 200, 25);
        for (std::size_t p = 0; p < f.u.size(); ++p) {
            // u cycles through 97 values from 0 to 28.8 m/s (96 x 0.3), so the packed direction
            // and speed words vary from point to point.
            f.u[p] = static_cast<float>(p % 97) * 0.3f;
            f.v[p] = 5.0f;
            f.w[p] = 0.5f;
            f.dBZ[p] = 30.0f;
            f.fifth[p] = 0.0f;
        }
        std::ostringstream quiet;
        RecordWriter w = analysis_files::writeheader(5, "big.w", h, quiet);
        // Form 0, the packed form, matching the header's "WIND" keyword.
        analysis_files::wrpln(w, f, 0, h.ZZ, h.SZ);
        w.commit();
        write_text("infiles", "big.w\n");
        write_text("outfiles", "big.nc\n");
    }
};

void BM_GridExporter200(benchmark::State& state) {
    // Static, so the 200 x 200 x 25 file is written once, outside the timed loop.
    static ExportInputs in;
    for (auto _ : state) ChainInputs::quiet({}, converters::run_grid_exporter);
}
BENCHMARK(BM_GridExporter200)->Unit(benchmark::kMillisecond);

}  // namespace
