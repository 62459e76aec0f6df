/*
 * Builds IRIS raw product files for tests, byte for byte. encode_iris_raw validates the volume and
 * encodes each sweep as one stream of 16-bit words: per-field ingest data headers, then every
 * ray's field rays run-length coded by encode_field_ray. It cuts that stream into records, each
 * headed by a block header that points at the first field-1 ray starting inside it, and notes
 * where each field ray landed in placements. Only after all data records are built does it know
 * the total size, so product_record (record 0) and ingest_record (record 1) are written last and
 * put in front. The helpers turn degrees and physical values into BAM angles and 8- or 16-bit
 * codes for those rays.
 */
#include "test_support/iris_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "foundation/byte_io.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::test_support {

namespace {

double wrap180(double deg) {
    // Wraps any angle into [-180, 180): -190 gives fmod(-10, 360) = -10, then 350, then 170.
    double a = std::fmod(deg + 180.0, 360.0);
    if (a < 0) a += 360.0;
    return a - 180.0;  // [-180, 180)
}

std::int32_t round_i32(double v) {
    return static_cast<std::int32_t>(std::lround(v));
}

std::uint16_t clamp_code16(double n) {
    // The clamp starts at 1, so no value ever codes as 0.
    return static_cast<std::uint16_t>(std::clamp(std::lround(n), 1L, 65535L));
}

std::uint8_t clamp_code8(double n) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(n), 1L, 255L));
}

std::int16_t checked_i16(long v, const char* what) {
    // Throws rather than letting the value wrap when it is cast to 16 bits.
    if (v < -32768 || v > 32767) throw std::invalid_argument(std::string("IRIS writer: ") + what);
    return static_cast<std::int16_t>(v);
}

// Structure header (12 bytes): id, format version, byte count, reserved, flags.
void struct_header(ByteWriter& w, std::int16_t id, std::int16_t version, std::int32_t bytes) {
    w.i16le(id);
    w.i16le(version);
    w.i32le(bytes);
    w.i16le(0);
    w.i16le(0);
}

// IRIS time (12 bytes).
void put_time(ByteWriter& w, const IrisTime& t) {
    w.i32le(t.seconds);
    w.u16le(t.milliseconds);
    w.i16le(t.year);
    w.i16le(t.month);
    w.i16le(t.day);
}

void pad_to(ByteWriter& w, std::size_t size) {
    // Throws when a structure ran past its end; otherwise zero-fills up to the next structure's
    // offset.
    if (w.size() > size) throw std::invalid_argument("IRIS writer: structure overflow");
    w.zeros(size - w.size());
}

// Record 0: the product header.
std::vector<std::uint8_t> product_record(const IrisVolume& v, std::int32_t file_bytes) {
    ByteWriter w(kIrisRecordBytes);
    // The product header's byte count is the size of the whole file.
    struct_header(w, 27, 8, file_bytes);
    // Product configuration (320 bytes at 12).
    struct_header(w, 26, 8, 320);  // +0   its own structure header
    w.u16le(15);                   // +12  product type code: raw data
    w.u16le(0);                    // +14  scheduling type
    w.i32le(0);                    // +16  seconds between runs
    put_time(w, v.ingest_time);    // +20  time the product was generated
    put_time(w, v.ingest_time);    // +32  ingest sweep input time
    put_time(w, v.ingest_time);    // +44  ingest file input time
    pad_to(w, 12 + 320);
    // Product end (308 bytes at 332).
    w.text(v.site_name, 16);               // +0   site name
    w.text("8.13", 8);                     // +16  version
    w.text(v.site_name, 16);               // +24  ingest site name
    w.zeros(108 - 40);                     // +40 .. +107
    w.i32le(bam32_from_deg(v.radar_lat));  // +108 latitude, BAM32
    w.i32le(bam32_from_deg(v.radar_lon));  // +112 longitude, BAM32
    w.i16le(0);                            // +116 ground height
    w.i16le(v.radar_height_m);             // +118 radar height above ground, m
    pad_to(w, 332 + 308);
    // Zero-fills record 0 to a full record, so record 1 starts at the record size.
    pad_to(w, kIrisRecordBytes);
    return w.take();
}

// Record 1: the ingest header with the task configuration.
std::vector<std::uint8_t> ingest_record(const IrisVolume& v, std::int16_t sweeps,
                                        std::int16_t files) {
    ByteWriter w(kIrisRecordBytes);
    // The ingest header's structure header records 4884 bytes even though this record is cut to
    // one record's length.
    struct_header(w, 23, 4, 4884);
    // Ingest configuration (480 bytes at 12).
    w.text("EYEWALL", 80);       // +0   file name
    w.i16le(files);              // +80  associated data files (fields x sweeps)
    w.i16le(sweeps);             // +82  sweeps completed
    w.i32le(0);                  // +84  total size
    put_time(w, v.ingest_time);  // +88  volume scan start time
    pad_to(w, 12 + 480);
    // Task configuration structure header (at 492).
    struct_header(w, 22, 5, 2612);
    // Scheduling information (120 bytes at 504).
    pad_to(w, 504 + 120);
    // DSP information (320 bytes at 624).
    w.zeros(136);
    w.i32le(v.prf_hz);          // +136 PRF, Hz
    w.i32le(0);                 // +140 pulse width
    w.u16le(v.multi_prf_mode);  // +144 multi-PRF mode
    w.i16le(0);                 // +146 dual-PRF delay
    w.u16le(0);                 // +148 AGC code
    w.i16le(v.sample_size);     // +150 sample size
    pad_to(w, 624 + 320);
    // Calibration information (320 bytes at 944).
    w.i16le(v.refl_slope);           // +0  reflectivity slope
    w.i16le(v.noise_threshold_16);   // +2  noise threshold, 1/16 dB
    w.i16le(0);                      // +4  clutter correction threshold
    w.i16le(v.sqi_threshold_256);    // +6  SQI threshold
    w.zeros(10);                     // +8 .. +17
    w.i16le(v.cal_reflectivity_16);  // +18 calibration reflectivity, 1/16 dBZ
    pad_to(w, 944 + 320);
    // Range information (160 bytes at 1264).
    const std::int32_t last =
        v.last_bin_cm >= 0 ? v.last_bin_cm : v.first_bin_cm + (v.output_bins - 1) * v.bin_step_cm;
    w.i32le(v.first_bin_cm);  // +0  first bin range, cm
    w.i32le(last);            // +4  last bin range, cm
    w.i16le(v.output_bins);   // +8  input bins
    w.i16le(v.output_bins);   // +10 output bins
    w.i32le(v.bin_step_cm);   // +12 input step, cm
    w.i32le(v.bin_step_cm);   // +16 output step, cm
    pad_to(w, 1264 + 160);
    // Scan information words (8 bytes at 1424): mode, resolution, spare, sweeps.
    w.i16le(4);  // scan mode: airborne continuous rotation
    w.i16le(bam16_from_deg(1.5));
    w.i16le(0);
    w.i16le(sweeps);
    // Skips to miscellaneous information at 1744 (1424 + 8 + 200 + 112), leaving the bytes between
    // zero.
    pad_to(w, 1424 + 8 + 200 + 112);
    // Miscellaneous information (320 bytes at 1744).
    w.i32le(v.wavelength_hundredths_cm);  // +0 wavelength, 1/100 cm
    pad_to(w, 1744 + 320);
    // End information (320 bytes at 2064).
    pad_to(w, kIrisRecordBytes);
    return w.take();
}

std::vector<std::uint16_t> ingest_data_header(const IrisSweep& s, int sweep_number,
                                              const IrisField& f, std::int16_t expected,
                                              std::int16_t present) {
    // 76 bytes, read back below as 38 words that go into a sweep's word stream.
    ByteWriter w(76);
    struct_header(w, 24, 3, 76);
    put_time(w, s.start);                              // +12 sweep start time
    w.i16le(static_cast<std::int16_t>(sweep_number));  // +24
    w.i16le(s.rays_per_360);                           // +26
    w.i16le(s.first_ray_index);                        // +28
    w.i16le(expected);                                 // +30 rays expected
    w.i16le(present);                                  // +32 rays present
    w.i16le(bam16_from_deg(s.fixed_angle));            // +34
    w.i16le(f.bits_per_bin);                           // +36
    w.u16le(f.data_type);                              // +38
    pad_to(w, 76);
    ByteReader r(w.data());
    std::vector<std::uint16_t> words;
    while (r.remaining() > 0) words.push_back(r.u16le());
    return words;
}

bool zero_run_at(const std::vector<std::uint16_t>& w, std::size_t i, int min_run) {
    // A run that would reach past the end never counts as a zero run.
    if (i + static_cast<std::size_t>(min_run) > w.size()) return false;
    for (int k = 0; k < min_run; ++k)
        if (w[i + static_cast<std::size_t>(k)] != 0) return false;
    return true;
}

}  // namespace

std::int16_t bam16_from_deg(double deg) {
    long code = std::lround(wrap180(deg) / 180.0 * 32768.0);
    // Rounding near +180 can reach 32768: 179.9999 gives 32767.99, which rounds to 32768 and
    // becomes -32768, the code for -180.
    if (code >= 32768) code -= 65536;
    return static_cast<std::int16_t>(code);
}

std::int32_t bam32_from_deg(double deg) {
    long long code = std::llround(wrap180(deg) / 180.0 * 2147483648.0);
    if (code >= 2147483648LL) code -= 4294967296LL;
    return static_cast<std::int32_t>(code);
}

std::uint16_t code_dbz2(double dbz) {
    // Hundredths offset by 32768: 25.5 dBZ gives 2550 + 32768 = 35318.
    return clamp_code16(std::round(dbz * 100.0) + 32768.0);
}
std::uint16_t code_vel2(double ms) {
    return clamp_code16(std::round(ms * 100.0) + 32768.0);
}
std::uint16_t code_width2(double ms) {
    return clamp_code16(std::round(ms * 100.0));
}
std::uint8_t code_dbz1(double dbz) {
    // Half-dB steps offset by 64: 20 dBZ gives 40 + 64 = 104.
    return clamp_code8(std::round(dbz * 2.0) + 64.0);
}
std::uint8_t code_vel1(double ms, double nyquist) {
    // Scaled to the Nyquist velocity: +nyquist gives 255 and -nyquist gives 1.
    return clamp_code8(std::round(ms * 127.0 / nyquist) + 128.0);
}
std::uint8_t code_width1(double ms, double nyquist) {
    // A width equal to nyquist gives 256, which clamps to 255.
    return clamp_code8(std::round(ms * 256.0 / nyquist));
}

// Fields are written in order with no gaps; the 136 bytes come back as 68 little-endian words.
std::vector<std::uint16_t> encode_tdr_header(const TdrExtendedHeader& h) {
    ByteWriter w(kTdrHeaderBytes);
    w.i32le(h.time_since_sweep_start);  // 0
    w.i16le(h.cal_sig_level);           // 4
    w.i16le(h.num_bytes);               // 6
    w.i16le(h.pad_1);                   // 8
    w.i16le(h.gps_age);                 // 10
    w.i16le(h.irs_age);                 // 12
    w.i16le(h.velmo_age);               // 14
    w.i32le(h.gps_lat);                 // 16
    w.i32le(h.gps_long);                // 20
    w.i32le(h.gps_alt);                 // 24
    w.i32le(h.gps_vel_e);               // 28
    w.i32le(h.gps_vel_n);               // 32
    w.i32le(h.gps_vel_v);               // 36
    w.i32le(h.irs_lat);                 // 40
    w.i32le(h.irs_long);                // 44
    w.i32le(h.irs_vel_e);               // 48
    w.i32le(h.irs_vel_n);               // 52
    w.i32le(h.irs_vel_v);               // 56
    w.i16le(h.irs_pitch);               // 60
    w.i16le(h.irs_roll);                // 62
    w.i16le(h.irs_heading);             // 64
    w.i16le(h.irs_drift);               // 66
    w.i16le(h.irs_tru_track);           // 68
    w.i16le(h.irs_pitch_r);             // 70
    w.i16le(h.irs_roll_r);              // 72
    w.i16le(h.irs_yaw_r);               // 74
    w.i32le(h.irs_wind_vel);            // 76
    w.i16le(h.irs_wind_dir);            // 80
    w.i16le(h.pad_2);                   // 82
    w.i32le(h.velmo_lat);               // 84
    w.i32le(h.velmo_long);              // 88
    w.i32le(h.velmo_alt);               // 92
    w.i32le(h.velmo_ground_vel);        // 96
    w.i32le(h.time_stamp);              // 100
    w.i32le(h.velmo_vel_v);             // 104
    w.i16le(h.velmo_pitch);             // 108
    w.i16le(h.velmo_roll);              // 110
    w.i16le(h.velmo_heading);           // 112
    w.i16le(h.velmo_drift);             // 114
    w.i16le(h.velmo_track);             // 116
    w.i16le(h.pad_4t);                  // 118
    w.i32le(h.velmo_radalt_val);        // 120
    w.i32le(h.velmo_wind_vel);          // 124
    w.i16le(h.velmo_wind_dir);          // 128
    w.i16le(h.pad_5);                   // 130
    w.i32le(h.velmo_wind_vel_v);        // 132
    ByteReader r(w.data());
    std::vector<std::uint16_t> words;
    while (r.remaining() > 0) words.push_back(r.u16le());
    return words;
}

TdrExtendedHeader make_tdr_header(const TdrNavigation& n) {
    TdrExtendedHeader h;
    h.time_since_sweep_start = round_i32(n.time_since_sweep_start_s * 1000.0);
    h.gps_age = n.gps_age_ms;
    h.irs_age = n.irs_age_ms;
    h.velmo_age = n.velmo_age_ms;
    const std::int32_t lat = bam32_from_deg(n.latitude);
    const std::int32_t lon = bam32_from_deg(n.longitude);
    const std::int32_t alt = round_i32(n.altitude_m * 100.0);
    const std::int32_t ve = round_i32(n.vel_east * 100.0);
    const std::int32_t vn = round_i32(n.vel_north * 100.0);
    const std::int32_t vv = round_i32(n.vel_up * 100.0);
    // One position fills the GPS, IRS and velmo slots alike, so each reader sees the same
    // navigation.
    h.gps_lat = h.irs_lat = h.velmo_lat = lat;
    h.gps_long = h.irs_long = h.velmo_long = lon;
    // Altitudes and velocities are stored in hundredths, so 1500.25 m becomes 150025.
    h.gps_alt = h.velmo_alt = h.velmo_radalt_val = alt;
    h.gps_vel_e = h.irs_vel_e = ve;
    h.gps_vel_n = h.irs_vel_n = vn;
    h.gps_vel_v = h.irs_vel_v = h.velmo_vel_v = vv;
    h.velmo_ground_vel = round_i32(std::hypot(n.vel_east, n.vel_north) * 100.0);
    // The track is heading plus drift, wrapped by bam16_from_deg: 350 + 15 = 365 gives 5 degrees,
    // code 910.
    const double track = n.heading + n.drift;
    h.irs_pitch = h.velmo_pitch = bam16_from_deg(n.pitch);
    h.irs_roll = h.velmo_roll = bam16_from_deg(n.roll);
    h.irs_heading = h.velmo_heading = bam16_from_deg(n.heading);
    h.irs_drift = h.velmo_drift = bam16_from_deg(n.drift);
    h.irs_tru_track = h.velmo_track = bam16_from_deg(track);
    h.irs_wind_vel = h.velmo_wind_vel = round_i32(n.wind_speed * 100.0);
    h.irs_wind_dir = h.velmo_wind_dir = bam16_from_deg(n.wind_dir);
    h.velmo_wind_vel_v = round_i32(n.wind_vertical * 100.0);
    return h;
}

IrisRayHeader tail_ray_header(double tilt_start, double rotation_start, double tilt_end,
                              double rotation_end, int gates, unsigned seconds) {
    IrisRayHeader h;
    // Tilt goes into the azimuth slots and 90 minus rotation into the elevation slots: rotation 0
    // gives elevation 90, code 16384.
    h.start_az = bam16_from_deg(tilt_start);
    h.start_el = bam16_from_deg(90.0 - rotation_start);
    h.end_az = bam16_from_deg(tilt_end);
    h.end_el = bam16_from_deg(90.0 - rotation_end);
    h.gates = checked_i16(gates, "gate count beyond 16 bits");
    if (seconds > 65535) throw std::invalid_argument("IRIS writer: ray seconds beyond 16 bits");
    h.seconds = static_cast<std::uint16_t>(seconds);
    return h;
}

IrisFieldRay field_ray_16(IrisRayHeader header, std::span<const std::uint16_t> codes) {
    IrisFieldRay r;
    r.header = header;
    // The gate count is always taken from the codes, overriding what the header held.
    r.header.gates = checked_i16(static_cast<long>(codes.size()), "too many gates");
    r.words.assign(codes.begin(), codes.end());
    return r;
}

IrisFieldRay field_ray_8(IrisRayHeader header, std::span<const std::uint8_t> codes) {
    IrisFieldRay r;
    r.header = header;
    r.header.gates = checked_i16(static_cast<long>(codes.size()), "too many gates");
    // Two codes per word, low byte first: [1, 2, 3] becomes 0x0201 and 0x0003, with 3 gates.
    for (std::size_t k = 0; k < codes.size(); k += 2) {
        const std::uint16_t lo = codes[k];
        const std::uint16_t hi = k + 1 < codes.size() ? codes[k + 1] : 0;
        r.words.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return r;
}

IrisFieldRay xhdr_field_ray(IrisRayHeader header, const TdrExtendedHeader& xhdr) {
    IrisFieldRay r;
    r.header = header;
    // The extended header is recorded as a single gate, whatever its word count.
    r.header.gates = 1;
    r.words = encode_tdr_header(xhdr);
    return r;
}

IrisFieldRay empty_field_ray() {
    IrisFieldRay r;
    r.empty = true;
    return r;
}

std::vector<std::uint16_t> encode_field_ray(const IrisFieldRay& ray, const RayCoding& coding) {
    // Counts 1 and 2 are the end-of-ray and padding words, so zero runs must be at least 3 long to
    // stay distinct from them.
    if (coding.min_zero_run < 3) throw std::invalid_argument("IRIS writer: zero runs below 3");
    if (coding.max_literal_run < 1 || coding.max_literal_run > 32767)
        throw std::invalid_argument("IRIS writer: literal run length out of 1..32767");
    std::vector<std::uint16_t> out;
    if (ray.empty) {
        // An empty ray is just the end-of-ray word.
        out.push_back(1);
        return out;
    }
    std::vector<std::uint16_t> w;
    w.reserve(ray.words.size() + 6);
    // The six ray-header words go in front of the data and are coded together with it.
    w.push_back(static_cast<std::uint16_t>(ray.header.start_az));
    w.push_back(static_cast<std::uint16_t>(ray.header.start_el));
    w.push_back(static_cast<std::uint16_t>(ray.header.end_az));
    w.push_back(static_cast<std::uint16_t>(ray.header.end_el));
    w.push_back(static_cast<std::uint16_t>(ray.header.gates));
    w.push_back(ray.header.seconds);
    w.insert(w.end(), ray.words.begin(), ray.words.end());

    auto literal = [&](std::size_t from, std::size_t to) {
        // A literal run is 0x8000 plus its length, followed by the words themselves; lengths stay
        // within 1..32767, so the top bit always marks a literal.
        out.push_back(static_cast<std::uint16_t>(0x8000u + (to - from)));
        out.insert(out.end(), w.begin() + static_cast<std::ptrdiff_t>(from),
                   w.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::size_t max_lit = static_cast<std::size_t>(coding.max_literal_run);
    // The first run is always literal: a ray cannot begin with a zero run.
    std::size_t i = 0;
    {
        // whole_first_run keeps the whole six-word header in the first literal, even when a zero
        // run starts inside it.
        const std::size_t min_first = coding.header == HeaderCoding::whole_first_run ? 6 : 1;
        std::size_t j = min_first;
        const std::size_t cap = std::max(min_first, max_lit);
        while (j < w.size() && j < cap && !zero_run_at(w, j, coding.min_zero_run)) ++j;
        // With header words [a b c d e f], then 0 0 0 0 and 7, and min_zero_run 3, this gives
        // 0x8006 a..f, then 4, then 0x8001 7, then 1.
        literal(0, j);
        i = j;
    }
    while (i < w.size()) {
        if (zero_run_at(w, i, coding.min_zero_run)) {
            std::size_t z = i;
            while (z < w.size() && w[z] == 0 && z - i < 32767) ++z;
            out.push_back(static_cast<std::uint16_t>(z - i));
            i = z;
        } else {
            std::size_t j = i + 1;
            while (j < w.size() && j - i < max_lit && !zero_run_at(w, j, coding.min_zero_run)) ++j;
            literal(i, j);
            i = j;
        }
    }
    // Each padding word is 2, written before the end-of-ray word 1.
    for (int p = 0; p < ray.padding; ++p) out.push_back(2);
    out.push_back(1);
    return out;
}

EncodedIris encode_iris_raw(const IrisVolume& v) {
    const std::size_t nfields = v.fields.size();
    if (nfields == 0 || nfields > 10) throw std::invalid_argument("IRIS writer: 1 to 10 fields");
    // All ingest data headers, at 38 words per field, must fit in the first record after its
    // 6-word block header.
    if (6 + 38 * nfields >= kIrisRecordWords)
        throw std::invalid_argument("IRIS writer: ingest data headers do not fit a record");
    // A negative override means derive the value from the volume; a value of 0 or more is written
    // as given.
    const std::int16_t sweeps = v.sweep_count >= 0
                                    ? v.sweep_count
                                    : checked_i16(static_cast<long>(v.sweeps.size()), "sweeps");
    const std::int16_t files =
        v.associated_files >= 0
            ? v.associated_files
            : checked_i16(static_cast<long>(v.sweeps.size() * nfields), "associated files");

    EncodedIris result;
    std::vector<std::uint8_t> data;  // data records
    // Records 0 and 1 are the product and ingest headers, so data records are numbered from 2
    // across all sweeps.
    int record = 2;
    for (std::size_t s = 0; s < v.sweeps.size(); ++s) {
        const IrisSweep& sw = v.sweeps[s];
        long present = 0;
        for (const IrisRay& r : sw.rays) {
            if (r.fields.size() != nfields)
                throw std::invalid_argument("IRIS writer: ray field count differs from the file's");
            // A ray counts as present when its first field is not empty.
            if (!r.fields[0].empty) ++present;
        }
        const std::int16_t expected = sw.rays_expected >= 0
                                          ? sw.rays_expected
                                          : checked_i16(static_cast<long>(sw.rays.size()), "rays");
        const std::int16_t pres =
            sw.rays_present >= 0 ? sw.rays_present : checked_i16(present, "rays");

        // The sweep's word stream, with the start word of every field ray.
        std::vector<std::uint16_t> stream;
        for (const IrisField& f : v.fields) {
            auto h = ingest_data_header(sw, static_cast<int>(s) + 1, f, expected, pres);
            stream.insert(stream.end(), h.begin(), h.end());
        }
        // The first field ray of each ray is where that ray starts, so the index into starts is
        // the ray number the block headers give.
        std::vector<std::size_t> starts;  // field-1 ray starts, for the block headers
        for (std::size_t r = 0; r < sw.rays.size(); ++r) {
            for (std::size_t f = 0; f < nfields; ++f) {
                auto coded = encode_field_ray(sw.rays[r].fields[f], v.coding);
                const std::size_t at = stream.size();
                RayPlacement p;
                p.sweep = static_cast<int>(s);
                p.ray = static_cast<int>(r);
                p.field = static_cast<int>(f);
                // Positions count past the 6-word block header: at = 3070 falls in the next record
                // at word 6 + 4 = 10.
                p.record = record + static_cast<int>(at / kIrisDataWordsPerRecord);
                p.word = 6 + static_cast<int>(at % kIrisDataWordsPerRecord);
                p.coded_words = static_cast<int>(coded.size());
                result.placements.push_back(p);
                if (f == 0) starts.push_back(at);
                stream.insert(stream.end(), coded.begin(), coded.end());
            }
        }
        // Pack into records: block header and 3066 words each, the last one zero-filled.
        const std::size_t nrec = std::max<std::size_t>(
            1, (stream.size() + kIrisDataWordsPerRecord - 1) / kIrisDataWordsPerRecord);
        stream.resize(nrec * kIrisDataWordsPerRecord, 0);
        std::size_t next_start = 0;
        for (std::size_t k = 0; k < nrec; ++k) {
            const std::size_t lo = k * kIrisDataWordsPerRecord;
            const std::size_t hi = lo + kIrisDataWordsPerRecord;
            while (next_start < starts.size() && starts[next_start] < lo) ++next_start;
            std::int16_t first_offset = -1;
            std::int16_t first_ray = -1;
            if (next_start < starts.size() && starts[next_start] < hi) {
                // The block header's offset is in bytes from the record start: a ray at word 3070
                // of the stream, in the record from 3066, gives 2 * (6 + 4) = 20.
                first_offset = static_cast<std::int16_t>(2 * (6 + starts[next_start] - lo));
                first_ray = static_cast<std::int16_t>(next_start);
            }
            ByteWriter w(kIrisRecordBytes);
            w.i16le(checked_i16(record, "record number"));  // record number in the file
            w.i16le(static_cast<std::int16_t>(s + 1));      // sweep number
            w.i16le(first_offset);  // byte offset of the first ray starting here
            w.i16le(first_ray);     // its ray number, from 0
            w.u16le(0);             // flags
            w.i16le(0);             // spare
            for (std::size_t q = lo; q < hi; ++q) w.u16le(stream[q]);
            data.insert(data.end(), w.data().begin(), w.data().end());
            ++record;
        }
    }
    const auto total = static_cast<std::int64_t>(2 * kIrisRecordBytes + data.size());
    // The product header holds the file size as a 32-bit integer.
    if (total > 0x7fffffff) throw std::invalid_argument("IRIS writer: file too large");
    result.bytes = product_record(v, static_cast<std::int32_t>(total));
    auto ingest = ingest_record(v, sweeps, files);
    result.bytes.insert(result.bytes.end(), ingest.begin(), ingest.end());
    result.bytes.insert(result.bytes.end(), data.begin(), data.end());
    return result;
}

void write_iris_raw(const std::filesystem::path& path, const IrisVolume& volume) {
    // Encoding runs first, so an invalid volume throws before the output file is created.
    const EncodedIris enc = encode_iris_raw(volume);
    OutputFile out(path.string());
    out.write(enc.bytes);
    out.commit();
}

std::string iris_file_name(const IrisTime& start, const std::string& prefix,
                           const std::string& suffix) {
    // The start time's seconds of the day split into hours, minutes and seconds: 45296 gives 12,
    // 34 and 56.
    const int hh = start.seconds / 3600;
    const int mm = (start.seconds % 3600) / 60;
    const int ss = start.seconds % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", start.year % 100, start.month,
                  start.day, hh, mm, ss);
    std::string p = prefix;
    // The prefix is cut or padded with 'X' to exactly three characters: "AB" becomes "ABX".
    p.resize(3, 'X');
    return p + buf + ".RAW" + suffix;
}

}  // namespace eyewall::test_support
