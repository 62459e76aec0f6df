// The netCDF side of grid_exporter: the latitude, longitude and height axes of a wind
// file's grid, the remapping of every row onto one longitude axis, the reordering to the
// stored order (level fastest, then lat, then lon) and `writenetcdf`, which builds the
// classic-format file through libnetcdf in memory and hands back its bytes for the safe
// output layer to put in place.
//
// The file, in the order of its definition:
//   dimensions time (1), level (KMAX), lat (JMAX), lon (IMAX)
//   float time(time)   UNITS "seconds since 2007-09-14 00:00:00 00:00", STANDARD_NAME "time",
//                      AXIS "T" (the value is STIME, seconds of day; the reference date is
//                      fixed text, as it has always been)
//   float level(level) UNITS "km", STANDARD_NAME "level", AXIS "Z"
//   float lat(lat)     UNITS "degrees-north", STANDARD_NAME "latitude", AXIS "Y"
//   float lon(lon)     UNITS "degrees-east", STANDARD_NAME "longitude", AXIS "X"
//   float U, V, W, REFLECTIVITY (lon, lat, level, time): valid_range -900, 900; valid_min
//                      -900; valid_max 900; missing_value -999.9
//   38 global attributes: the header's fields (texts without trailing blanks), STIME2
//   before ETIME1.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "analysis_files/wind_header.hpp"
#include "foundation/errors.hpp"

namespace eyewall::converters {

// The four fields of one file, IMAX x JMAX x KMAX, i fastest, missing -999.9.
struct ExportFields {
    std::int32_t IMAX = 0, JMAX = 0, KMAX = 0;
    std::vector<float> U, V, W, REFLECTIVITY;
};

inline constexpr float kExportMissing = -999.9f;

struct ExportAxes {
    std::vector<float> lon, lat, level;
};

// lat(j) = ((j - 0.5) SY - YZ) / 111.111 + OLAT; lon(i) = ((i - 0.5) SX - XZ) /
// (111.111 cos(lat(JMAX))) + OLON, one axis for every row; level(k) = (k - 1) SZ + ZZ
// (pi as 3.14159).
ExportAxes export_axes(const analysis_files::WindHeader& h);

// `remap`: each row j, whose points lie at its own longitudes x(i) = ((i - 0.5) SX - XZ) /
// (111.111 cos(lat(j))) + OLON, resampled at the common axis lon(i): the value at a point
// hit exactly, else the linear interpolation in x of the two neighbours when both are above
// -900; lon(i) outside the row's span, or a neighbour missing, gives -999.9.  Row JMAX (the
// axis's own row) and every row when SY is 0 keep their values (-900 or below becoming
// -999.9).  One monotone sweep per row.
void remap(std::span<float> field, const ExportAxes& axes, const analysis_files::WindHeader& h);

// `u1u2`: the field from i-fastest to level-fastest order (element (i, j, k) at
// ((i - 1) JMAX + (j - 1)) KMAX + (k - 1)).
std::vector<float> u1u2(std::span<const float> field, std::int32_t IMAX, std::int32_t JMAX,
                        std::int32_t KMAX);

// A netCDF call that failed: the output name and the call in the message.
class NetcdfError : public SuiteError {
  public:
    using SuiteError::SuiteError;
};

// Builds the file in memory and returns its bytes; prints the diagnostics of the writer.
// Remaps and reorders the fields in place.
std::vector<std::uint8_t> writenetcdf(const analysis_files::WindHeader& h, ExportFields& f,
                                      const std::string& output, std::ostream& out);

}  // namespace eyewall::converters
