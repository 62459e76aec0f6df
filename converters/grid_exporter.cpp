/*
 * Exports wind files listed in pairs by two list files to netCDF. run_grid_exporter reads both
 * lists, and export_pair handles one pair: it checks that the names differ, reads the header and
 * picks the plane form from the keyword. It then echoes the header to standard output and to an
 * echo file, checks the grid, and reads the planes through ldpln and read_point into four real
 * fields. The file writenetcdf returns is written through OutputFile. A pair that fails is
 * reported on err and the run goes on, ending with kExitInput, but an unknown keyword ends the run
 * at once.
 */
#include "converters/grid_exporter.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "analysis_files/wind_planes.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::StoredPoint;
using analysis_files::WindHeader;
using fortran::list_print;

// These are the limits check_grid enforces: at most 200 points on each side and 1,000,000 points
// in all.
constexpr std::int32_t kMaxSide = 200;
constexpr std::int64_t kMaxPoints = 1000000;

// The lines of a list, each its first 80 characters without trailing blanks.  A list that
// does not open is refused (IoError naming it): nothing is made of a list that is not there;
// nor of a directory of its name, which opens but reads as no line.
std::vector<std::string> list_names(const char* file) {
    std::vector<std::string> names;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw InputError(std::string(file) + ": is a directory, not a list of file names");
    std::ifstream in(file);
    if (!in) throw IoError(file, errno, "cannot open");
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // No file has such a name, and no message could show it.
        if (line.find('\0') != std::string::npos)
            throw InputError(std::string(file) + ", line " + std::to_string(number) +
                             ": a file name holds a NUL character");
        // The carriage return is dropped before the cut to 80 characters, so lists with CRLF line
        // endings give the same names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = line.substr(0, 80);
        const auto e = line.find_last_not_of(' ');
        // An all-blank line is kept as an empty name, so each pair keeps its line number;
        // check_named refuses it later.
        names.push_back(e == std::string::npos ? std::string() : line.substr(0, e + 1));
    }
    return names;
}

void read_point(const StoredPoint& s, std::int32_t IUV, ExportFields& f, std::size_t p) {
    // The WIND form keeps reflectivity in word 3, while the RUV form keeps it in its real part.
    const std::int16_t dbz_word = IUV == 0 ? s.words[3] : s.real.dbz;
    // For example, a word of 355 becomes 35.5 dBZ.
    float dbz = dbz_word > -1000 ? static_cast<float>(dbz_word) * 0.1f : kExportMissing;
    float u = kExportMissing, v = kExportMissing, w = kExportMissing;
    if (IUV == 0) {
        if (s.words[0] >= -9990) {
            const float speed = static_cast<float>(s.words[1]) * 0.1f;
            // The direction word is in tenths of a degree: a word of 900 with a speed word of 100
            // gives u = -10 and v of about 0.
            const float a = 0.1f * static_cast<float>(s.words[0]) * 3.14159f / 180.0f;
            u = -speed * std::sin(a);
            v = -speed * std::cos(a);
        }
        // A point whose w or reflectivity is missing loses u and v as well.
        if (s.words[2] > -9990 && dbz > kExportMissing) {
            w = static_cast<float>(s.words[2]) * 0.01f;
        } else {
            u = v = w = kExportMissing;
        }
    } else if (s.real.u > kExportMissing && s.real.v > kExportMissing &&
               s.real.w > kExportMissing) {
        u = s.real.u;
        v = s.real.v;
        w = s.real.w;  // the reflectivity as in the WIND form: a word of -1000 or below is missing
    } else {
        dbz = kExportMissing;
    }
    f.U[p] = u;
    f.V[p] = v;
    f.W[p] = w;
    f.REFLECTIVITY[p] = dbz;
}

void check_grid(const std::string& file, const WindHeader& h) {
    // Each side within its limit before their product is taken (absurd sizes overflowed it).
    if (h.IMAX < 1 || h.JMAX < 1 || h.KMAX < 1 || h.IMAX > kMaxSide || h.JMAX > kMaxSide ||
        h.KMAX > kMaxSide || static_cast<std::int64_t>(h.IMAX) * h.JMAX * h.KMAX > kMaxPoints)
        throw InputError(file + ": grid " + std::to_string(h.IMAX) + " x " +
                         std::to_string(h.JMAX) + " x " + std::to_string(h.KMAX) +
                         " is outside 1 .. 200 points a side and 1,000,000 points");
    // The negated test also refuses NaN.
    if (!(h.SX > 0.0f))
        throw InputError(file + ": grid spacing SX " + std::to_string(h.SX) + " is not positive");
}

// The output may not be the input: creating it would destroy the input.
void check_distinct(const std::string& in, const std::string& out) {
    std::error_code ec;
    // With the error_code form, equivalent yields false when either path cannot be examined, for
    // example an output that does not exist yet.
    if (in == out || std::filesystem::equivalent(in, out, ec))
        throw InputError(out + ": the output would replace its own input " + in);
}

void write_echo(const std::string& text) {
    OutputFile echo(file_names::kExportEcho);
    echo.write(text);
    echo.commit();
}

// A blank line of either list names no file: the pair is refused naming the list's line.
void check_named(const std::string& in, const std::string& outname, std::size_t n) {
    if (!in.empty() && !outname.empty()) return;
    const std::string_view list =
        in.empty() ? file_names::kExportInputs : file_names::kExportOutputs;
    throw InputError(std::string(list) + ", line " + std::to_string(n + 1) + ": no file name");
}

// One pair; false when the keyword stops the run.
bool export_pair(const std::string& in, const std::string& outname, std::ostream& out) {
    // The names are compared before the input is read.
    check_distinct(in, outname);
    analysis_files::OpenedWindFile file = analysis_files::readheader(in);
    WindHeader& h = file.header;
    std::int32_t IUV = -1;
    if (h.KEYWORD == "WIND" || h.KEYWORD == "wind") IUV = 0;
    if (h.KEYWORD == "RUV " || h.KEYWORD == "ruv ") IUV = 1;
    if (IUV < 0) {
        fortran::format_print(out, "('KEYWORD IS ',A4,'....STOPPING')", {h.KEYWORD});
        return false;
    }
    list_print(out, "IUV = ", IUV);
    // The clamped KOUNT is what both echoes and the netCDF file see.
    if (h.KOUNT > 100 || h.KOUNT < -100) h.KOUNT = 100;
    // The echo on standard output shows the spacings with three decimals; the echo file gets two.
    out << header_echo(h, 3);
    write_echo(header_echo(h, 2));
    // The header is echoed before the grid is checked, so a refused grid still has its header
    // shown.
    check_grid(in, h);
    ExportFields f = ldpln(file.unit, h, IUV, out);
    // The netCDF bytes are formed in full before the output file is created.
    const std::vector<std::uint8_t> bytes = writenetcdf(h, f, outname, out);
    OutputFile nc(outname);
    nc.write(bytes);
    nc.commit();
    return true;
}

}  // namespace

ExportFields ldpln(RecordReader& unit, const WindHeader& h, std::int32_t IUV, std::ostream& out) {
    list_print(out, "INSIDE LDPLNW");
    list_print(out, "IMAX,JMAX,KMAX,IUV = ", h.IMAX, h.JMAX, h.KMAX, IUV);
    const analysis_files::GridDims dims{h.IMAX, h.JMAX, h.KMAX};
    // The planes are checked and their point count n is known before any point is read.
    const std::size_t n = analysis_files::check_wind_planes(unit, dims, IUV);
    ExportFields f{h.IMAX, h.JMAX, h.KMAX, {}, {}, {}, {}};
    for (std::vector<float>* v : {&f.U, &f.V, &f.W, &f.REFLECTIVITY}) v->resize(n);
    std::size_t p = 0;
    analysis_files::read_wind_planes(unit, dims, IUV, 0.0f, 0.0f,
                                     [&](const StoredPoint& s) { read_point(s, IUV, f, p++); });
    return f;
}

std::string header_echo(const WindHeader& h, int decimals) {
    using fortran::format;
    std::string s;
    auto line = [&](std::string t) { s += t + "\n"; };
    line(format("(A4)", {h.KEYWORD}));
    line(format("(A8)", {h.FLTNAME}));
    line(format("(A12)", {h.STMNAME}));
    line(format("(A4)", {h.RADAR}));
    line(format("(A32)", {h.EXPERIMENT}));
    line(format("(A32)", {h.CREATIME}));
    line(format("(A28)", {h.EXTRA1}));
    line(format("(7I10)", {h.IMAX, h.JMAX, h.KMAX, h.KOUNT, h.NMOSM, h.IUNFLD, h.IATTEN}));
    line(format("(3I10)", {h.FLAG, h.EXTRA2, h.EXTRA3}));
    line(format("(4E14.6)", {h.STIME, h.ETIME_, h.OLAT, h.OLON}));
    // decimals of 2 picks F10.2; any other value picks F10.3.
    line(format(decimals == 2 ? "(6F10.2)" : "(6F10.3)", {h.SX, h.SY, h.SZ, h.XZ, h.YZ, h.ZZ}));
    line(format("(4E14.6)", {h.ROT, h.RA, h.CO1, h.CO2}));
    line(format("(6E13.5)", {h.AZMCOR, h.ELCOR, h.THRESH, h.POWERT, h.BIEL, h.AZBIEL}));
    line(format("(4E14.6)", {h.ETIME1, h.STIME2, h.EXTRA6, h.EXTRA7}));
    return s;
}

// A list without a single name exports nothing: said on err, as the run goes on.
void note_empty_list(const std::vector<std::string>& names, std::string_view file, std::ostream& err) {
    // A list made only of blank lines also counts as empty.
    if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); }))
        return;
    err << "grid_exporter: " << file << ": no file name in it, so nothing is exported\n";
}

int run_grid_exporter(std::span<const std::string> /*args*/, Io& io) {
    return guarded_run("grid_exporter", io, [&]() {
        const std::vector<std::string> ins = list_names(file_names::kExportInputs.data());
        const std::vector<std::string> outs = list_names(file_names::kExportOutputs.data());
        note_empty_list(ins, file_names::kExportInputs, io.err);
        note_empty_list(outs, file_names::kExportOutputs, io.err);
        int status = kExitOk;
        // Only as many pairs as the shorter list holds are exported; extra lines are ignored.
        for (std::size_t n = 0; n < std::min(ins.size(), outs.size()); ++n) {
            fortran::format_print(io.out, "('INPUT FILE NAME IS ',A80)",
                                  {fortran::fixed_text(ins[n], 80)});
            fortran::format_print(io.out, "('OUTPUT FILE NAME IS ',A80)",
                                  {fortran::fixed_text(outs[n], 80)});
            try {
                // A blank name is checked inside the try, so it is reported and the later pairs
                // still run.
                check_named(ins[n], outs[n], n);
                if (!export_pair(ins[n], outs[n], io.out)) {
                    // The system's stop line is on standard output; the refusal names the file.
                    io.out.flush();
                    io.err << "grid_exporter: " << ins[n]
                           << ": the keyword is neither WIND nor RUV\n";
                    return kExitInput;
                }
            } catch (const SuiteError& e) {
                io.out.flush();
                io.err << "grid_exporter: " << e.what() << '\n';
                // The failure status is kept, and the loop goes on to the next pair.
                status = kExitInput;
            }
        }
        return status;
    });
}

}  // namespace eyewall::converters
