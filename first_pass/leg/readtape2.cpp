/*
 * Runs one ray through the shared readtape steps in a fixed order: start, read, angle correction,
 * delivery, then two raycor1 edits. After each of the four stages it prints the first velocity
 * array and waits for the operator through show_and_wait.
 */
#include "first_pass/leg/readtape2.hpp"

#include <string>

#include "first_pass/leg/track_files.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::leg {

namespace fp = eyewall::first_pass;

namespace {

// Prints the gates as one block before the "PAUSE n" line, so the operator sees the velocities the
// stage left behind.
void show_and_wait(const fp::ReadtapeRay& out, int stage, Io& io) {
    std::string text;
    append_gates_10f8_1(text, out.vel);
    io.out << text;
    fortran::list_print(io.out, "PAUSE " + std::to_string(stage));
    operator_pause(io);
}

}  // namespace

fp::RayStatus readtape2(fp::ReadtapeContext& ctx, fp::ReadtapeRay& out, std::int32_t tape_flag,
                        const fp::CorrectionSets& corrections, Io& io) {
    fp::params& par = ctx.records.par;
    fp::start_ray(ctx, out);
    show_and_wait(out, 1, io);

    // A failed read also records kRayReadError in the ray area, so code that looks at iraystat
    // sees the failure as well as the returned status.
    if (fp::read_ray_records(ctx, tape_flag) < 0) {
        ctx.records.area.iraystat = fp::kRayReadError;
        return fp::RayStatus::read_error;
    }
    show_and_wait(out, 2, io);

    fp::correct_ray_angles(ctx, out, corrections);
    fp::deliver_ray(ctx, out);
    show_and_wait(out, 3, io);

    // The second gate pair is edited with unfolding off and the first with it on, and the flag
    // stays 1 afterwards.
    par.IUNFOLDFLAG = 0;
    fortran::list_print(io.out, "MAX_ZAV_DIM = ", fp::kSweepGates);
    (void)fp::raycor1(out.vel2, out.dbz2, par, ctx.rays.ray, ctx.rays.tape, ctx.raycor, ctx.att);
    par.IUNFOLDFLAG = 1;
    (void)fp::raycor1(out.vel, out.dbz, par, ctx.rays.ray, ctx.rays.tape, ctx.raycor, ctx.att);
    show_and_wait(out, 4, io);
    return fp::RayStatus::good;
}

}  // namespace eyewall::first_pass::leg
