// The leg sweep reader's calls: the start of every call, the ray that opened the sweep, the
// ray loop with its checks, track files, sweep boundary and ray storage, the sweep close,
// and the edits of the closed sweep.
#include "first_pass/leg/sweepin.hpp"

#include <algorithm>
#include <cmath>

#include "first_pass/common/gate_location.hpp"
#include "first_pass/common/progress.hpp"
#include "first_pass/leg/first_guess_vr.hpp"
#include "first_pass/leg/surface.hpp"
#include "first_pass/leg/sweepin_state.hpp"
#include "first_pass/leg/track_files.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/ram_file.hpp"

namespace eyewall::first_pass::leg {

namespace fp = eyewall::first_pass;
using fortran::format_print;
using fortran::list_print;

namespace {

std::size_t col(int j) {
    return static_cast<std::size_t>(j - 1);
}

}  // namespace

// ---- per-ray work ---------------------------------------------------------------------

// Gate positions of a ray about the moving storm centre (the reader's gate ranges), its
// gate heights into column `column` of zrsweep and its first-guess radial velocity into
// column `column` of vrrad.  Gates are located as far as anything reads them: every gate
// with a velocity (the first guess), and the gates the sweep edits look at (the near-
// aircraft gates and the gates of the rays read); `reach_heights` locates the rest of a
// column should an edit reach beyond them.
void locate_gates(ReaderState& s, const fp::RayPosition& where, int gates) {
    locate_gates(s, where, gates, s.gz);
}

void locate_gates(ReaderState& s, const fp::RayPosition& where, int gates,
                  std::span<float> heights) {
    const SweepinSettings& set = s.settings;
    const FirstGuess& guess = *set.guess;
    fp::vrlocater(where, fp::AnalysisOrigin{guess.OLAT, guess.OLON},
                  fp::StormMotion{set.ustorm, set.vstorm, set.center_time}, s.rdtaiin, s.gx, s.gy,
                  heights, gates);
}

namespace {

// The last of the kMaxBins gates (from 1) with a velocity above the missing mark, or 0.
// Blocks of gates are tested whole from the end (a loop without an early exit, which the
// compiler makes a vector loop) before the one that holds it is searched.
int last_measured_gate(std::span<const float> velocity) {
    constexpr int kBlock = 16;
    static_assert(kMaxBins % kBlock == 0);
    for (int end = kMaxBins; end > 0; end -= kBlock) {
        const std::span<const float> block =
            velocity.subspan(static_cast<std::size_t>(end - kBlock), kBlock);
        unsigned any = 0;
        for (const float v : block) any |= v > fp::kEditedVelocityMissing ? 1U : 0U;
        if (any == 0) continue;
        for (int g = end; g > end - kBlock; --g) {
            if (velocity[col(g)] > fp::kEditedVelocityMissing) return g;
        }
    }
    return 0;
}

}  // namespace

void locate_ray(ReaderState& s, SweepBuffers& b, int column, const fp::RayPosition& where,
                std::span<const float> velocity) {
    const int last_measured = last_measured_gate(velocity.first(kMaxBins));
    s.gates_seen = std::max(s.gates_seen, std::clamp(s.rays->tape.nbins, 0, kMaxBins));
    const int gates = std::max({last_measured, s.gates_seen, kNearAircraftGates});
    // The heights go straight into the column: the first guess reads only the gates with
    // a velocity, all of them located.
    const std::span<float> heights = s.arrays->zrsweep.ray(column);
    locate_gates(s, where, gates, heights);
    s.arrays->located[col(column)] = gates;
    s.arrays->where[col(column)] = where;
    const FirstGuess& guess = *s.settings.guess;
    GuessRay ray{s.gx, s.gy, heights, velocity, where.direction, where.elevation};
    if (!s.guess_nodes) s.guess_nodes.emplace(guess.grid, guess.fields);
    first_guess_radial_velocity_of_measured_gates(*s.guess_nodes, ray, b.vrrad.ray(column));
}

// Columns 1..rays of zrsweep located as far as gate `gates` (the sweep edits' reach).
void reach_heights(ReaderState& s, int rays, int gates) {
    gates = std::clamp(gates, 0, kMaxBins);
    for (int j = 1; j <= rays; ++j) {
        if (s.arrays->located[col(j)] >= gates) continue;
        locate_gates(s, s.arrays->where[col(j)], kMaxBins, s.arrays->zrsweep.ray(j));
        s.arrays->located[col(j)] = kMaxBins;
    }
}

namespace {

// Column j of the sweep from a ray's gates: gates 1..IBST missing, IBST+1..nbins the ray's,
// the rest missing.
void store_gates(ReaderState& s, SweepBuffers& b, int j, std::span<const float> vel,
                 std::span<const float> dbz) {
    const int ibst = std::clamp(s.records.par.IBST[0], 0, kMaxBins);
    const int nbins = std::clamp(s.rays->tape.nbins, 0, kMaxBins);
    b.rays_stored = std::max(b.rays_stored, j);
    s.rays_this_call = std::max(s.rays_this_call, j);
    // Every gate written once: the fill before and after the ray's own gates, after them
    // only as far as the cut when the gates beyond it hold the fill already.
    const auto first = static_cast<std::ptrdiff_t>(ibst);
    const auto end = static_cast<std::ptrdiff_t>(std::max(ibst, nbins));
    std::uint8_t& filled = b.filled_beyond_cut[col(j)];
    const std::ptrdiff_t stop = filled != 0 ? std::max<std::ptrdiff_t>(end, kCutGates) : kMaxBins;
    filled = 0;
    auto v = b.vrswp.ray(j);
    auto z = b.refswp.ray(j);
    std::fill(v.begin(), v.begin() + first, fp::kVelocityFill);
    std::copy(vel.begin() + first, vel.begin() + end, v.begin() + first);
    std::fill(v.begin() + end, v.begin() + stop, fp::kVelocityFill);
    std::fill(z.begin(), z.begin() + first, fp::kNoEcho);
    std::copy(dbz.begin() + first, dbz.begin() + end, z.begin() + first);
    std::fill(z.begin() + end, z.begin() + stop, fp::kNoEcho);
}

// Rays beyond those stored in this call that an earlier call wrote hold -888.8 and -32
// again (the rays stored were written whole by store_gates).
void clear_stale_rays(ReaderState& s, SweepBuffers& b) {
    for (int j = s.rays_this_call + 1; j <= b.rays_stored; ++j) {
        std::ranges::fill(b.vrswp.ray(j), fp::kVelocityFill);
        std::ranges::fill(b.refswp.ray(j), fp::kNoEcho);
        b.filled_beyond_cut[col(j)] = 1;
    }
    b.rays_stored = s.rays_this_call;
}

// ---- the start of a call ----------------------------------------------------------------

void start_call(ReaderState& s, SweepOut& o) {
    std::fill(s.raw_rotation.begin(), s.raw_rotation.end(), 0.0f);
    std::fill(s.ray_vws.begin(), s.ray_vws.end(), fp::kVelocityFill);
    if (!s.set_up) {
        s.track_outputs = std::make_unique<TrackOutputs>();
        s.job.antenna_type = 0;
        s.last_track_time = 0.0f;
    }
    s.start_sweep(o);
    // Rays left from the previous call are cleared by clear_stale_rays once this call's
    // rays have been stored: only those not written again.
    s.rays_this_call = 0;
}

// ---- the ray loop ---------------------------------------------------------------------

enum class LoopEnd { sweep_closed, data_ended };

// Reads rays until one is accepted: not empty and with gates.  Every ray read goes to
// "BINOUT".  False when the data ended.
bool read_accepted_ray(ReaderState& s, const SweepOut& o) {
    fp::ReadtapeRay& r = *s.ray;
    for (;;) {
        const fp::RayStatus status = read_ray(s);
        if (status == fp::RayStatus::read_error) return false;
        if (std::fabs(s.records.par.VREF) > 100.0f) r.vel.fill(fp::kVelocityFill);
        append_gate_dump(s.track_outputs->text, o.nrays, s.settings.build.program, r.vel);
        s.track_outputs->binout.write(s.track_outputs->text);
        s.track_outputs->text.clear();
        if (status == fp::RayStatus::empty || s.rays->tape.nbins == 0) continue;
        s.nbinsmax = std::max(s.nbinsmax, std::clamp(s.rays->tape.nbins, 0, kMaxBins));
        return true;
    }
}

// The storm-relative track of the aircraft, a line a second at most.
void write_track(ReaderState& s) {
    const fp::ReadtapeRay& r = *s.ray;
    if (!(r.time - s.last_track_time >= 1.0f)) return;
    const radar_input::rayheader& h = s.rays->ray;
    TrackInputs in;
    in.time = r.time;
    in.latitude = r.latitude;
    in.longitude = r.longitude;
    in.OLAT = s.settings.guess->OLAT;
    in.OLON = s.settings.guess->OLON;
    in.center_time = s.settings.center_time;
    in.ustorm = s.settings.ustorm;
    in.vstorm = s.settings.vstorm;
    in.ihr = h.ihr;
    in.imin = h.imin;
    in.ucom = h.ucom;
    in.vcom = h.vcom;
    in.vws = h.vws;
    in.gs = h.gs;
    in.vgs = h.vgs;
    TrackPoint p = first_pass::storm_relative_position(in);
    p.flag = leg_flag(p.azimuth, s.job.aziin, s.job.aziout);
    TrackOutputs& files = *s.track_outputs;
    first_pass::append_track_line(files.text, p);
    files.track.write(files.text);
    files.text.clear();
    first_pass::append_aircraft_line(files.text, p);
    files.aircraft.write(files.text);
    files.text.clear();
    s.last_track_time = r.time;
}

// Ray storage: the ray becomes ray nrays + 1 of the sweep.
void store_ray(ReaderState& s, SweepBuffers& b, SweepOut& o) {
    fp::ReadtapeRay& r = *s.ray;
    const fp::params& par = s.records.par;
    radar_input::rayheader& h = s.rays->ray;
    const std::size_t k = s.store_position(b, o);
    remove_surface_echo(h, s.rays->tape, par.ROTATION, s.settings.build.beam_width, par.IBST[0],
                        r.vel, r.dbz);
    s.ray_vws[k] = h.vws;
    s.ray_rotation[k] = par.ROTATION;
    store_gates(s, b, o.nrays, r.vel, r.dbz);

    // A progress line a minute.
    const auto second = static_cast<std::int64_t>(r.time);
    if (second % 60 == 0 && second != s.last_stored_second) {
        const radar_input::HourMinSec t = radar_input::ctme1(r.time);
        h.ihr = t.hours;
        h.imin = t.minutes;
        h.isec = t.seconds;
        format_print(
            s.io.out, s.progress_format,
            std::initializer_list<fortran::Value>{t.hours, t.minutes, t.seconds, r.latitude,
                                                  r.longitude, r.altitude, r.azimuth, r.elevation});
    }
    s.last_stored_second = second;
}

// The sweep close: "lastsweep.txt", and the ray that closed the sweep carried to the next.
void close_sweep(ReaderState& s) {
    fp::ReadtapeRay& r = *s.ray;
    const fp::params& par = s.records.par;
    const radar_input::rayheader& h = s.rays->ray;
    const radar_input::HourMinSec t = radar_input::ctme1(r.time);
    const std::string processor = first_pass::processor_time_line();
    first_pass::write_progress_file(
        fortran::format("('VERTICAL PROFILE  PROCESSING COMPLETED ON ','SWEEP ENDING AT ',3I2.2)",
                        {t.hours, t.minutes, t.seconds}),
        processor);
    list_print(s.io.out, "SWEEP END TIME IS ");
    format_print(s.io.out, "(3I2)", {t.hours, t.minutes, t.seconds});
    s.io.out << processor << '\n';

    fp::CarriedRay c = fp::carry_ray(r, par, h);
    c.vel.fill(fp::kVelocityFill);
    c.dbz.fill(fp::kNoEcho);
    const int ibst = std::clamp(par.IBST[0], 0, kMaxBins);
    const int nbins = std::clamp(s.rays->tape.nbins, 0, kMaxBins);
    for (int i = ibst + 1; i <= nbins; ++i) {
        c.vel[col(i)] = r.vel[col(i)];
        c.dbz[col(i)] = r.dbz[col(i)];
    }
    remove_surface_echo(h, s.rays->tape, par.ROTATION, s.settings.build.beam_width, par.IBST[0],
                        c.vel, c.dbz);
    s.carried = c;
}

LoopEnd ray_loop(ReaderState& s, SweepBuffers& b, SweepOut& o) {
    const fp::area1& area = s.records.area;
    for (;;) {
        if (!read_accepted_ray(s, o)) return LoopEnd::data_ended;
        fp::ReadtapeRay& r = *s.ray;
        radar_input::rayheader& h = s.rays->ray;
        check_ray(h, s.rays->tape, s.records.par.TRACK, s.job.antenna_type, r.vel, r.dbz);
        if (s.late.skip(r.time, area.tend)) continue;
        write_track(s);
        if (r.time < area.tbeg) continue;
        s.reached_window = true;

        const Boundary boundary =
            s.detection.next(h.angle1, h.isweep_ta, s.job.antenna_type, o.nrays, kMaxRays);
        switch (boundary) {
            case Boundary::pass_over:
                continue;
            case Boundary::close:
                close_sweep(s);
                return LoopEnd::sweep_closed;
            case Boundary::first_sweep: {
                // The sweep's gate ranges, fixed for the run.
                const int ibst = std::clamp(s.records.par.IBST[0], 0, kMaxBins);
                std::fill(s.rdtaiin.begin(), s.rdtaiin.end(), 1000.0f);
                for (int i = ibst + 1; i <= s.nbinsmax; ++i) {
                    s.rdtaiin[col(i)] = s.rays->tape.ranges_ta[col(i)];
                }
                s.ranges_fixed = true;
                break;
            }
            case Boundary::store:
                break;
        }
        store_ray(s, b, o);
    }
}

}  // namespace

// ---- the reader --------------------------------------------------------------------------

SweepBuffers::SweepBuffers() : StormSweepBuffers(0.0f) {}

ReaderState::ReaderState(const SweepinSettings& s, fp::FirstPassRecords& r, Io& i)
    : StormReaderState(r, i, "leg"),
      settings(s),
      ray_vws(kMaxRays),
      ray_rotation(kMaxRays) {
    if (s.guess == nullptr) throw InputError("leg sweep reader: no first guess given");
}

std::unique_ptr<fp::StormReaderState<SweepBuffers, SweepOut>> make_reader_state(
    const SweepinSettings& settings, fp::FirstPassRecords& records, Io& io) {
    return std::make_unique<ReaderState>(settings, records, io);
}

void ReaderState::locate(SweepBuffers& b, int column, const fp::RayPosition& where,
                         std::span<const float> velocity) {
    locate_ray(*this, b, column, where, velocity);
}

// The ray that closed the previous sweep becomes ray 1.
void ReaderState::keep_carried(const fp::CarriedRay& c, SweepBuffers& b, SweepOut& /*o*/) {
    ray_vws[0] = c.vws;
    ray_rotation[0] = c.rotation;
    store_gates(*this, b, 1, c.vel, c.dbz);
}

void ReaderState::read_sweep(SweepBuffers& b, SweepOut& o) {
    ReaderState& s = *this;
    start_call(s, o);
    if (s.set_up && s.carried) s.restore_carried(b, o);
    if (!s.set_up) {
        s.spent = true;
        set_up_reader(s);
        s.arrays = std::make_unique<SweepArrays>();
        s.spent = false;
        s.set_up = true;
    }
    s.nbinsmax = 0;
    s.last_stored_second = 0;

    const LoopEnd end = ray_loop(s, b, o);
    clear_stale_rays(s, b);
    if (end == LoopEnd::data_ended) {
        s.data_ran_out();
    } else {
        o.nrays -= 1;  // the sweep closes one ray short
    }

    SweepEditInputs in;
    in.rays = o.nrays;
    in.nbins = std::clamp(s.rays->tape.nbins, 0, kMaxBins);
    in.nbinsmax = s.nbinsmax;
    in.altitude_km = s.ray->altitude / 1000.0f;
    in.vnyq = s.rays->tape.vnyq_ta;
    in.IBST = s.records.par.IBST[0];
    in.INOB = s.records.par.INOB[0];
    in.rotation = s.ray_rotation;
    in.raw_rotation = s.raw_rotation;
    in.vref = s.ray_vref;
    in.vws = s.ray_vws;
    in.ranges = s.rdtaiin;
    in.zrsweep = &s.arrays->zrsweep;
    reach_heights(s, in.rays, std::max({in.nbins, in.nbinsmax, kNearAircraftGates}));
    edit_sweep(s.settings.build, in, b, o, s.arrays->edit, s.io.out);
    o.nrays = std::max(o.nrays, 0);
}

std::vector<OutputFile*> ReaderState::outputs() {
    if (!track_outputs) return {};
    return {&track_outputs->binout, &track_outputs->track, &track_outputs->aircraft};
}

}  // namespace eyewall::first_pass::leg
