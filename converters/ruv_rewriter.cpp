/*
 * Reads the RUV first guess that read_ruv loads, echoes the prompts of the interactive tool
 * without reading any answers, and writes the same fields back to the same file name under the
 * WIND keyword. read_ruv must fill the header h first, because writeheader and the plane writer
 * both take their sizes and spacings from it. Nothing replaces the file until w.commit(), which
 * comes after the planes and the per-level means; a throw before that point leaves the RUV file in
 * place.
 */
#include "converters/ruv_rewriter.hpp"

#include <ostream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_header.hpp"
#include "analysis_files/wind_planes.hpp"
#include "converters/converter_files.hpp"
#include "converters/first_guess_motion.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::kGridMissing;
using fortran::list_print;

// Caps each grid size and also their product. Checking each size first keeps the product inside 64
// bits: 2,000,000 cubed is 8e18, below the int64 limit of about 9.22e18.
constexpr std::int64_t kMaxPoints = 2000000;

// "K,UMEAN,VMEAN = " for every level with wind: the mean of u and v where u is present.
void print_level_means(const WindFields& f, std::ostream& out) {
    // Levels, rows and columns all run from 1, as f.index expects.
    for (std::int32_t k = 1; k <= f.KMAX; ++k) {
        std::int32_t count = 0;
        float su = 0.0f, sv = 0.0f;
        for (std::int32_t j = 1; j <= f.JMAX; ++j)
            for (std::int32_t i = 1; i <= f.IMAX; ++i) {
                const std::size_t p = f.index(i, j, k);
                // The test is written as a negation so that a NaN u is skipped along with any u at
                // or below kGridMissing. The v at that point is summed without a test of its own.
                if (!(f.u[p] > kGridMissing)) continue;
                ++count;
                su += f.u[p];
                sv += f.v[p];
            }
        // A level where no u is present prints nothing, so there is never a division by zero.
        if (count > 0) {
            const auto c = static_cast<float>(count);
            list_print(out, "K,UMEAN,VMEAN = ", k, su / c, sv / c);
        }
    }
}

// Returns the planes and hands the file's header back through h, so the caller can change it and
// reuse it for the output.
WindFields read_ruv(WindHeader& h, std::ostream& out) {
    analysis_files::OpenedWindFile in = analysis_files::readheader(file_names::kFirstGuess);
    h = in.header;
    print_header_echo(h, out);
    // Each size within the limit before their product is taken (three sizes of up to
    // 2,000,000 multiply without overflow); ldpln then checks the planes against the file.
    const auto within = [](std::int32_t n) { return n >= 1 && n <= kMaxPoints; };
    // An example that fails only on the product: 2000 x 2000 x 1 passes the per-size test but
    // holds 4,000,000 points, above the limit.
    if (!within(h.IMAX) || !within(h.JMAX) || !within(h.KMAX) ||
        static_cast<std::int64_t>(h.IMAX) * h.JMAX * h.KMAX > kMaxPoints)
        throw InputError(std::string(file_names::kFirstGuess) + ": grid " + std::to_string(h.IMAX) +
                         " x " + std::to_string(h.JMAX) + " x " + std::to_string(h.KMAX) +
                         " is outside 1 .. 2,000,000 points");
    // plane_form(h) picks how the planes are decoded from the header that was just read. ldpln
    // also checks the planes against the file.
    return ldpln(in.unit, h.IMAX, h.JMAX, h.KMAX, plane_form(h));
}

}  // namespace

// No argument is read. Every answer to the echoed prompts is fixed in the code below.
int run_ruv_rewriter(std::span<const std::string> /*args*/, Io& io) {
    return guarded_run("ruv_rewriter", io, [&]() {
        std::ostream& out = io.out;
        fortran::format_print(out, "('Enter input file /DIR/SUBDIR/NAME:_')", {});
        WindHeader h;
        WindFields f = read_ruv(h, out);
        const MotionSwitches switches{2, 0};

        list_print(out, "REMOVE RZ MEAN (1), R MEAN (2) OR NOTHING (0)?");
        list_print(out, "REMOVE A CONSTANT VELOCITY (1/0)?");
        fortran::format_print(out, "(\"Enter output file name: \")", {});
        list_print(out, "Enter output type wind (0) or ruv (1)");
        // The keyword is changed before writeheader so that the new header names the packed WIND
        // form of the planes written below.
        h.KEYWORD = "WIND";
        list_print(out, "calling writeheader for output file");
        // Opens the output on the very name the input came from. Until commit, the old RUV file is
        // what stays on disk.
        RecordWriter w = converters::writeheader(5, file_names::kFirstGuess, h, out);
        list_print(out, "called it");
        print_header_echo(h, out);

        const analysis_files::GridDims dims{h.IMAX, h.JMAX, h.KMAX};
        // With the switches fixed at {2, 0} this branch does not run, and the w read from the file
        // is written as it is. Any other vertical_motion would first recompute divergence into
        // fifth and then w from it.
        if (switches.vertical_motion != 2) {
            diver(f.u, f.v, f.fifth, dims, h.SX, h.SY);
            vmotn(f.fifth, f.w, dims, h.SZ, h.ZZ, switches, out);
        }
        analysis_files::write_wind_planes(w, f, 0, h.ZZ, h.SZ, kFirstGuessWind, "wrpln");
        print_level_means(f, out);
        // Commit comes after the means are printed, so any throw up to here leaves the RUV file
        // unchanged.
        w.commit();
        list_print(out, "Disk file has been stored.");
        return kExitOk;
    });
}

}  // namespace eyewall::converters
