// Small radials and edit files for the sweep splitters' tests, written the way
// xyz_gridder's sweep reader writes them ("F10.3", eight to a line), with the sweep files
// the splitters must make of them, and the flight tree the chain runs in:
//
//   flight/lastsweep.txt             the progress file
//   flight/SO/Raw/<name>.txt         the input
//   flight/SO/work/                  the working directory of the run
//   flight/SO/yymmdd/                the sweep files
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_write.hpp"
#include "test_support/test_support.hpp"
#include "tools/superob/scan_divider.hpp"

namespace eyewall::tools::superob::testing {

inline std::string f10(double v) {
    return fortran::edit_F(v, 10, 3);
}

// Values laid out eight to a line.
inline std::string eight_per_line(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        text += fields[i];
        if (i % 8 == 7 || i + 1 == fields.size()) text += '\n';
    }
    return text;
}

struct FixtureRay {
    double time = 0.0;
    double latitude = 20.0;
    double longitude = -70.0;
    double altitude = 3000.0;
    double azimuth = 90.0;
    double elevation = 10.0;
};

// The gate fields of a ray: a pattern of velocities, with gate 1 missing.
inline std::vector<std::string> gate_fields(const FixtureRay& r, int gates) {
    std::vector<std::string> g;
    for (int k = 0; k < gates; ++k) {
        const double v = std::fmod(r.time * 0.37 + k * 1.25, 50.0) - 25.0;
        g.push_back(k == 0 ? "  -888.800" : f10(v));
    }
    return g;
}

inline std::string record(double time, const FixtureRay& r, const std::vector<std::string>& gates) {
    std::vector<std::string> f = {f10(time),       f10(r.latitude), f10(r.longitude),
                                  f10(r.altitude), f10(r.azimuth),  f10(r.elevation)};
    f.insert(f.end(), gates.begin(), gates.end());
    return eight_per_line(f);
}

inline std::vector<float> spaced_ranges(int gates, double first, double step) {
    std::vector<float> r;
    for (int k = 0; k < gates; ++k) r.push_back(static_cast<float>(first + step * k));
    return r;
}

inline std::string ranges_text(const std::vector<float>& ranges) {
    std::vector<std::string> f;
    for (float r : ranges) f.push_back(f10(r));
    return eight_per_line(f);
}

// A radials file (or, with count_width 3 and no markers, an edit file) and the sweep files
// it should give.
class RadialsFixture {
  public:
    RadialsFixture(int yy, int mm, int dd, int gates, int count_width = 4)
        : gates_(gates), width_(count_width), ranges_(spaced_ranges(gates, 0.15, 0.15)) {
        text_ = fortran::format("(3I2.2,X,I" + std::to_string(width_) + ")", {yy, mm, dd, gates});
        text_ += '\n' + ranges_text(ranges_);
    }

    int gates() const { return gates_; }
    const std::vector<float>& ranges() const { return ranges_; }
    const std::string& text() const { return text_; }
    std::string& text() { return text_; }

    // A sweep marker with its beam text ("" for none).
    RadialsFixture& marker(const std::string& beam, const FixtureRay& first = {}) {
        text_ += record(-1000.0, first, gate_fields(first, gates_));
        if (!beam.empty()) text_ += beam + "\n";
        return *this;
    }
    RadialsFixture& ray(const FixtureRay& r) {
        text_ += ray_text(r);
        return *this;
    }
    std::string ray_text(const FixtureRay& r) const {
        return record(r.time, r, gate_fields(r, gates_));
    }
    // n rays from time t0, 0.025 s apart (elevation rising by 1 degree a ray from el0).
    RadialsFixture& rays(int n, double t0, double el0 = -60.0) {
        for (int k = 0; k < n; ++k) ray({.time = t0 + 0.025 * k, .elevation = el0 + k});
        return *this;
    }
    // A change to `gates` gates: the change record, the count line and the new ranges, or,
    // in the order xyz_gridder writes them, the ranges, "FORE", the record and the count.
    RadialsFixture& change(int gates, bool writer_order) {
        const std::vector<float> r = spaced_ranges(gates, 0.3, 0.3);
        const FixtureRay first{};
        const std::string rec =
            record(-1.0, first, gate_fields(first, writer_order ? gates : gates_));
        const std::string count = fortran::format("(I3)", {gates}) + "\n";
        text_ +=
            writer_order ? ranges_text(r) + "FORE\n" + rec + count : rec + count + ranges_text(r);
        gates_ = gates;
        ranges_ = r;
        return *this;
    }

  private:
    int gates_;
    int width_;
    std::vector<float> ranges_;
    std::string text_;
};

// The sweep file expected of rays (with these gates and ranges) and header date.
inline std::string sweep_file_text(int yy, int mm, int dd, int count_width,
                                   const std::vector<float>& ranges,
                                   const std::vector<std::string>& ray_texts) {
    std::string text = fortran::format("(3I2,X,I" + std::to_string(count_width) + ")",
                                       {yy, mm, dd, static_cast<int>(ranges.size())}) +
                       "\n" + ranges_text(ranges);
    for (const std::string& r : ray_texts) text += r;
    return text;
}

// The .so rows: year to minute, then the eight values.
inline std::vector<std::vector<double>> so_rows(const std::filesystem::path& file) {
    std::vector<std::vector<double>> rows;
    for (const std::string& line : test_support::lines_of(test_support::read_text(file))) {
        if (line.size() != 12u + 8u * 12u) throw std::runtime_error("bad .so line: " + line);
        std::vector<double> row = {std::stod(line.substr(0, 4)), std::stod(line.substr(4, 2)),
                                   std::stod(line.substr(6, 2)), std::stod(line.substr(8, 2)),
                                   std::stod(line.substr(10, 2))};
        for (std::size_t k = 0; k < 8; ++k) row.push_back(std::stod(line.substr(12 + 12 * k, 12)));
        rows.push_back(row);
    }
    return rows;
}

// Runs a build in flight/SO/work of the current directory (a scratch directory).
inline int run_in_work(const ScanDividerBuild& build, std::span<const std::string> args, Io& io,
                       const ClockSource& clock) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::create_directories("flight/SO/work");
    std::filesystem::current_path("flight/SO/work");
    const int status = run_sweep_splitter(build, args, io, clock);
    std::filesystem::current_path(back);
    return status;
}

}  // namespace eyewall::tools::superob::testing
