#include "first_pass/common/readtape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "first_pass/common/unfold.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/anglecor.hpp"

namespace eyewall::first_pass {

namespace {

constexpr float kRad = 0.01745329f;       // raycor1's degrees to radians
constexpr float kRadFine = 0.017453292f;  // convertangles' degrees to radians

// Gates whose velocity still lies outside the Nyquist interval after this many folds are
// not a velocity at all (infinite, or far beyond any radar's range).
constexpr int kMaxFolds = 1000;

// nint into a wide integer; a value that is not a number or is huge gives a gate far
// beyond every ray.
std::int64_t nint_gate(float x) {
    if (!std::isfinite(x) || std::fabs(x) > 1.0e9f) return std::numeric_limits<std::int32_t>::max();
    return std::llround(x);
}

float safe_asin(float s) {
    return std::asin(std::clamp(s, -1.0f, 1.0f));
}

// max that, like the compiler's intrinsic, ignores a first argument that is not a number.
float max_ignoring_nan(float a, float b) {
    return (std::isnan(a) || b > a) ? b : a;
}

// raycor1's surface gate g and last gate of a beam at height h (m): the beam's end where
// it does not look down.
struct SurfaceGates {
    std::int64_t g;
    std::int64_t last;
};

SurfaceGates surface_gates(const params& par, const radar_input::tapeheader& tape, float h,
                           float cos_th, float sin_th, float cos_ta, std::int32_t ibst) {
    const std::int32_t n = tape.nbins;
    std::int64_t g = n;
    std::int64_t last = n;
    if (cos_th < 0.0f) {
        // The beam is taken 0.0002893865 rad nearer the horizontal.
        const float rs = -h / ((0.99999994f * cos_th + 0.0002893865f * std::fabs(sin_th)) * cos_ta);
        g = nint_gate((rs - 1000.0f * tape.RDEL) / (1000.0f * tape.GTLN1));
        if (tape.ivar_ta != 0 && g > 256) {
            // Variable spacing: 256 gates at GTLN1, 128 at twice it, the rest at four times.
            g = g <= 512 ? (g - 255) / 2 + 256 : (g - 509) / 4 + 384;
        }
        last = g - ibst - 1;
    }
    last = std::min<std::int64_t>(last, par.MAXBINS);
    return {g, last};
}

// Folds v into the Nyquist interval; false (v left as it is then) when kMaxFolds folds do
// not bring it there.
bool fold_velocity(float& v, float vnyq_ta, float vnyq) {
    int folds = 0;
    while (std::fabs(v) > vnyq_ta) {
        if (v < -vnyq) v = v + 2.0f * vnyq;
        if (v > vnyq) v = v - 2.0f * vnyq;
        if (++folds > kMaxFolds) break;
    }
    return folds <= kMaxFolds;
}

}  // namespace

BeamDirection convertangles(float track, float rotation, float tilt) {
    const float th = rotation * kRadFine;
    const float ta = tilt * kRadFine;
    BeamDirection d;
    d.elevation = safe_asin(std::cos(ta) * std::cos(th)) / kRadFine;
    float az = std::atan2(std::sin(ta), std::cos(ta) * std::sin(th)) / kRadFine - track;
    if (az > 180.0f) az = az - 360.0f;
    if (az < -180.0f) az = az + 360.0f;
    d.azimuth = az;
    return d;
}

Raycor1Result raycor1(std::span<float> vel, std::span<float> dbz, params& par,
                      const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                      Raycor1State& state, const radar_input::intatt& att) {
    const std::int32_t n = tape.nbins;
    if (n < 0 || n > radar_input::kMaxGates || static_cast<std::size_t>(n) > vel.size() ||
        static_cast<std::size_t>(n) > dbz.size()) {
        return Raycor1Result::bad_gate_count;
    }
    const auto gates = static_cast<std::size_t>(n);
    if (!(tape.vnyq_ta > 0.0f) || !(par.VNYQ > 0.0f) || !std::isfinite(tape.vnyq_ta) ||
        !std::isfinite(par.VNYQ)) {
        std::fill_n(vel.begin(), gates, kVelocityRemoved);
        return Raycor1Result::bad_nyquist;
    }
    const std::int32_t ibst = par.ibst_of_antenna();

    // 1. Angles.
    const float th = par.ROTATION * kRad;
    const float ta = par.TILT * kRad;
    const float cos_th = std::cos(th);
    const float sin_th = std::sin(th);
    const float cos_ta = std::cos(ta);
    const float sin_ta = std::sin(ta);
    const float sin_e = cos_th * cos_ta;  // sine of the beam elevation

    // 2. Surface gate g and last gate L.
    const float h = ray.ralt;  // m
    const auto [g, last] = surface_gates(par, tape, h, cos_th, sin_th, cos_ta, ibst);

    // 3. Altitude gate.
    const std::int64_t alt_gate = nint_gate((h / 1000.0f - tape.RDEL) / tape.GTLN1);

    // 4. The aircraft's velocity along the beam.
    const float motion = par.IMOTION != 0 ? ray.gs * sin_ta + ray.vgs * sin_e : 0.0f;

    // 5. Calibration (the per-gate offsets of the calibration table are all zero).
    for (std::size_t k = 0; k < gates; ++k) {
        const float z = ray.ray_dbz[k];
        dbz[k] = z >= -31.5f ? z * par.DBZSLOPE + par.DBZCOR + 0.0f : z;
    }

    // 6. Intervening attenuation.
    if (par.IATTEN == 1) {
        radar_input::intervenatten1(att, dbz.first(gates),
                                    std::span<const float>(tape.ranges_ta).first(gates));
    }

    // 7. The width test, once on, stays on for the run.
    if (par.SWTHRESH > 0.0f && par.SWTHRESH <= 12.75f &&
        (static_cast<std::uint32_t>(ray.iflag) & radar_input::kFlagWidth) != 0) {
        state.swflag = 1;
    }

    // 8. Near-altitude threshold.
    float near_threshold = 20.0f * std::log10(h / 1000.0f) + 1.0f;

    // 9. Gate by gate.
    const std::int64_t cut = std::min<std::int64_t>(g, par.MAXBINS);
    for (std::size_t k = 0; k < gates; ++k) {
        const float r = tape.ranges_ta[k];
        const float v_in = ray.ray_vel[k];
        const float width = ray.ray_width[k];
        vel[k] = v_in;

        float t = par.NOISE;
        if (par.DBZRS > 0.0f && r >= par.DBZRS) t = par.NOISE + 20.0f * std::log10(r / par.DBZRS);
        near_threshold = max_ignoring_nan(near_threshold, t);

        if (v_in <= kReaderVelocityMissing) {
            if (width < 0.0f) dbz[k] = kNoEcho;
            continue;
        }
        const auto gate = static_cast<std::int64_t>(k) + 1;
        const bool removed = r < 0.0f || (par.ISURFCUT != 0 && gate > cut) ||
                             (state.swflag == 1 && width > par.SWTHRESH) || width < 0.0f ||
                             (state.swflag == 0 && par.INEARSFC != 0 &&
                              std::llabs((gate - 1) - alt_gate) <= 6 && dbz[k] < near_threshold) ||
                             dbz[k] < t;
        if (removed) {
            vel[k] = kVelocityRemoved;
            dbz[k] = kNoEcho;
            continue;
        }
        float v = v_in + motion;
        if (fold_velocity(v, tape.vnyq_ta, par.VNYQ)) {
            vel[k] = v;
        } else {
            vel[k] = kVelocityRemoved;
            dbz[k] = kNoEcho;
        }
    }

    // 10. Flight-level wind along the beam, positive away from the radar.
    par.TRACK = std::fmod(ray.heading + par.DRIFT + 360.0f, 360.0f);
    const float rel = (ray.wd - par.TRACK) * kRad;
    par.VREF =
        ray.vws * sin_e - ray.ws * (std::sin(rel) * sin_th * cos_ta + std::cos(rel) * sin_ta);

    // 11. Along-ray unfolding.
    if (par.IUNFOLDFLAG == 1 && last >= 1) {
        state.unfold_work.assign(radar_input::kMaxGates, kReaderVelocityMissing);
        unfld1(par.VREF, par.VNYQ, par.inob_of_antenna(), ibst,
               std::span<const float>(vel.data(), gates), state.unfold_work, n, state.unfold_good);
        std::copy_n(state.unfold_work.begin(),
                    std::min<std::size_t>(vel.size(), state.unfold_work.size()), vel.begin());
    }
    return Raycor1Result::edited;
}

void start_ray(ReadtapeContext& ctx, ReadtapeRay& out) {
    ctx.records.area.iraystat = kRayGood;
    out.vel.fill(kVelocityFill);
    out.vel2.fill(kVelocityFill);
    out.dbz.fill(kNoEcho);
    out.dbz2.fill(kNoEcho);
}

std::int32_t read_ray_records(ReadtapeContext& ctx, std::int32_t tape_flag) {
    const area1& area = ctx.records.area;
    if (tape_flag == 0) {
        radar_input::Rvp8Status st;
        while ((st = ctx.source.read_next(area.lunr, radar_input::kTailAntenna, ctx.rays)) ==
               radar_input::Rvp8Status::file_ended_early) {
            const std::string warning = radar_input::cut_warning(ctx.source.last_cut());
            fortran::list_print(ctx.out, warning);
            if (ctx.warnings != nullptr) *ctx.warnings << warning << '\n';
        }
        return static_cast<std::int32_t>(st);
    }
    // The tape entry point reads nothing and sets no status: take that as no ray.
    std::int32_t status = -1;
    radar_input::radartaperead(area.lunr, radar_input::kTailAntenna, 0.0f, 0.0f, status);
    if (status != 0) fortran::list_print(ctx.out, "returned from radartaperead ierr = ", status);
    return status;
}

void correct_ray_angles(ReadtapeContext& ctx, ReadtapeRay& out, const CorrectionSets& corrections) {
    params& par = ctx.records.par;
    radar_input::rayheader& ray = ctx.rays.ray;
    const radar_input::tapeheader& tape = ctx.rays.tape;

    // The correction set: fore when the tilt is 0 or more (or not a number).
    const std::size_t set = ray.angle1 < 0.0f ? 0 : 1;
    par.PCOR = corrections.pitch[set];
    par.DCOR = corrections.drift[set];
    par.RCOR = corrections.roll[set];
    par.AZMCOR = corrections.rotation[set];
    par.ELCOR = corrections.tilt[set];

    // Raw angles.
    ctx.records.area.iraystat = kRayGood;
    out.time = ray.raytime;
    par.ROTATION = ray.angle2;
    out.rotation_plus_roll = ray.angle2 + par.RCOR + ray.roll;
    par.TILT = ray.angle1;
    par.DRIFT = ray.drift;
    par.VNYQ = tape.vnyq_ta;
    par.TRACK = std::fmod(ray.heading + par.DRIFT + 360.0f, 360.0f);

    // Attitude correction; pitch and roll are corrected in the ray header.
    radar_input::anglecor(ray.pitch, par.DRIFT, ray.roll, par.ROTATION, par.TILT,
                          radar_input::kTailAntenna,
                          {par.PCOR, par.DCOR, par.RCOR, par.AZMCOR, par.ELCOR});
}

void deliver_ray(ReadtapeContext& ctx, ReadtapeRay& out) {
    const params& par = ctx.records.par;
    area1& area = ctx.records.area;
    radar_input::rayheader& ray = ctx.rays.ray;

    // Earth-relative beam angles.
    const BeamDirection beam = convertangles(par.TRACK, par.ROTATION, par.TILT);
    out.azimuth = beam.azimuth;
    out.elevation = beam.elevation;

    // Flight-level data from the ram file; its status is not looked at.
    if (area.iram == 'Y' && ctx.ram != nullptr) {
        radar_input::RamValues v;
        v.latitude = ray.rlat;
        v.longitude = ray.rlon;
        v.altitude = ray.ralt;
        v.wind_direction = ray.wd;
        v.wind_speed = ray.ws;
        v.u = ray.ucom;
        v.v = ray.vcom;
        v.w = ray.vws;
        v.vertical_ground_speed = ray.vgs;
        radar_input::readramfile(*ctx.ram, ray.raytime, v);
        ray.rlat = v.latitude;
        ray.rlon = v.longitude;
        ray.ralt = v.altitude;
        ray.wd = v.wind_direction;
        ray.ws = v.wind_speed;
        ray.ucom = v.u;
        ray.vcom = v.v;
        ray.vws = v.w;
        ray.vgs = v.vertical_ground_speed;
    }

    // Position and flight-level wind.
    out.latitude = ray.rlat;
    out.longitude = ray.rlon;
    out.altitude = ray.ralt;
    area.WD = ray.wd;
    area.WS = ray.ws;
}

RayStatus readtape(ReadtapeContext& ctx, ReadtapeRay& out, std::int32_t tape_flag,
                   const CorrectionSets& corrections) {
    params& par = ctx.records.par;
    area1& area = ctx.records.area;
    const radar_input::rayheader& ray = ctx.rays.ray;
    const radar_input::tapeheader& tape = ctx.rays.tape;

    // 1, 2. Fill values; the next ray.  A cut file is reported once and reading goes on
    // in the next one.  The copy's fill values are laid down only for a ray not edited:
    // an edited ray's copy is written whole below.
    area.iraystat = kRayGood;
    out.vel.fill(kVelocityFill);
    out.dbz.fill(kNoEcho);
    const std::int32_t status = read_ray_records(ctx, tape_flag);
    auto not_edited = [&](std::int32_t stat) {
        out.vel2.fill(kVelocityFill);
        out.dbz2.fill(kNoEcho);
        area.iraystat = stat;
        return RayStatus{stat};
    };

    // 3. Failed reads.
    if (status < 0) {
        return not_edited(status == static_cast<std::int32_t>(radar_input::Rvp8Status::empty_ray)
                              ? kRayEmpty
                              : kRayReadError);
    }
    // A ray without a usable Nyquist velocity cannot be folded: it is skipped like an
    // empty ray.
    if (!(tape.vnyq_ta > 0.0f) || !std::isfinite(tape.vnyq_ta)) {
        fortran::list_print(ctx.out, "ray rejected: Nyquist velocity not positive", tape.vnyq_ta,
                            "time", ray.raytime);
        return not_edited(kRayEmpty);
    }
    if (tape.nbins < 0 || tape.nbins > radar_input::kMaxGates) {
        fortran::list_print(ctx.out, "ray rejected: gate count out of range", tape.nbins, "time",
                            ray.raytime);
        return not_edited(kRayEmpty);
    }

    // 4 - 6. The correction set, the raw angles and the attitude correction.
    correct_ray_angles(ctx, out, corrections);

    // 7. Edit the ray; both pairs of gate arrays receive the same values.
    par.IUNFOLDFLAG = 0;
    raycor1(out.vel, out.dbz, par, ctx.rays.ray, tape, ctx.raycor, ctx.att);
    par.IUNFOLDFLAG = 0;
    out.vel2 = out.vel;
    out.dbz2 = out.dbz;

    // 8 - 10. Beam angles, ram-file data, position and flight-level wind.
    deliver_ray(ctx, out);
    return RayStatus::good;
}

}  // namespace eyewall::first_pass
