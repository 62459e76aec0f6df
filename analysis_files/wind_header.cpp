/*
 * Maps a WindHeader to and from the 256-byte header payload, and reads or writes that header as
 * the first record of a wind file. encode and decode walk the fields in one fixed order, so the
 * two must always change together: seven texts totalling 120 bytes, then ten int32 (40 bytes),
 * then twenty-four float32 (96 bytes). readheader checks the record size before decoding.
 * writeheader opens the file through open_wind_file, overwrites three of the caller's fields, and
 * then writes the encoded header as the file's first record.
 */
#include "analysis_files/wind_header.hpp"

#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::analysis_files {

namespace {

// An empty or all-blank name becomes the empty string.
std::string without_trailing_blanks(const std::string& s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

std::vector<std::uint8_t> encode_wind_header(const WindHeader& h) {
    ByteWriter w(kWindHeaderBytes);
    // Each call appends at the next payload offset, so the order of these calls is the layout. The
    // seven texts end at byte 120, where IMAX begins.
    w.text(h.KEYWORD, 4);
    w.text(h.FLTNAME, 8);
    w.text(h.STMNAME, 12);
    w.text(h.RADAR, 4);
    w.text(h.EXPERIMENT, 32);
    w.text(h.CREATIME, 32);
    w.text(h.EXTRA1, 28);
    for (std::int32_t v : {h.IMAX, h.JMAX, h.KMAX, h.KOUNT, h.NMOSM, h.IUNFLD, h.IATTEN, h.FLAG,
                           h.EXTRA2, h.EXTRA3}) {
        w.i32le(v);
    }
    for (float v : {h.STIME,  h.ETIME_, h.OLAT, h.OLON,   h.SX,     h.SY,     h.SZ,     h.XZ,
                    h.YZ,     h.ZZ,     h.ROT,  h.RA,     h.CO1,    h.CO2,    h.AZMCOR, h.ELCOR,
                    h.THRESH, h.POWERT, h.BIEL, h.AZBIEL, h.ETIME1, h.STIME2, h.EXTRA6, h.EXTRA7}) {
        w.f32le(v);
    }
    return w.take();
}

// Must read in exactly the order encode_wind_header writes. Otherwise every later field shifts.
WindHeader decode_wind_header(ByteReader& r) {
    WindHeader h;
    h.KEYWORD = r.text(4);
    h.FLTNAME = r.text(8);
    h.STMNAME = r.text(12);
    h.RADAR = r.text(4);
    h.EXPERIMENT = r.text(32);
    h.CREATIME = r.text(32);
    h.EXTRA1 = r.text(28);
    for (std::int32_t* v : {&h.IMAX, &h.JMAX, &h.KMAX, &h.KOUNT, &h.NMOSM, &h.IUNFLD, &h.IATTEN,
                            &h.FLAG, &h.EXTRA2, &h.EXTRA3}) {
        *v = r.i32le();
    }
    for (float* v :
         {&h.STIME,  &h.ETIME_, &h.OLAT, &h.OLON,   &h.SX,     &h.SY,     &h.SZ,     &h.XZ,
          &h.YZ,     &h.ZZ,     &h.ROT,  &h.RA,     &h.CO1,    &h.CO2,    &h.AZMCOR, &h.ELCOR,
          &h.THRESH, &h.POWERT, &h.BIEL, &h.AZBIEL, &h.ETIME1, &h.STIME2, &h.EXTRA6, &h.EXTRA7}) {
        *v = r.f32le();
    }
    return h;
}

WindHeader readheader(RecordReader& unit) {
    ByteReader r = unit.require("wind-file header record");
    // Checked before decoding, so decode never runs past a short record and never leaves bytes of
    // a long one unread.
    if (r.size() != kWindHeaderBytes) {
        throw FormatError(unit.path(), r.file_offset(),
                          "wind-file header record is " + std::to_string(r.size()) + " bytes, " +
                              std::to_string(kWindHeaderBytes) + " expected");
    }
    return decode_wind_header(r);
}

OpenedWindFile readheader(const std::string& filename) {
    // A blank-padded name such as "grid.w   " opens "grid.w".
    const std::string name = without_trailing_blanks(filename);
    complete_output_sets_before_reading(name);  // a solver's killed commit finished first
    RecordReader unit(name);
    WindHeader h = readheader(unit);
    // The reader is moved out still positioned after the header, ready for the first plane record.
    return OpenedWindFile{std::move(unit), std::move(h)};
}

RecordWriter open_wind_file(std::int32_t unit, const std::string& filename, std::ostream& out) {
    fortran::list_print(out, "WRITEHEADER ENTERED");
    // The file is created under the trimmed name. The name printed below is the caller's string as
    // given, only padded.
    RecordWriter file(without_trailing_blanks(filename));
    fortran::list_print(out, "OPENED LU ", unit, " AS ");
    // The name as a text of 80 characters: no leading blank, trailing blanks kept.
    std::string shown = filename;
    // Names of 80 characters or more are printed whole, not cut.
    if (shown.size() < 80) shown.resize(80, ' ');
    out << shown << '\n';
    return file;
}

RecordWriter writeheader(std::int32_t unit, const std::string& filename, WindHeader& h,
                         std::ostream& out) {
    RecordWriter file = open_wind_file(unit, filename, out);
    // Set through the caller's reference, so after the call h holds exactly what was encoded.
    h.KEYWORD = "WIND";
    h.CREATIME = std::string(32, ' ');
    h.EXTRA1 = std::string(28, ' ');
    file.write(encode_wind_header(h));
    return file;
}

}  // namespace eyewall::analysis_files
