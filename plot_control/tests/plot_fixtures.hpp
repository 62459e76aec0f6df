// Fixtures of the plot control writers' tests: the job files of the golden flight
// (030611H1, window 150000 to 173000, aziin 45.7, storm "BILL 03"), the hand-written
// golden files, and the read-back of a batch file through the field plotter's reader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/batch_file.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/job_file.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::plot_control::testing {

namespace fs = std::filesystem;

// The job file of the golden flight, in the editor's layout.
inline JobFile golden_job() {
    JobFile j;
    j.flight_id = "030611H1";
    j.experiment = "BILL 03";
    j.time_window = {{15, 0, 0}, {17, 30, 0}};
    j.storm_u = -3.5f;
    j.storm_v = 2.25f;
    j.center_time = {16, 15, 0};
    j.OLAT = 25.5f;
    j.OLON = -80.25f;
    j.SX = 2.0;
    j.SY = 2.0;
    j.SZ = 0.5;
    j.XZ = 80.0f;
    j.YZ = 80.0f;
    j.ZZ = 0.5f;
    j.IMAX = 81;
    j.JMAX = 81;
    j.KMAX = 37;
    j.LUNRT = 5;
    j.output_file = "030611H1_1615_xy.w";
    j.aziin = 45.7f;
    j.aziout = 230.25f;
    j.radarfile = "/home/zav/030611H1/";
    return j;
}

inline ProfileJobFile golden_profile_job() {
    ProfileJobFile j;
    j.flight_id = "030611H1";
    j.experiment = "BILL 03";
    j.time_window = {{15, 0, 0}, {17, 30, 0}};
    j.center_time = {16, 15, 0};
    j.dr = 1.5;
    j.dtheta = 30.0;
    j.dz = 0.5;
    j.IRMAX = 60;
    j.ITMAX = 12;
    j.KMAX = 37;
    j.LUNRT = 5;
    j.output_file = "030611H1_1615_vert.w";
    j.aziin = 45.7f;
    j.aziout = 230.25f;
    return j;
}

// A job file's text with some lines replaced (line number from 1 -> text), and cut
// after `lines` lines when that is given.
inline std::string with_lines(const std::string& text, const std::map<int, std::string>& lines,
                              int keep = 0) {
    std::vector<std::string> l = test_support::lines_of(text);
    for (const auto& [n, t] : lines) l.at(static_cast<std::size_t>(n - 1)) = t;
    if (keep > 0) l.resize(static_cast<std::size_t>(keep));
    std::string s;
    for (const std::string& x : l) s += x + "\n";
    return s;
}

inline std::string golden_job_text(const std::map<int, std::string>& lines = {}, int keep = 0) {
    return with_lines(format_job_file(golden_job()), lines, keep);
}

inline std::string golden_profile_text(const std::map<int, std::string>& lines = {}, int keep = 0) {
    return with_lines(format_job_file(golden_profile_job()), lines, keep);
}

// The hand-written golden files.
inline fs::path golden_dir(const std::string& which) {
    return fs::path(EYEWALL_SOURCE_DIR) / "plot_control" / "tests" / "data" / which;
}

inline std::set<std::string> file_names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Every golden file of `which` is in dir with the same bytes.
inline void expect_golden_files(const fs::path& dir, const std::string& which) {
    for (const std::string& name : file_names(golden_dir(which))) {
        ASSERT_TRUE(fs::exists(dir / name)) << name << " was not written";
        EXPECT_EQ(test_support::read_text(dir / name),
                  test_support::read_text(golden_dir(which) / name))
            << name;
    }
}

// The files of dir apart from the inputs.
inline std::set<std::string> written_files(const fs::path& dir) {
    std::set<std::string> names = file_names(dir);
    names.erase(kJobFileName);
    names.erase(kProfileJobFileName);
    return names;
}

// A batch file as the field plotter reads it for panel 1: its main part, then its
// default part.
struct ReadBack {
    fieldpainter::PlotState st;
    std::string out;                   // what the reading printed
    std::vector<std::string> fort200;  // bad Y/N switches
    bool ends_at_eof = false;          // nothing after "#EOF"
};

inline ReadBack read_back(const fs::path& file) {
    ReadBack r;
    fortran::LineReader in(file);
    std::ostringstream out;
    fieldpainter::DiagnosticFile fort200("fort.200");
    fieldpainter::BatchInput b{in, out, fort200};
    EXPECT_EQ(fieldpainter::readvar(r.st, b, 1, 0), 'Y') << file;
    EXPECT_EQ(fieldpainter::readvar(r.st, b, 1, 1), 'Y') << file;
    r.ends_at_eof = !in.next().has_value();
    r.out = out.str();
    r.fort200 = fort200.lines();
    return r;
}

inline std::string trimmed(const std::string& s) {
    std::string t = fortran::trim_right(s);
    while (!t.empty() && t.back() == '\0') t.pop_back();
    return t;
}

// What every batch file of the writers holds, as the plotter takes it.
inline void expect_common_reading(const ReadBack& r, const std::string& file) {
    const auto& st = r.st;
    EXPECT_TRUE(r.ends_at_eof) << file;
    EXPECT_TRUE(r.fort200.empty()) << file;
    EXPECT_EQ(st.flag.input_flag, 'T') << file;
    EXPECT_EQ(st.flag.color, 'Y') << file;
    EXPECT_EQ(st.flag.fill_flag, 'Y') << file;
    EXPECT_EQ(st.flag.level_flag, 'L') << file;
    EXPECT_EQ(st.contint.contour_type, 0) << file;
    EXPECT_EQ(st.pltinfo.plot_type, 2) << file;
    EXPECT_EQ(trimmed(st.str.field_name(1)), "U") << file;
    EXPECT_EQ(trimmed(st.str.field_name(2)), "V") << file;
    EXPECT_EQ(trimmed(st.str.field_name(4)), "Z") << file;
    EXPECT_EQ(st.fill.nofill_beg, 30.0f) << file;
    EXPECT_EQ(st.fill.nofill_end, 65.0f) << file;
    EXPECT_EQ(st.fill.nofill_inc, 5.0f) << file;
    EXPECT_EQ(trimmed(st.size80.catalog_name), "none") << file;
    EXPECT_EQ(st.skip.plane_inc, 8) << file;
    // the vector section, the one default section every file has read
    EXPECT_EQ(st.skip.ptskip, 2) << file;
    EXPECT_EQ(st.vectors.vec_speed, 10.0f) << file;
    EXPECT_EQ(st.vectors.vec_length, 1.0f) << file;
    EXPECT_EQ(st.vectors.arrow_h, 0.30f) << file;
    EXPECT_EQ(st.vectors.arrow_hh, 0.25f) << file;
    EXPECT_EQ(st.vectors.arrow_ht, 0.05f) << file;
    // the page section is passed over: the plotter keeps its own margins
    EXPECT_EQ(st.page.l_marg, fieldpainter::PageRecord{}.l_marg) << file;
}

}  // namespace eyewall::plot_control::testing
