// The sweep reader's records: the storm-relative position of every ray, the progress
// file, and the radials, real-time and edit files of every sweep.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "first_pass/common/date_time.hpp"
#include "first_pass/common/progress.hpp"
#include "first_pass/common/storm_track.hpp"
#include "first_pass/xyz/ray_screen.hpp"
#include "first_pass/xyz/sweepin_state.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/ram_file.hpp"

namespace eyewall::first_pass::xyz {

namespace fp = eyewall::first_pass;
using fortran::format_print;
using fortran::list_print;
using fortran::Value;

namespace {

// Values laid out as "(8F10.3)": eight to a record, as many records as the list needs
// (one empty record for an empty list).
void append_eight_reals(std::string& text, std::span<const float> values) {
    if (values.empty() || fortran::append_F_rows(text, values, 10, 3, 8) != 0) text += '\n';
}

// A ray record "(8F10.3)": six ray values, then the gate values.
void append_ray_record(std::string& text, float first, float lat, float lon, float alt, float az,
                       float el, std::span<const float> gates) {
    const float head[6] = {first, lat, lon, alt, az, el};
    const int column = fortran::append_F_rows(text, head, 10, 3, 8);
    if (fortran::append_F_rows(text, gates, 10, 3, 8, column) != 0) text += '\n';
}

// Integers laid out as "(10I6)".
void append_ten_integers(std::string& text, std::span<const std::int32_t> values) {
    if (values.empty() || fortran::append_I_rows(text, values, 6, 10) != 0) text += '\n';
}

// "F16.3" of the seconds since 1970.
void append_seconds(std::string& text, double secs) {
    char buf[64];
    const int n = std::isfinite(secs) ? std::snprintf(buf, sizeof buf, "%16.3f", secs) : -1;
    if (n == 16 && !(secs == 0.0 && std::signbit(secs))) {
        text.append(buf, 16);
    } else {
        text += fortran::edit_F(secs, 16, 3);
    }
}

}  // namespace

// ---- storm-relative positions -------------------------------------------------------

void write_position(Sweepin::State& s, float t) {
    if (!(t - s.last_position_time >= 1.0f)) return;
    s.last_position_time = t;
    const fp::ReadtapeRay& r = *s.ray;
    const radar_input::rayheader& hdr = s.rays->ray;

    // 1-3, 5. Position relative to the storm centre at the ray's time, time digits.
    fp::TrackInputs in;
    in.time = t;
    in.latitude = r.latitude;
    in.longitude = r.longitude;
    in.OLAT = s.settings.OLAT;
    in.OLON = s.settings.OLON;
    in.center_time = s.center_time;
    in.ustorm = s.ustorm;
    in.vstorm = s.vstorm;
    in.ihr = hdr.ihr;
    in.imin = hdr.imin;
    in.ucom = hdr.ucom;
    in.vcom = hdr.vcom;
    in.vws = hdr.vws;
    in.gs = hdr.gs;
    in.vgs = hdr.vgs;
    fp::TrackPoint p = fp::storm_relative_position(in);

    // 4. Inbound before the centre time, outbound after it.
    const fp::LegDifferences d = fp::leg_differences(p.azimuth, s.job.aziin, s.job.aziout);
    if (d.inbound < 45.0f && t < s.center_time) {
        p.flag = 1;
    } else if (d.outbound < 45.0f && t > s.center_time) {
        p.flag = 2;
    }

    // 6. The record, and its extended form in the unit-96 listing.
    std::string& text = s.files.text;
    text.clear();
    if (!s.reached_window) {
        // The files are created with the window's first ray (create_outputs).
        fp::append_track_line(s.held_positions, p);
        fp::append_aircraft_line(s.held_listing, p);
        return;
    }
    fp::append_track_line(text, p);
    s.files.position.write(text);
    text.clear();
    fp::append_aircraft_line(text, p);
    s.files.listing.write(text);
}

// ---- progress -----------------------------------------------------------------------

void write_progress(Sweepin::State& s, float time) {
    // The hours run on past 24 after midnight, as in "inoutradazi.txt".
    const radar_input::HourMinSec t = radar_input::ctme1(time);
    const std::string processor = fp::processor_time_line();
    fp::write_progress_file(fortran::format("('3D PROCESSING COMPLETED ON SWEEP ENDING AT ',3I2.2)",
                                            {t.hours, t.minutes, t.seconds}),
                            processor);
    s.io.out << processor << '\n';
    list_print(s.io.out, "SWEEP END TIME IS");
    format_print(s.io.out, "(3I2)", {t.hours, t.minutes, t.seconds});
}

void report_end_of_data(Sweepin::State& s) {
    list_print(s.io.out, fp::end_of_data_message(s.ray->time));
}

// ---- the radials and real-time files --------------------------------------------------

namespace {

// Output gate i (from 1) of the radials files; 1000 km beyond the table.
float output_range(const SweepFiles& f, int i) {
    if (i < 1 || i > static_cast<int>(f.ranges.size())) return 1000.0f;
    return f.ranges[static_cast<std::size_t>(i - 1)];
}

// The last output gate from gate 2 on whose range lies strictly between 0 and 500 km.
int last_valid_gate(std::span<const float> ranges, int count) {
    int last = 0;
    for (int i = 2; i <= count; ++i) {
        const float r = ranges[static_cast<std::size_t>(i - 1)];
        if (r > 0.0f && r < 500.0f) last = i;
    }
    return last;
}

// Output velocities of ray j, gates 1..g (and on to the radials' gate count): the mean of
// the fall-speed-corrected velocities of the input gates whose edited velocity is above
// -888.8.
void output_ray(Sweepin::State& s, const SweepBuffers& b, int j) {
    SweepFiles& f = s.files;
    const auto v = b.vrswp.ray(j);
    const auto c = s.arrays->corrected.ray(j);
    const int count = std::max(f.g, f.radial_gates);
    // Output gates whose input gates all lie beyond those the sweep's rays hold have no
    // velocity above -888.8: their mean is missing.
    const int m = std::max(f.file_m, 1);
    const int with_inputs = std::min(count, (std::max(s.gates_held, 0) + m - 1) / m);
    std::fill(f.velocity.begin() + with_inputs, f.velocity.begin() + std::max(count, with_inputs),
              fp::kVelocityFill);
    std::fill(f.tenths.begin() + with_inputs, f.tenths.begin() + std::max(count, with_inputs),
              -8888);
    for (int i = 1; i <= with_inputs; ++i) {
        float sum = 0.0f;
        int n = 0;
        for (int k = (i - 1) * f.file_m; k < i * f.file_m; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (v[at] > -888.8f) {
                sum += c[at];
                ++n;
            }
        }
        const float mean = n > 0 ? sum / static_cast<float>(n) : fp::kVelocityFill;
        f.velocity[static_cast<std::size_t>(i - 1)] = mean;
        f.tenths[static_cast<std::size_t>(i - 1)] = n > 0 ? tenths_of(mean) : -8888;
    }
}

// The real-time record of a ray: its integer velocities of output gates b+1 to g.
void append_tenths(const SweepFiles& f, std::string& text) {
    const int from = std::max(f.b, 0);
    const int to = std::max(from, f.g);
    append_ten_integers(
        text, std::span<const std::int32_t>(f.tenths).subspan(static_cast<std::size_t>(from),
                                                              static_cast<std::size_t>(to - from)));
}

}  // namespace

namespace {

// The input gates per output gate and the output gate ranges: the mean of the input
// ranges below 200 km of each output gate (1000 km where there are none), worked out on
// the first sweep and when the gate count changed.
void output_gate_ranges(Sweepin::State& s, bool first) {
    SweepFiles& f = s.files;
    f.file_m = s.coarse >= 20.0f ? 16 : (s.edit.range_resolution > 0.1f ? 1 : 2);
    const int count_out = kMaxBins / f.file_m;
    f.ranges.resize(static_cast<std::size_t>(kMaxBins), 1000.0f);
    f.velocity.resize(static_cast<std::size_t>(kMaxBins), fp::kVelocityFill);
    f.tenths.resize(static_cast<std::size_t>(kMaxBins), -8888);
    if (!first && !s.edit.new_ranges) return;
    for (int i = 1; i <= kMaxBins; ++i) {
        float sum = 0.0f;
        int n = 0;
        if (i <= count_out) {
            for (int k = (i - 1) * f.file_m; k < i * f.file_m; ++k) {
                const float r = s.gate_ranges[static_cast<std::size_t>(k)];
                if (r < 200.0f) {
                    sum += r;
                    ++n;
                }
            }
        }
        f.ranges[static_cast<std::size_t>(i - 1)] = n > 0 ? sum / static_cast<float>(n) : 1000.0f;
    }
}

// The run's output gate layout, from its first sweep: gates per ray record, the gate
// before the first valid one, the spacing and the range before the first gate.
void first_gate_layout(SweepFiles& f, float res, int count_out) {
    const float quotient = (60.0f / res) / static_cast<float>(f.file_m);
    f.g = quotient >= static_cast<float>(count_out) ? count_out
                                                    : std::max(0, static_cast<int>(quotient));
    f.b = 0;
    for (int i = 2; i <= count_out; ++i) {
        const float r = output_range(f, i);
        if (r > 0.0f && r < 500.0f) {
            f.b = i - 1;
            break;
        }
    }
    f.dr = (output_range(f, f.b + 3) - output_range(f, f.b + 2)) * 1000.0f;
    f.r0 = output_range(f, f.b + 2) * 1000.0f - 5.5f * f.dr;
    f.radial_gates = f.g;
}

// The headers of the radials and real-time files (first sweep).
void write_headers(Sweepin::State& s) {
    SweepFiles& f = s.files;
    std::ostream& out = s.io.out;
    radar_input::rayheader& hdr = s.rays->ray;
    const std::int32_t id_year = s.header_year % 100;  // the flight id's two-digit year
    format_print(out, "(I2)", {s.rays->tape.NAIRCRAFT});
    hdr.iyear = id_year;
    f.record.clear();
    for (std::int32_t v : {hdr.iyear, hdr.imonth, hdr.iday, f.g}) f.record.i32le(v);
    f.radials_binary.write_record(f.record.data());
    list_print(out, "iyear = ", hdr.iyear);
    format_print(out, "(3I2.2,X,I4)", {hdr.iyear, hdr.imonth, hdr.iday, f.g});
    f.radials_text.write_line(
        fortran::format("(3I2.2,X,I4)", {id_year, s.header_month, s.header_day, f.g}));
    std::string& text = f.text;
    text.clear();
    text += fortran::format("(I4,2I2.2)", {s.header_year, s.header_month, s.header_day});
    text += '\n' + fortran::format("(I2)", {s.rays->tape.NAIRCRAFT});
    text += '\n' + fortran::format("(I2)", {s.job.atcf});
    text += '\n' + fortran::format("(I3)", {f.g - f.b});
    text += '\n' + fortran::format("(F6.1)", {f.r0});
    text += '\n' + fortran::format("(F6.1)", {f.dr});
    text += '\n' + fortran::format("(I3.3)", {10});
    text += '\n' + fortran::format("(I1)", {s.job.IFRANCE_read}) + '\n';
    f.realtime.write(text);
    format_print(out, "(I4,2I2.2)", {s.header_year, s.header_month, s.header_day, f.g});
    f.headers_written = true;
}

// The first `count` output gate ranges, when output gate 10 moved or the gate count
// changed; true when written.
bool write_changed_ranges(Sweepin::State& s, int count) {
    SweepFiles& f = s.files;
    bool wrote = false;
    if (output_range(f, 10) != f.gate10_range || s.edit.new_ranges) {
        const auto ranges = std::span<const float>(f.ranges).first(static_cast<std::size_t>(count));
        f.record.clear();
        for (float r : ranges) f.record.f32le(r);
        f.radials_binary.write_record(f.record.data());
        f.text.clear();
        append_eight_reals(f.text, ranges);
        f.radials_text.write(f.text);
        wrote = true;
    }
    f.gate10_range = output_range(f, 10);
    return wrote;
}

// A change of the gate spacing during the run.  From here on the ray records of the
// radials files hold the new gate count's velocities, as their count line says.
void write_spacing_change(Sweepin::State& s, const SweepBuffers& b, const SweepOut& o, int count,
                          int count_out) {
    SweepFiles& f = s.files;
    std::string& text = f.text;
    f.radial_gates = std::clamp(count, 0, count_out);
    output_ray(s, b, 1);
    const auto g = static_cast<std::size_t>(f.radial_gates);
    const auto vel = std::span<const float>(f.velocity).first(g);
    f.record.clear();
    for (float v : {-1.0f, o.raylat[0], o.raylon[0], o.rayalt[0], o.rayaz[0], o.rayel[0]})
        f.record.f32le(v);
    for (float v : vel) f.record.f32le(v);
    f.radials_binary.write_record(f.record.data());
    text.clear();
    text += "FORE\n";
    append_ray_record(text, -1.0f, o.raylat[0], o.raylon[0], o.rayalt[0], o.rayaz[0], o.rayel[0],
                      vel);
    f.radials_text.write(text);
    const float dr = (output_range(f, f.b + 3) - output_range(f, f.b + 2)) * 1000.0f;
    if (dr != f.dr) {
        f.dr = dr;
        f.r0 = output_range(f, f.b + 2) * 1000.0f - 5.5f * f.dr;
        text.clear();
        append_ray_record(text, -1.0f, o.raylat[0], o.raylon[0], o.rayalt[0], o.rayaz[0],
                          o.rayel[0], {});
        append_tenths(f, text);
        text += fortran::format("(I3)", {count}) + '\n';
        text += fortran::format("(F6.1)", {f.r0}) + '\n';
        text += fortran::format("(F6.1)", {f.dr}) + '\n';
        f.realtime.write(text);
    }
    f.radials_text.write_line(fortran::format("(I3)", {count}));
    f.record.clear();
    f.record.i32le(count);
    f.radials_binary.write_record(f.record.data());
}

// After the sweep's first ray record: its direction, from the tilt of ray 10 (or the
// last); a zero tilt stops for the operator.
void write_direction(Sweepin::State& s, const SweepOut& o) {
    const int rays = o.nrays;
    const float tilt10 = o.raytilt[std::min<std::size_t>(9, static_cast<std::size_t>(rays - 1))];
    if (tilt10 > 0.0f) {
        s.files.radials_text.write_line("FORE");
    } else if (tilt10 < 0.0f) {
        s.files.radials_text.write_line("AFT ");
    } else {
        list_print(s.io.out, "ZERO ELEVATION FOUND");
        list_print(s.io.out, "TYPE lower case \"go\" to continue");
        operator_pause(s.io);
    }
}

// The records of ray j (from 1): its time and position in the real-time file, its
// velocities in the radials file (after the sweep's opening record with ray 1), its
// integer velocities in the real-time file.
void write_ray(Sweepin::State& s, const SweepBuffers& b, const SweepOut& o, int j) {
    SweepFiles& f = s.files;
    std::string& text = f.text;
    const auto k = static_cast<std::size_t>(j - 1);
    output_ray(s, b, j);
    const auto vel =
        std::span<const float>(f.velocity).first(static_cast<std::size_t>(f.radial_gates));
    text.clear();
    const double secs = fp::secs1970(s.header_year, s.header_month, s.header_day,
                                     static_cast<double>(o.raytime[k]));
    append_seconds(text, secs);
    const float position[5] = {o.raylat[k], o.raylon[k], o.rayalt[k], o.rayaz[k], o.rayel[k]};
    fortran::append_F_rows(text, position, 10, 3, 8);
    text += '\n';
    f.realtime.write(text);
    if (j == 1) {
        text.clear();
        append_ray_record(text, -1000.0f, o.raylat[0], o.raylon[0], o.rayalt[0], o.rayaz[0],
                          o.rayel[0], vel);
        f.radials_text.write(text);
        write_direction(s, o);
    }
    text.clear();
    append_ray_record(text, o.raytime[k], o.raylat[k], o.raylon[k], o.rayalt[k], o.rayaz[k],
                      o.rayel[k], vel);
    f.radials_text.write(text);
    text.clear();
    append_tenths(f, text);
    f.realtime.write(text);
}

}  // namespace

void write_radials(Sweepin::State& s, const SweepBuffers& b, const SweepOut& o) {
    SweepFiles& f = s.files;
    std::ostream& out = s.io.out;
    const bool first = !f.headers_written;
    output_gate_ranges(s, first);
    const int count_out = kMaxBins / f.file_m;
    if (first) first_gate_layout(f, s.edit.range_resolution, count_out);

    // 1. The gate count of the ranges.
    int count = last_valid_gate(f.ranges, count_out);
    list_print(out, "MAXI2 = ", count);
    list_print(out, "IBSTRSS = ", f.b);

    // 2. Headers.
    if (first) {
        write_headers(s);
        count = f.g;
    }
    // 3. Gate ranges.
    const bool wrote_ranges = write_changed_ranges(s, count);
    // 4. A change of the gate spacing.
    if (!first && wrote_ranges && o.nrays >= 1) write_spacing_change(s, b, o, count, count_out);

    // 5. Ray records of a sweep of 20 rays or more (the run's first ranges listed first).
    if (o.nrays < 20) return;
    if (first) {
        fortran::ListWriter line;
        for (int i = 1; i <= count; ++i) line << output_range(f, i);
        out << line.str() << '\n';
    }
    for (int j = 1; j <= o.nrays; ++j) write_ray(s, b, o, j);
}

// ---- the edit files -------------------------------------------------------------------

void write_edit_files(Sweepin::State& s, const SweepBuffers& b, const SweepOut& o,
                      int returned_gates) {
    SweepFiles& f = s.files;
    const radar_input::rayheader& hdr = s.rays->ray;
    std::string& text = f.text;

    // 6. The returned gate count.
    const int h = last_valid_gate(o.gaterange, returned_gates);
    const auto gates = static_cast<std::size_t>(h);

    // 7. Headers.
    const bool first = !f.edit_headers_written;
    if (first) {
        f.record.clear();
        for (std::int32_t v : {hdr.iyear, hdr.imonth, hdr.iday, h}) f.record.i32le(v);
        f.edit_binary.write_record(f.record.data());
        f.edit_text.write_line(fortran::format("(3I2,X,I3)", {hdr.iyear, hdr.imonth, hdr.iday, h}));
        f.edit_headers_written = true;
    }

    // 8. Ranges.
    bool wrote_ranges = false;
    const float gate10 = o.gaterange[9];
    if (gate10 != f.edit_gate10_range || s.edit.new_ranges) {
        const auto ranges = std::span<const float>(o.gaterange).first(gates);
        f.record.clear();
        for (float r : ranges) f.record.f32le(r);
        f.edit_binary.write_record(f.record.data());
        text.clear();
        append_eight_reals(text, ranges);
        f.edit_text.write(text);
        wrote_ranges = true;
    }
    f.edit_gate10_range = gate10;

    // 9. A change of the ranges during the run.
    text.clear();
    if (!first && wrote_ranges && o.nrays >= 1) {
        append_ray_record(text, -1.0f, o.raylat[0], o.raylon[0], o.rayalt[0], o.rayaz[0],
                          o.rayel[0], b.vrswp.ray(1).first(gates));
    }
    // 10. The marked rays.
    for (int j = 1; j <= o.nrays; ++j) {
        const auto k = static_cast<std::size_t>(j - 1);
        if (o.iuse[k] != 1) continue;
        append_ray_record(text, o.raytime[k], o.raylat[k], o.raylon[k], o.rayalt[k], o.rayaz[k],
                          o.rayel[k], b.vrswp.ray(j).first(gates));
    }
    f.edit_text.write(text);
}

}  // namespace eyewall::first_pass::xyz
