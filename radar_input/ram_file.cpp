/*
 * Reads ram flight-level files record by record. openramfile opens the file, checks the header's
 * magic, times and rate, and fills the shared RamReaderState. readramfile maps a time to a record
 * number, seeks to that record and decodes its little-endian words. A record without position is
 * replaced by the nearer in time of the two neighbours it names. closeramfile releases the stream.
 * readramfile relies on the start, rate, maxrec and msg that a successful openramfile stored, and
 * every outcome is returned as a status.
 */
#include "radar_input/ram_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <span>

#include "foundation/byte_io.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::radar_input {

namespace {

constexpr float kMissingMark = missing_value::kRay;

// Fortran Iw.m with w = m = 2: two zero-padded digits, asterisks when it does not fit.
std::string i2_2(std::int32_t v) {
    // Values outside 0..99 cannot fit two digits; for example, 100 or -1 both print as "**".
    if (v < 0 || v > 99) return "**";
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(v));
    return buf;
}

// Formats a time as hhmmss from ctme1's parts; for example, 3725 s gives "010205". Hours of 100 or
// more, or any negative part, print as "**".
std::string hms(float time) {
    const HourMinSec t = ctme1(time);
    return i2_2(t.hours) + i2_2(t.minutes) + i2_2(t.seconds);
}

// Fortran I6.
std::string i6(std::int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", static_cast<int>(v));
    std::string s = buf;
    // A value needing more than six characters prints as six asterisks; for example, -100000 takes
    // seven.
    return s.size() > 6 ? std::string(6, '*') : s;
}

// Fortran F5.0: the value rounded to whole units, then a decimal point.
std::string f5_0(float v) {
    if (!std::isfinite(v)) return std::string(5, '*');
    const double r = std::round(static_cast<double>(v));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%.0f.", (v < 0.0f && r == 0.0) ? "-" : "", r);
    std::string s = buf;
    if (s.size() > 5) return std::string(5, '*');
    // Right-aligned in five columns; for example, 2.6 rounds to 3 and prints as "   3.", while
    // 12345.4 needs six characters and prints as "*****".
    return std::string(5 - s.size(), ' ') + s;
}

// nint of a float into a 64-bit integer; a non-finite or huge value gives a number far
// outside every file.
std::int64_t nint64(float x) {
    // The 1e15 bound keeps llround in range. A rejected value returns INT32_MIN, which gives a
    // record number that readramfile treats as outside the file.
    if (!std::isfinite(x) || std::fabs(x) > 1.0e15f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int64_t>(std::llround(x));
}

// The whole-second part of a time, held within the integer range.
std::int32_t whole_seconds(float t) {
    if (!std::isfinite(t)) return std::numeric_limits<std::int32_t>::min();
    // Clamping before the cast keeps the conversion defined for times beyond the int32 range.
    return static_cast<std::int32_t>(
        std::clamp(static_cast<double>(t), -2147483648.0, 2147483647.0));
}

// Reads record r (from 1) into state.current.  Returns kRamGood or the error code.
std::int32_t read_record(RamReaderState& state, std::int64_t r) {
    if (!state.is_open) return kRamNotOpen;
    if (r < 1) return kRamNoRecord;
    // Clearing first lets a stream left at end-of-file by an earlier short read seek again.
    state.file.clear();
    // Records have a fixed length and no markers, so record r starts at byte (r - 1) * 24; for
    // example, record 3 starts at byte 48.
    state.file.seekg((r - 1) * kRamRecordBytes);
    std::array<std::uint8_t, kRamRecordBytes> buf{};
    state.file.read(reinterpret_cast<char*>(buf.data()), kRamRecordBytes);
    // A record cut short by the end of the file counts as absent. The flags are cleared so later
    // reads can seek, and state.current keeps the previous record.
    if (!state.file || state.file.gcount() != kRamRecordBytes) {
        state.file.clear();
        return kRamNoRecord;
    }
    state.current = buf;
    // The cast fits because r here is 1, a number at most maxrec, or an int32 neighbour number.
    state.lastrec = static_cast<std::int32_t>(r);
    return kRamGood;
}

// longitude shares bytes with second_neighbour, and altitude and u share bytes with
// first_neighbour. Which reading applies depends on whether latitude marks a missing position.
struct RecordWords {
    float time;
    float latitude;
    float longitude;
    std::int32_t second_neighbour;  // bytes 8-11 of a record without position
    std::int32_t first_neighbour;   // bytes 12-15 of a record without position
    std::int16_t altitude, u, v, w, vgs;
};

RecordWords decode(const std::array<std::uint8_t, kRamRecordBytes>& bytes) {
    ByteReader r(std::span<const std::uint8_t>(bytes), "ram record");
    RecordWords w{};
    w.time = r.f32le();
    w.latitude = r.f32le();
    // Seeking back reads bytes 8-11 twice: first as the int32 neighbour number, then as the float
    // longitude. The caller chooses between them by latitude.
    r.seek(8);
    w.second_neighbour = r.i32le();
    r.seek(8);
    w.longitude = r.f32le();
    // Bytes 12-15 are read the same way twice: first as the first neighbour's number, then as
    // altitude and u.
    r.seek(12);
    w.first_neighbour = r.i32le();
    r.seek(12);
    w.altitude = r.i16le();
    w.u = r.i16le();
    w.v = r.i16le();
    w.w = r.i16le();
    w.vgs = r.i16le();
    return w;
}

void report_read_error(RamReaderState& state, std::int32_t code) {
    // Nothing is written when no stream was ever attached, as when readramfile runs before any
    // openramfile.
    if (state.msg) *state.msg << " error on reading rams: " << i6(code) << '\n';
}

}  // namespace

std::int64_t ram_record_number(float start, float rate, float time) {
    // The +2 skips the header, so record 2 holds the start time. For example, start 3600, rate 1
    // and time 3605 give record 7.
    return nint64((time - start) / rate) + 2;
}

std::int32_t openramfile(RamReaderState& state, const std::string& name, std::ostream& msg,
                         RamTimes& times) {
    // Closing first lets a second open replace all the earlier state.
    closeramfile(state);
    state.msg = &msg;
    state.path = name;
    state.file.clear();
    // errno is reset so a failed open returns the open's own error, or ENOENT when the library set
    // none.
    errno = 0;
    state.file.open(name, std::ios::binary | std::ios::in);
    if (!state.file.is_open()) {
        const int err = errno != 0 ? errno : ENOENT;
        state.file.clear();
        return err;
    }
    state.is_open = true;

    // The header is record 1; a file shorter than 24 bytes fails here with kRamNoRecord.
    const std::int32_t status = read_record(state, 1);
    if (status != kRamGood) {
        closeramfile(state);
        return status;
    }
    ByteReader r(std::span<const std::uint8_t>(state.current), name);
    const float start = r.f32le();
    const float end = r.f32le();
    const float rate = r.f32le();
    r.skip(4);
    const std::string magic = r.text(4);
    if (magic != "ram1") {
        closeramfile(state);
        return kRamNeighbour;
    }
    // A rate of zero or less, or times that are not numbers, would make every record
    // number meaningless.
    if (!(rate > 0.0f) || !std::isfinite(rate) || !std::isfinite(start) || !std::isfinite(end)) {
        msg << " ram file " << name << " has no usable start, end and rate: " << start << ' ' << end
            << ' ' << rate << '\n';
        closeramfile(state);
        return kRamNeighbour;
    }

    msg << " ram file opened: " << name << '\n';
    msg << " start,end & rate: " << hms(start) << ' ' << hms(end) << ' ' << f5_0(rate) << '\n';

    state.start = start;
    state.end = end;
    state.rate = rate;
    // maxrec is the record of the end time, truncated. For example, start 3600, end 7200 and rate
    // 2 give 1800 + 2 = 1802. The float is held within ±2e9 before the cast.
    const float top = (end - start) / rate + 2.0f;
    state.maxrec = top >= 2.0e9f ? 2000000000
                                 : (top <= -2.0e9f ? -2000000000 : static_cast<std::int32_t>(top));
    state.last_read_second = 0;
    state.lastrec = 1;
    // times is written only here, after every check has passed.
    times = RamTimes{start, end, rate};
    return kRamGood;
}

std::int32_t readramfile(RamReaderState& state, float time, RamValues& out) {
    std::int32_t status = kRamGood;
    if (!state.is_open) {
        report_read_error(state, kRamNotOpen);
        return kRamNotOpen;
    }
    // msg is non-null here because every path that sets is_open sets msg first.
    std::ostream& msg = *state.msg;

    // 1. The record of the time; a time before the start lies after midnight.
    float t = time;
    std::int64_t r = ram_record_number(state.start, state.rate, t);
    // Only a negative record shifts by a day. For example, start 86000, rate 1 and time 100 give
    // -85898, and the shifted time 86500 gives record 502.
    if (r < 0) {
        t = t + 86400.0f;
        r = ram_record_number(state.start, state.rate, t);
    }
    // 2. Outside the file.
    if (r <= 1 || r > state.maxrec || time < 0.0f) {
        msg << " time= " << hms(time) << " not on rams\n";
        return kRamOutside;
    }
    // 3. Read it.
    std::int32_t err = read_record(state, r);
    if (err != kRamGood) {
        report_read_error(state, err);
        return err;
    }
    // Each pass handles the record in state.current. A record without position is replaced by a
    // neighbour and the loop runs again, counting the substitutions.
    for (int substitutions = 0;; ++substitutions) {
        const RecordWords rec = decode(state.current);
        // 4. End marker.
        if (rec.time <= kMissingMark) {
            msg << " end of rams file\n";
            return kRamOutside;
        }
        // 5. A record with position.
        if (rec.latitude > kMissingMark) {
            // Remembers the whole second of this read with position; a later substitution compares
            // against it to report a time jump.
            state.last_read_second = whole_seconds(t);
            const float u = static_cast<float>(rec.u) / 100.0f;
            const float v = static_cast<float>(rec.v) / 100.0f;
            out.record_time = rec.time;
            out.latitude = rec.latitude;
            out.longitude = rec.longitude;
            out.altitude = static_cast<float>(rec.altitude);
            out.u = u;
            out.v = v;
            out.w = static_cast<float>(rec.w) / 100.0f;
            out.vertical_ground_speed = static_cast<float>(rec.vgs) / 100.0f;
            // Gives the direction the wind blows from. For example, u = 0 and v = -5 give atan2 =
            // -90, so 630 + 90 = 720, which wraps to 0, a north wind; u = 5 and v = 0 give 270.
            out.wind_direction = std::fmod(630.0f - std::atan2(v, u) * 57.29578f, 360.0f);
            out.wind_speed = std::sqrt(u * u + v * v);
            // status is kRamGood on a direct read and kRamNeighbour once any substitution has
            // happened.
            return status;
        }
        // 6. No position: the nearer in time of the two neighbours it names.
        if (substitutions >= kRamMaxSubstitutions) {
            msg << " ram records without position keep naming each other; record " << state.lastrec
                << " given up\n";
            return kRamNeighbourLoop;
        }
        err = read_record(state, rec.first_neighbour);
        if (err != kRamGood) {
            report_read_error(state, err);
            return err;
        }
        // The first neighbour's bytes are copied because reading the second neighbour overwrites
        // state.current.
        const auto first = state.current;
        const float first_time = decode(first).time;
        err = read_record(state, rec.second_neighbour);
        if (err != kRamGood) {
            report_read_error(state, err);
            return err;
        }
        const float second_time = decode(state.current).time;
        if (whole_seconds(t) != state.last_read_second) {
            msg << " time jump on ram:" << hms(second_time) << " tape time=" << hms(t) << '\n';
        }
        status = kRamNeighbour;
        // The strictly nearer first neighbour wins. On a tie, state.current and lastrec already
        // hold the second neighbour. The loop then decodes the chosen record, which may itself
        // lack a position.
        if (std::fabs(first_time - t) < std::fabs(second_time - t)) {
            state.current = first;
            state.lastrec = rec.first_neighbour;
        }
    }
}

void closeramfile(RamReaderState& state) {
    if (state.file.is_open()) state.file.close();
    // Clearing the flags lets the same stream be opened again.
    state.file.clear();
    state.is_open = false;
}

HourMinSec ctme1(float time) {
    // Whole seconds, halves away from zero; a time beyond the integer range saturates.
    const double s_real = std::round(static_cast<double>(time));
    std::int64_t s = 0;
    if (std::isfinite(s_real)) {
        s = static_cast<std::int64_t>(std::clamp(s_real, -2147483648.0, 2147483647.0));
    }
    HourMinSec out;
    // Integer division truncates toward zero, so for example -3725 gives -1 h, -2 min and -5 s.
    // Hours are not wrapped: 90000 gives 25.
    out.hours = static_cast<std::int32_t>(s / 3600);
    out.minutes = static_cast<std::int32_t>((s - 3600 * static_cast<std::int64_t>(out.hours)) / 60);
    out.seconds = static_cast<std::int32_t>(s - 3600 * static_cast<std::int64_t>(out.hours) -
                                            60 * static_cast<std::int64_t>(out.minutes));
    return out;
}

HourMinSec ctme(float time) {
    return ctme1(time);
}

}  // namespace eyewall::radar_input
