// scan_divider_fr and scan_divider_orva: every data record of the edit file is a ray.  A
// ray opens a new sweep when
//   fr:    the previous ray's elevation was below 80 degrees and this one's is above 80;
//   orva:  the previous ray's elevation was above the one before it, and this one's lies
//          below the previous one's and above 80 (the elevation has just passed its peak);
//   both:  8 s or more have passed since the ray that opened the sweep (not in the first
//          sweep of the file, nor in a sweep whose first ray has the time 0).
// The beam of a written sweep comes from the flight track over the last sweeps: the sum of
// the cosines of the rays' azimuths from the track's direction is positive for the fore
// beam (digit 1), otherwise aft (0).
#include <cmath>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "tools/superob/sweep_splitter.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

constexpr float kSteepest = 80.0f;  // degrees
constexpr float kLongest = 8.0f;    // s
constexpr float kPi = 3.14159f;
constexpr float kKmPerDegree = 111.1f;
constexpr float kDegreesPerRadian = 57.295826f;

}  // namespace

void ElevationSplitter::split() {
    read_rays();
    if (sweeps_written_ == 0) report_nothing_written();
    // The sweep still open when the file ends has no boundary after it: its rays are not
    // written (the file may still be growing), and the count says how many.
    const int open_rays = sweep_.rays();
    io_.err << build_.program << ": " << open_rays
            << (open_rays == 1 ? " ray after the last sweep boundary was"
                               : " rays after the last sweep boundary were")
            << " not written\n";
}

void ElevationSplitter::read_rays() {
    const int gates = sweep_.gates();
    for (;;) {
        const RecordEnd end = in_.read_record(gates, rec_);
        if (end == RecordEnd::end_of_input) return;
        if (end == RecordEnd::truncated)
            return report_end_inside(rec_.first_line, "inside a data record");
        if (end == RecordEnd::interrupted) {
            in_.fail(in_.lines().line_number() + 1, "a line that does not fit the ray record of " +
                                                        std::to_string(kRayValues + gates) +
                                                        " fields from line " +
                                                        std::to_string(rec_.first_line));
        }
        const float t = record_time(rec_);
        add_ray(sweep_, rec_, t);
        ++rays_read_;
        const RayHead& ray = sweep_.head(sweep_.rays() - 1);
        const float elapsed = timerad1_ > 0.0f ? t - timerad1_ : 0.0f;
        if (opens_sweep(ray, elapsed)) close_sweep(sweep_.rays(), elapsed);
        // The opening ray is ray 0 now, and still the newest.
        const RayHead& newest = sweep_.head(sweep_.rays() - 1);
        elevation_before_ = previous_elevation_;
        previous_elevation_ = newest.elevation;
        previous_azimuth_ = newest.azimuth;
    }
}

bool ElevationSplitter::opens_sweep(const RayHead& ray, float elapsed) const {
    if (elapsed >= kLongest) return true;
    const float e = ray.elevation;
    if (build_.boundary == SweepBoundary::elevation_crossing) {
        return previous_elevation_ < kSteepest && e > kSteepest;
    }
    return previous_elevation_ > elevation_before_ && e < previous_elevation_ && e > kSteepest;
}

// Ray ray_count - 1 opens the next sweep; rays 0 .. ray_count - 2 close.
void ElevationSplitter::close_sweep(int ray_count, float elapsed) {
    const RayHead& opening = sweep_.head(ray_count - 1);
    if (build_.printout == Printout::scan_divider_fr) {
        const float azitest = std::cos((previous_azimuth_ - opening.azimuth) * kPi / 180.0f);
        list_print(io_.out, "ia,timerad1,timerad,timeraddiff = ", ray_count, timerad1_,
                   opening.time, elapsed);
        list_print(io_.out, "elv1,eev(ia),azi1,eazm,azitest = ", previous_elevation_,
                   opening.elevation, previous_azimuth_, opening.azimuth, azitest);
    }
    correct_date_once();
    const int closing = ray_count - 1;
    if (closing >= kFewestRays) {
        const int iwrite = track_beam(ray_count);
        const std::string name = stem(sweep_.head(0).time, iwrite);
        if (build_.printout == Printout::scan_divider_fr)
            list_print(io_.out, "before outfile print");
        list_print(io_.out, name);
        if (build_.printout == Printout::scan_divider_fr)
            list_print(io_.out, "after outfile print");
        write_sweep(sweep_, closing, name);
        ++sweeps_written_;
    } else {
        rays_in_short_sweeps_ += closing;
        ++short_sweeps_;
    }
    ++boundaries_;
    timerad1_ = opening.time;
    sweep_.keep_last();
}

// No sweep file came of the whole file: which rays were not written and why, and the run
// ends with status 1.
void ElevationSplitter::report_nothing_written() {
    const long open_rays = sweep_.rays();
    if (boundaries_ == 0) {
        const char* rule = build_.boundary == SweepBoundary::elevation_crossing
                               ? "the elevation never crossed 80 degrees upwards"
                               : "the elevation never passed a peak above 80 degrees";
        list_print(io_.out, "no sweep file written: " + std::string(rule) + ", so none of the " +
                                std::to_string(open_rays) +
                                " rays read ended a sweep, and the rays after the last sweep "
                                "boundary are never written");
    } else {
        list_print(io_.out, "no sweep file written: " + std::to_string(rays_read_) +
                                " rays not written, " + std::to_string(rays_in_short_sweeps_) +
                                " of them in " + std::to_string(short_sweeps_) +
                                (short_sweeps_ == 1 ? " sweep" : " sweeps") + " of fewer than " +
                                std::to_string(kFewestRays) + " rays and " +
                                std::to_string(open_rays) +
                                " after the last sweep boundary, which are never written");
    }
    throw FatalStop("no sweep file written");
}

// The beam digit of the closing sweep from the track of the queued positions.
int ElevationSplitter::track_beam(int ray_count) {
    const RayHead& first = sweep_.head(0);
    const RayHead& opening = sweep_.head(ray_count - 1);
    const Position closing_start{static_cast<float>(first.latitude),
                                 static_cast<float>(first.longitude)};
    const Position next_start{static_cast<float>(opening.latitude),
                              static_cast<float>(opening.longitude)};
    if (!track_filled_) {
        track_ = {closing_start, closing_start, next_start, next_start};
        track_filled_ = true;
    } else {
        track_ = {track_[1], track_[2], track_[3], next_start};
    }
    const Position& oldest = track_.front();
    const Position& newest = track_.back();
    const float lat1 = closing_start.latitude;
    const float dy = (newest.latitude - oldest.latitude) * kKmPerDegree;
    const float dx = static_cast<float>(
        static_cast<double>((newest.longitude - oldest.longitude) * kKmPerDegree) *
        std::cos(3.14159 * static_cast<double>(lat1) / 180.0));
    const float trackeazm = std::atan2(dy, dx) * kDegreesPerRadian;
    float sumazm = 0.0f;
    for (int k = 0; k < ray_count; ++k) {
        sumazm += std::cos((sweep_.head(k).azimuth - trackeazm) * kPi / 180.0f);
    }
    if (build_.printout == Printout::scan_divider_fr) {
        list_print(io_.out, "lat1,lat2 = ", oldest.latitude, newest.latitude);
        list_print(io_.out, "lon1,lon2 = ", oldest.longitude, newest.longitude);
        list_print(io_.out, "rlat,rlon = ", opening.latitude, opening.longitude);
        list_print(io_.out, dy, dx);
        list_print(io_.out, trackeazm);
        list_print(io_.out, "trackeazm,sumazm = ", trackeazm, sumazm);
    }
    return sumazm > 0.0f ? 1 : 0;
}

}  // namespace eyewall::tools::superob
