/*
 * Reads the previous storm centre from a centres file, works out the storm's motion from it to the
 * current wind centre, and rewrites the file with the current centre. read_centre_file keeps the
 * last good line before the first that does not parse, motion_since turns the change of latitude
 * and longitude into u and v, and update_storm_motion ties these together.
 */
#include "stormfix/storm_motion.hpp"

#include <cmath>
#include <ostream>
#include <string>
#include <system_error>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::stormfix {

using fortran::list_print;

namespace {

// One line "hhmmss lat lon"; nothing when it cannot be read or its hour is negative.
std::optional<PreviousCentre> parse_centre(const std::string& line) {
    std::int32_t time = 0;
    float lat = 0;
    float lon = 0;
    if (!fortran::read_list(line, {&time, &lat, &lon})) return std::nullopt;
    PreviousCentre c;
    // Example: 143025 gives ih 14, im 30, is 25.
    c.ih = time / 10000;
    c.im = (time - 10000 * c.ih) / 100;
    c.is = time - 10000 * c.ih - 100 * c.im;
    c.lat = lat;
    c.lon = lon;
    // Division truncates toward zero, so time -5 gives ih 0 and is -5 and passes; only times of
    // -10000 or below are refused.
    if (c.ih < 0) return std::nullopt;
    return c;
}

// A centre that reads but lies nowhere on the earth (not a number, an infinity, a latitude
// beyond the poles, a longitude beyond a full turn) would give a motion of no meaning: the
// line is refused.
void check_centre(const PreviousCentre& c, const fortran::LineReader& in) {
    const bool lat_ok = std::isfinite(c.lat) && std::fabs(c.lat) <= 90.0f;
    const bool lon_ok = std::isfinite(c.lon) && std::fabs(c.lon) <= 360.0f;
    if (lat_ok && lon_ok) return;
    throw InputError(in.where() + ": the centre's " + (lat_ok ? "longitude" : "latitude") +
                     " is not a position on the earth");
}

int clock_seconds(int h, int m, int s) {
    return 3600 * h + 60 * m + s;
}

}  // namespace

CentreFile read_centre_file(const std::filesystem::path& path) {
    complete_output_sets_before_reading(path.string());  // a killed run's centre decided
    CentreFile f;
    std::error_code ec;
    // An error while checking counts as no file rather than throwing.
    f.exists = std::filesystem::exists(path, ec);
    if (!f.exists) return f;
    fortran::LineReader in(path);
    std::string line;
    while (in.next(line)) {
        const std::optional<PreviousCentre> c = parse_centre(line);
        // The first unreadable line ends the reading, and the last good centre before it is kept;
        // a readable line off the earth throws instead.
        if (!c) break;
        check_centre(*c, in);
        f.last = c;
    }
    return f;
}

StormMotion motion_since(const PreviousCentre& p, const WindCentre& c, std::ostream& out) {
    // Clock times only: a previous centre at 23:50:00 and a current one at 00:10:00 give dt 600 -
    // 85800 = -85200, so no motion is found.
    const int dt =
        clock_seconds(c.hms.hours, c.hms.minutes, c.hms.seconds) - clock_seconds(p.ih, p.im, p.is);
    list_print(out, "Prev storm center at ", p.ih, p.im, p.is);
    list_print(out, "Prev lat and lon: ", p.lat, p.lon);
    StormMotion m;
    // m keeps its defaults.
    if (dt <= 0) {
        list_print(out, "no previous file");
        return m;
    }
    // Example: faclat 111 and a latitude change of 0.1 give dy 11.1; over dt 3600, v = 1000 × 11.1
    // / 3600 ≈ 3.08.
    const float dy = c.faclat * (c.lat - p.lat);
    const float dx = c.faclon * (c.lon - p.lon);
    const float seconds = static_cast<float>(dt);
    m.u = 1000.0f * dx / seconds;
    m.v = 1000.0f * dy / seconds;
    list_print(out, "rlat_min,rlon_min,prev_lat,prev_lon = ", c.lat, c.lon, p.lat, p.lon);
    list_print(out, "dx,dy,dt,faclat,faclon = ", dx, dy, dt, c.faclat, c.faclon);
    list_print(out, "u_storm,v_storm = ", m.u, m.v);
    return m;
}

StormMotion update_storm_motion(const std::filesystem::path& path, const WindCentre& current,
                                std::ostream& out) {
    // The file is read before the overload below rewrites it, so the previous centre is not lost.
    return update_storm_motion(read_centre_file(path), path, current, out);
}

StormMotion update_storm_motion(const CentreFile& file, const std::filesystem::path& path,
                                const WindCentre& current, std::ostream& out) {
    const std::string line = stm_centers_line(current.hms, current.lat, current.lon);
    StormMotion motion;
    if (file.exists) {
        if (file.last)
            motion = motion_since(*file.last, current, out);
        else
            list_print(out, "no previous file");
    }
    // The file is written whether or not a previous centre was found, holding only the current
    // centre's line.
    write_file_atomically(path.string(), line + '\n');
    out << line << '\n';
    if (file.exists) list_print(out, "I am pausing here");
    return motion;
}

}  // namespace eyewall::stormfix
