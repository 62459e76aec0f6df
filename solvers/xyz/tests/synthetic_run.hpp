// Synthetic runs of the solver for its tests and benchmarks: sum files of a known wind seen
// by one beam direction everywhere (written row by row, no grid held in memory), and a run
// that screens them, holds a first guess and assembles the system as the program does.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "solvers/xyz/assembly.hpp"
#include "solvers/xyz/sum_screening.hpp"

namespace eyewall::xyz_solver::fixtures {

struct Beam {
    float azimuth_deg = 0.0f;    // compass bearing of the beam
    float elevation_deg = 0.0f;  // above the horizon
};

struct Wind {
    float u = 0.0f, v = 0.0f, w = 0.0f;  // m/s, physical
};

// Every point filled with the sums of one observation along the beam: d = rho(k) times the
// radial velocity a u + b v + c w of the wind at the point, reflectivity dbz, displacements 0.
inline void write_synthetic_sum_file(const std::string& path, const analysis_files::GridDims& d,
                                     float z0, double dz_km, const Beam& beam,
                                     const std::function<Wind(int i, int j, int k)>& wind,
                                     float dbz = 20.0f) {
    const float deg = 3.14159265f / 180.0f;
    const float a = std::sin(beam.azimuth_deg * deg) * std::cos(beam.elevation_deg * deg);
    const float b = std::cos(beam.azimuth_deg * deg) * std::cos(beam.elevation_deg * deg);
    const float c = std::sin(beam.elevation_deg * deg);
    const std::vector<float> rho = density_table(z0, dz_km, d.KMAX);
    RecordWriter w(path);
    ByteWriter head(12);
    head.i32le(d.IMAX);
    head.i32le(d.JMAX);
    head.i32le(d.KMAX);
    w.write(head);
    ByteWriter row(68 * static_cast<std::size_t>(d.IMAX));
    for (std::int32_t k = 1; k <= d.KMAX; ++k)
        for (std::int32_t j = 1; j <= d.JMAX; ++j) {
            row.clear();
            for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                const Wind v = wind(i, j, k);
                const float dv =
                    rho[static_cast<std::size_t>(k - 1)] * (a * v.u + b * v.v + c * v.w);
                for (float x : {a * b, b * dv, b * b, a * dv, a * a, a * c, b * c, c * c, c * dv, a,
                                b, c, dv, dbz, 0.0f, 0.0f, 0.0f})
                    row.f32le(x);
            }
            w.write(row);
        }
    w.commit();
}

inline void write_uniform_sum_file(const std::string& path, const analysis_files::GridDims& d,
                                   float z0, double dz_km, const Beam& beam, const Wind& wind,
                                   float dbz = 20.0f) {
    write_synthetic_sum_file(
        path, d, z0, dz_km, beam, [&](int, int, int) { return wind; }, dbz);
}

// A run on synthetic sum files (aft and fore beam 40 degrees apart, horizontal unless set
// otherwise) whose first guess is guess_factor times the wind, with the program's fixed
// analysis settings and FACTZ 1.
struct SyntheticRun {
    analysis_files::GridDims d;
    float z0 = 0.5f;
    double dx = 2.0, dy = 2.0, dz = 0.5;
    std::function<Wind(int, int, int)> wind = [](int, int, int) {
        return Wind{10.0f, -5.0f, 0.0f};
    };
    float guess_factor = 1.0f;
    Beam aft{250.0f, 0.0f}, fore{290.0f, 0.0f};
    std::vector<std::string> names{"SUMFILE_aft_helped", "SUMFILE_fore_helped"};
    std::vector<std::int32_t> fall_flags{1, 1};
    std::unique_ptr<analysis_files::SumGrids> sums;
    Screening screening;
    std::vector<float> ufirst, vfirst, wfirst, udiv, vdiv;
    AssemblySettings settings;
    std::ostringstream log;

    explicit SyntheticRun(analysis_files::GridDims dims) : d(dims) {
        settings.FACTZ = 1.0f;
        settings.top_thickness = 1000.0f * static_cast<float>(dz) + 1.0f;
        settings.obs.fall = {5.5f, 2.0f, 0, 99.0f, 100.0f};
        settings.levels = d.KMAX;
    }

    // Writes both sum files in the working directory, screens them and sets the first guess.
    void screen() {
        write_synthetic_sum_file(names[0], d, z0, dz, aft, wind);
        write_synthetic_sum_file(names[1], d, z0, dz, fore, wind);
        sums = std::make_unique<analysis_files::SumGrids>(d.IMAX, d.JMAX, d.KMAX);
        ScreeningSettings s;
        s.XACC = 4.0f;
        s.YACC = 4.0f;
        s.ZACC = 1.0f;
        s.levels = d.KMAX;
        screening = wzero({names[0], names[1]}, s, *sums, log);
        const std::vector<float> rho = density_table(z0, dz, d.KMAX);
        const std::size_t n = d.points();
        ufirst.resize(n);
        vfirst.resize(n);
        wfirst.resize(n);
        udiv.assign(n, 0.0f);
        vdiv.assign(n, 0.0f);
        for (std::int32_t k = 1; k <= d.KMAX; ++k)
            for (std::int32_t j = 1; j <= d.JMAX; ++j)
                for (std::int32_t i = 1; i <= d.IMAX; ++i) {
                    const std::size_t p = d.index(i, j, k);
                    const float r = rho[static_cast<std::size_t>(k - 1)] * guess_factor;
                    const Wind v = wind(i, j, k);
                    ufirst[p] = v.u * r;
                    vfirst[p] = v.v * r;
                    wfirst[p] = v.w * r;
                }
    }

    AssemblyInputs inputs() {
        AssemblyInputs in;
        in.dims = d;
        in.z0 = z0;
        in.dx = dx;
        in.dy = dy;
        in.dz = dz;
        in.pointflag = screening.pointflag;
        in.cspread = screening.cspread;
        in.cmean = screening.cmean;
        in.dbzmax = screening.dbzmax;
        in.ufirst = ufirst;
        in.vfirst = vfirst;
        in.wfirst = wfirst;
        in.udiv = udiv;
        in.vdiv = vdiv;
        in.sumfile_names = names;
        in.fall_flags = fall_flags;
        return in;
    }

    VariationalSystem assemble(AssemblyDiagnostics& diag) {
        return sparse(inputs(), settings, *sums, diag, log, [] {
            return WallClock{13, 5, 9, "20240917"};
        });
    }
};

}  // namespace eyewall::xyz_solver::fixtures
