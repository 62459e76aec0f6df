#include "first_pass/xyz/sweepin.hpp"

namespace eyewall::first_pass::xyz {

SweepBuffers::SweepBuffers()
    : vrswp(kMaxBins, kMaxRays, first_pass::kVelocityFill),
      refswp(kMaxBins, kMaxRays, first_pass::kNoEcho),
      vrrad(kMaxBins, kMaxRays, first_pass::kVelocityFill),
      vnyq(kMaxBins, kMaxRays),
      sweepsave(kMaxBins, kMaxRays, first_pass::kVelocityFill),
      jindex(kMaxBins, kMaxRays),
      jiindex(kMaxBins, kMaxRays) {}

SweepOut::SweepOut()
    : gaterange(kMaxBins, 1000.0f),
      azel(kMaxRays, KeyPair{0.0f, 0.0f}),
      rayaz(kMaxRays),
      rayel(kMaxRays),
      raytime(kMaxRays),
      raylat(kMaxRays),
      raylon(kMaxRays),
      rayalt(kMaxRays),
      raytilt(kMaxRays),
      iuse(kMaxRays),
      rayheading(kMaxRays),
      raytrack(kMaxRays) {}

struct Sweepin::State {
    SweepinSettings settings;
    first_pass::FirstPassRecords& records;
    Io& io;
};

Sweepin::Sweepin(const SweepinSettings& settings, first_pass::FirstPassRecords& records, Io& io)
    : state_(std::make_unique<State>(State{settings, records, io})) {}

Sweepin::~Sweepin() = default;

SweepStatus Sweepin::sweepin(SweepBuffers&, SweepOut& out) {
    // The reader is being built: for now it reports the end of the data at once.
    out.nrays = 0;
    return SweepStatus::end_of_data;
}

}  // namespace eyewall::first_pass::xyz
