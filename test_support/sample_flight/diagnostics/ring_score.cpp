/*
 * Reads one ring analysis from a directory and scores its wavenumber-0 tangential wind against the
 * sample flight's vortex. read_ring_analysis checks that the job file, the index-and-norm file and
 * the solution belong together. It then turns each ring's slot coefficients into winds by dividing
 * by the level's air density, and the optional sum files tell how many azimuths held data.
 * RingSelection filters the rings, and score_level and score_all_levels reduce the differences to
 * rms and mean, with and without the truth's peak ring. ring_score_table and ring_list format the
 * results, and run_score_ring ties these together from its arguments.
 */
#include "test_support/sample_flight/diagnostics/ring_score.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/storm/fourier_index.hpp"
#include "analysis_files/sum_file.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/solution_file.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"
#include "foundation/output_file.hpp"
#include "solvers/ring/data_mask.hpp"

namespace eyewall::test_support {

namespace {

namespace fs = std::filesystem;

// Degrees to radians, for the grid's azmin.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A file of dir by the name a message shows: the bare name in the working directory.
std::string in_dir(const fs::path& dir, const std::string& name) {
    // An empty path or "." yields the bare name, so messages and opens use it unchanged.
    return dir.empty() || dir == "." ? name : (dir / name).string();
}

std::string line(const char* fmt, auto... values) {
    // Formats into a 256-character buffer, and snprintf cuts longer output there.
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, values...);
    return buf;
}

// The files of one analysis and what they say about each other.
struct AnalysisFiles {
    // Paths as the messages show them, set by read_ring_analysis before any of the files is read.
    std::string job, indexnorm, solution;
    storm_files::FourierIndexRecord index;
    converters::Solution solution_record;
};

// The largest unknown number of any slot.
std::int32_t largest_unknown(const storm_files::FourierIndexRecord& x) {
    // Slots count from 1, and index2 gives a slot's unknown number, 0 or less for none; starting
    // at 0 makes an index without unknowns yield 0.
    std::int32_t largest = 0;
    for (std::size_t s = 1; s <= x.slots(); ++s) largest = std::max(largest, x.index2(s));
    return largest;
}

// Reads "solution" after "indexnorm", and refuses a pair that does not belong together.
converters::Solution read_matching_solution(const AnalysisFiles& f) {
    // The unknown count taken from the index tests the solution: a format error is reported with
    // it, N must equal it, and the index must hold a scale for each of the N unknowns.
    const std::int32_t largest = largest_unknown(f.index);
    converters::Solution sol;
    try {
        sol = converters::read_solution(f.solution);
    } catch (const FormatError& e) {
        throw InputError(std::string(e.what()) + "; " + f.indexnorm + " numbers " +
                         std::to_string(largest) + " unknowns");
    }
    if (sol.N() != largest)
        throw InputError(f.solution + " holds N = " + std::to_string(sol.N()) + " unknowns, but " +
                         f.indexnorm + " numbers " + std::to_string(largest) +
                         " in index2: the two files are not of one solve");
    if (f.index.norms() < static_cast<std::size_t>(sol.N()))
        throw InputError(f.indexnorm + " holds " + std::to_string(f.index.norms()) +
                         " scales for the " + std::to_string(sol.N()) + " unknowns of " +
                         f.solution);
    return sol;
}

// The coefficient of a slot (from 1) as the solver holds it (density-weighted), or none
// when the slot has no unknown.
std::optional<double> coefficient(const AnalysisFiles& f, std::int64_t slot) {
    // An index2 below 1 means the slot has no unknown. Otherwise the value is U over its scaling
    // D, times the norm of unknown m: U 2, D 4 and norm 10 give 5. The negated test also refuses a
    // NaN D.
    const std::int32_t m = f.index.index2(static_cast<std::size_t>(slot));
    if (m < 1) return std::nullopt;
    const auto p = static_cast<std::size_t>(m - 1);
    const double D = f.solution_record.D[p];
    if (!(D != 0.0) || !std::isfinite(D))
        throw InputError(f.solution + ": unknown " + std::to_string(m) + " (slot " +
                         std::to_string(slot) + ") has the scaling " + std::to_string(D));
    return f.solution_record.U[p] / D * f.index.norm(static_cast<std::size_t>(m));
}

// Each ring (i, k) owns 3 * NT slots, i fastest, and base is the slot before its first. With
// NUMWAVE 2 (NT 5) and IMAX 10, ring i 3 at level 2 has base (1 * 10 + 2) * 15 = 180 and slots 181
// to 195. Callers read v0 from the second group's first slot and the wavenumber-1 terms from the
// second and third slots of the first two groups.
struct SlotLayout {
    std::int64_t NT = 1, IMAX = 0, KMAX = 0;
    std::int64_t base(std::int32_t i, std::int32_t k) const {  // the ring's slots follow it
        return ((k - 1) * IMAX + (i - 1)) * 3 * NT;
    }
    std::int64_t ring_slots() const { return 3 * NT * IMAX * KMAX; }
};

void check_sizes(const AnalysisFiles& f, const storm_files::StormGrid& g, const SlotLayout& l,
                 std::int32_t NUMWAVE) {
    // Both tests come before the solution is read: the index must hold every ring slot, and its
    // mask must cover each grid point that in_ring_mask may look up.
    if (static_cast<std::size_t>(l.ring_slots()) > f.index.slots())
        throw InputError(f.indexnorm + ": its " + std::to_string(f.index.slots()) +
                         " slots do not hold the " + std::to_string(l.ring_slots()) +
                         " ring slots of NUMWAVE " + std::to_string(NUMWAVE) + " on the grid of " +
                         f.job);
    if (f.index.mask_length() < g.points())
        throw InputError(f.indexnorm + ": its ring mask of " +
                         std::to_string(f.index.mask_length()) + " points does not cover the " +
                         std::to_string(g.points()) + " points of the grid of " + f.job);
}

bool has_level_slots(const AnalysisFiles& f, const SlotLayout& l) {
    // The level winds follow the ring slots as one (east, north) pair per level, at E + 2k - 1 and
    // E + 2k. They count as present when all 2 * KMAX slots fit and the first pair has unknowns; a
    // later pair without unknowns still yields none through coefficient.
    const std::int64_t E = l.ring_slots();
    return static_cast<std::size_t>(E + 2 * l.KMAX) <= f.index.slots() &&
           f.index.index2(static_cast<std::size_t>(E + 1)) > 0 &&
           f.index.index2(static_cast<std::size_t>(E + 2)) > 0;
}

bool in_ring_mask(const AnalysisFiles& f, const storm_files::StormGrid& g, std::int32_t i,
                  std::int32_t k) {
    // A ring is in the mask when any of its azimuths has a positive mask value.
    for (std::int32_t j = 1; j <= g.ITMAX; ++j)
        if (f.index.mask(g.index(i, j, k)) > 0) return true;
    return false;
}

// The uniform flow (east, north) in the wavenumber-1 terms of a ring: a flow (E', N') seen
// from the angle theta of the grid's azimuth columns adds E' cos + N' sin to the radial and
// N' cos - E' sin to the tangential wind; theta counts from the first column, azmin
// counter-clockwise from east.
void wavenumber_one_flow(const AnalysisFiles& f, const SlotLayout& l, double azmin, RingValue& v) {
    // If any of the four terms has no unknown, east1 and north1 keep their values. Otherwise (e,
    // n) is the flow in the frame of the first azimuth column, turned by azmin into east and
    // north. The results keep the density weighting, which the caller removes.
    const std::int64_t b = l.base(v.i, v.k);
    const auto uc = coefficient(f, b + 2), us = coefficient(f, b + 3);
    const auto vc = coefficient(f, b + l.NT + 2), vs = coefficient(f, b + l.NT + 3);
    if (!uc || !us || !vc || !vs) return;
    const double e = 0.5 * (*uc - *vs), n = 0.5 * (*us + *vc);
    const double c = std::cos(azmin * kDegree), s = std::sin(azmin * kDegree);
    v.east1 = e * c - n * s;
    v.north1 = e * s + n * c;
}

// The number of azimuths of each ring (i fastest) that the data mask holds.
std::vector<std::int32_t> azimuths_seen(const fs::path& dir, const storm_files::StormGrid& g,
                                        bool level_slots, const std::string& job) {
    // The level slots decide the build: the 24-sum layout with them and the 13-sum layout without,
    // and with the build the word count of the sum grids.
    const ring_solver::RingBuild& build =
        level_slots ? ring_solver::kRingSolver24 : ring_solver::kRingSolver13;
    ring_solver::MaskSettings s = ring_solver::mask_settings(g, build);
    s.files = {in_dir(dir, file_names::kRingAftSumFile), in_dir(dir, file_names::kRingForeSumFile)};
    analysis_files::SumGrids sums(g.IRMAX, g.ITMAX, g.KMAX, 1, 0.0f, build.sums.words);
    std::vector<float> sumdbz(g.points(), analysis_files::kGridMissing);
    std::ostringstream log;
    ring_solver::DataMask mask;
    try {
        // wzero's FatalStop is taken to mean the sum files do not fit the grid, and it becomes an
        // InputError that names them.
        mask = ring_solver::wzero(g, build, s, sums, sumdbz, log);
    } catch (const FatalStop&) {
        throw InputError("the sum files " + s.files[0] + " and " + s.files[1] +
                         " do not fit the grid of " + job);
    }
    // For each ring, indexed (k - 1) * IRMAX + (i - 1) as read_ring_analysis reads it, counts the
    // azimuths whose index4 is positive.
    std::vector<std::int32_t> seen(static_cast<std::size_t>(g.IRMAX) * g.KMAX, 0);
    for (std::int32_t k = 1; k <= g.KMAX; ++k)
        for (std::int32_t j = 1; j <= g.ITMAX; ++j)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i)
                if (mask.index4[g.index(i, j, k)] > 0)
                    ++seen[static_cast<std::size_t>((k - 1) * g.IRMAX + (i - 1))];
    return seen;
}

struct Sums {
    // Running count, sum and sum of squares. rms is taken about zero, not about the mean, and both
    // give 0 when no values were added.
    std::int32_t n = 0;
    double sum = 0, squares = 0;
    void add(double d) {
        ++n;
        sum += d;
        squares += d * d;
    }
    double mean() const { return n > 0 ? sum / n : 0.0; }
    double rms() const { return n > 0 ? std::sqrt(squares / n) : 0.0; }
};

// The selected rings of level k.
std::vector<const RingValue*> selected(const RingAnalysis& a, const RingSelection& sel,
                                       std::int32_t k) {
    // Pointers into a.rings, valid while the analysis lives.
    std::vector<const RingValue*> rings;
    for (const RingValue& v : a.rings)
        if (v.k == k && sel.takes(a, v)) rings.push_back(&v);
    return rings;
}

// The ring of the truth's maximum wind among rings (not empty).
const RingValue* truth_peak(const std::vector<const RingValue*>& rings) {
    // max_element keeps the first of equal truths, so only one ring is taken as the peak; the
    // caller must pass at least one ring.
    return *std::max_element(
        rings.begin(), rings.end(),
        [](const RingValue* x, const RingValue* y) { return x->truth < y->truth; });
}

// The differences of rings, all of them and those other than the truth's peak.
void add_differences(const std::vector<const RingValue*>& rings, Sums& all, Sums& off) {
    // Each difference is v0 minus truth. The off sums leave out only the truth's peak ring, so a
    // level with one ring adds nothing to them.
    const RingValue* peak = truth_peak(rings);
    for (const RingValue* v : rings) {
        all.add(v->v0 - v->truth);
        if (v != peak) off.add(v->v0 - v->truth);
    }
}

void set_differences(LevelScore& s, const Sums& all, const Sums& off) {
    s.rings = all.n;
    s.rms = all.rms();
    s.mean = all.mean();
    s.rings_off_rmw = off.n;
    s.rms_off_rmw = off.rms();
    s.mean_off_rmw = off.mean();
}

LevelScore score_level(const RingAnalysis& a, const RingSelection& sel, std::int32_t k) {
    // An empty level returns with only k, z and the level wind. Otherwise rmw is the radius of the
    // largest analysed v0 and rmw_truth that of the largest truth, and east and north add the
    // rings' mean wavenumber-1 flow to the level wind.
    LevelScore s;
    s.k = k;
    s.z = a.grid.z_of(k);
    s.level_wind = a.level_wind[static_cast<std::size_t>(k - 1)];
    s.east = s.level_wind.east;
    s.north = s.level_wind.north;
    const std::vector<const RingValue*> rings = selected(a, sel, k);
    if (rings.empty()) return s;
    s.rmw_truth = truth_peak(rings)->r;
    s.rmw =
        (*std::max_element(rings.begin(), rings.end(), [](const RingValue* x, const RingValue* y) {
            return x->v0 < y->v0;
        }))->r;
    Sums all, off, east, north;
    add_differences(rings, all, off);
    for (const RingValue* v : rings) {
        east.add(v->east1);
        north.add(v->north1);
    }
    set_differences(s, all, off);
    s.east += east.mean();
    s.north += north.mean();
    return s;
}

// A mean that rounds to zero shows no sign.
double shown(double x, double unit) {
    // Keeps a mean that prints as zero from showing -0.00: with unit 0.01, -0.004 becomes 0.0.
    return std::fabs(x) < 0.5 * unit ? 0.0 : x;
}

}  // namespace

RingAnalysis read_ring_analysis(const fs::path& dir, std::int32_t NUMWAVE,
                                const StormModel& truth) {
    // Each file is checked against the one read before it: NUMWAVE first, then the job's grid, the
    // index against that grid, and the solution against the index.
    if (NUMWAVE < 0 || NUMWAVE > 6)
        throw InputError("NUMWAVE " + std::to_string(NUMWAVE) + " lies outside 0 to 6");
    complete_output_sets(dir.empty() ? std::string(".") : dir.string());  // a killed solve's set
    AnalysisFiles f;
    f.job = in_dir(dir, kFourierJobFileName);
    f.indexnorm = in_dir(dir, file_names::kIndexNorm);
    f.solution = in_dir(dir, file_names::kSolution);
    RingAnalysis a;
    const RingJobFile job = read_ring_job_file(f.job);
    storm_files::check_whole_circle(job, f.job);
    a.grid = storm_files::grid_of_job(job);
    a.NUMWAVE = NUMWAVE;
    const storm_files::StormGrid& g = a.grid;
    // NT is 2 * NUMWAVE + 1 terms per group: 1 for NUMWAVE 0 and 13 for 6.
    const SlotLayout l{2 * NUMWAVE + 1, g.IRMAX, g.KMAX};
    f.index = storm_files::FourierIndexRecord::read(f.indexnorm);
    check_sizes(f, g, l, NUMWAVE);
    f.solution_record = read_matching_solution(f);
    a.N = f.solution_record.N();
    a.level_slots = has_level_slots(f, l);

    // Without both sum files the data mask is skipped, and RingSelection then refuses every ring
    // when min_seen is positive.
    const bool sums_there = fs::exists(dir / file_names::kRingAftSumFile) &&
                            fs::exists(dir / file_names::kRingForeSumFile);
    std::vector<std::int32_t> seen;
    if (sums_there) seen = azimuths_seen(dir, g, a.level_slots, f.job);
    a.data_mask = sums_there;

    a.level_wind.resize(static_cast<std::size_t>(g.KMAX));
    for (std::int32_t k = 1; k <= g.KMAX; ++k) {
        // The coefficients are density-weighted, and dividing them by the level's density gives
        // winds in m/s.
        const double rho = analysis_files::level_density(g.z0, g.level_step(), k);
        if (a.level_slots) {
            const std::int64_t E = l.ring_slots();
            const auto A = coefficient(f, E + 2 * k - 1), B = coefficient(f, E + 2 * k);
            if (A && B) a.level_wind[static_cast<std::size_t>(k - 1)] = {true, *A / rho, *B / rho};
        }
        for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
            if (!in_ring_mask(f, g, i, k)) continue;
            // rings_in_mask counts rings in the mask even when their v0 slot has no unknown.
            ++a.rings_in_mask;
            const auto v = coefficient(f, l.base(i, k) + l.NT + 1);
            if (!v) continue;
            RingValue r;
            r.i = i;
            r.k = k;
            r.r = g.r_of(i);
            r.z = g.z_of(k);
            r.v0 = *v / rho;
            r.truth = truth.tangential(r.r, r.z);
            // Without sum files seen keeps its default; ring_list leaves the column blank when
            // seen is negative.
            if (sums_there) r.seen = seen[static_cast<std::size_t>((k - 1) * g.IRMAX + (i - 1))];
            // With NUMWAVE 0, NT is 1 and base + 2 is already the v0 slot, so the wavenumber-1
            // terms are read only when NUMWAVE is 1 or more.
            if (NUMWAVE >= 1) {
                wavenumber_one_flow(f, l, g.azmin, r);
                r.east1 /= rho;
                r.north1 /= rho;
            }
            a.rings.push_back(r);
        }
    }
    return a;
}

bool RingSelection::takes(const RingAnalysis& a, const RingValue& v) const {
    // The bounds are inclusive. min_seen is a fraction of the azimuths: 0.5 with 36 azimuths needs
    // seen of 18 or more.
    if (v.r < r_min || v.r > r_max || v.z < z_min || v.z > z_max) return false;
    if (min_seen <= 0.0) return true;
    return a.data_mask && v.seen >= min_seen * a.grid.ITMAX;
}

LevelScore score_all_levels(const RingAnalysis& a, const RingSelection& sel) {
    // Differences are pooled over all levels, but the peak ring is left out level by level; the
    // returned score's level fields keep their defaults.
    Sums all, off;
    for (std::int32_t k = 1; k <= a.grid.KMAX; ++k) {
        const std::vector<const RingValue*> rings = selected(a, sel, k);
        if (!rings.empty()) add_differences(rings, all, off);
    }
    LevelScore s;
    set_differences(s, all, off);
    return s;
}

std::vector<LevelScore> score_levels(const RingAnalysis& a, const RingSelection& s) {
    std::vector<LevelScore> levels;
    // One score per level, empty levels included, so the table shows every level.
    for (std::int32_t k = 1; k <= a.grid.KMAX; ++k) levels.push_back(score_level(a, s, k));
    return levels;
}

std::string ring_score_table(const RingAnalysis& a, std::span<const LevelScore> levels,
                             const LevelScore& all) {
    std::int32_t compared = 0;
    // The compared count is the sum of the levels' rings.
    for (const LevelScore& s : levels) compared += s.rings;
    const storm_files::StormGrid& g = a.grid;
    std::string t = std::string(" ring analysis of ") + file_names::kIndexNorm + " and " +
                    file_names::kSolution + " against the sample flight's vortex:\n";
    t += std::string(" ") + (a.level_slots ? "24-sum build" : "13-sum build") + ", NUMWAVE " +
         std::to_string(a.NUMWAVE) + ", " + std::to_string(g.IRMAX) + " radii x " +
         std::to_string(g.ITMAX) + " azimuths x " + std::to_string(g.KMAX) + " levels, " +
         std::to_string(a.rings_in_mask) + " rings in the ring mask, " + std::to_string(compared) +
         " compared\n";
    t += " level  z (km) rings  rms (m/s) mean (m/s)  without the rmw ring   rmw (km)";
    // The level-wind columns appear only with the 24-sum build.
    t += a.level_slots ? "  level wind (m/s)  with wavenumber 1\n" : "\n";
    t += "                                            rings    rms   mean  anal truth";
    t += a.level_slots ? "   east  north       east  north\n" : "\n";
    for (const LevelScore& s : levels) {
        t += line(" %5d %7.2f %5d", s.k, s.z, s.rings);
        if (s.rings > 0)
            t += line(" %10.2f %10.2f  %5d %6.2f %6.2f %5.1f %5.1f", s.rms, shown(s.mean, 0.01),
                      s.rings_off_rmw, s.rms_off_rmw, shown(s.mean_off_rmw, 0.01), s.rmw,
                      s.rmw_truth);
        else if (s.level_wind.present)
            t += std::string(61, ' ');
        if (s.level_wind.present)
            t += line(" %6.2f %6.2f", shown(s.level_wind.east, 0.01),
                      shown(s.level_wind.north, 0.01));
        // The wavenumber-1 flow is the compared rings' mean: none without rings.
        if (s.level_wind.present && s.rings > 0)
            t += line("     %6.2f %6.2f", shown(s.east, 0.01), shown(s.north, 0.01));
        t += "\n";
    }
    // The all row is printed only when at least one ring was compared.
    if (all.rings > 0)
        t += line("   all %13d %10.2f %10.2f  %5d %6.2f %6.2f\n", all.rings, all.rms,
                  shown(all.mean, 0.01), all.rings_off_rmw, all.rms_off_rmw,
                  shown(all.mean_off_rmw, 0.01));
    return t;
}

std::string ring_list(const RingAnalysis& a, const RingSelection& s) {
    std::string t = " level radius  z (km)  r (km)  azimuths seen  v0 (m/s)  truth (m/s)\n";
    for (const RingValue& v : a.rings) {
        if (!s.takes(a, v)) continue;
        t += line(" %5d %6d %7.2f %7.2f", v.k, v.i, v.z, v.r);
        t += v.seen < 0 ? std::string(15, ' ') : line(" %14d", v.seen);
        t += line(" %9.2f %12.2f\n", v.v0, v.truth);
    }
    return t;
}

namespace {

struct ScoreRingOptions {
    // -1 marks NUMWAVE as not yet given.
    std::int32_t NUMWAVE = -1;
    bool smoothed = false;
    bool rings = false;
    double min_seen = 0.0;
};

constexpr const char* kUsage = "usage: score_ring [--smoothed] [--seen F] [--rings] NUMWAVE";

double fraction_argument(const std::string& text) {
    std::size_t used = 0;
    double v = -1.0;
    try {
        // The whole text must be the number and lie in 0 to 1: "0.5x" stops after 3 of its 4
        // characters and is refused, and the negated range test refuses NaN.
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !(v >= 0.0 && v <= 1.0))
        throw InputError("--seen takes a fraction from 0 to 1, not \"" + text + "\"");
    return v;
}

ScoreRingOptions score_ring_options(std::span<const std::string> args) {
    ScoreRingOptions o;
    // NUMWAVE is one digit from 0 to 6 and is taken once. A second digit, an unknown flag or a
    // --seen with nothing after it gives the usage.
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--smoothed") {
            o.smoothed = true;
        } else if (a == "--rings") {
            o.rings = true;
        } else if (a == "--seen" && k + 1 < args.size()) {
            o.min_seen = fraction_argument(args[++k]);
        } else if (a.size() == 1 && a[0] >= '0' && a[0] <= '6' && o.NUMWAVE < 0) {
            o.NUMWAVE = a[0] - '0';
        } else {
            throw InputError(kUsage);
        }
    }
    if (o.NUMWAVE < 0) throw InputError(kUsage);
    return o;
}

}  // namespace

int run_score_ring(std::span<const std::string> args, Io& io) {
    return guarded_run("score_ring", io, [&]() {
        const ScoreRingOptions o = score_ring_options(args);
        StormModel truth;
        truth.smoothed = o.smoothed;
        const RingAnalysis a = read_ring_analysis(".", o.NUMWAVE, truth);
        RingSelection sel;
        sel.min_seen = o.min_seen;
        // Without the sum files no ring could pass a positive min_seen, so the request is refused
        // before any scoring.
        if (sel.min_seen > 0.0 && !a.data_mask)
            throw InputError(std::string("--seen needs the sum files ") +
                             file_names::kRingAftSumFile + " and " + file_names::kRingForeSumFile);
        io.out << ring_score_table(a, score_levels(a, sel), score_all_levels(a, sel));
        if (o.rings) io.out << ring_list(a, sel);
        return kExitOk;
    });
}

}  // namespace eyewall::test_support
