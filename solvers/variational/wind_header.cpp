/*
 * Fills the words of a wind-file header and writes the storm-centred solvers' wind file.
 * set_header_grid copies the grid and window words of a HeaderGrid. storm_wind_header starts from
 * fixed words and the job's names, then uses set_header_grid for the grid. write_storm_wind_file
 * writes a finished header and the planes on kWindUnit, and commits the unit only after both are
 * written.
 */
#include "solvers/variational/wind_header.hpp"

#include "foundation/fortran_format.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::variational {

void set_header_grid(analysis_files::WindHeader& h, const HeaderGrid& g) {
    h.IMAX = g.dims[0];
    h.JMAX = g.dims[1];
    h.KMAX = g.dims[2];
    h.STIME = g.window[0];
    h.ETIME_ = g.window[1];
    h.SX = g.spacing[0];
    h.SY = g.spacing[1];
    h.SZ = g.spacing[2];
    h.XZ = g.origin[0];
    h.YZ = g.origin[1];
    h.ZZ = g.origin[2];
    h.ROT = g.ROT;
}

analysis_files::WindHeader storm_wind_header(const JobFileCommon& j, const HeaderGrid& g) {
    using fortran::fixed_text;
    analysis_files::WindHeader h;
    h.KEYWORD = "WIND";
    // The experiment fills two words: the storm name at 12 characters and the experiment word at
    // 32.
    h.FLTNAME = fixed_text(j.flight_id, 8);
    h.STMNAME = fixed_text(j.experiment, 12);
    h.RADAR = "TAIL";
    h.EXPERIMENT = fixed_text(j.experiment, 32);
    h.CREATIME = fixed_text("unknown", 32);
    h.EXTRA1 = std::string(28, ' ');
    set_header_grid(h, g);
    h.KOUNT = 0;
    h.NMOSM = 0;
    h.IUNFLD = 1;
    h.IATTEN = 0;
    h.FLAG = 0;
    h.EXTRA2 = h.EXTRA3 = -999;
    h.OLAT = j.OLAT;
    h.OLON = j.OLON;
    // Thirteen real words are set to -999 through one list of pointers, so each one added to the
    // header needs its own entry here.
    for (float* f : {&h.RA, &h.CO1, &h.CO2, &h.AZMCOR, &h.ELCOR, &h.THRESH, &h.POWERT, &h.BIEL,
                     &h.AZBIEL, &h.ETIME1, &h.STIME2, &h.EXTRA6, &h.EXTRA7})
        *f = -999.0f;
    return h;
}

void write_storm_wind_file(const std::string& name, const analysis_files::WindHeader& h,
                           const analysis_files::WindFields& f, std::int32_t IUV,
                           const storm_files::StormGrid& g, std::ostream& out) {
    RecordWriter unit = storm_files::writeheader(kWindUnit, name, h, out);
    // The grid's dz is narrowed to float for wrpln, and the planes start at the grid's z0.
    storm_files::wrpln(unit, f, IUV, g.z0, static_cast<float>(g.dz));
    // Commit comes last, so a failure while writing the header or the planes leaves no partial
    // file put in place.
    unit.commit();
}

}  // namespace eyewall::variational
