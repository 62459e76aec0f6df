#include "test_support/sample_flight/diagnostics/wind_score.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/errors.hpp"
#include "foundation/job_file.hpp"

namespace eyewall::test_support {

namespace {

using analysis_files::kGridMissing;
using analysis_files::kWordMissing;

// Float degrees-to-radians factor, applied to the packed direction word once that word is scaled
// to degrees.
constexpr float kDegree = 3.14159265f / 180.0f;

// Running count, sum and sum of squares of differences. score() derives mean = sum/n and rms =
// sqrt(squares/n), so differences 1 and -3 give a mean of -1 and an rms of sqrt(5), about 2.24.
// With n at 0 both values stay 0.
struct Sums {
    std::int64_t n = 0;
    double sum = 0.0, squares = 0.0;
    void add(double d) {
        ++n;
        sum += d;
        squares += d * d;
    }
    ComponentScore score() const {
        ComponentScore s;
        s.points = n;
        if (n > 0) {
            s.mean = sum / static_cast<double>(n);
            s.rms = std::sqrt(squares / static_cast<double>(n));
        }
        return s;
    }
};

// printf-style formatting into a fixed 256-byte buffer; snprintf cuts any longer result short, so
// each table row must fit.
std::string line(const char* fmt, auto... values) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, values...);
    return buf;
}

}  // namespace

PhysicalWind read_physical_wind(const std::filesystem::path& file) {
    analysis_files::OpenedWindFile f = analysis_files::readheader(file.string());
    const analysis_files::WindHeader& h = f.header;
    std::int32_t IUV = 0;
    // Upper- or lower-case "RUV " selects real values (IUV 1); "WIND" selects packed words (IUV
    // 0); any other keyword is rejected before any plane is read.
    if (h.KEYWORD == "RUV " || h.KEYWORD == "ruv ") {
        IUV = 1;
    } else if (h.KEYWORD != "WIND") {
        throw InputError(file.string() + ": keyword \"" + h.KEYWORD +
                         "\" is neither WIND nor RUV; not a wind file");
    }
    PhysicalWind w;
    w.IMAX = h.IMAX;
    w.JMAX = h.JMAX;
    w.KMAX = h.KMAX;
    w.SX = h.SX;
    w.SY = h.SY;
    w.SZ = h.SZ;
    const analysis_files::GridDims dims{h.IMAX, h.JMAX, h.KMAX};
    // check_wind_planes gives the number of grid points that all four grids are sized to.
    const std::size_t n = analysis_files::check_wind_planes(f.unit, dims, IUV);
    // Every grid starts missing, so a point keeps -1e10 unless the callback below stores a present
    // value there.
    for (auto* g : {&w.u, &w.v, &w.w, &w.dbz}) g->assign(n, kGridMissing);
    analysis_files::read_wind_planes(
        f.unit, dims, IUV, h.ZZ, h.SZ, [&](const analysis_files::StoredPoint& p) {
            // One flat index is shared by u, v, w and dbz, so the four grids stay aligned point
            // for point.
            const std::size_t at = dims.index(p.i, p.j, p.k);
            std::int16_t dbz_word = 0;
            if (IUV == 0) {
                const analysis_files::WindWords& word = p.words;
                // word[0] is the direction in tenths of a degree and word[1] the speed in tenths
                // of m/s, and a negative direction leaves u and v missing. The minus signs turn
                // the direction the wind comes from into components: direction 900 and speed 100
                // give u = -10 and v near 0.
                if (word[0] >= 0) {
                    const float speed = 0.1f * static_cast<float>(word[1]);
                    const float a = 0.1f * static_cast<float>(word[0]) * kDegree;
                    w.u[at] = -speed * std::sin(a);
                    w.v[at] = -speed * std::cos(a);
                }
                // -32000 marks a missing word in the analyses' files, -9999 in the first
                // guess that the Fourier chain writes.
                if (word[2] > kWordMissing && word[2] != -9999)
                    w.w[at] = 0.01f * static_cast<float>(word[2]);
                // The dBZ word is kept for the shared missing test and the tenths scaling below.
                dbz_word = word[3];
            } else {
                // u and v are stored together, only when both are present, so a present u always
                // has a present v. w is judged on its own.
                if (p.real.u > kGridMissing && p.real.v > kGridMissing) {
                    w.u[at] = p.real.u;
                    w.v[at] = p.real.v;
                }
                if (p.real.w > kGridMissing) w.w[at] = p.real.w;
                dbz_word = p.real.dbz;
            }
            // -32000 marks a missing dBZ in both forms, -9999 only in packed files. Otherwise the
            // word is in tenths, so 350 becomes 35.0 dBZ.
            if (dbz_word != kWordMissing && !(IUV == 0 && dbz_word == -9999))
                w.dbz[at] = 0.1f * static_cast<float>(dbz_word);
        });
    return w;
}

WindScore score_wind(const std::filesystem::path& analysis, const std::filesystem::path& truth,
                     std::span<const std::uint8_t> within) {
    const PhysicalWind a = read_physical_wind(analysis);
    const PhysicalWind t = read_physical_wind(truth);
    // Relative tolerance against the truth's spacing: 2.0001 against 2.0 passes, since 1e-4 <=
    // 2e-4.
    auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-4f * std::fabs(y); };
    if (a.IMAX != t.IMAX || a.JMAX != t.JMAX || a.KMAX != t.KMAX || !near(a.SX, t.SX) ||
        !near(a.SY, t.SY) || !near(a.SZ, t.SZ))
        throw InputError(analysis.string() + " lies on a grid of " + std::to_string(a.IMAX) +
                         " x " + std::to_string(a.JMAX) + " x " + std::to_string(a.KMAX) +
                         " points, " + truth.string() + " on one of " + std::to_string(t.IMAX) +
                         " x " + std::to_string(t.JMAX) + " x " + std::to_string(t.KMAX) +
                         " (or their spacings differ)");
    // An empty within means every grid point is compared. Otherwise it needs one flag per truth
    // point.
    if (!within.empty() && within.size() != t.u.size())
        throw InputError("the points to compare (" + std::to_string(within.size()) +
                         " flags) do not fit the grid of " + truth.string() + " (" +
                         std::to_string(t.u.size()) + " points)");
    WindScore s;
    s.IMAX = t.IMAX;
    s.JMAX = t.JMAX;
    s.KMAX = t.KMAX;
    Sums u, v, w;
    // Equal dimensions were checked above, so both files' grids have t.u.size() points.
    for (std::size_t p = 0; p < t.u.size(); ++p) {
        if (!within.empty() && within[p] == 0) continue;
        // Points without truth echo are neither counted nor scored. truth_echo counts every
        // flagged echo point, whether or not either file has wind there.
        if (!(t.dbz[p] > kGridMissing)) continue;
        ++s.truth_echo;
        // u and v are added as a pair, tested on u alone, because read_physical_wind sets them
        // together. So the u and v point counts are always equal.
        if (a.u[p] > kGridMissing && t.u[p] > kGridMissing) {
            u.add(static_cast<double>(a.u[p]) - t.u[p]);
            v.add(static_cast<double>(a.v[p]) - t.v[p]);
        }
        // w has its own presence test, so its point count can differ from u's.
        if (a.w[p] > kGridMissing && t.w[p] > kGridMissing)
            w.add(static_cast<double>(a.w[p]) - t.w[p]);
    }
    s.u = u.score();
    s.v = v.score();
    s.w = w.score();
    return s;
}

// Flags 1 where u is present, which marks a horizontal wind because u and v are read together.
std::vector<std::uint8_t> wind_points(const std::filesystem::path& file) {
    const PhysicalWind w = read_physical_wind(file);
    std::vector<std::uint8_t> flags(w.u.size());
    for (std::size_t p = 0; p < flags.size(); ++p) flags[p] = w.u[p] > kGridMissing ? 1 : 0;
    return flags;
}

std::string score_table(const WindScore& s, const std::string& analysis, const std::string& truth) {
    std::string t = " score of " + analysis + " against " + truth + ": " + std::to_string(s.IMAX) +
                    " x " + std::to_string(s.JMAX) + " x " + std::to_string(s.KMAX) + " points, " +
                    std::to_string(s.truth_echo) + " with echo\n";
    t += " component   points   rms (m/s)  mean (m/s)\n";
    const std::pair<const char*, const ComponentScore*> rows[] = {
        {"u", &s.u}, {"v", &s.v}, {"w", &s.w}};
    // A mean that rounds to zero shows no sign.
    auto shown = [](double x) { return std::fabs(x) < 0.005 ? 0.0 : x; };
    // The int64 count is cast to long long to match %lld on every platform. Each row prints the
    // name, the count, the rms and the mean.
    for (const auto& [name, c] : rows)
        t += line(" %-9s %8lld %11.2f %11.2f\n", name, static_cast<long long>(c->points), c->rms,
                  shown(c->mean));
    return t;
}

std::vector<std::uint8_t> dual_beam_coverage(const SampleFlight& f) {
    const SampleGrid& g = f.grid;
    // The flat index used below is i fastest, then j, then k, the same order as the wind files'
    // grids.
    const std::size_t n = static_cast<std::size_t>(g.imax) * g.jmax * g.kmax;
    std::vector<std::uint8_t> seen(n, 0);  // bit 1 aft, bit 2 fore
    for (const FlightRay& ray : f.rays) {
        if (ray.empty) continue;
        const AircraftState& ac = ray.aircraft;
        const Beam b = beam_direction(ac.heading, ac.pitch, ac.roll, ray.rotation, ray.tilt);
        // Tilt above 0 is the fore beam (bit 2), anything else the aft beam (bit 1).
        const std::uint8_t bit = ray.tilt > 0 ? 2 : 1;
        // Observations are moved with the storm to the centre time.
        const double shift = ray.time - f.storm.t_center;
        for (std::size_t gate = 0; gate < ray.dbz.size(); ++gate) {
            // A dbz of 0 is treated as a gate without data.
            if (ray.dbz[gate] == 0) continue;
            // Gate index 0 lies one gate length from the aircraft, since the range is (gate + 1) *
            // gate_km.
            const GatePos p = gate_position(ac, b, static_cast<double>(gate + 1) * f.gate_km);
            const double x = p.x - shift * f.storm.motion_u / 1000.0;
            const double y = p.y - shift * f.storm.motion_v / 1000.0;
            if (p.z < g.zz - 0.5 * g.sz) continue;  // the sea and below the grid
            const long i = std::lround((x + g.xz) / g.sx + 0.5);
            const long j = std::lround((y + g.yz) / g.sy + 0.5);
            // The nearest level counting from 1: a height of zz + 1.2 sz gives round(2.2) = 2.
            const long k = std::lround((p.z - g.zz) / g.sz + 1.0);
            // Gates falling outside the grid in any direction mark nothing.
            if (i < 1 || j < 1 || k < 1 || i > g.imax || j > g.jmax || k > g.kmax) continue;
            seen[static_cast<std::size_t>((i - 1) + g.imax * ((j - 1) + g.jmax * (k - 1)))] |= bit;
        }
    }
    // Only points marked by both beams (bits 1 and 2, value 3) become 1; the others become 0.
    for (std::uint8_t& s : seen) s = s == 3 ? 1 : 0;
    return seen;
}

int run_score_wind(std::span<const std::string> args, Io& io) {
    return guarded_run("score_wind", io, [&]() {
        std::vector<std::string> names;
        std::string at;
        for (std::size_t k = 0; k < args.size(); ++k) {
            // --at is accepted once and only with a value after it. A second --at, a trailing
            // --at, any other dash argument or a third name fails with the usage message.
            if (args[k] == "--at" && k + 1 < args.size() && at.empty()) {
                at = args[++k];
            } else if (args[k].rfind("-", 0) == 0 || names.size() == 2) {
                throw InputError("usage: score_wind [--at OTHER] [ANALYSIS [TRUTH]]");
            } else {
                names.push_back(args[k]);
            }
        }
        std::string analysis;
        if (!names.empty()) {
            analysis = names[0];
        } else {
            JobFileReader job(kJobFileName);
            JobFile j;
            job.require(22, read_job_line(job, 22, j));
            analysis = j.output_file;
            if (analysis.empty())
                throw InputError(std::string(kJobFileName) + ", line 22: no wind file named");
        }
        const std::string truth = names.size() > 1 ? names[1] : "truth_ruv.w";
        // With --at, the comparison is limited to points where OTHER has a horizontal wind.
        const std::vector<std::uint8_t> within =
            at.empty() ? std::vector<std::uint8_t>{} : wind_points(at);
        std::string table = score_table(score_wind(analysis, truth, within), analysis, truth);
        if (!at.empty()) {
            // The title says where the points were taken.
            const std::size_t colon = table.find(':');
            table.insert(colon, " where " + at + " has a wind");
        }
        io.out << table;
        return kExitOk;
    });
}

}  // namespace eyewall::test_support
