/*
 * Builds and checks the state that the storm-centred sweep readers share across calls. It sets up
 * the sweep buffers and the per-call output with their fill values. The call checks refuse a spent
 * or finished reader and stop a reader whose data have ended. It also makes the radar input chain,
 * and it turns a start-time search that finds nothing into a set-up failure.
 */
#include "first_pass/common/storm_reader.hpp"

#include "first_pass/common/progress.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass {

namespace {

// Gate ranges start at this value, so any gate never given a range reads as one not to be used.
constexpr float kUnusableRange = 1000.0f;  // km

}  // namespace

// Velocity and the saved sweep start at the velocity fill and reflectivity at no echo; the guess
// takes the caller's fill.
StormSweepBuffers::StormSweepBuffers(float guess_fill)
    : vrswp(kSweepGates, kSweepRays, kVelocityFill),
      refswp(kSweepGates, kSweepRays, kNoEcho),
      vrrad(kSweepGates, kSweepRays, guess_fill),
      vnyq(kSweepGates, kSweepRays),
      sweepsave(kSweepGates, kSweepRays, kVelocityFill) {}

StormSweepOut::StormSweepOut() : gate_range(kSweepGates, kUnusableRange) {}

StormReaderCore::StormReaderCore(FirstPassRecords& r, Io& i, const char* pass_name)
    : records(r),
      io(i),
      report(i),
      pass(pass_name),
      ray_vref(kSweepRays),
      raw_rotation(kSweepRays),
      rdtaiin(kSweepGates, kUnusableRange),
      gx(kSweepGates),
      gy(kSweepGates),
      gz(kSweepGates) {}

bool StormReaderCore::call_allowed(std::int32_t& nrays) const {
    // spent is tested before finished, so a reader whose set-up failed keeps giving the set-up
    // message, even after finish().
    if (spent) throw InputError(std::string(pass) + " sweep reader: called again after its set-up failed");
    if (finished) throw InputError(std::string(pass) + " sweep reader: called after finish()");
    if (!data_ended) return true;
    nrays = 0;
    return false;
}

void StormReaderCore::open_radar_input() {
    // The order is needed: the source refers to *iris, and the readtape context refers to rays and
    // the source. Members are destroyed in reverse order of declaration, so the context goes first
    // and iris goes last.
    iris = std::make_unique<radar_input::IrisReader>(io.out);
    rays = std::make_unique<radar_input::RayRecords>();
    source = std::make_unique<IrisRaySource>(*iris);
    readtape_ctx =
        std::make_unique<ReadtapeContext>(ReadtapeContext{records, *rays, *source, io.out});
    readtape_ctx->warnings = &io.err;
    ray = std::make_unique<ReadtapeRay>();
}

void StormReaderCore::start_time_not_found(int status, const std::string& why) {
    fortran::format_print(*report.lpr, "(1X,' Error searching for start time:',i6)", {status});
    throw InputError(radar_source + ": start time not found (" + why + ")");
}

void StormReaderCore::data_ran_out() {
    if (!reached_window) {
        // spent is set before the throw, so every later call fails in call_allowed.
        spent = true;
        start_time_not_found(static_cast<int>(radar_input::Rvp8Status::time_not_found),
                             "no ray of the data reaches the sweep window");
    }
    data_ended = true;
    fortran::list_print(io.out, end_of_data_message(ray->time));
}

}  // namespace eyewall::first_pass
