// score_wind: tiny wind files whose differences from the truth are worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/job_file.hpp"
#include "foundation/record_file.hpp"
#include "test_support/program_table.hpp"
#include "test_support/sample_flight/diagnostics/wind_score.hpp"

namespace eyewall::test_support {
namespace {

namespace fs = std::filesystem;

// Written as u and v where an analysis point has no horizontal wind; at the third analysis point
// this drops u and v from the comparison, so their rows count 2 points while w, which is set
// there, counts 3.
constexpr float kMissing = -1e10f;

// One point of a real-plane (RUV) file as write_ruv lays it out: the three wind components as
// floats, then the echo word, which is -32000 at the truth's point without echo.
struct RuvPoint {
    float u, v, w;
    std::int16_t dbz;
};

// Every file in these tests shares this grid and spacing, so only IMAX and the keyword can make
// two files differ; the "grids differ" case passes IMAX 3 and the SUMS case its own keyword.
analysis_files::WindHeader header(const std::string& keyword, int imax) {
    analysis_files::WindHeader h;
    h.KEYWORD = keyword;
    h.IMAX = imax;
    h.JMAX = 2;
    h.KMAX = 1;
    h.SX = h.SY = 2.0f;
    h.SZ = 0.5f;
    h.ZZ = 1.0f;
    return h;
}

// A 2 x 2 x 1 grid of real planes (physical values as given).
void write_ruv(const fs::path& path, const std::vector<RuvPoint>& points, int imax = 2) {
    // The header goes out as the first record, then each row j as one record of imax points with i
    // fastest; commit follows both rows.
    RecordWriter w(path.string());
    w.write(analysis_files::encode_wind_header(header("RUV ", imax)));
    for (int j = 0; j < 2; ++j) {
        ByteWriter row;
        for (int i = 0; i < imax; ++i) {
            // Points are taken row by row, so the vector must hold 2 * imax of them: with imax 3,
            // point j=1, i=2 is index 5, the last of wide.w's six.
            const RuvPoint& p = points[static_cast<std::size_t>(j * imax + i)];
            row.f32le(p.u);
            row.f32le(p.v);
            row.f32le(p.w);
            row.i16le(p.dbz);
            row.f32le(0.0f);
        }
        w.write(row);
    }
    w.commit();
}

// The same grid as packed planes: five words a point.
void write_wind(const fs::path& path, const std::vector<std::array<std::int16_t, 5>>& points,
                const std::string& keyword = "WIND") {
    RecordWriter w(path.string());
    w.write(analysis_files::encode_wind_header(header(keyword, 2)));
    for (int j = 0; j < 2; ++j) {
        ByteWriter row;
        for (int i = 0; i < 2; ++i)
            for (std::int16_t word : points[static_cast<std::size_t>(j * 2 + i)]) row.i16le(word);
        w.write(row);
    }
    w.commit();
}

// Truth: 10, 0, 1 m/s everywhere, echo at the first three points.
void write_truth(const fs::path& dir) {
    write_ruv(dir / "truth_ruv.w",
              {{10, 0, 1, 200}, {10, 0, 1, 200}, {10, 0, 1, 200}, {10, 0, 1, -32000}});
}

// Analysis: u, v off by +1 and -1 at the first two points, no horizontal wind at the third,
// w off by 0, 2 and 1; the fourth point (no echo in the truth) is far off and not compared.
void write_analysis(const fs::path& dir) {
    // Worked against the truth: u differs by +1 and -1, so rms sqrt((1 + 1) / 2) = 1.00 and mean
    // 0.00, and v likewise; w differs by 0, 2 and 1, so rms sqrt(5 / 3) = 1.29 and mean 3 / 3 =
    // 1.00.
    write_ruv(dir / "analysis.w",
              {{11, 1, 1, 0}, {9, -1, 3, 0}, {kMissing, kMissing, 2, 0}, {50, 50, 50, 0}});
}

// Returns a setup that writes the truth and the analysis and then runs more in the same directory;
// a default-constructed more is empty and is skipped.
std::function<void(const fs::path&)> files(std::function<void(const fs::path&)> more = {}) {
    return [more](const fs::path& dir) {
        write_truth(dir);
        write_analysis(dir);
        if (more) more(dir);
    };
}

const std::string kColumns = " component   points   rms (m/s)  mean (m/s)";

const ProgramCase kCases[] = {
    {.name = "analysis against the truth",
     .args = {"analysis.w"},
     .setup = files(),
     .status = 0,
     .out = lines({" score of analysis.w against truth_ruv.w: 2 x 2 x 1 points, 3 with echo",
                   kColumns, " u                2        1.00        0.00",
                   " v                2        1.00        0.00",
                   " w                3        1.29        1.00"}),
     .err = empty()},
    {.name = "the wind file of job line 22, packed",
     .setup =
         [](const fs::path& dir) {
             // Against the 10, 0, 1 truth, u differs by +1 and 0 (rms sqrt(1 / 2) = 0.71, mean
             // 0.50) and v by 0. w differs by 0 and -0.5, and the second point has no w (rms
             // sqrt(0.25 / 2) = 0.35, mean -0.25).
             write_truth(dir);
             // From the west at 11 m/s, w 1 m/s; from the west at 10 m/s, no w; calm
             // (missing wind), w 0.5 m/s.
             write_wind(dir / "packed_xy.w", {{{2700, 110, 100, 0, 0},
                                               {2700, 100, -32000, 0, 0},
                                               {-32000, -32000, 50, 0, 0},
                                               {0, 0, 0, 0, 0}}});
             // No file is named on the command line, so the expected score is of packed_xy.w, the
             // job's output file; the grid entries repeat header()'s, so both files lie on one
             // grid.
             JobFile j;
             j.flight_id = "100914H1";
             j.output_file = "packed_xy.w";
             j.SX = j.SY = 2.0;
             j.SZ = 0.5;
             j.IMAX = j.JMAX = 2;
             j.KMAX = 1;
             j.radarfile = "iris/";
             write_job_file(dir / kJobFileName, j);
         },
     .status = 0,
     .out = lines({" score of packed_xy.w against truth_ruv.w: 2 x 2 x 1 points, 3 with echo",
                   kColumns, " u                2        0.71        0.50",
                   " v                2        0.00        0.00",
                   " w                2        0.35       -0.25"})},
    {.name = "--at takes the points of another file",
     .args = {"--at", "other.w", "analysis.w"},
     .setup = files([](const fs::path& dir) {
         // other.w has both u and v only at points 1 and 4, and point 4 has no echo in the truth,
         // so only point 1 is compared (u and v off by +1, w by 0); point 3, with v but no u, is
         // left out.
         write_ruv(dir / "other.w",
                   {{1, 1, 1, 0}, {kMissing, kMissing, 1, 0}, {kMissing, 1, 1, 0}, {1, 1, 1, 0}});
     }),
     .status = 0,
     .out = lines({" score of analysis.w against truth_ruv.w where other.w has a wind: 2 x 2 x 1 "
                   "points, 1 with echo",
                   kColumns, " u                1        1.00        1.00",
                   " v                1        1.00        1.00",
                   " w                1        0.00        0.00"})},
    {.name = "another truth",
     .args = {"analysis.w", "analysis.w"},
     .setup = files(),
     .status = 0,
     .out = contains({" score of analysis.w against analysis.w: 2 x 2 x 1 points, 4 with echo",
                      " u                3        0.00        0.00"})},
    {.name = "grids differ",
     .args = {"wide.w"},
     .setup = files([](const fs::path& dir) {
         // Six points at IMAX 3 give a 3 x 2 x 1 grid against the truth's 2 x 2 x 1, so the scorer
         // stops with status 2.
         write_ruv(dir / "wide.w", std::vector<RuvPoint>(6, {1, 1, 1, 0}), 3);
     }),
     .status = 2,
     .err = lines({"score_wind: wide.w lies on a grid of 3 x 2 x 1 points, truth_ruv.w on one of "
                   "2 x 2 x 1 (or their spacings differ)"})},
    {.name = "not a wind file",
     .args = {"sums.w"},
     .setup = files([](const fs::path& dir) {
         write_wind(dir / "sums.w", std::vector<std::array<std::int16_t, 5>>(4), "SUMS");
     }),
     .status = 2,
     .err =
         lines({"score_wind: sums.w: keyword \"SUMS\" is neither WIND nor RUV; not a wind file"})},
    {.name = "no truth",
     .args = {"analysis.w"},
     .setup = [](const fs::path& dir) { write_analysis(dir); },
     .status = 2,
     .err = contains({"score_wind: truth_ruv.w: "})},
    {.name = "no arguments and no job file",
     .setup = files(),
     .status = 2,
     .err = contains({"score_wind: jobfile_radar: "})},
    {.name = "an unknown option",
     .args = {"--seed", "analysis.w"},
     .setup = files(),
     .status = 2,
     .err = lines({"score_wind: usage: score_wind [--at OTHER] [ANALYSIS [TRUTH]]"})},
    {.name = "three files",
     .args = {"analysis.w", "truth_ruv.w", "analysis.w"},
     .setup = files(),
     .status = 2,
     .err = lines({"score_wind: usage: score_wind [--at OTHER] [ANALYSIS [TRUTH]]"})},
};
EYEWALL_PROGRAM_TABLE(ScoreWindProgram, run_score_wind, kCases);

}  // namespace
}  // namespace eyewall::test_support
