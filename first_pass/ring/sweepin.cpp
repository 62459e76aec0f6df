// The ring sweep reader's calls: the start of every call, the ray that ended the previous
// sweep, the ray loop with its read step, ray checks, gate placing and sweep end, the
// progress file, and the hand-over to the edits.
#include "first_pass/ring/sweepin.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "first_pass/common/first_guess_vr.hpp"
#include "first_pass/common/gate_location.hpp"
#include "first_pass/common/progress.hpp"
#include "first_pass/ring/ray_checks.hpp"
#include "first_pass/ring/surface.hpp"
#include "first_pass/ring/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/ram_file.hpp"

namespace eyewall::first_pass::ring {

namespace fp = eyewall::first_pass;
using fortran::format_print;
using fortran::list_print;

namespace {

constexpr float kWindFill = -999.9f;       // per-ray wind of a ray without one
constexpr float kUnusableRange = 1000.0f;  // km

std::size_t col(int j) {
    return static_cast<std::size_t>(j - 1);
}

int clamp_gates(int n) {
    return std::clamp(n, 0, kMaxBins);
}

// ---- per-ray work ---------------------------------------------------------------------

// Gate heights of a ray into column `column` of zrsweep and, with a first guess, its
// first-guess radial velocity into column `column` of vrrad.  With a guess the gates are
// placed about the guess origin moved with the storm; without one only their heights are
// worked out (they do not depend on the reference).
void locate_ray(ReaderState& s, SweepBuffers& b, int column, const fp::RayPosition& where,
                std::span<const float> velocity) {
    const SweepinSettings& set = s.settings;
    // The heights straight into the sweep's column.
    const std::span<float> heights = s.arrays->zrsweep.ray(column);
    if (s.uses_guess()) {
        const FirstGuess& guess = *set.guess;
        fp::vrlocater(where, fp::AnalysisOrigin{guess.OLAT, guess.OLON},
                      fp::StormMotion{set.ustorm, set.vstorm, set.center_time + s.day_offset},
                      s.rdtaiin, s.gx,
                      s.gy, heights, kMaxBins);
        fp::GuessRay ray{s.gx, s.gy, heights, velocity, where.direction, where.elevation};
        if (!s.guess_nodes) s.guess_nodes.emplace(guess.grid, guess.fields);
        fp::first_guess_radial_velocity_of_measured_gates(*s.guess_nodes, ray, b.vrrad.ray(column));
    } else {
        fp::vrheights(where, s.rdtaiin, heights, kMaxBins);
    }
}

// Column j of the sweep from a ray's gates: gates 1..IBST missing, IBST+1..nbins the
// ray's, the rest missing.
void store_gates(ReaderState& s, SweepBuffers& b, int j, std::span<const float> vel,
                 std::span<const float> dbz, std::span<const float> width) {
    const int ibst = clamp_gates(s.records.par.IBST[0]);
    const int nbins = clamp_gates(s.rays->tape.nbins);
    b.rays_stored = std::max(b.rays_stored, j);
    auto v = b.vrswp.ray(j);
    auto z = b.refswp.ray(j);
    auto w = s.arrays->swidth.ray(j);
    // Gates ibst + 1 .. nbins (from 0: lo .. hi - 1) the ray's, the others of v and z
    // missing, each written once (ibst and nbins are within the kMaxBins gates of a ray).
    const auto lo = static_cast<std::ptrdiff_t>(ibst);
    const auto hi = static_cast<std::ptrdiff_t>(std::max(ibst, nbins));
    std::fill(v.begin(), v.begin() + lo, fp::kVelocityFill);
    std::fill(z.begin(), z.begin() + lo, fp::kNoEcho);
    std::copy(vel.begin() + lo, vel.begin() + hi, v.begin() + lo);
    std::copy(dbz.begin() + lo, dbz.begin() + hi, z.begin() + lo);
    std::copy(width.begin() + lo, width.begin() + hi, w.begin() + lo);
    std::fill(v.begin() + hi, v.end(), fp::kVelocityFill);
    std::fill(z.begin() + hi, z.end(), fp::kNoEcho);
}

// ---- the start of a call ----------------------------------------------------------------

void start_call(ReaderState& s, SweepBuffers& b, SweepOut& o) {
    list_print(s.io.out, "IUSEWIND = ", s.uses_guess() ? 1 : 0);
    std::fill(o.wind_speed.begin(), o.wind_speed.end(), kWindFill);
    std::fill(o.wind_direction.begin(), o.wind_direction.end(), kWindFill);
    std::fill(o.vertical_wind.begin(), o.vertical_wind.end(), kWindFill);
    s.start_sweep(o);
    o.done = 0;
    b.vrswp.fill_rays(b.rays_stored, fp::kVelocityFill);
    b.refswp.fill_rays(b.rays_stored, fp::kNoEcho);
    b.rays_stored = 0;
    s.nbinsmax = 0;
}

// ---- the ray loop ---------------------------------------------------------------------

// A value in w columns with 2 or 3 decimals (Fw.d), or w asterisks when it does not fit;
// no allocation.
void append_fixed(std::string& text, float v, int w, int d) {
    char field[64];
    const int n = std::snprintf(field, sizeof field, "%*.*f", w, d, static_cast<double>(v));
    if (n < 0 || n > w || !std::isfinite(v)) {
        text.append(static_cast<std::size_t>(w), '*');
    } else {
        text.append(field, static_cast<std::size_t>(n));
    }
}

// An integer in 2 columns with leading zeros (I2.2), or "**".
void append_two_digits(std::string& text, std::int32_t v) {
    if (v < 0 || v > 99) {
        text += "**";
        return;
    }
    text += static_cast<char>('0' + v / 10);
    text += static_cast<char>('0' + v % 10);
}

// Four lines of a ray to "fort.96" (aft) or "fort.97" (fore): the time (3I2.2,F12.3), the
// raw tilt and rotation (2F10.2), the flight-level wind direction, speed and vertical wind
// (3F10.2), the pitch, roll and heading (3F10.2).
void dump_ray(ReaderState& s) {
    const radar_input::rayheader& h = s.rays->ray;
    RayDumps& d = *s.dumps;
    std::string& t = d.text;
    t.clear();
    append_two_digits(t, h.ihr);
    append_two_digits(t, h.imin);
    append_two_digits(t, h.isec);
    append_fixed(t, s.ray->time, 12, 3);
    t += '\n';
    for (const float v : {h.angle1, h.angle2}) append_fixed(t, v, 10, 2);
    t += '\n';
    for (const float v : {h.wd, h.ws, h.vws}) append_fixed(t, v, 10, 2);
    t += '\n';
    for (const float v : {h.pitch, h.roll, h.heading}) append_fixed(t, v, 10, 2);
    t += '\n';
    (h.angle1 > 0.0f ? d.fore : d.aft).write(t);
}

// Reads rays until one passes: read, the flight-level screens, the dump.  False when the
// data ended.
bool read_step(ReaderState& s) {
    fp::ReadtapeRay& r = *s.ray;
    radar_input::rayheader& h = s.rays->ray;
    const fp::params& par = s.records.par;
    for (;;) {
        const fp::RayStatus status = read_ray(s);
        if (status == fp::RayStatus::read_error) return false;
        if (std::fabs(par.VREF) > 100.0f) {
            r.vel.fill(fp::kVelocityFill);
            list_print(s.io.out, "V0,WD,WS = ", par.VREF, s.records.area.WD, s.records.area.WS);
        }
        h.wd = 0.0f;
        h.ws = 0.0f;
        h.ucom = 0.0f;
        h.vcom = 0.0f;
        dump_ray(s);
        if (std::fabs(h.vws) > 100.0f) {
            h.vws = 0.0f;
            list_print(s.io.out, "WD,WS,UCOM,VCOM,VWS = ", h.wd, h.ws, h.ucom, h.vcom, h.vws);
            format_print(s.io.out, "(3I2,1X,2F10.2)",
                         {h.ihr, h.imin, h.isec, h.angle1, r.rotation_plus_roll});
        }
        const int nbins = s.rays->tape.nbins;
        if (status != fp::RayStatus::good || nbins != s.rays->tape.nbins_ta || nbins < 1) continue;
        return true;
    }
}

enum class Checked { skip, before_window, in_window };

// The checks of a ray that passed the read step, in order.
Checked check_ray(ReaderState& s, SweepOut& o) {
    fp::ReadtapeRay& r = *s.ray;
    radar_input::rayheader& h = s.rays->ray;
    radar_input::tapeheader& tape = s.rays->tape;
    const fp::params& par = s.records.par;
    const fp::area1& area = s.records.area;
    const int nbins = clamp_gates(tape.nbins);

    s.nbinsmax = std::max(s.nbinsmax, nbins);
    const int ibst = clamp_gates(par.IBST[0]);
    std::fill_n(s.rdtaiin.begin(), ibst, kUnusableRange);
    for (int i = ibst + 1; i <= nbins; ++i) s.rdtaiin[col(i)] = tape.ranges_ta[col(i)];

    screen_ray(h, tape, par.TRACK, r, s.io.out);
    o.sweep_number = h.isweep_ta;

    if (r.time > area.tend) {
        list_print(s.io.out, "time,etime,ntimer = ", r.time, area.tend, s.late.count());
    }
    if (s.late.skip(r.time, area.tend)) return Checked::skip;
    o.current_time = r.time;
    if (r.time < area.tbeg) {
        const auto second = static_cast<std::int64_t>(r.time);
        if (second > s.itimecheck) {
            list_print(s.io.out, "TIME,STIME = ", r.time, area.tbeg);
            s.itimecheck = second;
        }
        return Checked::before_window;
    }
    return Checked::in_window;
}

// Ray storage: the ray becomes ray nrays + 1 of the sweep, with its own gate heights and
// first-guess radial velocity.
void store_ray(ReaderState& s, SweepBuffers& b, SweepOut& o) {
    fp::ReadtapeRay& r = *s.ray;
    const fp::params& par = s.records.par;
    radar_input::rayheader& h = s.rays->ray;
    const std::size_t k = s.store_position(b, o);
    o.wind_direction[k] = h.wd;
    o.wind_speed[k] = h.ws;
    o.vertical_wind[k] = h.vws;
    s.trackstore[k] = par.TRACK;
    s.headstore[k] = h.heading;
    if (par.ROTATION > 91.0f && par.ROTATION < 269.0f) {
        trim_surface(h, s.rays->tape, s.settings.build.beam_width, par.IBST[0], r.vel, r.dbz, true,
                     s.io.out);
    }
    const int ibst = clamp_gates(par.IBST[0]);
    std::fill_n(r.vel.begin(), ibst, fp::kVelocityFill);
    std::fill_n(r.dbz.begin(), ibst, fp::kNoEcho);
    std::fill_n(h.ray_width.begin(), ibst, fp::kVelocityFill);
    store_gates(s, b, o.nrays, r.vel, r.dbz, h.ray_width);
}

// "lastsweep.txt" and the sweep end time.
void report_sweep_end(ReaderState& s) {
    const radar_input::HourMinSec t = radar_input::ctme1(s.ray->time);
    std::tm now{};
    if (s.settings.clock) {
        now = s.settings.clock();
    } else {
        const std::time_t clock = std::time(nullptr);
        localtime_r(&clock, &now);
    }
    const std::vector<std::string> lines =
        progress_lines(s.ray->time, s.settings.wavenumber_pass, now);
    fp::write_progress_file(lines);
    list_print(s.io.out, "SWEEP END TIME IS ");
    format_print(s.io.out, "(3I2)", {t.hours, t.minutes, t.seconds});
    s.io.out << lines[2] << '\n';
}

// The ray that ended the sweep, kept for the next call (its surface trimmed when it
// points down).
void carry_ray(ReaderState& s) {
    const fp::ReadtapeRay& r = *s.ray;
    const fp::params& par = s.records.par;
    const radar_input::rayheader& h = s.rays->ray;
    fp::CarriedRay c = fp::carry_ray(r, par, h);
    const int ibst = clamp_gates(par.IBST[0]);
    c.vel = r.vel;
    c.dbz = r.dbz;
    s.carried_width = h.ray_width;
    std::fill_n(c.vel.begin(), ibst, fp::kVelocityFill);
    std::fill_n(c.dbz.begin(), ibst, fp::kNoEcho);
    if (par.ROTATION > 91.0f && par.ROTATION < 269.0f) {
        trim_surface(h, s.rays->tape, s.settings.build.beam_width, par.IBST[0], c.vel, c.dbz, false,
                     s.io.out);
    }
    s.carried = c;
}

enum class LoopEnd { sweep_ended, data_ended };

LoopEnd ray_loop(ReaderState& s, SweepBuffers& b, SweepOut& o) {
    s.itimecheck = 0;
    for (;;) {
        if (!read_step(s)) return LoopEnd::data_ended;
        const Checked checked = check_ray(s, o);
        if (checked == Checked::skip || checked == Checked::before_window) continue;
        s.reached_window = true;

        const radar_input::rayheader& h = s.rays->ray;
        const fp::Phase phase = s.detection.phase;
        const fp::Boundary boundary =
            s.detection.next(h.angle1, h.isweep_ta, s.job.antenna_type, o.nrays, kMaxRays);
        switch (boundary) {
            case fp::Boundary::pass_over:
                if (phase == fp::Phase::waiting) {
                    list_print(s.io.out, "ISWEEP 1 NTASWEEP = ", h.isweep_ta);
                }
                continue;
            case fp::Boundary::first_sweep:
                // The first ray of the first full sweep is not stored either.
                list_print(s.io.out, "ibst(1) = ", s.records.par.IBST[0]);
                list_print(s.io.out, "setting isweepset to 2");
                continue;
            case fp::Boundary::close:
                if (o.nrays == kMaxRays) list_print(s.io.out, "SPECIAL END TO SWEEP");
                report_sweep_end(s);
                carry_ray(s);
                return LoopEnd::sweep_ended;
            case fp::Boundary::store:
                break;
        }
        store_ray(s, b, o);
    }
}

}  // namespace

std::vector<std::string> progress_lines(float time, std::int32_t wavenumber_pass,
                                        const std::tm& now) {
    const radar_input::HourMinSec t = radar_input::ctme1(time);
    return {wavenumber_pass == 0 ? " wavenumber 0 pass" : " wavenumber 1 pass",
            fortran::format("('PROCESSING COMPLETED ON SWEEP ENDING AT ',3I2.2)",
                            {t.hours, t.minutes, t.seconds}),
            fp::processor_time_line(now)};
}

// ---- the reader --------------------------------------------------------------------------

const ReaderBuild* ring_build(std::string_view program) {
    struct Name {
        std::string_view program;
        const ReaderBuild* build;
    };
    static constexpr Name kNames[] = {
        {"ring_gridder24_p3", &kRingP3},          {"ring_gridder13_p3", &kRingP3},
        {"ring_gridder24_p3_wide", &kRingP3Wide}, {"ring_gridder13_p3_wide", &kRingP3Wide},
        {"ring_gridder24", &kRingPlain},          {"ring_gridder13", &kRingPlain},
        {"ring_gridder24_wide", &kRingPlainWide}, {"ring_gridder13_wide", &kRingPlainWide},
    };
    for (const Name& n : kNames) {
        if (n.program == program) return n.build;
    }
    return nullptr;
}

SweepBuffers::SweepBuffers() : StormSweepBuffers(fp::kVelocityFill) {}

SweepOut::SweepOut()
    : sweep_ranges(kMaxBins, kUnusableRange),
      wind_speed(kMaxRays, kWindFill),
      wind_direction(kMaxRays, kWindFill),
      vertical_wind(kMaxRays, kWindFill) {}

ReaderState::ReaderState(const SweepinSettings& s, fp::FirstPassRecords& r, Io& i)
    : StormReaderState(r, i, "ring"),
      settings(s),
      trackstore(kMaxRays),
      headstore(kMaxRays) {}

std::unique_ptr<fp::StormReaderState<SweepBuffers, SweepOut>> make_reader_state(
    const SweepinSettings& settings, fp::FirstPassRecords& records, Io& io) {
    return std::make_unique<ReaderState>(settings, records, io);
}

namespace {

void hand_over(ReaderState& s, SweepBuffers& b, SweepOut& o) {
    // The last two rays are dropped; the gate count of the sweep is the largest read.
    o.nrays = std::max(o.nrays - 2, 0);
    list_print(s.io.out, "I GOT HERE AND NUM_RAYS = ", o.nrays);
    s.rays->tape.nbins = s.nbinsmax;
    std::copy(s.rdtaiin.begin(), s.rdtaiin.end(), o.sweep_ranges.begin());

    SweepEditInputs in;
    in.rays = o.nrays;
    in.nbins = s.nbinsmax;
    in.altitude_km = s.ray->altitude / 1000.0f;
    in.vnyq = s.rays->tape.vnyq_ta;
    in.INOB = s.records.par.INOB[0];
    in.uses_guess = s.uses_guess();
    in.ranges = s.rdtaiin;
    in.tape_ranges = s.rays->tape.ranges_ta;
    s.rotation.resize(kMaxRays);
    for (std::size_t k = 0; k < s.rotation.size(); ++k) s.rotation[k] = o.azel[k][0];
    in.rotation = s.rotation;
    in.raw_tilt = o.raytilt;
    in.raw_rotation = s.raw_rotation;
    in.heading = s.headstore;
    in.track = s.trackstore;
    in.vref = s.ray_vref;
    in.vws = o.vertical_wind;
    in.zrsweep = &s.arrays->zrsweep;
    std::ostringstream& changes = s.dumps->changes;
    changes.str(std::string());
    edit_sweep(s.settings.build, in, b, o, s.arrays->edit, changes, s.io.out);
    if (changes.tellp() > 0) s.dumps->right_changes.write(changes.view());
}

}  // namespace

void ReaderState::locate(SweepBuffers& b, int column, const fp::RayPosition& where,
                         std::span<const float> velocity) {
    locate_ray(*this, b, column, where, velocity);
}

// The ray that ended the previous sweep: its wind, track, heading, gates and time, before
// it is located (its own gate heights and first-guess radial velocity in column 1).
void ReaderState::keep_carried(const fp::CarriedRay& c, SweepBuffers& b, SweepOut& o) {
    o.vertical_wind[0] = c.vws;
    trackstore[0] = c.track;
    headstore[0] = c.heading;
    store_gates(*this, b, 1, c.vel, c.dbz, carried_width);
    o.current_time = c.time;
}

void ReaderState::read_sweep(SweepBuffers& b, SweepOut& o) {
    ReaderState& s = *this;
    start_call(s, b, o);
    if (!s.set_up) {
        s.spent = true;
        s.dumps = std::make_unique<RayDumps>();
        set_up_reader(s);
        s.arrays = std::make_unique<SweepArrays>();
        s.spent = false;
        s.set_up = true;
        o.day_offset = s.day_offset;
    } else if (s.carried) {
        s.restore_carried(b, o);
    }

    if (ray_loop(s, b, o) == LoopEnd::data_ended) s.data_ran_out();
    hand_over(s, b, o);
}

std::vector<OutputFile*> ReaderState::outputs() {
    if (!dumps) return {};
    return {&dumps->aft, &dumps->fore, &dumps->right_changes};
}

}  // namespace eyewall::first_pass::ring
