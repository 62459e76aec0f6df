/*
 * Builds one classic-format netCDF file in memory from a wind header and its four fields, then
 * returns the file's bytes. Export_axes derives one latitude, one longitude and one height axis;
 * remap resamples each row onto the shared longitude axis while the data are still i-fastest; u1u2
 * then reorders them level-fastest to match the (lon, lat, level, time) variable shape. The Nc
 * checker is shared by every helper, so any failing libnetcdf call throws NetcdfError. Unwinding
 * then reaches MemoryFile, which aborts the unfinished in-memory file.
 */
#include "converters/netcdf_export.hpp"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

#include "foundation/fortran_format.hpp"

namespace eyewall::converters {

namespace {

using analysis_files::WindHeader;
using fortran::list_print;

constexpr float kPi = 3.14159f;
constexpr float kKmPerDegree = 111.111f;

// Drops trailing blanks only; an all-blank or empty string becomes empty.
std::string trimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Every call's status is tested: a failure names the output and the call.
class Nc {
  public:
    Nc(std::string output) : output_(std::move(output)) {}
    // Returns the status unchanged when it is NC_NOERR; any other status throws with the output
    // name, the call label and the library's text.
    int check(int status, const std::string& call) const {
        if (status != NC_NOERR)
            throw NetcdfError(output_ + ": " + call + ": " + nc_strerror(status));
        return status;
    }

  private:
    std::string output_;
};

// Text attributes are stored without trailing blanks, so a blank header field becomes a
// zero-length attribute.
void text_att(const Nc& nc, int ncid, int var, const char* name, const std::string& value) {
    const std::string t = trimmed(value);
    nc.check(nc_put_att_text(ncid, var, name, t.size(), t.data()),
             std::string("nc_put_att_text(") + name + ")");
}

void float_att(const Nc& nc, int ncid, int var, const char* name, std::span<const float> v) {
    nc.check(nc_put_att_float(ncid, var, name, NC_FLOAT, v.size(), v.data()),
             std::string("nc_put_att_float(") + name + ")");
}

void float_att(const Nc& nc, int ncid, int var, const char* name, float v) {
    float_att(nc, ncid, var, name, std::span<const float>(&v, 1));
}

// Always writes to NC_GLOBAL; it is used only for the header's integer fields.
void int_att(const Nc& nc, int ncid, const char* name, std::int32_t v) {
    const int value = v;
    nc.check(nc_put_att_int(ncid, NC_GLOBAL, name, NC_INT, 1, &value),
             std::string("nc_put_att_int(") + name + ")");
}

struct Dims {
    int time = 0, level = 0, lat = 0, lon = 0;
};

// Defines a one-dimensional float variable over dim and gives it the three text attributes;
// returns the variable id for the later put_floats.
int coordinate(const Nc& nc, int ncid, const char* name, int dim, const char* units,
               const char* standard, const char* axis) {
    int var = 0;
    nc.check(nc_def_var(ncid, name, NC_FLOAT, 1, &dim, &var),
             std::string("nc_def_var(") + name + ")");
    text_att(nc, ncid, var, "UNITS", units);
    text_att(nc, ncid, var, "STANDARD_NAME", standard);
    text_att(nc, ncid, var, "AXIS", axis);
    return var;
}

// Defines the global attributes in a fixed order: seven texts, integers and the four times and
// origin floats interleaved, then twenty reals with STIME2 before ETIME1.
void global_attributes(const Nc& nc, int ncid, const WindHeader& h) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"KEYWORD", &h.KEYWORD}, {"FLTNAME", &h.FLTNAME},       {"STMNAME", &h.STMNAME},
        {"RADAR", &h.RADAR},     {"EXPERIMENT", &h.EXPERIMENT}, {"CREATIME", &h.CREATIME},
        {"EXTRA1", &h.EXTRA1}};
    for (const auto& [name, value] : texts) text_att(nc, ncid, NC_GLOBAL, name, *value);
    int_att(nc, ncid, "KOUNT", h.KOUNT);
    int_att(nc, ncid, "NMOSM", h.NMOSM);
    int_att(nc, ncid, "IUNFLD", h.IUNFLD);
    int_att(nc, ncid, "IATTEN", h.IATTEN);
    int_att(nc, ncid, "EXTRA2", h.EXTRA2);
    int_att(nc, ncid, "EXTRA3", h.EXTRA3);
    float_att(nc, ncid, NC_GLOBAL, "START_TIME", h.STIME);
    float_att(nc, ncid, NC_GLOBAL, "END_TIME", h.ETIME_);
    float_att(nc, ncid, NC_GLOBAL, "ORIGIN_LATITUDE", h.OLAT);
    float_att(nc, ncid, NC_GLOBAL, "ORIGIN_LONGITUDE", h.OLON);
    int_att(nc, ncid, "FLAG", h.FLAG);
    const std::pair<const char*, float> reals[] = {
        {"EAST_WEST_RESOLUTION_KM", h.SX},
        {"NORTH_SOUTH_RESOLUTION_KM", h.SY},
        {"VERTICAL_RESOLUTION_KM", h.SZ},
        {"ORIGIN_EAST_WEST_DISTANCE_FROM_LOWER_LEFT_CORNER_KM", h.XZ},
        {"ORIGIN_NORTH_SOUTH_DISTANCE_FROM_LOWER_LEFT_CORNER_KM", h.YZ},
        {"HEIGHT_OF_LOWEST_HORIZONTAL_LEVEL_KM", h.ZZ},
        {"ROTATION_IN_DEGREES", h.ROT},
        {"RA", h.RA},
        {"CO1", h.CO1},
        {"CO2", h.CO2},
        {"AZMCOR", h.AZMCOR},
        {"ELCOR", h.ELCOR},
        {"THRESH", h.THRESH},
        {"POWERT", h.POWERT},
        {"BIEL", h.BIEL},
        {"AZBIEL", h.AZBIEL},
        {"STIME2", h.STIME2},
        {"ETIME1", h.ETIME1},
        {"EXTRA6", h.EXTRA6},
        {"EXTRA7", h.EXTRA7}};
    for (const auto& [name, value] : reals) float_att(nc, ncid, NC_GLOBAL, name, value);
}

// The netCDF file held in memory until it is closed; freed whatever happens.
struct MemoryFile {
    int ncid = -1;
    // Still open only when an exception left the file undefined or unwritten; aborting releases it
    // without producing bytes.
    ~MemoryFile() {
        if (ncid >= 0) nc_abort(ncid);
    }
};

std::vector<std::uint8_t> close_into_bytes(const Nc& nc, MemoryFile& file) {
    NC_memio memio{};
    // The id is cleared right after the close call, whether or not it succeeded, so the destructor
    // never aborts an id that close has already released.
    const int status = nc_close_memio(file.ncid, &memio);
    file.ncid = -1;
    // The buffer handed back by the library is owned from here, so it is freed with std::free even
    // when the following check throws.
    std::unique_ptr<void, void (*)(void*)> owned(memio.memory, std::free);
    nc.check(status, "nc_close");
    const auto* p = static_cast<const std::uint8_t*>(memio.memory);
    return std::vector<std::uint8_t>(p, p + memio.size);
}

void put_floats(const Nc& nc, int ncid, int var, const char* name, std::span<const float> v) {
    nc.check(nc_put_var_float(ncid, var, v.data()), std::string("nc_put_var_float(") + name + ")");
}

}  // namespace

// Longitudes use the cosine of the last row's latitude, so every row shares one lon axis. Example:
// SY 2, YZ 100, OLAT 20, j 1 gives (0.5·2 − 100)/111.111 + 20 ≈ 19.109.
ExportAxes export_axes(const WindHeader& h) {
    ExportAxes a;
    a.lat.resize(static_cast<std::size_t>(h.JMAX));
    for (std::int32_t j = 1; j <= h.JMAX; ++j)
        a.lat[static_cast<std::size_t>(j - 1)] =
            ((static_cast<float>(j) - 0.5f) * h.SY - h.YZ) / kKmPerDegree + h.OLAT;
    const float c = std::cos(kPi * a.lat.back() / 180.0f);
    a.lon.resize(static_cast<std::size_t>(h.IMAX));
    for (std::int32_t i = 1; i <= h.IMAX; ++i)
        a.lon[static_cast<std::size_t>(i - 1)] =
            ((static_cast<float>(i) - 0.5f) * h.SX - h.XZ) / (kKmPerDegree * c) + h.OLON;
    a.level.resize(static_cast<std::size_t>(h.KMAX));
    for (std::int32_t k = 1; k <= h.KMAX; ++k)
        a.level[static_cast<std::size_t>(k - 1)] = static_cast<float>(k - 1) * h.SZ + h.ZZ;
    return a;
}

// Expects the field i-fastest, so it must run before u1u2.
void remap(std::span<float> field, const ExportAxes& a, const WindHeader& h) {
    const auto I = static_cast<std::size_t>(h.IMAX);
    const auto J = static_cast<std::size_t>(h.JMAX);
    std::vector<float> x(I), row(I);
    // Any value at or above -900 passes through; anything lower becomes the export's missing
    // value.
    auto kept = [](float v) { return v > -900.0f ? v : kExportMissing; };
    for (std::size_t k = 0; k < static_cast<std::size_t>(h.KMAX); ++k)
        for (std::size_t j = 0; j < J; ++j) {
            float* f = field.data() + (k * J + j) * I;
            // The last row was the source of the shared axis, and with SY 0 every row has that
            // same latitude, so these rows need no resampling.
            if (j + 1 == J || h.SY == 0.0f) {
                for (std::size_t i = 0; i < I; ++i) f[i] = kept(f[i]);
                continue;
            }
            const float c = std::cos(kPi * a.lat[j] / 180.0f);
            for (std::size_t i = 0; i < I; ++i)
                x[i] = ((static_cast<float>(i) + 0.5f) * h.SX - h.XZ) / (c * kKmPerDegree) + h.OLON;
            // l only advances across a row, so the sweep relies on the common axis increasing with
            // i.
            std::size_t l = 1;  // the bracket x(l - 1) <= lon <= x(l), 0-based
            for (std::size_t i = 0; i < I; ++i) {
                const float lon = a.lon[i];
                row[i] = kExportMissing;
                // Axis points beyond the row's own span stay missing.
                if (lon < x[0] || lon > x[I - 1]) continue;
                if (lon == x[0]) {
                    row[i] = kept(f[0]);
                    continue;
                }
                while (l < I - 1 && x[l] < lon) ++l;
                // Exact hits copy the point without interpolating, so a single missing neighbour
                // does not matter there.
                if (lon == x[l - 1]) {
                    row[i] = kept(f[l - 1]);
                } else if (lon == x[l]) {
                    row[i] = kept(f[l]);
                } else if (f[l - 1] > -900.0f && f[l] > -900.0f) {
                    // Weights each neighbour by its distance from the other. Example: x 10 and 12,
                    // lon 11, values 4 and 8 give (1·8 + 1·4)/2 = 6.
                    row[i] =
                        ((lon - x[l - 1]) * f[l] + (x[l] - lon) * f[l - 1]) / (x[l] - x[l - 1]);
                }
            }
            // The row is built in a separate buffer because later axis points still read the
            // original f values of this row.
            std::copy(row.begin(), row.end(), f);
        }
}

// Example I 2, J 3, K 4: the 0-based element (1, 0, 2) moves from (2·3 + 0)·2 + 1 = 13 to (1·3 +
// 0)·4 + 2 = 14.
std::vector<float> u1u2(std::span<const float> field, std::int32_t IMAX, std::int32_t JMAX,
                        std::int32_t KMAX) {
    const auto I = static_cast<std::size_t>(IMAX), J = static_cast<std::size_t>(JMAX),
               K = static_cast<std::size_t>(KMAX);
    std::vector<float> out(I * J * K);
    for (std::size_t k = 0; k < K; ++k)
        for (std::size_t j = 0; j < J; ++j)
            for (std::size_t i = 0; i < I; ++i)
                out[(i * J + j) * K + k] = field[(k * J + j) * I + i];
    return out;
}

// The fields are overwritten in place by remap and then replaced by their reordered copies; the
// caller must not reuse them as i-fastest data.
std::vector<std::uint8_t> writenetcdf(const WindHeader& h, ExportFields& f,
                                      const std::string& output, std::ostream& out) {
    const Nc nc(output);
    list_print(out, "IMAX,JMAX,KMAX = ", h.IMAX, h.JMAX, h.KMAX);
    // These three lines print fixed literals as diagnostics; no value is queried from the library.
    list_print(out, "NF90_FLOAT = ", 5);
    list_print(out, "NF90_NOCLOBBER = ", 4);
    list_print(out, "NF90_FORMAT_CLASSIC = ", 1);
    MemoryFile file;
    // Initial memory size: four fields of four-byte floats plus 65,536 bytes. For 200 x 200 x 20
    // this is 12,800,000 + 65,536.
    const std::size_t bytes = 4 * 4 * f.U.size() + 65536;
    const int created = nc_create_mem(output.c_str(), NC_CLOBBER, bytes, &file.ncid);
    list_print(out, "NF90_FORMAT_CLASSIS = ", 1);
    list_print(out, "CREATE,ISTAT,NCID = ", created, file.ncid);
    // The status and id are printed before the check, so a failed create is still echoed.
    nc.check(created, "nc_create");
    const int ncid = file.ncid;

    const ExportAxes a = export_axes(h);
    // Remapping happens while the fields are still in i-fastest order.
    for (std::vector<float>* v : {&f.U, &f.V, &f.W, &f.REFLECTIVITY}) remap(*v, a, h);

    Dims d;
    const std::pair<const char*, std::size_t> lengths[] = {
        {"time", 1}, {"level", a.level.size()}, {"lat", a.lat.size()}, {"lon", a.lon.size()}};
    int* ids[] = {&d.time, &d.level, &d.lat, &d.lon};
    for (int n = 0; n < 4; ++n) {
        const int st = nc_def_dim(ncid, lengths[n].first, lengths[n].second, ids[n]);
        list_print(out, "IDIM" + std::to_string(n + 1) + ",ISTAT = ", st);
        nc.check(st, std::string("nc_def_dim(") + lengths[n].first + ")");
    }
    // The reordered order puts level fastest, matching the shape below, where time has length 1
    // and the last dimension varies fastest.
    for (std::vector<float>* v : {&f.U, &f.V, &f.W, &f.REFLECTIVITY})
        *v = u1u2(*v, h.IMAX, h.JMAX, h.KMAX);
    list_print(out, "NCID,IDIMIDS = ", ncid, d.time + 1, d.level + 1, d.lat + 1, d.lon + 1);

    // The time unit's reference date is a fixed text; only STIME is written as the value.
    const int vtime = coordinate(nc, ncid, "time", d.time,
                                 "seconds since 2007-09-14 00:00:00 00:00", "time", "T");
    const int vlevel = coordinate(nc, ncid, "level", d.level, "km", "level", "Z");
    const int vlat = coordinate(nc, ncid, "lat", d.lat, "degrees-north", "latitude", "Y");
    const int vlon = coordinate(nc, ncid, "lon", d.lon, "degrees-east", "longitude", "X");
    list_print(out, "IXDIMID,IYDIMID,IZDIMID,ITDIMID = ", d.lon + 1, d.lat + 1, d.level + 1,
               d.time + 1);

    const char* names[] = {"U", "V", "W", "REFLECTIVITY"};
    const char* labels[] = {"IUVARID", "IVVARID", "IWVARID", "IDBZVARID"};
    // In C order the last listed dimension varies fastest; time has length 1, so level is
    // effectively fastest, as u1u2 produces.
    const int shape[] = {d.lon, d.lat, d.level, d.time};
    int vars[4] = {};
    const float range[] = {-900.0f, 900.0f};
    for (int n = 0; n < 4; ++n) {
        const int st = nc_def_var(ncid, names[n], NC_FLOAT, 4, shape, &vars[n]);
        list_print(out, std::string("ISTAT,IDIMIDS,") + labels[n] + " = ", st, d.time + 1,
                   d.level + 1, d.lat + 1, d.lon + 1, vars[n] + 1);
        nc.check(st, std::string("nc_def_var(") + names[n] + ")");
        float_att(nc, ncid, vars[n], "valid_range", range);
        float_att(nc, ncid, vars[n], "valid_min", -900.0f);
        float_att(nc, ncid, vars[n], "valid_max", 900.0f);
    }
    // missing_value is added to the four variables only after all of them and their range
    // attributes are defined.
    for (int n = 0; n < 4; ++n) float_att(nc, ncid, vars[n], "missing_value", kExportMissing);
    global_attributes(nc, ncid, h);
    // Data can be written only after leaving define mode; every definition above must come first.
    nc.check(nc_enddef(ncid), "nc_enddef");

    put_floats(nc, ncid, vlon, "lon", a.lon);
    put_floats(nc, ncid, vlat, "lat", a.lat);
    put_floats(nc, ncid, vlevel, "level", a.level);
    // The single time value is the header's STIME.
    put_floats(nc, ncid, vtime, "time", std::span<const float>(&h.STIME, 1));
    const std::vector<float>* data[] = {&f.U, &f.V, &f.W, &f.REFLECTIVITY};
    for (int n = 0; n < 4; ++n) put_floats(nc, ncid, vars[n], names[n], *data[n]);
    // Closing produces the bytes; if any put above threw, MemoryFile aborts the file instead.
    return close_into_bytes(nc, file);
}

}  // namespace eyewall::converters
