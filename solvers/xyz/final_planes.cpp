/*
 * Writes the solver's final wind planes and, for levels 2 and 3, a u listing and a v listing in
 * knots. wrplneu checks the flight id when listings will follow, hands the planes to wrpln4, then
 * calls write_level_listings for each level. That routine builds one header from the level's speed
 * range, altitude and grid place, opens both files, writes the headers and rows, and commits them
 * at the end. listed_wind decides both the speed range and which values are listed rather than
 * -9999. knot_listing_names derives the same names without writing anything.
 */
#include "solvers/xyz/final_planes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"
#include "solvers/variational/flight_time.hpp"

namespace eyewall::xyz_solver {

using variational::check_flight_id;
using variational::FlightDate;
using variational::gettimes;
using variational::kBeginTime;
using variational::kCompositeTime;
using variational::kEndTime;
using variational::writetime;

namespace {

using analysis_files::kGridMissing;
using analysis_files::WindFields;

constexpr float kKnotsPerMs = 1.944f;
constexpr float kFeetPerKm = 3281.5415f;
constexpr float kKmPerDegree = 111.11111f;
constexpr float kMissingKnots = -9999.0f;

constexpr char kTitleU[] = "EAST-WEST COMPONENT IN KNOTS, WHERE I,J =1,1 IS SW CORNER   ";
constexpr char kTitleV[] = "NORTH-SOUTH COMPONENT IN KNOTS, WHERE I,J =1,1 IS SW CORNER ";
// Each title is 60 characters plus the terminator, the width the A60 title line writes.
static_assert(sizeof kTitleU == 61 && sizeof kTitleV == 61);

// The two components: unit 89 lists u, unit 88 lists v.
struct Component {
    // ilu and lufile appear only in the progress lines; the files are opened by name.
    std::int32_t ilu;
    std::int32_t lufile;
    char letter;
    const char* title;
};
// The order matters: write_level_listings writes u rows to files[0] and v rows to files[1].
constexpr Component kComponents[2] = {{1, 89, 'u', kTitleU}, {2, 88, 'v', kTitleV}};

// The grid's place on the earth for the listing headers.
struct ListingPlace {
    float dlat, dlon;              // resolution, degrees
    float corner_lat, corner_lon;  // south-west corner
};

ListingPlace listing_place(const KnotListingSetup& s) {
    // The longitude spacing is widened by 1 / cos(OLAT), so at 60 degrees a 2 km SX gives 0.036
    // degrees instead of 0.018.
    const float coslat = std::cos(s.OLAT * 3.14159f / 180.0f);
    ListingPlace p;
    p.dlat = s.SY / kKmPerDegree;
    p.dlon = s.SX / kKmPerDegree / coslat;
    // With OLAT 20, SY 2 and YZ 100, corner_lat = 20 - 99 / 111.111 = 19.109.
    p.corner_lat = s.OLAT - (s.YZ - 0.5f * s.SY) / kKmPerDegree;
    p.corner_lon = s.OLON - (s.XZ - 0.5f * s.SX) / kKmPerDegree / coslat;
    return p;
}

// The wind of a point is listed when both components are present, not calm, and the
// point passed the screening.
bool listed_wind(float u, float v, std::int32_t flag) {
    // A calm point, with u and v both exactly 0, is treated as missing, as is any point whose flag
    // is not 1.
    return u > kGridMissing && v > kGridMissing && !(u == 0.0f && v == 0.0f) && flag == 1;
}

// Rounded maximum and minimum speed in knots of the listed winds of level k; 0 and 9999
// when there are none.
struct SpeedRange {
    std::int32_t max = 0, min = 9999;
};

SpeedRange level_speed_range(const WindFields& f, std::span<const std::int32_t> flags,
                             std::int32_t k, float rho) {
    float smax = 0.0f, smin = 9999.0f;
    for (std::int32_t j = 1; j <= f.JMAX; ++j) {
        for (std::int32_t i = 1; i <= f.IMAX; ++i) {
            const std::size_t p = f.index(i, j, k);
            if (!listed_wind(f.u[p], f.v[p], flags[p])) continue;
            // The density weighting is divided out before conversion: density-weighted 6 and 8
            // with rho 0.5 give 20 m/s, which is 38.88 knots and rounds to 39.
            const float speed = std::sqrt(f.u[p] * f.u[p] + f.v[p] * f.v[p]) / rho * kKnotsPerMs;
            smax = std::max(smax, speed);
            smin = std::min(smin, speed);
        }
    }
    // lround rounds halves away from zero. The initial 0 and 9999 come back unchanged when no wind
    // is listed.
    return {static_cast<std::int32_t>(std::lround(smax)),
            static_cast<std::int32_t>(std::lround(smin))};
}

std::string listing_name(const KnotListingSetup& s, const FlightDate& d, std::int32_t n,
                         char letter) {
    // Storm 7 formats as the digits 0 and 7. The I1 level digit fits because n is 1 or 2 here.
    const std::string name =
        fortran::format("('AL',2I1,'_',I4,8I1,'_level',I1,A1,'.txt')",
                        {s.storm_number / 10, s.storm_number % 10, d.year, d.month_tens,
                         d.month_units, d.day_tens, d.day_units, d.hour_tens, d.hour_units,
                         d.minute_tens, d.minute_units, n, std::string(1, letter)});
    return fortran::trim_right(fortran::fixed_text(name, 80));
}

void write_line(OutputFile& file, const std::string& text) {
    file.write(text);
    file.write("\n");
}

// What the ten header lines of a level's listings show.
struct LevelHeader {
    std::int32_t feet;
    SpeedRange range;
    ListingPlace place;
};

void write_listing_header(OutputFile& file, const Component& c, const FlightDate& d,
                          const LevelHeader& h, const WindFields& f, const KnotListingSetup& s,
                          std::ostream& out) {
    const std::string storm_id =
        fortran::format("('AL',2I1,I4)", {s.storm_number / 10, s.storm_number % 10, d.year});
    // The id is 'AL', two digits and a four-digit year, exactly the eight characters that A8
    // writes.
    write_line(file, fortran::format("(A8)", {fortran::fixed_text(storm_id, 30)}));
    // The three time lines come between the id and the altitude, giving ten header lines in all.
    writetime(kBeginTime, file, s.flight_id, s.begin.hours, s.begin.minutes, out);
    writetime(kCompositeTime, file, s.flight_id, s.centre.hours, s.centre.minutes, out);
    writetime(kEndTime, file, s.flight_id, s.end.hours, s.end.minutes, out);
    write_line(file, fortran::format("(I4,' FEET ALTITUDE')", {h.feet}));
    write_line(file, fortran::format("(F6.3,X,F8.3,' SW CORNER')",
                                     {h.place.corner_lat, h.place.corner_lon}));
    write_line(file, fortran::format("(F8.6,X,F8.6,                                               "
                                     "' LATITUDE, LONGITUDE, RESOLUTION IN DEGREES')",
                                     {h.place.dlat, h.place.dlon}));
    write_line(file, fortran::format("(I2,X,I2,' IMAX,JMAX WHERE FILE IS READ AS ',         "
                                     "       '((WINDSPEED(I,J),I=1,IMAX),J=1,JMAX)')",
                                     {f.IMAX, f.JMAX}));
    write_line(file, fortran::format("(I3,X,I2,' MAX, MIN, WINDSPEED KNOTS')",
                                     {h.range.max, h.range.min}));
    write_line(file, fortran::format("(A60)", {std::string(c.title)}));
}

// The two listings of level k (n = k - 1 in their names): header lines, then unless IUV
// is 1 the knot rows, south first.
void write_level_listings(const WindFields& f, std::span<const std::int32_t> flags,
                          std::int32_t IUV, std::int32_t k, float z, float rho,
                          const KnotListingSetup& s, std::ostream& out) {
    // Altitude is truncated, not rounded: z = 1.5 km gives 4922.3 feet, written as 4922.
    const LevelHeader header{static_cast<std::int32_t>(z * kFeetPerKm),
                             level_speed_range(f, flags, k, rho), listing_place(s)};
    std::vector<OutputFile> files;
    files.reserve(2);
    for (const Component& c : kComponents) {
        fortran::list_print(out, "ilu,lufile = ", c.ilu, c.lufile);
        // gettimes runs once per component, so its lines appear twice on out.
        const FlightDate d = gettimes(s.flight_id, s.begin.hours, s.begin.minutes, out);
        const std::string name = listing_name(s, d, k - 1, c.letter);
        fortran::list_print(out, "about to open ", c.lufile, name);
        files.emplace_back(name);
        write_listing_header(files.back(), c, d, header, f, s, out);
    }
    if (IUV != 1) {
        // Eleven values go on each line, so a 25-point row becomes lines of 11, 11 and 3 values.
        const fortran::Format row_format("(11F7.1)");
        std::vector<fortran::Value> knots_u, knots_v;
        knots_u.reserve(static_cast<std::size_t>(f.IMAX));
        knots_v.reserve(static_cast<std::size_t>(f.IMAX));
        for (std::int32_t j = 1; j <= f.JMAX; ++j) {
            knots_u.clear();
            knots_v.clear();
            for (std::int32_t i = 1; i <= f.IMAX; ++i) {
                const std::size_t p = f.index(i, j, k);
                // Rows run from j = 1, the south edge by the titles. A point that is not listed
                // gets -9999.0 in both files.
                if (listed_wind(f.u[p], f.v[p], flags[p])) {
                    knots_u.emplace_back(kKnotsPerMs * (f.u[p] / rho));
                    knots_v.emplace_back(kKnotsPerMs * (f.v[p] / rho));
                } else {
                    knots_u.emplace_back(kMissingKnots);
                    knots_v.emplace_back(kMissingKnots);
                }
            }
            write_line(files[0], fortran::format(row_format, knots_u));
            write_line(files[1], fortran::format(row_format, knots_v));
        }
    }
    // Both listings are committed together, only after every row of both has been written.
    for (OutputFile& file : files) file.commit();
}

}  // namespace

std::vector<std::string> knot_listing_names(const KnotListingSetup& s, std::int32_t KMAX) {
    std::vector<std::string> names;
    try {
        check_flight_id(s.flight_id);
    } catch (const InputError&) {
        // An unusable flight id gives an empty list, matching wrplneu, which refuses it before
        // writing.
        return names;  // wrplneu refuses the flight id before it writes
    }
    // The lines from gettimes go to a discarded stream, so predicting the names prints nothing.
    std::ostringstream quiet;  // the date's own lines belong to the listings' step
    const FlightDate d = gettimes(s.flight_id, s.begin.hours, s.begin.minutes, quiet);
    // Levels run from 2 up to min(KMAX, 3): KMAX 1 gives no names, KMAX 2 gives two, and KMAX 3 or
    // more gives four.
    for (std::int32_t k = 2; k <= std::min<std::int32_t>(KMAX, 3); ++k)
        for (const Component& c : kComponents) names.push_back(listing_name(s, d, k - 1, c.letter));
    return names;
}

void wrplneu(RecordWriter& unit, const WindFields& fields, std::int32_t IUV, float z0, float dz,
             std::span<const std::int32_t> pointflag, const KnotListingSetup& listing,
             std::ostream& out) {
    // Everything the listings need is checked before the first record is written.
    if (fields.KMAX >= 2) check_flight_id(listing.flight_id);
    // The flight id is checked above only when KMAX >= 2 and listings follow, so a bad id throws
    // before wrpln4 writes any record.
    analysis_files::wrpln4(unit, fields, IUV, z0, dz, pointflag);
    for (std::int32_t k = 2; k <= std::min<std::int32_t>(fields.KMAX, 3); ++k) {
        // Level k sits at z0 + (k - 1) dz. With z0 0.5 and dz 1, level 2 is at 1.5 km.
        const float z = static_cast<float>(k - 1) * dz + z0;
        write_level_listings(fields, pointflag, IUV, k, z, analysis_files::level_density(z0, dz, k),
                             listing, out);
    }
}

}  // namespace eyewall::xyz_solver
