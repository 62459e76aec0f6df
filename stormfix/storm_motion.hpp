// The storm motion from the previous run's centre: "stm_centers.dat" keeps the latest
// centre (time and position) from one run of the centre finder to the next.  Each run
// reads the last centre in it, turns the displacement since then into a motion, and
// leaves the file holding the current centre only.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "stormfix/centre_outputs.hpp"
#include "stormfix/leg_estimate.hpp"

namespace eyewall::stormfix {

struct PreviousCentre {
    int ih = 0, im = 0, is = 0;  // clock time of the centre
    float lat = 0;
    float lon = 0;
};

// What "stm_centers.dat" held: whether it exists, and its last readable centre.  Lines are
// read token by token (time hhmmss, latitude, longitude); a line that cannot be read, or
// one with a negative hour, ends the reading, and the line before it is the last centre.
struct CentreFile {
    bool exists = false;
    std::optional<PreviousCentre> last;
};
// An interrupted commit of a run's files in the file's folder is completed first: the
// centre a killed run decided is the previous one, not the one its set replaces.
CentreFile read_centre_file(const std::filesystem::path& path);

// The motion from the previous centre to the current one: (1000 dx / dt, 1000 dy / dt)
// with dx, dy in km at the current centre's scale factors and dt the difference of the
// two clock times, s.  No motion (-999.9) when dt is not positive.
StormMotion motion_since(const PreviousCentre& previous, const WindCentre& current,
                         std::ostream& out);

// The whole step: reads "stm_centers.dat" (none, or none readable: no motion), computes
// the motion, rewrites the file with the current centre only (all or none), and prints
// its progress lines.  Returns the motion.
StormMotion update_storm_motion(const std::filesystem::path& path, const WindCentre& current,
                                std::ostream& out);
// The same with the file's contents read before (read_centre_file of path).
StormMotion update_storm_motion(const CentreFile& previous, const std::filesystem::path& path,
                                const WindCentre& current, std::ostream& out);

}  // namespace eyewall::stormfix
