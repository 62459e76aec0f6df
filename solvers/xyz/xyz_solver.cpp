/*
 * Runs the Cartesian wind solve as a program: run_xyz_solver gives run_program a shape whose
 * read_job reads the job file and whose run does the work. run reads the first guess on the job's
 * grid, screens the sum files with wzero, assembles the variational system with sparse, writes
 * diverfile, solves once, diagnoses the solution's divergence and writes the wind to the job's
 * output file. Each large grid is released once its last reader is done, so memory holds mostly
 * what the next step needs. The wind file's unit is committed before the OutputSet, whose commit
 * comes last, after every write has succeeded.
 */
#include "solvers/xyz/xyz_solver.hpp"

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "analysis_files/divergence.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"
#include "solvers/variational/arrays.hpp"
#include "solvers/variational/run_files.hpp"
#include "solvers/variational/solve_driver.hpp"
#include "solvers/xyz/defrecklexyz.hpp"
#include "solvers/xyz/final_planes.hpp"
#include "solvers/xyz/first_guess.hpp"

namespace eyewall::xyz_solver {

namespace {

using analysis_files::GridDims;
using analysis_files::WindFields;
using analysis_files::WindHeader;
using fortran::fixed_text;
using fortran::format_print;
using fortran::list_print;

// Gives a grid's memory back.
template <class T>
void release(std::vector<T>& v) {
    // Swapping with an empty temporary gives the allocation back; clear() alone would keep the
    // capacity.
    std::vector<T>().swap(v);
}

// The job's spacings as stored, with no narrowing, in the form diver3 takes.
analysis_files::Spacing64 spacing(const SolverJob& s) {
    return {s.job.SX, s.job.SY, s.job.SZ};
}

struct FirstGuess {
    WindHeader header;
    analysis_files::WindComponents wind;  // density-weighted, -1e10 missing
};

// Grid sizes, spacings, offsets and rotation are echoed from the job, not the header, because
// those are what the run uses; SX, SY, SZ are narrowed to float only for printing.
void print_first_guess_header(const WindHeader& h, const SolverJob& s, std::ostream& out) {
    const JobFile& j = s.job;
    list_print(out, h.CREATIME);
    list_print(out, h.FLTNAME);
    list_print(out, h.STMNAME);
    list_print(out, "KEYWORD,RADAR,EXPERIMENT");
    format_print(out, "(A4,2X,A4,2X,A32)", {h.KEYWORD, h.RADAR, h.EXPERIMENT});
    list_print(out, "EXTRA1,IMAX,JMAX,KMAX,KOUNT,NMOSM,IUNFLD,IATTEN");
    list_print(out, h.EXTRA1, j.IMAX, j.JMAX, j.KMAX, h.KOUNT, h.NMOSM, h.IUNFLD, h.IATTEN);
    list_print(out, "just read header of first_guess_fourier_xy.w");
    list_print(out, "FLAG,EXTRA2");
    list_print(out, h.FLAG, h.EXTRA2);
    list_print(out, "EXTRA3,STIME,ETIME,OLAT,OLON,SX,SY,SZ,XZ,YZ,ZZ");
    list_print(out, h.EXTRA3, h.STIME, h.ETIME_, h.OLAT, h.OLON, static_cast<float>(j.SX),
               static_cast<float>(j.SY), static_cast<float>(j.SZ), j.XZ, j.YZ, j.ZZ);
    list_print(out, "ROT,RA,CO1,CO2,AZMCOR,ELCOR,THRESH,POWERT,BIEL");
    list_print(out, j.ROT, h.RA, h.CO1, h.CO2, h.AZMCOR, h.ELCOR, h.THRESH, h.POWERT, h.BIEL);
    list_print(out, "AZBIEL,ETIME1,STIME2,EXTRA6,EXTRA7");
    list_print(out, h.AZBIEL, h.ETIME1, h.STIME2, h.EXTRA6, h.EXTRA7);
}

// The first guess on the job's grid (another grid is refused: every point is anchored to
// the first-guess value of the same index).
FirstGuess read_first_guess(const SolverJob& s, std::ostream& out) {
    analysis_files::OpenedWindFile file = analysis_files::readheader(kFirstGuessFile);
    print_first_guess_header(file.header, s, out);
    // The header is printed before the grid check, so a refused first guess still leaves its
    // header in the log.
    check_first_guess_grid(kFirstGuessFile, file.header, s.grid());
    const JobFile& j = s.job;
    FirstGuess fg;
    // The plane layout comes from the header, so the header is moved into fg only after ldplnw has
    // used it.
    fg.wind = ldplnw(file.unit, j.IMAX, j.JMAX, j.KMAX, plane_form(file.header), j.ZZ,
                     static_cast<float>(j.SZ), out);
    fg.header = std::move(file.header);
    return fg;
}

// "diverfile": the fields of the divergence diagnosis before the solve (u and v still
// zero), with the merged reflectivity.  The grids lent to it are handed back.
void write_diverfile(const SolverJob& s, WindHeader& header, AssemblyDiagnostics& diag,
                     std::vector<float>& dbzmax, std::vector<float>& zero, std::ostream& out) {
    const JobFile& j = s.job;
    RecordWriter unit = analysis_files::writeheader(91, kDiverFile, header, out);
    WindFields f;
    f.IMAX = j.IMAX;
    f.JMAX = j.JMAX;
    f.KMAX = j.KMAX;
    // zero is moved in and never handed back; run does not read it afterwards, and f.v gets a copy
    // of the same zero grid.
    f.u = std::move(zero);
    f.v = f.u;
    // divout is consumed here, while divgrid and dBZ are returned below, because run later refills
    // divgrid from the solution and writes dbzmax again in the final file.
    f.w = std::move(diag.divout);
    f.fifth = std::move(diag.divgrid);
    f.dBZ = std::move(dbzmax);
    analysis_files::wrpln(unit, f, 0, j.ZZ, static_cast<float>(j.SZ));
    unit.commit();
    diag.divgrid = std::move(f.fifth);
    dbzmax = std::move(f.dBZ);
}

// The solved density-weighted u, v, w of every grid point.
struct Solution {
    std::vector<float> u, v, w;
};

// The solve; a solve that does not converge is also reported on err.
Solution solve(const SolverJob& s, VariationalSystem& sys, std::span<const std::int32_t> pointflag,
               std::ostream& out, std::ostream& err) {
    Array<float> gridsol = Array<float>::zeroed(static_cast<std::size_t>(sys.space.n));
    Array<double> U = Array<double>::zeroed(static_cast<std::size_t>(sys.space.NNNN));
    SolveSettings settings;
    settings.ITMAX = kSolveIterations;
    settings.start_flag = 1;
    const variational::SolveOutcome outcome =
        solvesparse(solve_system(sys), gridsol.span(), U.span(), pointflag, settings, out);
    // ier 43 is the non-convergence stop: the run still goes on with the last iterate and can exit
    // 0, so the warning is the only sign.
    if (outcome.ier == 43) {
        err << "xyz_solver: warning: no convergence within " << settings.ITMAX
            << " iterations; the wind is the last iterate\n";
    }
    // The work vector and the whole system are freed before the wind is copied out, which lowers
    // peak memory.
    U.reset();
    sys = VariationalSystem();

    // gridsol holds u, v and w in blocks of N1 entries each, and only the first np entries of a
    // block are grid points; e.g. with a 10 x 10 x 10 grid, np = 1000 and N1 = 2000, so u is
    // 0..999, v is 2000..2999 and w is 4000..4999.
    const std::size_t np = s.dims().points();
    const auto block = static_cast<std::size_t>(s.N1);
    Solution r;
    r.u.assign(gridsol.begin(), gridsol.begin() + np);
    r.v.assign(gridsol.begin() + block, gridsol.begin() + block + np);
    r.w.assign(gridsol.begin() + 2 * block, gridsol.begin() + 2 * block + np);
    return r;
}

// The knot listings' place, spacing, times (split into hh, mm, ss) and storm; the flight comes
// from the header and everything else from the job.
KnotListingSetup listing_setup(const SolverJob& s, const WindHeader& h) {
    const JobFile& j = s.job;
    KnotListingSetup l;
    l.OLAT = h.OLAT;
    l.OLON = h.OLON;
    l.SX = static_cast<float>(j.SX);
    l.SY = static_cast<float>(j.SY);
    l.XZ = j.XZ;
    l.YZ = j.YZ;
    l.centre = {j.center_time.hh, j.center_time.mm, j.center_time.ss};
    l.begin = {j.time_window.begin.hh, j.time_window.begin.mm, j.time_window.begin.ss};
    l.end = {j.time_window.end.hh, j.time_window.end.mm, j.time_window.end.ss};
    l.flight_id = h.FLTNAME;
    l.storm_number = j.atcf_number;
    return l;
}

// Every file the run writes: put in place together when it completes (an OutputSet), so
// that a run refused or failing at any step leaves the earlier run's files as they were.
std::vector<std::string> run_outputs(const SolverJob& s, const std::vector<std::string>& listings) {
    // The order does not matter to the OutputSet; the listing names are known only after the first
    // guess is read, so they are appended last.
    std::vector<std::string> names{kDiverFile, s.output_file, file_names::kIndexNorm,
                                   file_names::kSolution, file_names::kProgressFile};
    names.insert(names.end(), listings.begin(), listings.end());
    return names;
}

// The job: "jobfile_radar" read and echoed, with the settings derived from it.
SolverJob read_job(const NoOptions&, Io& io) {
    // The prompt is only printed; standard input is never read, and the job always comes from
    // kJobFileName.
    list_print(io.out, "Would you like to use a command file?");
    return read_solver_job(kJobFileName, io.out);
}

int run(const NoOptions&, SolverJob& s, Io& io) {
    std::ostream& out = io.out;
    const JobFile& j = s.job;
    const GridDims d = s.dims();
    const std::size_t np = d.points();
    const float ZZ = j.ZZ, SZ = static_cast<float>(j.SZ);

    // The first guess and its divergence statistics.
    FirstGuess fg = read_first_guess(s, out);
    WindHeader header = output_header(s, fg.header);
    // The knot listings take their names from the first guess's flight.
    const std::vector<std::string> listings = knot_listing_names(listing_setup(s, header), j.KMAX);
    // This needs the listing names, which in turn need the output header, so the first guess is
    // read before the output name can be refused.
    variational::refuse_run_file_as_output(s.output_file, {{}, listings}, kJobFileName, 22);
    OutputSet outputs(output_set_journal(kProgram), run_outputs(s, listings));
    // Every target is checked before anything is written, so a bad target stops the run with no
    // file touched.
    outputs.check_targets();
    {
        // The first guess's divergence is only diagnosed and printed; its grid is discarded at the
        // end of the block.
        std::vector<float> divgrid(np, 0.0f);
        analysis_files::diver3(fg.wind.u, fg.wind.v, fg.wind.w, d, spacing(s), divgrid, out);
    }

    // Screening: what the assembly and the output files read is kept.
    list_print(out, "calling wzero");
    for (const std::string& name : s.sumfile_names)
        format_print(out, "(A80)", {fixed_text(name, 80)});
    // The sum grids are held on the heap so they can be freed as soon as sparse has read them.
    auto sums = std::make_unique<analysis_files::SumGrids>(j.IMAX, j.JMAX, j.KMAX);
    Screening sc = wzero(s.sumfile_names, s.screening, *sums, out);
    // These screening grids are not read after wzero; pointflag, cspread, cmean and dbzmax go on
    // to the assembly.
    for (auto* g : {&sc.csum, &sc.aa, &sc.bb, &sc.cc}) release(*g);

    // Assembly.
    list_print(out, "call sparse kmaxb,nnn1,nn1 = ", j.KMAX, s.N1, s.nn1);
    list_print(out, header.EXTRA1);
    std::vector<float> zero(np, 0.0f);  // udiv and vdiv: no wind before the solve
    AssemblyInputs in;
    in.dims = d;
    in.z0 = ZZ;
    in.dx = j.SX;
    in.dy = j.SY;
    in.dz = j.SZ;
    in.pointflag = sc.pointflag;
    in.cspread = sc.cspread;
    in.cmean = sc.cmean;
    in.dbzmax = sc.dbzmax;
    in.ufirst = fg.wind.u;
    in.vfirst = fg.wind.v;
    in.wfirst = fg.wind.w;
    in.udiv = zero;
    in.vdiv = zero;
    in.sumfile_names = s.sumfile_names;
    in.fall_flags = s.fall_flags;
    AssemblyDiagnostics diag;
    // sparse fills diag, which write_diverfile needs, so diverfile can only be written after
    // assembly.
    VariationalSystem sys = sparse(in, s.assembly, *sums, diag, out);
    sums.reset();
    for (auto* g : {&fg.wind.u, &fg.wind.v, &fg.wind.w, &sc.cspread, &sc.cmean}) release(*g);
    sys.active_marks.reset();
    release(diag.usemark);
    release(diag.nostencil);
    list_print(out, "index1(1) = ", sys.index1[0]);

    list_print(out, "writing diverfile");
    list_print(out, header.EXTRA1);
    write_diverfile(s, header, diag, sc.dbzmax, zero, out);

    // The solve (one pass, from zero).
    list_print(out, "BEGINNING SOLUTION LOOP NUMBER ", 1);
    list_print(out, "SOLVESPARSE,STIME,ETIME = ", header.STIME, header.ETIME_);
    list_print(out, header.EXTRA1);
    Solution w = solve(s, sys, sc.pointflag, out, io.err);
    // diag.divgrid is overwritten with the solved wind's divergence, which becomes the final
    // file's fifth field.
    analysis_files::diver3(w.u, w.v, w.w, d, spacing(s), diag.divgrid, out);

    list_print(out, "FINAL FILE STIME,ETIME = ", header.STIME, header.ETIME_);
    list_print(out, header.EXTRA1);
    RecordWriter unit = analysis_files::writeheader(91, s.output_file, header, out);
    {
        // up, vp and wp are working grids for defrecklexyz and are freed at the end of the block;
        // what is written next is w.u, w.v and w.w after it.
        std::vector<float> up(np, 0.0f), vp(np, 0.0f), wp(np, 0.0f);
        defrecklexyz(j.IMAX, j.JMAX, j.KMAX, WindGrids{w.u, w.v, w.w}, WindGrids{up, vp, wp}, ZZ,
                     SZ, out);
    }
    WindFields f;
    f.IMAX = j.IMAX;
    f.JMAX = j.JMAX;
    f.KMAX = j.KMAX;
    f.u = std::move(w.u);
    f.v = std::move(w.v);
    f.w = std::move(w.w);
    f.fifth = std::move(diag.divgrid);
    f.dBZ = std::move(sc.dbzmax);
    wrplneu(unit, f, 0, ZZ, SZ, sc.pointflag, listing_setup(s, header), out);
    // The wind file's unit is committed first and the OutputSet last, so that every file goes in
    // place together.
    unit.commit();
    outputs.commit();
    return kExitOk;
}

}  // namespace

int run_xyz_solver(std::span<const std::string> args, Io& io) {
    // No argument is read.
    const ProgramShape<NoOptions, SolverJob> shape{
        kProgram, [](std::span<const std::string>) { return NoOptions{}; }, read_job, run};
    return run_program(shape, args, io);
}

}  // namespace eyewall::xyz_solver
