/*
 * Builds the inbound and outbound radius-height profiles of a storm grid along the flight track.
 * Each track point of leg 1 or 2 spreads weight onto its two nearest radial nodes and two nearest
 * azimuths, with inverse-distance weights summed per leg in Accumulators. normalise divides those
 * sums by their weights. It runs twice from the same sums: once in text units for LegTexts, which
 * writes the metric listing and the knot texts, and once density weighted for the returned
 * wind-file profiles. inorout runs these steps in order: track, heads, accumulation, files,
 * result.
 */
#include "solvers/leg/profiles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "analysis_files/track_layout.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"
#include "solvers/variational/flight_time.hpp"

namespace eyewall::leg_solver {

namespace {

using fortran::format;
using fortran::list_line;
using fortran::list_print;

// Factors from m/s to knots, and from the grid's radial and vertical units to nautical miles and
// feet, as the text heads use them.
constexpr float kTextMissing = -999.9f;
constexpr float kKnots = 1.944f;
constexpr float kNauticalMiles = 0.54f;
constexpr float kFeet = 3281.5415f;

float inverse_distance(float d) {
    // A track point lying exactly on a node gets a finite weight of 100 instead of an infinite
    // one.
    return d == 0.0f ? 100.0f : 1.0f / d;
}

// The accumulators: slots 1, 2 the legs' weighted sums, 3, 4 their weights.
struct Accumulators {
    // Layout: radius fastest, then the four slots, then level. With IRMAX = 5, at(2, 3, 1) = 1 + 5
    // × 2 = 11.
    std::int32_t IRMAX, KMAX;
    std::vector<float> u2, v2, w2, dbz2;
    std::size_t at(std::int32_t i, std::int32_t slot, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(IRMAX) *
                   (static_cast<std::size_t>(slot - 1) + 4 * static_cast<std::size_t>(k - 1));
    }
};

// The azimuth neighbours of a track point: grid azimuth indices (0: none) and weights.
struct Neighbours {
    std::array<std::int32_t, 2> j{0, 0};
    std::array<float, 2> weight{0.0f, 0.0f};
};

// A grid closes the circle when ITMAX × dtheta is within 1e-3 of 360, as with 72 steps of 5
// degrees.
bool closes_circle(const StormGrid& g) {
    return std::fabs(static_cast<double>(g.ITMAX) * g.dtheta - 360.0) < 1e-3;
}

Neighbours azimuth_neighbours(const StormGrid& g, float az) {
    const auto dth = static_cast<float>(g.dtheta);
    const bool closed = closes_circle(g);
    if (closed) {
        // On a closed grid the azimuth is first wrapped into [azmin, azmin + 360), so a track
        // azimuth of -3 with azmin 0 becomes 357.
        float rel = std::fmod(az - g.azmin, 360.0f);
        if (rel < 0.0f) rel += 360.0f;
        az = g.azmin + rel;
    }
    Neighbours n;
    // Outside the grid's azimuths (beyond the last one when the grid does not close).
    const float q = (az - g.azmin) / dth;
    const float last = static_cast<float>(closed ? g.ITMAX : g.ITMAX - 1);
    // A closed grid accepts q below ITMAX, because the last interval wraps to azimuth 1; an open
    // grid accepts up to ITMAX - 1, where only one neighbour remains. A NaN q fails both tests.
    if (!(q >= 0.0f) || !(closed ? q < last : q <= last)) return n;
    const std::int32_t j1 = static_cast<std::int32_t>(q) + 1;
    std::int32_t j2 = j1 + 1;
    const float az1 = g.azmin + static_cast<float>(j1 - 1) * dth;
    float az2 = g.azmin + static_cast<float>(j2 - 1) * dth;
    // Example with azmin 0, dtheta 5, ITMAX 72 (closed) and az 357: q = 71.4, j1 = 72, j2 wraps to
    // 1 at 360, and the weights are 1/2 and 1/3.
    if (j2 > g.ITMAX) {
        if (closed) {
            j2 = 1;
            az2 = g.azmin + 360.0f;
        } else {
            j2 = 0;
        }
    }
    n.j = {j1, j2};
    n.weight = {inverse_distance(std::fabs(az - az1)), inverse_distance(std::fabs(az2 - az))};
    return n;
}

// Adds one track point of leg `flag` (1 or 2) to the accumulators.
void accumulate(const StormGrid& g, std::span<const float> u, std::span<const float> v,
                std::span<const float> w, std::span<const float> dbzmax, Accumulators& a,
                std::int32_t flag, float r, float az) {
    const auto dr = static_cast<float>(g.dr);
    // Truncation toward zero maps a radius up to one step below rmin onto node 1 as well.
    const std::int32_t node1 = static_cast<std::int32_t>((r - g.rmin) / dr) + 1;
    const float r1 = g.rmin + static_cast<float>(node1 - 1) * dr;
    const std::array<std::int32_t, 2> nodes = {node1, node1 + 1};
    const std::array<float, 2> wr = {inverse_distance(std::fabs(r - r1)),
                                     inverse_distance(std::fabs(r1 + dr - r))};
    const Neighbours nb = azimuth_neighbours(g, az);
    for (std::size_t n = 0; n < 2; ++n) {
        const std::int32_t node = nodes[n];
        // Nodes beyond either end are skipped, so a point past the last radius feeds only node
        // IRMAX; the weights are not normalised here.
        if (node < 1 || node > g.IRMAX) continue;
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::size_t m = 0; m < 2; ++m) {
                if (nb.j[m] == 0) continue;
                const float gw = wr[n] * nb.weight[m];
                const std::size_t p = g.index(node, nb.j[m], k);
                // Wind is summed only where u is valid. Its weight goes to slot flag + 2 of u2
                // alone, and that one weight later divides u, v and w.
                if (!(u[p] > kGridMissing)) continue;
                a.u2[a.at(node, flag, k)] += gw * u[p];
                a.v2[a.at(node, flag, k)] += gw * v[p];
                a.w2[a.at(node, flag, k)] += gw * w[p];
                a.u2[a.at(node, flag + 2, k)] += gw;
            }
        // Reflectivity has its own validity test and weight slots, so a node can get reflectivity
        // where the wind is missing, and the reverse.
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::size_t m = 0; m < 2; ++m) {
                if (nb.j[m] == 0) continue;
                const float gw = wr[n] * nb.weight[m];
                const std::size_t p = g.index(node, nb.j[m], k);
                if (!(dbzmax[p] > kGridMissing)) continue;
                a.dbz2[a.at(node, flag, k)] += gw * dbzmax[p];
                a.dbz2[a.at(node, flag + 2, k)] += gw;
            }
    }
}

// The normalised profiles; divided by the density and with -999.9 missing (the texts) or
// density weighted with -1e10 missing (the wind file).
LegProfiles normalise(const StormGrid& g, const Accumulators& a, bool for_texts) {
    // The result's layout is radius fastest, then the two legs, then level: IRMAX × 2 × KMAX
    // values.
    const std::size_t n = static_cast<std::size_t>(g.IRMAX) * 2 * static_cast<std::size_t>(g.KMAX);
    LegProfiles p;
    for (auto* f : {&p.u3, &p.v3, &p.w3, &p.dbz3, &p.wspeed}) f->assign(n, 0.0f);
    const float missing = for_texts ? kTextMissing : kGridMissing;
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        const float z = g.z0 + static_cast<float>(k - 1) * static_cast<float>(g.dz);
        // The texts divide the density-weighted sums by an exponential density factor of the
        // level's height, z0 + (k - 1) dz; the wind file keeps them density weighted, with rho 1.
        const float rho = for_texts ? std::exp(-0.10437052f * z) : 1.0f;
        for (std::int32_t i = 1; i <= g.IRMAX; ++i)
            for (std::int32_t s = 1; s <= 2; ++s) {
                const std::size_t q =
                    static_cast<std::size_t>(i - 1) +
                    static_cast<std::size_t>(g.IRMAX) *
                        (static_cast<std::size_t>(s - 1) + 2 * static_cast<std::size_t>(k - 1));
                const float W = a.u2[a.at(i, s + 2, k)];
                const float Wd = a.dbz2[a.at(i, s + 2, k)];
                // A zero weight means no track point reached a valid wind at this node and level,
                // so all four wind fields get the missing value.
                if (W > 0.0f) {
                    p.u3[q] = a.u2[a.at(i, s, k)] / W / rho;
                    p.v3[q] = a.v2[a.at(i, s, k)] / W / rho;
                    p.w3[q] = a.w2[a.at(i, s, k)] / W / rho;
                    p.wspeed[q] = std::sqrt(p.u3[q] * p.u3[q] + p.v3[q] * p.v3[q]);
                } else {
                    p.u3[q] = p.v3[q] = p.w3[q] = p.wspeed[q] = missing;
                }
                // Reflectivity is averaged with its own weight and is never divided by the
                // density.
                p.dbz3[q] = Wd > 0.0f ? a.dbz2[a.at(i, s, k)] / Wd : missing;
            }
    }
    return p;
}

// A head line with its number in the narrow field, or in the wide one when the narrow
// field would be filled with asterisks (a vertical step of 0.5 km is 1640.8 ft, beyond
// F5.1).
std::string head_line(const char* narrow, const char* wide, float value) {
    std::string line = format(narrow, {value});
    if (line.find('*') != std::string::npos) line = format(wide, {value});
    return line + "\n";
}

// Text of "(8F10.2)" of values, with the record ends of the format.
std::string f10(const std::vector<fortran::Value>& values) {
    return format("(8F10.2)", std::span<const fortran::Value>(values)) + "\n";
}

}  // namespace

ProfileNames profile_names(const ProfileSettings& s, const variational::FlightDate& d) {
    // The ATCF number is split into two one-digit fields, so 9 becomes "AL09"; trim_right drops
    // trailing blanks from the formatted name.
    const std::int32_t tens = s.atcf_number / 10, units = s.atcf_number % 10;
    auto name = [&](const char* leg) {
        return fortran::trim_right(
            format(std::string("('AL',2I1,'_',I4,8I1,'_','") + leg + "')",
                   {tens, units, d.year, d.month_tens, d.month_units, d.day_tens, d.day_units,
                    d.hour_tens, d.hour_units, d.minute_tens, d.minute_units}));
    };
    return {name("inbound_profile.txt"), name("outbound_profile.txt")};
}

std::vector<TrackPoint> read_track(const std::string& path) {
    fortran::LineReader track(path);
    std::vector<TrackPoint> points;
    std::string line;
    while (track.next(line)) {
        // Every line must parse as a track record, with errors located by track.where(); records
        // of every leg flag are kept, and inorout filters them later.
        const analysis_files::TrackRecord r =
            analysis_files::read_track_record(line, track.where());
        points.push_back(TrackPoint{r.flag, r.radius, r.azimuth});
    }
    return points;
}

void require_leg_records(const std::vector<TrackPoint>& track, std::int32_t selector,
                         const std::string& path) {
    auto has = [&](std::int32_t flag) {
        return std::any_of(track.begin(), track.end(),
                           [flag](const TrackPoint& t) { return t.flag == flag; });
    };
    const bool inbound = has(1), outbound = has(2);
    // Selector 1 needs an inbound record and selector 2 an outbound one. Any selector is refused
    // when neither leg appears, so selector 3 needs at least one.
    if (selector == 1 && !inbound)
        throw InputError(path + ": no record of the inbound leg (leg flag 1)");
    if (selector == 2 && !outbound)
        throw InputError(path + ": no record of the outbound leg (leg flag 2)");
    if (!inbound && !outbound)
        throw InputError(path + ": no record of either leg (leg flag 1 or 2)");
}

namespace {

// The heads of the two texts (0 inbound, 1 outbound): storm, times, centre and grid.
std::array<std::string, 2> profile_heads(const StormGrid& g, const ProfileSettings& s,
                                         const variational::FlightDate& begin_date,
                                         std::int32_t kfirst, std::ostream& out) {
    const std::int32_t tens = s.atcf_number / 10, units = s.atcf_number % 10;
    // With kfirst 2 the texts hold KMAX - 1 levels, and the starting height moves up one step to
    // z0 + dz.
    const std::int32_t kout = g.KMAX - kfirst + 1;
    const float start_height = kfirst == 1 ? g.z0 : g.z0 + static_cast<float>(g.dz);
    std::array<std::string, 2> text;
    for (std::size_t leg = 0; leg < 2; ++leg)
        text[leg] = format("('AL',2I1,I4)", {tens, units, begin_date.year}) + "\n";
    for (std::size_t leg = 0; leg < 2; ++leg) {
        const std::array<std::pair<std::int32_t, ClockTime>, 3> times = {
            std::pair{variational::kBeginTime, s.window.begin},
            std::pair{variational::kCompositeTime, s.centre},
            std::pair{variational::kEndTime, s.window.end}};
        for (const auto& [kind, t] : times) {
            // The "97" line goes to out only once, while the inbound head is built.
            if (leg == 0 && kind == variational::kCompositeTime)
                list_print(out, "97,IH,IM,IS = ", 97, s.centre.hh, s.centre.mm, s.centre.ss);
            const auto d = variational::gettimes(s.flight_id, t.hh, t.mm, out);
            text[leg] += *variational::time_line(kind, d) + "\n";
        }
    }
    // Only the inbound title is echoed to out; both texts get their own title.
    list_print(out, "INBOUND PROFILE OF HORIZONTAL WIND SPEED IN KNOTS");
    text[0] += "INBOUND PROFILE OF HORIZONTAL WIND SPEED IN KNOTS\n";
    text[1] += "OUTBOUND PROFILE OF HORIZONTAL WIND SPEED IN KNOTS\n";
    for (std::size_t leg = 0; leg < 2; ++leg) {
        std::string& t = text[leg];
        t +=
            format("(F6.1,' AVERAGE AZIMUTH FROM STORM CENTER')", {leg == 0 ? s.aziin : s.aziout}) +
            "\n";
        t += format("(F7.3,1X,F8.3,' LATITUDE AND LONGITUDE OF STORM CENTER')", {s.OLAT, s.OLON}) +
             "\n";
        t += head_line("(F6.4,1X,'RADIAL RESOLUTION IN NM')", "(F8.4,1X,'RADIAL RESOLUTION IN NM')",
                       static_cast<float>(g.dr) * kNauticalMiles);
        t += head_line("(F5.1,1X,'VERTICAL RESOLUTION IN FT')",
                       "(F6.1,1X,'VERTICAL RESOLUTION IN FT')", static_cast<float>(g.dz) * kFeet);
        t += head_line("(F6.4,1X,'STARTING RADIUS IN NM')", "(F8.4,1X,'STARTING RADIUS IN NM')",
                       g.rmin * kNauticalMiles);
        t += head_line("(F5.1,1X,'STARTING HEIGHT IN FT')", "(F6.1,1X,'STARTING HEIGHT IN FT')",
                       start_height * kFeet);
        t += format(
                 "(2I4,' IMAX,KMAX WHERE FILE IS READ ','AS ((WINDSPEED(I,K),K=1,KMAX),I=1,IMAX)')",
                 {g.IRMAX, kout}) +
             "\n";
        t += "IMAX AND KMAX ARE RADIAL AND VERTICAL DIMENSIONS, RESPECTIVELY\n";
    }
    return text;
}

// The texts' and the listing's writer of one leg (1 inbound, 2 outbound) of the profiles.
class LegTexts {
public:
    LegTexts(const StormGrid& g, std::int32_t kfirst, std::string& listing)
        : g_(g), kfirst_(kfirst), listing_(listing) {}

    // The leg's sections of the listing and its wind speeds in knots into its text t (the
    // wind speeds of p are left in knots, -9999 where missing).
    void write(LegProfiles& p, std::int32_t leg, std::string& t) {
        const std::array<const char*, 2> legname = {"Inbound", "Outbound"};
        const std::string L = legname[static_cast<std::size_t>(leg - 1)];
        // This section prints the wind speeds in m/s; it has to come before the loop below, which
        // overwrites p.wspeed in place with knots.
        section(leg == 1 ? "Inbound leg wind m/s" : "Outbound leg wind speed m/s", p.wspeed, leg);
        float vmax = -999.0f, vmin = 999.0f;
        std::vector<fortran::Value> knots;
        for (std::int32_t i = 1; i <= g_.IRMAX; ++i)
            for (std::int32_t k = 1; k <= g_.KMAX; ++k) {
                float& x = p.wspeed[at(i, leg, k)];
                // Missing speeds (-999.9 from normalise) become -9999 and are left out of the
                // maximum and minimum, which stay at -999 and 999 when every value is missing.
                if (x <= -999.0f) {
                    x = -9999.0f;
                } else {
                    x = x * kKnots;
                    vmax = std::max(vmax, x);
                    vmin = std::min(vmin, x);
                }
            }
        // The knot values skip the levels below kfirst, as the head's KMAX promises.
        for (std::int32_t i = 1; i <= g_.IRMAX; ++i)
            for (std::int32_t k = kfirst_; k <= g_.KMAX; ++k)
                knots.emplace_back(p.wspeed[at(i, leg, k)]);
        t += format("(2F8.2,' MAX,MIN,WINDSPEED IN KNOTS')", {vmax, vmin}) + "\n";
        if (!knots.empty()) t += format("(10F7.1)", std::span<const fortran::Value>(knots)) + "\n";
        section(L + " leg radial velocity m/s", p.u3, leg);
        section(L + " leg tangential velocity m/s", p.v3, leg);
        section(L + " leg vertical velocity m/s", p.w3, leg);
        section(L + " leg reflectivity dBZ", p.dbz3, leg);
    }

private:
    // Same layout as normalise's result: radius, then leg, then level.
    std::size_t at(std::int32_t i, std::int32_t leg, std::int32_t k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(g_.IRMAX) *
                   (static_cast<std::size_t>(leg - 1) + 2 * static_cast<std::size_t>(k - 1));
    }

    void section(const std::string& title, const std::vector<float>& f, std::int32_t leg) {
        listing_ += list_line(title) + "\n";
        for (std::int32_t i = 1; i <= g_.IRMAX; ++i) {
            // Each radius gets one line with its distance, followed by its values from level
            // kfirst up, eight to a record.
            listing_ += f10({g_.rmin + static_cast<float>(i - 1) * static_cast<float>(g_.dr)});
            std::vector<fortran::Value> col;
            for (std::int32_t k = kfirst_; k <= g_.KMAX; ++k) col.emplace_back(f[at(i, leg, k)]);
            listing_ += f10(col);
        }
    }

    const StormGrid& g_;
    std::int32_t kfirst_;
    std::string& listing_;
};

}  // namespace

LegProfiles inorout(const StormGrid& g, std::span<const float> u, std::span<const float> v,
                    std::span<const float> w, std::span<const float> dbzmax,
                    const ProfileSettings& s, std::ostream& out) {
    const std::size_t np = g.points();
    // All four fields must hold exactly the grid's points, because accumulate indexes them with
    // grid positions.
    if (u.size() != np || v.size() != np || w.size() != np || dbzmax.size() != np)
        throw InputError("inorout: a field does not hold the grid's " + std::to_string(np) +
                         " values");
    list_print(out, "opening inoutradazi.txt");
    // A track held in the settings is used as given; only when none is held is inoutradazi.txt
    // read.
    const std::vector<TrackPoint> read =
        s.track == nullptr ? read_track(s.track_file) : std::vector<TrackPoint>{};
    const std::vector<TrackPoint>& track = s.track == nullptr ? read : *s.track;
    list_print(out, "zeroing out u2,v2,w2,dbz2");

    // Names and heads of the texts (1 inbound, 2 outbound).
    const variational::FlightDate begin_date =
        variational::gettimes(s.flight_id, s.window.begin.hh, s.window.begin.mm, out);
    const ProfileNames names = profile_names(s, begin_date);
    // When the lowest level is at 0.001 or below, level 1 is left out of the texts and the
    // listing.
    const std::int32_t kfirst = g.z0 > 0.001f ? 1 : 2;
    std::array<std::string, 2> text = profile_heads(g, s, begin_date, kfirst, out);
    Accumulators a{g.IRMAX, g.KMAX, {}, {}, {}, {}};
    const std::size_t na = static_cast<std::size_t>(g.IRMAX) * 4 * static_cast<std::size_t>(g.KMAX);
    for (auto* f : {&a.u2, &a.v2, &a.w2, &a.dbz2}) f->assign(na, 0.0f);
    list_print(out, "finished zeroing out");

    // The track.
    for (const TrackPoint& t : track) {
        // Records with any other leg flag are ignored.
        if (t.flag != 1 && t.flag != 2) continue;
        accumulate(g, u, v, w, dbzmax, a, t.flag, t.r, t.az);
    }

    // The texts and the metric listing.
    LegProfiles p = normalise(g, a, true);
    std::string listing;
    LegTexts texts(g, kfirst, listing);
    for (std::int32_t leg = 1; leg <= 2; ++leg)
        texts.write(p, leg, text[static_cast<std::size_t>(leg - 1)]);
    // The listing is always written; the texts follow the selector: 1 writes only the inbound
    // text, 2 only the outbound, and anything else both.
    write_file_atomically(s.listing, listing);
    if (s.selector != 2) write_file_atomically(names.inbound, text[0]);
    if (s.selector != 1) write_file_atomically(names.outbound, text[1]);

    // The same accumulators are normalised again, density weighted and with -1e10 missing, for the
    // leg-profile wind file.
    return normalise(g, a, false);
}

}  // namespace eyewall::leg_solver
