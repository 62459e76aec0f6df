/*
 * Reads namelist.so into SuperobSettings. The so_attribute reals go through a table of keys and
 * field pointers, and the so_time integers follow. Checks then turn values the binning cannot use
 * into InputError messages naming the file. The reals are checked for finiteness before so_time is
 * parsed. The bin-count check comes last because it divides by the widths checked just before it.
 */
#include "tools/superob/superob_settings.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_namelist.hpp"
#include "tools/superob/bin_grid.hpp"

namespace eyewall::tools::superob {

namespace {

// Upper bound on rings times the sectors of the narrowest ring.
constexpr int kMostCandidateBins = 10'000'000;

void require(bool ok, const std::string& path, const std::string& what) {
    if (!ok) throw InputError(path + ": " + what);
}

}  // namespace

SuperobSettings read_superob_settings(const std::string& path) {
    SuperobSettings s;
    fortran::NamelistReader in{std::filesystem::path(path)};
    // One table serves both the read and the finiteness check, so a key added here is checked as
    // well.
    const std::pair<std::string_view, float*> reals[] = {
        {"elevmax", &s.elevmax},         {"mindis", &s.mindis},
        {"maxdis", &s.maxdis},           {"ddis", &s.ddis},
        {"dazm", &s.dazm},               {"stdrv", &s.stdrv},
        {"threshold_r", &s.threshold_r}, {"threshold_a", &s.threshold_a},
        {"minrv", &s.minrv},             {"maxrv", &s.maxrv}};
    std::vector<fortran::NamelistItem> attributes;
    for (const auto& [key, value] : reals) attributes.push_back({key, value});
    in.read("so_attribute", attributes);
    // "NaN" and "Inf" read as numbers, but no limit or multiplier of them screens anything:
    // a NaN elevmax drops every gate, a NaN stdrv passes every bin, an Inf maxrv every speed.
    for (const auto& [key, value] : reals)
        require(std::isfinite(*value), path,
                std::string(key) + " is not a finite number (" + std::to_string(*value) + ")");
    in.read("so_time", {{"start_year", &s.start_year},
                        {"start_month", &s.start_month},
                        {"start_day", &s.start_day},
                        {"start_hour", &s.start_hour},
                        {"start_minute", &s.start_minute},
                        {"start_second", &s.start_second},
                        {"minutes", &s.minutes}});
    // Positive widths keep 360 / narrowest below finite.
    require(s.ddis > 0.0f, path, "ddis must be above 0 (the ring width, km)");
    require(s.dazm > 0.0f, path, "dazm must be above 0 (the outermost sector width, degrees)");
    require(s.threshold_a > 0.0f, path,
            "threshold_a must be above 0 (the innermost sector width, degrees)");
    // Zero minutes is accepted; only a negative count is refused.
    require(s.minutes >= 0, path, "minutes must not be negative");
    require(s.start_year >= 2000 && s.start_year <= 2099, path,
            "start_year " + std::to_string(s.start_year) + " outside 2000 to 2099");
    // Bins the program can hold: rings times the sectors of the narrowest ring.
    const double narrowest = std::min({s.threshold_a, s.dazm, 89.0f});
    // The product is taken in double, so a huge ring count cannot overflow an integer before the
    // comparison.
    const double candidates = static_cast<double>(ring_count(s)) * (360.0 / narrowest);
    require(candidates <= kMostCandidateBins, path,
            "mindis, maxdis, ddis, dazm and threshold_a give more than " +
                std::to_string(kMostCandidateBins) + " bins");
    return s;
}

}  // namespace eyewall::tools::superob
