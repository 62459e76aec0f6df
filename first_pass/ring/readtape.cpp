#include "first_pass/ring/readtape.hpp"

#include <cmath>

#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace fp = eyewall::first_pass;

fp::RayStatus ring_readtape(fp::ReadtapeContext& ctx, fp::ReadtapeRay& out,
                            const fp::CorrectionSets& corrections) {
    fp::area1& area = ctx.records.area;
    const radar_input::tapeheader& tape = ctx.rays.tape;

    // Fill values; the next ray with 1 to 2048 gates.  Empty rays are read over; any other
    // failed read ends the attempt (the reader has nothing more to give).
    fp::start_ray(ctx, out);
    constexpr auto kEmpty = static_cast<std::int32_t>(radar_input::Rvp8Status::empty_ray);
    std::int32_t status = 0;
    for (;;) {
        status = fp::read_ray_records(ctx, 0);
        const bool usable = tape.nbins >= 1 && tape.nbins <= radar_input::kMaxGates;
        if (status == kEmpty || (status >= 0 && !usable)) continue;
        break;
    }
    if (status < 0) {
        area.iraystat = fp::kRayReadError;
        return fp::RayStatus::read_error;
    }
    // A ray without a usable Nyquist velocity cannot be folded: skipped like an empty ray.
    if (!(tape.vnyq_ta > 0.0f) || !std::isfinite(tape.vnyq_ta)) {
        fortran::list_print(ctx.out, "ray rejected: Nyquist velocity not positive", tape.vnyq_ta,
                            "time", ctx.rays.ray.raytime);
        area.iraystat = fp::kRayEmpty;
        return fp::RayStatus::empty;
    }

    // The correction set, the angles and the attitude correction; the beam's azimuth and
    // elevation (with the track of the uncorrected drift), the position and flight-level
    // wind; then the gates.
    fp::correct_ray_angles(ctx, out, corrections);
    fp::deliver_ray(ctx, out);
    (void)fp::raycor1(out.vel, out.dbz, ctx.records.par, ctx.rays.ray, tape, ctx.raycor, ctx.att);
    return fp::RayStatus::good;
}

}  // namespace eyewall::first_pass::ring
