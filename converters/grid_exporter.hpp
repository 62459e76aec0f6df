// grid_exporter: wind files exported as netCDF files.
//
//   grid_exporter
//
// Reads the pairs of names in "infiles" and "outfiles" (line n with line n, each name the
// line's first 80 characters without trailing blanks, until either list ends); for each
// pair reads the wind file (WIND or RUV planes), echoes its header to standard output and
// to "fort.81" (rewritten for every pair), and writes the netCDF file (netcdf_export.hpp)
// through the safe output layer.  A pair that fails (a missing or short wind file, a grid
// beyond 200 points a side or 1,000,000 points, an output name equal to its input, a
// netCDF call that fails, an output that cannot be written, a blank line of either list,
// which names no file: "<list>, line <n>: no file name") gets a message naming the file
// on standard error and no output; the next pair is processed and the run ends with status
// 2.  A keyword other than "WIND", "wind", "RUV " or "ruv " prints "KEYWORD IS <kw>....STOPPING"
// and ends the run with status 2.  A missing "infiles" or "outfiles" is refused with status
// 2 and a message naming it, before anything is read or written.
#pragma once

#include <span>
#include <string>

#include "analysis_files/wind_header.hpp"
#include "converters/netcdf_export.hpp"
#include "foundation/program.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::converters {

int run_grid_exporter(std::span<const std::string> args, Io& io);

// grid_exporter's own plane reader: every point of the open wind file into the four
// fields, missing -999.9 (a point without reflectivity loses its wind as well).
ExportFields ldpln(RecordReader& unit, const analysis_files::WindHeader& h, std::int32_t IUV,
                   std::ostream& out);

// The 14 echo lines of a header; decimals 3 for standard output, 2 for "fort.81".
std::string header_echo(const analysis_files::WindHeader& h, int decimals);

}  // namespace eyewall::converters
