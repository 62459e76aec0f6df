// The ring reader over a real IRIS volume of testdata/iris (a ground radar's ten-sweep
// volume, linked into a scratch flight directory under a name of the flight layout, never
// copied): the sweeps come whole, in order, with the rays the sweep detection promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "first_pass/ring/sweepin.hpp"
#include "foundation/job_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::ring {
namespace {

namespace fs = std::filesystem;

TEST(RingSweepinRealIris, ATenSweepVolumeGivesItsSweepsWhole) {
    auto root = test_support::shared_testdata();
    if (!root || !fs::exists(*root / "iris" / "cor-main131125105503.RAW2049")) {
        GTEST_SKIP() << "shared testdata/iris is absent: the ring reader's real-file test skipped";
    }
    test_support::ScratchDir dir;
    fs::create_directories(dir / "iris");
    fs::create_symlink(fs::absolute(*root / "iris" / "cor-main131125105503.RAW2049"),
                       dir / "iris" / "COR131125105503.RAW2049");
    JobFile j;
    j.flight_id = "131125N1";
    j.experiment = "COROZAL";
    j.SX = j.SY = 2.0;
    j.SZ = 0.5;
    j.IMAX = j.JMAX = 10;
    j.KMAX = 10;
    j.LUNRT = 4;
    j.IBST = 2;
    j.INOB = 10;
    j.NOISE = -99.0f;
    j.DBZSLOPE = 1.0f;
    j.SWTHRESH = 99.0f;
    j.time_window = {{10, 55, 0}, {11, 10, 0}};
    j.center_time = {11, 0, 0};
    j.sweep_window = {{10, 55, 0}, {11, 10, 0}};
    j.radarfile = "iris/";
    j.IFRANCE = 2;
    write_job_file(dir / kJobFileName, j);

    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    FirstPassRecords records;
    SweepinSettings s;
    s.build = kRingPlain;
    Sweepin reader(s, records, io);
    auto buffers = std::make_unique<SweepBuffers>();
    SweepOut sweep;
    std::vector<int> rays;
    std::vector<int> numbers;
    for (int k = 0; k < 20; ++k) {
        const SweepStatus status = reader.sweepin(*buffers, sweep);
        rays.push_back(sweep.nrays);
        numbers.push_back(sweep.sweep_number);
        if (status == SweepStatus::end_of_data) break;
    }
    // Sweep 1 is in progress at the start and passed over with the first ray of sweep 2;
    // every sweep loses its last two rays; sweep 10 runs to the end of the data.
    ASSERT_EQ(rays.size(), 9u) << out.str().substr(0, 4000);
    EXPECT_EQ(rays[0], 360 - 1 - 2);
    for (std::size_t k = 1; k < rays.size(); ++k) EXPECT_EQ(rays[k], 360 - 2) << k;
    // Each call ends on the first ray of the next sweep (the last call on the last ray).
    for (std::size_t k = 0; k + 1 < numbers.size(); ++k)
        EXPECT_EQ(numbers[k], static_cast<int>(k) + 3);
    EXPECT_EQ(numbers.back(), 10);
    // The data's date and aircraft letter (none: N) agree with the job file's flight id.
    EXPECT_NE(out.str().find("\n131125N\n"), std::string::npos);
    EXPECT_EQ(out.str().find("flight id on jobfile inconsistent with tape"), std::string::npos);
    reader.finish();
}

}  // namespace
}  // namespace eyewall::first_pass::ring
