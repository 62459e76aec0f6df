#include "first_pass/common/sweep_source.hpp"

namespace eyewall::first_pass {

SweepRays::SweepRays()
    : azel(kSweepRays),
      rayaz(kSweepRays),
      rayel(kSweepRays),
      raytime(kSweepRays),
      raylat(kSweepRays),
      raylon(kSweepRays),
      rayalt(kSweepRays),
      raytilt(kSweepRays) {}

}  // namespace eyewall::first_pass
