// The seeds of the converters' fuzz targets: the Fourier chain of the small ring grid run
// in the current directory (the solver's files, then each converter's output), each file
// kept as it was left.
#pragma once

#include <string>

#include "converters/coef_expander.hpp"
#include "converters/polar_regridder.hpp"
#include "converters/ruv_rewriter.hpp"
#include "converters/tests/converter_fixtures.hpp"
#include "foundation/job_file.hpp"
#include "test_support/fuzz_harness.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::converters::fuzz_seeds {

struct ChainFiles {
    std::string diverfile, solution, indexnorm;  // the solver's
    std::string polar;                           // "first_guess_fourier.w"
    std::string job;                             // "jobfile_radar"
    std::string ruv;                             // "first_guess_fourier_xy.w" as RUV
    std::string wind;                            // the same rewritten as WIND
};

inline ChainFiles chain_files() {
    namespace fuzz = test_support::fuzz;
    test_support::FourierFixtureOptions o;
    o.NUMWAVE = 1;
    o.mask_length = 0;  // raised to the grid's points
    test_support::write_fourier_solution(".", testing::small_ring_job(), {}, o);
    ChainFiles f;
    f.diverfile = fuzz::file_text("diverfile");
    f.solution = fuzz::file_text("solution");
    f.indexnorm = fuzz::file_text("indexnorm");
    (void)test_support::run_program(run_coef_expander, {"1"});
    f.polar = fuzz::file_text("first_guess_fourier.w");
    write_job_file("jobfile_radar", testing::cartesian_job(6, 5, 4, 2.0, 2.0, -6.0, -5.0));
    f.job = fuzz::file_text("jobfile_radar");
    (void)test_support::run_program(run_polar_regridder, {});
    f.ruv = fuzz::file_text("first_guess_fourier_xy.w");
    (void)test_support::run_program(run_ruv_rewriter, {});
    f.wind = fuzz::file_text("first_guess_fourier_xy.w");
    return f;
}

}  // namespace eyewall::converters::fuzz_seeds
