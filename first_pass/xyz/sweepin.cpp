// The sweep reader's calls: the work at the start of every call, the ray loop that
// assembles a sweep in the caller's buffers, and the sweep-end test.  The first call's
// set-up is in sweepin_setup.cpp, the work on the finished sweep in sweep_edit.cpp.
#include "first_pass/xyz/sweepin.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "first_pass/common/first_guess.hpp"
#include "first_pass/common/gate_location.hpp"
#include "first_pass/common/ground.hpp"
#include "first_pass/xyz/ray_screen.hpp"
#include "first_pass/xyz/sweep_edit.hpp"
#include "first_pass/xyz/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/ram_file.hpp"

namespace eyewall::first_pass::xyz {

namespace fp = eyewall::first_pass;
using fortran::list_print;

SweepBuffers::SweepBuffers()
    : vrswp(kMaxBins, kMaxRays, fp::kVelocityFill),
      refswp(kMaxBins, kMaxRays, fp::kNoEcho),
      vrrad(kMaxBins, kMaxRays, fp::kVelocityFill),
      vnyq(kMaxBins, kMaxRays),
      sweepsave(kMaxBins, kMaxRays, fp::kVelocityFill),
      jindex(kMaxBins, kMaxRays),
      jiindex(kMaxBins, kMaxRays) {}

SweepOut::SweepOut()
    : gaterange(kMaxBins, 1000.0f), iuse(kMaxRays), rayheading(kMaxRays), raytrack(kMaxRays) {}

Sweepin::State::State(const SweepinSettings& s, fp::FirstPassRecords& r, Io& i)
    : settings(s),
      records(r),
      io(i),
      lpr(&i.err),
      ray_vws(kMaxRays, -999.9f),
      ray_vref(kMaxRays, 0.0f),
      ray_raw_rotation(kMaxRays, 0.0f),
      gx(kMaxBins),
      gy(kMaxBins),
      gz(kMaxBins),
      g_vrrad(kMaxBins),
      g_distance(kMaxBins) {
    gate_ranges.fill(1000.0f);
}

namespace {

constexpr float kDegToRad = 0.017453292f;

void check_call(const Sweepin::State& s, const SweepBuffers& b, const SweepOut& o) {
    auto full = [](const Sweep& w) { return w.gate_dim() == kMaxBins && w.ray_dim() == kMaxRays; };
    auto full_i = [](const IntSweep& w) {
        return w.gate_dim() == kMaxBins && w.ray_dim() == kMaxRays;
    };
    const auto rays = static_cast<std::size_t>(kMaxRays);
    if (!full(b.vrswp) || !full(b.refswp) || !full(b.vrrad) || !full(b.vnyq) ||
        !full(b.sweepsave) || !full_i(b.jindex) || !full_i(b.jiindex) ||
        o.gaterange.size() != static_cast<std::size_t>(kMaxBins) || o.azel.size() != rays ||
        o.rayaz.size() != rays || o.rayel.size() != rays || o.raytime.size() != rays ||
        o.raylat.size() != rays || o.raylon.size() != rays || o.rayalt.size() != rays ||
        o.raytilt.size() != rays || o.iuse.size() != rays || o.rayheading.size() != rays ||
        o.raytrack.size() != rays) {
        throw InputError("sweepin: the sweep buffers and lists must hold 2048 gates by 800 rays");
    }
    if (s.settings.IGUESS == 1) {
        const auto& g = s.settings.grid;
        const fp::GuessFields* f = s.settings.guess;
        if (f == nullptr || f->imax != g.IMAX || f->jmax != g.JMAX || f->kmax != g.KMAX) {
            throw InputError("sweepin: the first guess must be given on the job grid");
        }
    }
}

fp::StormMotion motion_of(const Sweepin::State& s) {
    return {s.ustorm, s.vstorm, s.center_time};
}

// Gate positions (grid origin) and the first-guess radial velocity of one ray into the
// reader's one-ray arrays.  The gate heights do not depend on the origin, so the
// positions relative to the aircraft that the editing needs are the heights found here.
void locate_ray(Sweepin::State& s, float time, float lat, float lon, float alt, float az, float el,
                float raw_tilt, int gates) {
    gates = std::clamp(gates, 0, kMaxBins);
    const fp::RayPosition pos{time, lat, lon, alt, el, az};
    const fp::AnalysisOrigin origin{s.settings.OLAT, s.settings.OLON};
    fp::vrlocater(pos, origin, motion_of(s), s.gate_ranges, s.gx, s.gy, s.gz, gates);
    const auto n = static_cast<std::size_t>(gates);
    if (s.settings.IGUESS == 1) {
        if (!s.guess_nodes) s.guess_nodes.emplace(s.settings.grid, *s.settings.guess);
        s.guess_nodes->radial_velocity(s.gx, s.gy, s.gz, az, el, raw_tilt, gates, s.g_vrrad,
                                       s.g_distance);
    } else {
        std::fill_n(s.g_vrrad.begin(), n, fp::kVelocityFill);
        for (std::size_t g = 0; g < n; ++g) s.g_distance[g] = std::hypot(s.gx[g], s.gy[g]);
    }
    // Beyond the gates located: -888.8, 0 and 0 (only the gates the last ray located
    // beyond these hold anything else).
    const auto from = static_cast<std::ptrdiff_t>(n);
    const auto to = static_cast<std::ptrdiff_t>(std::max(n, s.gates_in_ray_arrays));
    std::fill(s.g_vrrad.begin() + from, s.g_vrrad.begin() + to, fp::kVelocityFill);
    std::fill(s.gz.begin() + from, s.gz.begin() + to, 0.0f);
    std::fill(s.g_distance.begin() + from, s.g_distance.begin() + to, 0.0f);
    s.gates_in_ray_arrays = n;
}

// Gates 1..gates of `column` from `ray`, the gates from there to `extent` (the most ever
// stored in any column) set to `fill`; beyond `extent` every column holds `fill` already.
void store_column(std::span<const float> ray, int gates, int& extent, float fill,
                  std::span<float> column) {
    const auto n = static_cast<std::size_t>(gates);
    std::copy_n(ray.begin(), n, column.begin());
    if (extent > gates) {
        std::fill(column.begin() + static_cast<std::ptrdiff_t>(n),
                  column.begin() + static_cast<std::ptrdiff_t>(extent), fill);
    }
    extent = std::max(extent, gates);
}

// Column `col` of the sweep receives the located ray (located as far as the gate count,
// the rest of the one-ray arrays -888.8, 0 and 0): first-guess velocities, heights,
// distances.  Only the gates in use are written: the sweep's work moves whole columns and
// writes nothing but those values beyond the gates stored.
void store_located(Sweepin::State& s, SweepBuffers& b, int col) {
    const int gates = std::clamp(s.rays->tape.nbins, 0, kMaxBins);
    store_column(s.g_vrrad, gates, b.gates_located, fp::kVelocityFill, b.vrrad.ray(col));
    int extent = s.gates_located;  // the same for heights and distances
    store_column(s.gz, gates, extent, 0.0f, s.arrays->gate_height.ray(col));
    store_column(s.g_distance, gates, s.gates_located, 0.0f, s.arrays->gate_distance.ray(col));
}

// Column `col` of vrswp and refswp from a ray of `gates` gates: 1..IBST missing, the rest
// copied.  Beyond its gates a ray holds only missing values (readtape's fills, the
// screen's and the surface trim's removals).
void store_gates(Sweepin::State& s, SweepBuffers& b, int col, int gates,
                 const radar_input::GateArray& vel, const radar_input::GateArray& dbz) {
    const int ibst = std::clamp(s.records.par.IBST[0], 0, kMaxBins);
    b.rays_stored = std::max(b.rays_stored, col);
    s.gates_stored = std::max(s.gates_stored, std::clamp(gates, 0, kMaxBins));
    auto v = b.vrswp.ray(col);
    auto z = b.refswp.ray(col);
    std::fill_n(v.begin(), ibst, fp::kVelocityFill);
    std::fill_n(z.begin(), ibst, fp::kNoEcho);
    std::copy(vel.begin() + ibst, vel.end(), v.begin() + ibst);
    std::copy(dbz.begin() + ibst, dbz.end(), z.begin() + ibst);
}

// ---- start of every call -------------------------------------------------------------

void start_call(Sweepin::State& s, SweepBuffers& b, SweepOut& o) {
    std::ostream& out = s.io.out;
    const auto& g = s.settings.grid;
    list_print(out, "IM HERE");
    s.dbz_radius_min = 100.0f;
    s.coarse = std::max(g.SX, g.SY);
    s.radius = std::max(std::fabs(g.XZ), std::fabs(g.YZ));
    list_print(out, s.radius);

    if (!s.set_up) {
        s.edit.averaging = 8;
        s.edit.altitude_reference = 13.0f;
        s.files.gate10_range = -1.0f;
        s.flight_checked = false;
        s.scan_warning_armed = true;
        s.job.IFRANCE = 0;
    }

    s.ustorm = s.settings.IGUESS == 1 ? s.settings.ustorm : 0.0f;
    s.vstorm = s.settings.IGUESS == 1 ? s.settings.vstorm : 0.0f;
    s.center_time = s.settings.TCENTER + s.day_offset;

    std::fill(s.ray_vws.begin(), s.ray_vws.end(), -999.9f);
    o.nrays = 0;
    // The columns written since they were last cleared: every column the ray loop stores
    // is written whole, so only those it leaves are cleared, when it ends.
    s.rays_to_clear = std::max(s.rays_to_clear, b.rays_stored);
    b.rays_stored = 0;
    s.gates_stored = 0;
    s.largest_gates = 0;
    s.edit.spacing_bad = false;
    if (!s.set_up) s.gate_ranges.fill(1000.0f);
    // The reader never marks ray 1; it starts unused.
    o.iuse[0] = 0;
}

// Ray 1 of a later sweep: the ray that ended the previous one.
void restore_saved_ray(Sweepin::State& s, SweepBuffers& b, SweepOut& o) {
    const fp::CarriedRay& r = *s.saved;
    o.nrays = 1;
    fp::restore_carried_ray(r, o);
    s.ray_raw_rotation[0] = r.raw_rotation;
    s.ray_vref[0] = r.VREF;
    s.ray_vws[0] = r.vws;
    o.raytrack[0] = r.track;
    o.rayheading[0] = r.heading;
    store_gates(s, b, 1, s.saved_gates, r.vel, r.dbz);
    s.rays->ray.angle1 = r.raw_tilt;
    // The current gate count is the previous sweep's largest.
    locate_ray(s, r.time, r.latitude, r.longitude, r.altitude, r.azimuth, r.elevation, r.raw_tilt,
               s.rays->tape.nbins);
    store_located(s, b, 1);
    if (s.settings.IGUESS != 1) s.center_time = r.time;
}

// ---- the ray loop ---------------------------------------------------------------------

// Steps 1 to 9 on the ray just read: false when the ray is passed over.
bool screen_ray(Sweepin::State& s) {
    fp::params& par = s.records.par;
    radar_input::rayheader& hdr = s.rays->ray;
    radar_input::tapeheader& tape = s.rays->tape;
    fp::ReadtapeRay& r = *s.ray;

    // 1. Impossible rays.
    if (s.records.area.iraystat == fp::kRayEmpty || tape.nbins <= 0 ||
        out_of_reach({r.time, r.latitude, r.longitude, r.altitude}, s.settings.OLAT,
                     s.settings.OLON)) {
        return false;
    }
    const int nbins = std::min(tape.nbins, kMaxBins);
    s.largest_gates = std::max(s.largest_gates, nbins);

    // 2. A flight-level wind along the beam beyond 100 m/s.
    if (std::fabs(par.VREF) > 100.0f) r.vel.fill(fp::kVelocityFill);

    // 3. A range table that runs backwards is unusable from there on.  The table changes
    // only with the file: a table edited once, or one that never runs backwards, is left
    // as it is, so it is looked at whole before the gate-by-gate edit.
    const auto& ranges = tape.ranges_ta;
    bool backwards = false;
    for (int k = 1; k < kMaxBins; ++k) backwards |= ranges[k] < ranges[k - 1];
    if (backwards) {
        for (int k = 1; k < kMaxBins; ++k) {
            if (tape.ranges_ta[k] < tape.ranges_ta[k - 1]) tape.ranges_ta[k] = 1000.0f;
        }
    }

    // 4. Beyond the ray's gates.
    std::fill(r.dbz.begin() + nbins, r.dbz.end(), fp::kNoEcho);
    std::fill(r.vel.begin() + nbins, r.vel.end(), fp::kVelocityFill);

    // 5. Range-normalised reflectivity (beyond the ray's gates there is no echo).
    for (int k = 0; k < nbins; ++k) {
        const float range = tape.ranges_ta[k];
        if (!(r.dbz[k] > fp::kNoEcho && range > 0.0f)) continue;
        const float normalised = r.dbz[k] - 10.0f * std::log10(range / 10.0f);
        s.dbz_radius_min = std::min(s.dbz_radius_min, normalised);
        if (normalised <= -100.0f) {
            r.vel[k] = fp::kVelocityRemoved;
            r.dbz[k] = fp::kVelocityRemoved;
            hdr.ray_vel[k] = fp::kVelocityRemoved;
            hdr.ray_dbz[k] = fp::kNoEcho;
        }
    }

    // 6. Track against the ground track.
    if (fp::track_off(par.TRACK, hdr.gse, hdr.gsn, 2.0f)) {
        r.vel.fill(fp::kVelocityFill);
        r.vel2.fill(fp::kVelocityFill);
        r.dbz.fill(fp::kNoEcho);
        r.dbz2.fill(fp::kNoEcho);
    }

    // 7. No heading, or no drift (heading and track compared on one 0-360 scale).
    if (heading_unusable(hdr.heading, par.TRACK)) return false;

    // 8. Attitude and reflectivity limits.
    const float raw_tilt = hdr.angle1;
    if (std::fabs(raw_tilt) < 0.001f || std::fabs(hdr.roll) > 5.0f) {
        r.vel.fill(fp::kVelocityRemoved);
        if (std::fabs(raw_tilt) < 0.001f) r.dbz.fill(fp::kVelocityRemoved);
    }
    if (std::fabs(hdr.vgs) > 15.0f) std::fill_n(r.vel.begin(), nbins, fp::kVelocityRemoved);
    for (int k = 0; k < nbins; ++k) {  // beyond the ray's gates no reflectivity is above 0
        if (r.dbz[k] > 60.0f) {
            r.dbz[k] = fp::kNoEcho;
            r.vel[k] = fp::kVelocityRemoved;
        }
    }

    // 9. Scan mode.
    if (hdr.IRCU == 6 || s.job.IFRANCE == 1) {
        s.scan_mode = 1;
    } else if (hdr.IRCU == 2) {
        s.scan_mode = 0;
        if (s.scan_warning_armed) {
            s.scan_warning_armed = false;
            list_print(s.io.out, "ANTENNA NOT IN FAST");
            list_print(s.io.out, "DO YOU WANT TO CONTINUE? IF SO TYPE go");
            s.scan_mode = 1;
        }
    } else {
        s.scan_mode = 1;
    }
    return true;
}

// Step 15: the selection mark of the most recently stored ray.
void mark_selection(Sweepin::State& s, SweepOut& o) {
    const fp::params& par = s.records.par;
    const float rot = par.ROTATION * kDegToRad;
    const float cos_t = std::cos(par.TILT * kDegToRad);
    const float a = s.ray->altitude / 1000.0f;
    const float cos_r = std::cos(rot);
    float reach = 1000.0f;
    if (cos_r > 0.0f) {
        reach = (20.0f - a) * std::tan(rot) * cos_t;
    } else if (cos_r < 0.0f) {
        reach = -(a * std::tan(rot) * cos_t);
    }
    if (o.nrays < 2) {
        s.reach_reference = reach;
    } else if (std::fabs(reach - s.reach_reference) >= s.coarse) {
        s.reach_reference = reach;
        o.iuse[static_cast<std::size_t>(o.nrays - 1)] = 1;
    } else {
        o.iuse[static_cast<std::size_t>(o.nrays - 1)] = 0;
    }
}

// Step 16's listing of the rays around the middle of a full sweep.
void list_mid_sweep(const Sweepin::State& s, const SweepOut& o) {
    const auto j = static_cast<std::size_t>(o.nrays - 1);
    const fp::ReadtapeRay& r = *s.ray;
    const float el = r.elevation * 3.14159f / 180.0f;
    const float az = r.azimuth * 3.14159f / 180.0f;
    list_print(s.io.out, o.nrays, s.ray_raw_rotation[j], o.raytilt[j], s.rays->ray.heading,
               s.records.par.TRACK, r.elevation, r.azimuth, std::cos(el) * std::cos(az),
               std::cos(el) * std::sin(az), std::sin(el));
}

enum class Boundary { pass_over, store, end };

// The sweep-end test.
Boundary sweep_boundary(Sweepin::State& s, int nrays) {
    const radar_input::rayheader& hdr = s.rays->ray;
    float indicator = 1.0f;
    if (std::fabs(hdr.angle1) > 0.1f) {
        indicator = hdr.angle1 * s.last_tilt;
        s.last_tilt = hdr.angle1;
    }
    if (s.job.IFRANCE != 1) indicator = hdr.isweep_ta == s.sweep_number ? 1.0f : -1.0f;

    switch (s.first_sweep) {
        case FirstSweep::first_ray:
            s.sweep_number = hdr.isweep_ta;
            s.first_sweep = FirstSweep::waiting;
            return Boundary::pass_over;
        case FirstSweep::waiting: {
            if (!(indicator < 0.0f)) return Boundary::pass_over;
            const int ibst = std::clamp(s.records.par.IBST[0], 0, kMaxBins);
            std::fill_n(s.gate_ranges.begin(), ibst, 1000.0f);
            std::copy(s.rays->tape.ranges_ta.begin() + ibst, s.rays->tape.ranges_ta.end(),
                      s.gate_ranges.begin() + ibst);
            s.sweep_number = hdr.isweep_ta;
            s.first_sweep = FirstSweep::collecting;
            return Boundary::store;
        }
        case FirstSweep::collecting:
            break;
    }
    return (indicator < 0.0f || nrays >= kMaxRays) ? Boundary::end : Boundary::store;
}

// Step 19: the ray becomes column nrays.
void store_ray(Sweepin::State& s, SweepBuffers& b, SweepOut& o) {
    const int col = o.nrays;
    const auto j = static_cast<std::size_t>(col - 1);
    const fp::params& par = s.records.par;
    const fp::ReadtapeRay& r = *s.ray;
    const radar_input::rayheader& hdr = s.rays->ray;
    o.azel[j] = KeyPair{par.ROTATION, par.TILT};
    o.raytilt[j] = hdr.angle1;
    s.ray_raw_rotation[j] = hdr.angle2;
    s.ray_vref[j] = par.VREF;
    o.raylat[j] = r.latitude;
    o.raylon[j] = r.longitude;
    o.rayalt[j] = r.altitude;
    o.rayaz[j] = r.azimuth;
    o.rayel[j] = r.elevation;
    o.raytrack[j] = par.TRACK;
    o.rayheading[j] = hdr.heading;
    s.ray_vws[j] = hdr.vws;
    o.raytime[j] = r.time;
    store_located(s, b, col);
    s.rays->tape.nbins = kMaxBins;
}

// Surface echo of the current ray up to `gates`: from one gate before the surface window
// to the end.  `at_sweep_end` selects the form used on the ray that ends a sweep.
void trim_surface(Sweepin::State& s, int gates, bool at_sweep_end) {
    const float rotation = s.records.par.ROTATION;
    if (!(rotation > 80.0f && rotation < 280.0f)) return;
    const fp::GroundResult ground =
        fp::find_ground(s.rays->ray, s.rays->tape, kDegToRad, 2.7f, s.records.par.IBST[0]);
    fp::ReadtapeRay& r = *s.ray;
    if (ground.ibeg >= 1) {
        if (at_sweep_end && ground.ibeg == 1) return;
        for (int g = std::max(ground.ibeg - 1, 1); g <= gates; ++g) {
            r.vel[static_cast<std::size_t>(g - 1)] = fp::kEchoRemoved;
            r.dbz[static_cast<std::size_t>(g - 1)] = fp::kEchoRemoved;
        }
    } else if (at_sweep_end || (rotation > 91.0f && rotation < 269.0f)) {
        list_print(s.io.out, "TRAKAZM, REMOVING RAY ", rotation);
    }
}

// Step 22: the position of one ray a minute.
void report_minute(Sweepin::State& s, const SweepOut& o) {
    const fp::ReadtapeRay& r = *s.ray;
    const auto second = static_cast<std::int64_t>(r.time);
    if (second % 60 != 0 || second == s.last_report_second) return;
    s.last_report_second = second;
    const radar_input::HourMinSec t = radar_input::ctme1(r.time);
    radar_input::rayheader& hdr = s.rays->ray;
    hdr.ihr = t.hours;
    hdr.imin = t.minutes;
    hdr.isec = t.seconds;
    (void)o;
    fortran::format_print(
        s.io.out, s.writing_format,
        std::initializer_list<fortran::Value>{t.hours, t.minutes, t.seconds, r.latitude,
                                              r.longitude, r.altitude, r.azimuth, r.elevation});
}

// The ray that ends a sweep: lastsweep.txt, the surface trim, and the save.
void end_sweep_with(Sweepin::State& s) {
    const radar_input::rayheader& hdr = s.rays->ray;
    s.sweep_number = hdr.isweep_ta;
    const fp::ReadtapeRay& r = *s.ray;
    write_progress(s, r.time);

    s.saved_gates = std::clamp(s.rays->tape.nbins, 0, kMaxBins);
    trim_surface(s, s.saved_gates, true);
    fp::CarriedRay saved = fp::carry_ray(r, s.records.par, hdr);
    saved.vel = r.vel;
    saved.dbz = r.dbz;
    const int ibst = std::clamp(s.records.par.IBST[0], 0, kMaxBins);
    std::fill_n(saved.vel.begin(), ibst, fp::kVelocityFill);
    std::fill_n(saved.dbz.begin(), ibst, fp::kNoEcho);
    s.saved = saved;
}

// Columns written by an earlier call and not by this one go back to -888.8 and -32.
void clear_unstored_columns(Sweepin::State& s, SweepBuffers& b) {
    for (int j = b.rays_stored + 1; j <= s.rays_to_clear; ++j) {
        std::ranges::fill(b.vrswp.ray(j), fp::kVelocityFill);
        std::ranges::fill(b.refswp.ray(j), fp::kNoEcho);
    }
    s.rays_to_clear = 0;
}

enum class LoopEnd { sweep_end, data_end };

LoopEnd ray_loop(Sweepin::State& s, SweepBuffers& b, SweepOut& o) {
    fp::area1& area = s.records.area;
    for (;;) {
        if (read_ray(s) == fp::RayStatus::read_error) {
            if (!s.reached_window) {
                start_time_not_found(s, static_cast<int>(radar_input::Rvp8Status::time_not_found),
                                     "no ray of the data reaches the sweep window");
            }
            report_end_of_data(s);
            return LoopEnd::data_end;
        }
        if (!screen_ray(s)) continue;
        fp::ReadtapeRay& r = *s.ray;
        if (s.late.skip(r.time, s.records.area.tend)) continue;

        // 12. Storm-relative position.
        write_position(s, r.time);
        if (s.settings.IGUESS != 1) s.center_time = r.time;

        // 13. Range resolution and averaging factor.
        note_gate_spacing(s, s.rays->tape.GTLN1);

        // 14. Before the window.
        if (r.time < area.tbeg) continue;
        if (!s.reached_window) create_outputs(s);
        s.reached_window = true;

        // 15 - 17. Selection mark, gate positions and the first guess.
        mark_selection(s, o);
        locate_ray(s, r.time, r.latitude, r.longitude, r.altitude, r.azimuth, r.elevation,
                   s.rays->ray.angle1, s.rays->tape.nbins);
        if (o.nrays >= 398 && o.nrays <= 400) list_mid_sweep(s, o);

        // 18. Sweep end.
        const Boundary boundary = sweep_boundary(s, o.nrays);
        if (boundary == Boundary::pass_over) continue;
        if (boundary == Boundary::end) {
            end_sweep_with(s);
            return LoopEnd::sweep_end;
        }

        // 19 - 22. Store the ray, trim its surface echo, copy its gates.
        ++o.nrays;
        const int gates = s.rays->tape.nbins;  // store_ray resets the gate count
        store_ray(s, b, o);
        trim_surface(s, kMaxBins, false);
        store_gates(s, b, o.nrays, gates, r.vel, r.dbz);
        report_minute(s, o);
    }
}

}  // namespace

Sweepin::Sweepin(const SweepinSettings& settings, fp::FirstPassRecords& records, Io& io)
    : state_(std::make_unique<State>(settings, records, io)) {}

Sweepin::~Sweepin() = default;

void Sweepin::finish() {
    state_->files.commit_all();
}

bool assemble_sweep(Sweepin::State& s, SweepBuffers& buffers, SweepOut& out) {
    start_call(s, buffers, out);
    if (s.set_up && s.saved) restore_saved_ray(s, buffers, out);
    if (!s.set_up) {
        set_up_reader(s);
        s.set_up = true;
    }
    const LoopEnd end = ray_loop(s, buffers, out);
    clear_unstored_columns(s, buffers);
    if (end == LoopEnd::data_end) s.data_ended = true;
    return end == LoopEnd::sweep_end;
}

SweepStatus Sweepin::sweepin(SweepBuffers& buffers, SweepOut& out) {
    State& s = *state_;
    check_call(s, buffers, out);
    if (s.data_ended) {
        out.nrays = 0;
        return SweepStatus::end_of_data;
    }
    const bool ended_by_ray = assemble_sweep(s, buffers, out);
    finish_sweep(s, buffers, out, ended_by_ray);
    out.day_offset = s.day_offset;
    return s.data_ended ? SweepStatus::end_of_data : SweepStatus::sweep;
}

}  // namespace eyewall::first_pass::xyz
