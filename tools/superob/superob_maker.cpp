/*
 * Turns the sweep files of each minute and beam into raw observations and binned
 * super-observations. make_super_observations reads the settings, builds the bin grid once and
 * calls run_pass for every minute of the window, the aft beam before the fore. Each pass gathers
 * that minute's sweep files into Maker::pass, derives the rotation geometry, keeps the usable
 * gates as raw observations, bins them, applies quality control, averages the bins and writes the
 * ".ass" and ".so" files. The pass, observation, bin, result and text buffers in Maker are reused
 * from pass to pass, so each step clears or resizes what it fills.
 */
#include "tools/superob/superob_maker.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"
#include "tools/superob/datetime.hpp"
#include "tools/superob/superob_pass.hpp"
#include "tools/superob/sweep_file.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

// Every ray read from this one on prints "raw gates".
constexpr std::size_t kManyRays = 2699;

// What the run keeps from pass to pass.
struct Maker {
    Io& io;
    SuperobSettings settings;
    BinGrid grid;
    SweepDate date;  // of the window's start: names and directory
    // Cleared at the start of each gather and then filled by every sweep file read for that
    // minute.
    PassRays pass;
    RawObservations obs;
    std::vector<BinState> bins;
    std::vector<ObservationRow> results;
    // Shared text buffer of both writers; each one clears it before building its file.
    std::string text;
};

// "yymmddhhmm_d" of a minute and beam.
std::string pass_stem(const SweepDate& date, const MinuteStamp& t, int beam) {
    // date.year holds the year less 2000, so 2003, June 11, name hour 15, minute 0 and beam 1 give
    // "0306111500_1".
    static const fortran::Format kStem("(5I2.2,'_',I1)");
    return fortran::format(kStem, {date.year, date.month, date.day, t.name_hour, t.minute, beam});
}

void write_output(const std::string& path, const std::string& text) {
    OutputFile out(path);
    out.write(text);
    out.commit();
}

// Gathers the sweep files of the minute and beam.
void gather(Maker& m, const MinuteStamp& t, int beam) {
    std::ostream& out = m.io.out;
    m.pass.clear();
    for (int ss = 0; ss < 60; ++ss) {
        const std::string stem = sweep_stem(m.date, {t.name_hour, t.minute, ss}, beam);
        list_print(out, stem);
        list_print(out, t.year, t.month, t.day, t.hour, t.minute, ss);
        list_print(out, stem);
        const std::size_t before = m.pass.rays.size();
        // A false return skips the stem's second echo and its ray messages.
        if (!read_sweep_file(sweep_file_path(m.date, stem), m.pass)) continue;
        list_print(out, stem);
        // Each newly read ray whose count n reaches 2699 prints n + 1; growing from 2700 to 2702
        // rays prints 2702 and 2703.
        for (std::size_t n = std::max(before + 1, kManyRays); n <= m.pass.rays.size(); ++n) {
            list_print(out, "raw gates", static_cast<std::int32_t>(n + 1));
        }
    }
}

void write_raw_observations(Maker& m, const std::string& path) {
    std::string& text = m.text;
    text.clear();
    for (std::size_t p = 0; p < m.obs.rows.size(); ++p) {
        // Nine columns of F12.3, then the 1-based observation number.
        for (float v : m.obs.rows[p]) fortran::append_edit_F(text, v, 12, 3);
        fortran::append_edit_I(text, static_cast<std::int64_t>(p + 1), 12);
        text += '\n';
    }
    write_output(path, text);
}

void write_super_observations(Maker& m, const MinuteStamp& t, const std::string& path) {
    static const fortran::Format kStamp("(I4,4I2.2)");
    // The stamp uses the minute's own hour, not the counted-on hour of the file names.
    const std::string stamp = fortran::format(kStamp, {t.year, t.month, t.day, t.hour, t.minute});
    std::string& text = m.text;
    text.clear();
    for (const ObservationRow& row : m.results) {
        // The test is negated so that a NaN velocity is skipped as well; only results within maxrv
        // reach the file.
        if (!(std::fabs(row[kVelocity]) <= m.settings.maxrv)) continue;
        text += stamp;
        for (int c = kLatitude; c <= kAngle; ++c) {
            fortran::append_edit_F(text, row[static_cast<std::size_t>(c)], 12, 3);
        }
        text += '\n';
    }
    write_output(path, text);
}

// The bins' members, their counts (printing the crowded ones) and their velocities.
void fill_bins(Maker& m) {
    std::ostream& out = m.io.out;
    bin_observations(m.grid, m.obs, m.bins);
    std::int32_t nmax = 0;
    for (std::size_t b = 0; b < m.bins.size(); ++b) {
        // nmax is a running maximum, so a printed line shows the largest count up to that bin;
        // only the closing line shows the overall largest.
        nmax = std::max(nmax, m.bins[b].count);
        if (m.bins[b].count > 500)
            list_print(out, static_cast<std::int32_t>(b + 1), m.bins[b].count, nmax);
    }
    list_print(out, "ending with so_num,nmax = ", m.grid.size(), nmax);
}

void run_pass(Maker& m, const MinuteStamp& t, int beam) {
    std::ostream& out = m.io.out;
    gather(m, t, beam);
    const std::string stem = pass_stem(m.date, t, beam);
    const std::string base = date_directory(m.date) + "/" + stem;
    const std::string ass = base + std::string(file_names::kRawObservationExtension);
    const std::string so = base + std::string(file_names::kSuperobExtension);
    // No geometry means no ray below the horizontal, which includes a pass with no rays at all.
    const std::optional<RayGeometry> geometry = rotation_geometry(m.pass, out);
    if (!geometry) {
        list_print(out, "no ray below the horizontal in the pass " + stem + ": " + ass + " and " +
                            so + " are empty");
        write_output(ass, "");
        write_output(so, "");
        return;
    }
    list_print(out, "deleting the useless data");
    raw_observations(m.pass, *geometry, m.settings, m.obs);
    list_print(out, "finished deleting the useless data");
    write_raw_observations(m, ass);
    list_print(out, "raw obs", static_cast<std::int32_t>(m.obs.rows.size()));
    // The order matters: the bins are filled from the observations just written, quality_control
    // then rewrites the bins' velocities and counts, and bin_averages reads those.
    fill_bins(m);
    quality_control(m.bins, m.settings, out);
    bin_averages(m.bins, m.grid, m.obs, m.settings, m.results, out);
    write_super_observations(m, t, so);
}

int make_super_observations(Io& io) {
    list_print(io.out, "i got here one");
    const SuperobSettings s = read_superob_settings(std::string(file_names::kSuperobNamelist));
    // The date holds a two-digit year for the names and the directory; BinGrid is given standard
    // output for its messages.
    Maker m{
        io, s, BinGrid(s, &io.out), {s.start_year - 2000, s.start_month, s.start_day}, {}, {}, {},
        {}, {}};
    list_print(io.out, "so_num,n = ", m.grid.size(), m.grid.size());
    const std::string directory = date_directory(m.date);
    std::error_code ec;
    // The error_code overload makes a failing check return false instead of throwing; with no
    // minutes nothing is read, so the directory is not required.
    if (s.minutes > 0 && !std::filesystem::is_directory(directory, ec)) {
        throw InputError(directory + ": the date directory of the sweep files does not exist");
    }
    for (int k = 1; k <= s.minutes; ++k) {
        // start_minute + k - 1 passes 59 after the first hour (minute 75 for a start at :58 and k
        // = 18); normalised gives the stamp whose name_hour is used in the names.
        const MinuteStamp t = normalised(
            {s.start_year, s.start_month, s.start_day, s.start_hour, s.start_minute + k - 1, 0, 0});
        for (int beam : {0, 1}) run_pass(m, t, beam);
    }
    return kExitOk;
}

}  // namespace

int run_superob_maker(std::span<const std::string> /*args*/, Io& io) {
    // The arguments are not used.
    return guarded_run("superob_maker", io, [&] { return make_super_observations(io); });
}

}  // namespace eyewall::tools::superob
