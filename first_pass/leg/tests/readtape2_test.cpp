/*
 * Tests the interactive debug path of readtape2 with a stub RaySource that delivers one fixed ray
 * or a given status. DebugRead wires the records, ray buffer, source and message stream into a
 * ReadtapeContext and feeds scripted answers through Io. Each test reads one ray, then checks the
 * returned RayStatus, the status kept in the records, the printed dumps and pauses, and the edited
 * ray.
 */
#include "first_pass/leg/readtape2.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::first_pass::leg {
namespace {

using test_support::lines_of;

// Delivers one ray of 10 gates (12 m/s, 30 dBZ, Nyquist 20 m/s) or the status it is given.
class OneRay : public RaySource {
  public:
    explicit OneRay(radar_input::Rvp8Status s) : status_(s) {}
    radar_input::Rvp8Status read_next(std::int32_t, std::int32_t,
                                      radar_input::RayRecords& rays) override {
        // Any status other than ray is returned with the buffers untouched.
        if (status_ != radar_input::Rvp8Status::ray) return status_;
        rays.tape.nbins = 10;
        rays.tape.vnyq_ta = 20.0f;
        for (int g = 0; g < 2048; ++g) rays.tape.ranges_ta[g] = 0.15f * static_cast<float>(g + 1);
        rays.ray.raytime = 43200.0f;
        rays.ray.rlat = 20.0f;
        rays.ray.rlon = -70.0f;
        rays.ray.ralt = 3000.0f;
        rays.ray.angle1 = -20.0f;
        rays.ray.angle2 = 45.0f;
        rays.ray.heading = 90.0f;
        // Gates from 10 on stay at -999, so only the first 10 carry echo.
        rays.ray.ray_vel.fill(-999.0f);
        rays.ray.ray_dbz.fill(-999.0f);
        for (int g = 0; g < 10; ++g) {
            rays.ray.ray_vel[g] = 12.0f;
            rays.ray.ray_dbz[g] = 30.0f;
            rays.ray.ray_width[g] = 1.0f;
        }
        return status_;
    }

  private:
    radar_input::Rvp8Status status_;
};

struct DebugRead {
    std::unique_ptr<radar_input::RayRecords> rays = std::make_unique<radar_input::RayRecords>();
    FirstPassRecords records;
    OneRay source;
    std::ostringstream messages;
    // ctx and io bind to members declared above them. Members are built in declaration order, so
    // moving these lines above what they reference would bind them to objects not yet constructed.
    ReadtapeContext ctx{records, *rays, source, messages};
    std::unique_ptr<ReadtapeRay> ray = std::make_unique<ReadtapeRay>();
    std::istringstream in;
    std::ostringstream out, err;
    Io io{in, out, err};
    DebugRead(const std::string& answers, radar_input::Rvp8Status s = radar_input::Rvp8Status::ray)
        : source(s), in(answers) {
        records.par.NOISE = -99.0f;
    }
    RayStatus read() { return readtape2(ctx, *ray, 0, CorrectionSets{}, io); }
};

TEST(LegReadtape2, FourPausesThenTheFirstPairUnfolded) {
    // The second answer has spaces around go and is still accepted.
    DebugRead d("go\n go \ngo\ngo\n");
    EXPECT_EQ(d.read(), RayStatus::good);
    const std::vector<std::string> lines = lines_of(d.out.str());
    // Each stage: 205 lines of gates and its pause line; "MAX_ZAV_DIM = " before the last.
    ASSERT_EQ(lines.size(), 4u * 206u + 1u);
    EXPECT_EQ(lines[205], " PAUSE 1");
    EXPECT_EQ(lines[411], " PAUSE 2");
    EXPECT_EQ(lines[617], " PAUSE 3");
    EXPECT_EQ(lines[618], fortran::list_line("MAX_ZAV_DIM = ", 2048));
    EXPECT_EQ(lines[824], " PAUSE 4");
    // The first three dumps show the fill; the last the edited ray.
    EXPECT_EQ(lines[412].substr(0, 8), "  -888.8");
    EXPECT_NE(lines[619].substr(0, 8), "  -888.8");
    EXPECT_EQ(d.records.par.IUNFOLDFLAG, 1);
    EXPECT_EQ(d.records.area.iraystat, kRayGood);
    EXPECT_EQ(d.ray->time, 43200.0f);
    EXPECT_EQ(d.ray->altitude, 3000.0f);
    EXPECT_EQ(d.ray->dbz2[0], 30.0f);
}

TEST(LegReadtape2, AnAnswerOtherThanGoOrTheEndOfInputStopsQuietly) {
    {
        DebugRead d("go\nstop\n");
        // QuietStop comes after PAUSE 2 is printed and before the third stage runs.
        EXPECT_THROW((void)d.read(), QuietStop);
        EXPECT_NE(d.out.str().find(" PAUSE 2"), std::string::npos);
        EXPECT_EQ(d.out.str().find(" PAUSE 3"), std::string::npos);
    }
    {
        // With no input at all, the first pause is the last thing printed.
        DebugRead d("");
        EXPECT_THROW((void)d.read(), QuietStop);
        EXPECT_EQ(lines_of(d.out.str()).back(), " PAUSE 1");
    }
}

TEST(LegReadtape2, AnEmptyRayIsAReadError) {
    DebugRead d("go\n", radar_input::Rvp8Status::empty_ray);
    // An empty ray ends the read with read_error before the second pause.
    EXPECT_EQ(d.read(), RayStatus::read_error);
    EXPECT_EQ(d.records.area.iraystat, kRayReadError);
    EXPECT_EQ(d.out.str().find(" PAUSE 2"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::first_pass::leg
