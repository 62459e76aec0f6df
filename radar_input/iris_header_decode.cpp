/*
 * Fills the date, time, position, PRF, calibration and gate-range words of `rayheader` and
 * `tapeheader` from the two decoded IRIS header records, and prints optional dumps of them.
 * read_product_hdr passes the sweep input time through read_ray_time, which splits it with
 * read_time_structure. read_task_hdr prints every task structure through the IrisLayout tables.
 * set_data_flags fills `wanted` in rvp8_data_flags from operator answers, and show_data_flags
 * later prints those three choices. Both first check the sweep's field count.
 */
#include "radar_input/iris_header_decode.hpp"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <ostream>
#include <string>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_units.hpp"

namespace eyewall::radar_input {

using fortran::list_print;

SplitTime read_time_structure(std::ostream* print, const ymds_time& t) {
    SplitTime s;
    const std::int32_t sec = t.seconds;
    // Seconds of the day split by integer division: 45296 gives hour 12, minute (45296 - 43200) /
    // 60 = 34, second 2096 - 2040 = 56.
    s.hour = sec / 3600;
    s.minute = (sec - 3600 * s.hour) / 60;
    s.second = sec - 3600 * s.hour - 60 * s.minute;
    // Only the low ten bits are taken as milliseconds, and any higher bits are dropped; 567 ms
    // becomes 56 hundredths.
    s.hundredths = (t.milliseconds & 0x3FF) / 10;
    s.year = t.year;
    s.month = t.month;
    s.day = t.day;
    if (print) {
        // (2(i2.2,':'),i2.2,'.',i2.2, 1x,2(i2.2,'-'), i4.4); a value too wide for its
        // field prints as stars, as the run-time library does.
        auto field = [](int v, int w) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%0*d", w, v);
            std::string s(buf);
            // A negative or too-wide value becomes stars of the field's width: year 12345 in a
            // 4-wide field prints "****", and -5 in a 2-wide field prints "**".
            if (v < 0 || static_cast<int>(s.size()) > w) s.assign(w, '*');
            return s;
        };
        *print << field(s.hour, 2) << ':' << field(s.minute, 2) << ':' << field(s.second, 2) << '.'
               << field(s.hundredths, 2) << ' ' << field(s.month, 2) << '-' << field(s.day, 2)
               << '-' << field(s.year, 4) << '\n';
    }
    return s;
}

void read_ray_time(std::ostream* print, const ymds_time& t, rayheader& ray) {
    const SplitTime s = read_time_structure(print, t);
    ray.iyear = s.year;
    ray.imonth = s.month;
    ray.iday = s.day;
    ray.ihr = s.hour;
    ray.imin = s.minute;
    ray.isec = s.second;
    ray.ihsec = s.hundredths;
    // The hundredths are added to the full seconds word, not to the split fields: 45296 s and 56
    // hundredths give 45296.56.
    ray.raytime = static_cast<float>(t.seconds) + 0.01f * static_cast<float>(s.hundredths);
}

void read_product_hdr(std::ostream* print, const iris_record_1& rec, rayheader& ray) {
    read_ray_time(print, rec.config.ingest_sweep_input_time, ray);
    // Latitude and longitude are 32-bit binary angles turned into degrees; the height is copied
    // without scaling.
    ray.rlat = iris_units::bam32_deg(rec.end.latitude);
    ray.rlon = iris_units::bam32_deg(rec.end.longitude);
    ray.ralt = static_cast<float>(rec.end.height_above_ground);
    if (print) {
        std::ostream& os = *print;
        const struct_header& h = rec.config.hdr;
        list_print(os, "=============================");
        list_print(os, "Product Configuration");
        list_print(os, "prod_conf struct header:");
        list_print(os, "Structure id: ", std::int32_t(h.structure_id));
        list_print(os, "format version:", std::int32_t(h.format_version));
        list_print(os, "Number of bytes:", h.bytes_in_structure);
        list_print(os, "str_hdr%reserved", std::int32_t(h.reserved));
        list_print(os, "str_hdr%flags: ", std::int32_t(h.flags));
        list_print(os, "prod_conf%product_type_code (15 RAw data)",
                   std::int32_t(rec.config.product_type_code));
        list_print(os, "prod_conf%maximum_rng x 100 ", rec.config.maximum_range);
        list_print(os, "data_type_gen = ", std::int32_t(rec.config.data_type_gen));
        list_print(os, "data_type_input", std::int32_t(rec.config.data_type_input));
        list_print(os, "prod_end%prod_site_name ", rec.end.prod_site_name);
        list_print(os, "hardware_name ", rec.end.hardware_name);
        list_print(os, "ingest_site_name", rec.end.ingest_site_name);
        list_print(os, "prod_end%time_zone_name ", rec.end.time_zone_name);
        list_print(os, "==============================");
    }
}

namespace {

// Every field of a task structure, labelled with its structure-qualified name.
template <class S>
void print_task_structure(std::ostream& os, const char* section, const S& s) {
    list_print(os, section);
    print_field_lines(os, s, IrisLayout<S>::info.qualifier, false);
}

void print_task_structures(std::ostream& os, const iris_record_2& rec) {
    list_print(os, " Task structures:  ====================");
    print_task_structure(os, " Task Schedule Info:", rec.sched);
    print_task_structure(os, " Task DSP Info: ", rec.dsp);
    print_task_structure(os, " Task Calibration Info: ", rec.calib);
    // Bit 9 (value 512) of the calibration flags adds the platform velocity warning to the dump.
    if (rec.calib.flags & 512) list_print(os, "Warning! platform vel removed!");
    print_task_structure(os, " Rask Range Info: ", rec.range);
    print_task_structure(os, " Task Scan Info: ", rec.scan);
    print_task_structure(os, " Task Misc Info: ", rec.misc);
    print_task_structure(os, " Task End Info: ", rec.end);
    list_print(os, " Task RHI Info: ");
    // The RHI structure has no field table: only its first word is read, always as little-endian,
    // from the raw bytes.
    ByteReader r(rec.scan_mode.raw, "<scan mode>");
    list_print(os, "tsk_rhi%el_start_angle", std::int32_t(r.u16le()));
}

}  // namespace

void read_task_hdr(std::ostream* print, const iris_record_2& rec, tapeheader& tape) {
    tape.prf_ta = static_cast<float>(rec.dsp.prf);
    tape.sample_size = rec.dsp.sample_size;
    tape.refl_slope = static_cast<float>(rec.calib.refl_slope);
    // The noise threshold and reflectivity calibration are stored in sixteenths: 320 gives 20.0.
    tape.refl_noise_threshold = static_cast<float>(rec.calib.noise_threshold) / 16.0f;
    tape.sqi_threshold = static_cast<float>(rec.calib.sqi_threshold);
    tape.cal_reflectivity = static_cast<float>(rec.calib.refl_calibration) / 16.0f;

    const int n = rec.range.num_output_bins;
    // A negative bin count gives no computed gates, and a count above kMaxGates is cut to it;
    // every later gate is kMissing.
    const int computed = std::clamp(n, 0, kMaxGates);
    for (int i = 0; i < kMaxGates; ++i) {
        if (i < computed) {
            // The range is formed in whole centimetres, then scaled to km.
            const std::int64_t cm =
                std::int64_t(rec.range.first_bin_range) + std::int64_t(i) * rec.range.output_step;
            tape.ranges_ta[i] = static_cast<float>(cm) * 0.00001f;
        } else {
            tape.ranges_ta[i] = kMissing;
        }
    }

    if (print) print_task_structures(*print, rec);
}

namespace {

bool field_count_ok(const rvp8_data_flags& flags, std::ostream& out) {
    // A field count outside 1..kMaxFields stops both set_data_flags and show_data_flags before
    // anything is listed or asked.
    if (flags.num_fields < 1 || flags.num_fields > kMaxFields) {
        list_print(out, flags.num_fields, "Bad # data types. read a ray!");
        return false;
    }
    return true;
}

void list_available(const rvp8_data_flags& flags, std::ostream& out) {
    list_print(out, "available data types:");
    for (int k = 0; k < flags.num_fields; ++k) show_dsp_db_type(out, flags.field_type[k]);
}

}  // namespace

void show_dsp_db_type(std::ostream& unit, int data_type) {
    // Only codes 0..34, the range of the type table, have descriptions.
    if (data_type < 0 || data_type > 34) {
        list_print(unit, std::int32_t(data_type), "out or range");
        return;
    }
    std::string desc = iris_data_type_description(data_type);
    // The description is padded with blanks or cut to exactly 72 characters.
    desc.resize(72, ' ');
    char code[8];
    std::snprintf(code, sizeof code, "%02d", data_type);
    unit << code << ' ' << desc << '\n';
}

int set_data_flags(rvp8_data_flags& flags, std::istream& in, std::ostream& out) {
    if (!field_count_ok(flags, out)) return -1;
    list_available(flags, out);
    static const char* const kAsk[3] = {
        "Enter type for dBZ array:", "Enter type for Doppler array:",
        "Enter type for spectral width array:"};
    const auto begin = flags.field_type.begin();
    const auto end = begin + flags.num_fields;
    // Asks once for each of the three arrays, in the order dBZ, Doppler, width.
    for (int k = 0; k < 3; ++k) {
        list_print(out, kAsk[k]);
        // The same question repeats, with no limit, until the answer is one of the sweep's first
        // num_fields types; reading ends only by a match or by a throw.
        for (;;) {
            std::int32_t v = 0;
            if (!(in >> v)) {
                if (in.eof()) throw QuietStop();
                throw InputError("data type answer is not a number");
            }
            if (std::find(begin, end, v) != end) {
                flags.wanted[k] = v;
                break;
            }
            list_print(out, v, " no good.");
        }
    }
    return 1;
}

// The sweep's types go to `out`, while the three chosen types are written to `unit`.
int show_data_flags(const rvp8_data_flags& flags, std::ostream& unit, std::ostream& out) {
    if (!field_count_ok(flags, out)) return -1;
    list_available(flags, out);
    static const char* const kLabel[3] = {
        "dBZ variable:", "Doppler variable:", "spectal width variable:"};
    for (int k = 0; k < 3; ++k) {
        list_print(unit, kLabel[k]);
        show_dsp_db_type(unit, flags.wanted[k]);
    }
    return 1;
}

}  // namespace eyewall::radar_input
