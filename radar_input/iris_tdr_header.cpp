/*
 * Rebuilds the tail radar's extended ray header from the ray's 16-bit words, converts its GPS,
 * inertial and VELMO fields into the 39 reals of current_tdr_hdr, and fills the ray's navigation
 * words from the sources chosen in hidden_hdr_flags. load_TDR_hdr must run before read_tdr_hdr,
 * which reads the decoded fields it leaves in the header. The choices come from set_hdr_flags,
 * directly or through the operator dialogue. check_zav_blocks then scores the filled ray with a
 * bit mask of out-of-range values, and print_zav_blocks reports it.
 */
#include "radar_input/iris_tdr_header.hpp"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/iris_units.hpp"

namespace eyewall::radar_input {

using fortran::list_print;

void load_TDR_hdr(std::span<const std::int16_t> words, tdr_ext_header& hdr, bool swap,
                  std::ostream* print) {
    // Zeroing first means a short ray leaves the bytes it lacks at zero, so fields decoded from
    // them read zero rather than values from the previous ray.
    hdr.raw.fill(0);
    // At most 68 words (136 bytes) are taken; any further words are ignored.
    const std::size_t n = std::min<std::size_t>(words.size(), kTdrHeaderWords);
    for (std::size_t k = 0; k < n; ++k) {
        const auto u = static_cast<std::uint16_t>(words[k]);
        // Low byte first: the word 0x1234 gives raw[2k] = 0x34 and raw[2k+1] = 0x12.
        hdr.raw[2 * k] = static_cast<std::uint8_t>(u & 0xFF);
        hdr.raw[2 * k + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    // A 20-word ray gives 40 here, so complete() is false and read_tdr_hdr treats every source as
    // invalid.
    hdr.available_bytes = static_cast<int>(2 * n);
    // The raw bytes hold the decoded words in little-endian order; a file of the other
    // byte order has had its words swapped one by one already.
    decode_fields(hdr.raw, swap ? ByteOrder::word_swapped : ByteOrder::little, hdr);
    if (print) {
        *print << " TDR extended header words\n -----------------\n";
        print_field_lines(*print, hdr);
    }
}

namespace {

// A source whose data age is negative or over 1000 ms counts as invalid.
bool age_valid(std::int16_t age) {
    return age >= 0 && age <= 1000;
}

}  // namespace

void read_tdr_hdr(const tdr_ext_header& h, const hidden_hdr_flags& flags, current_tdr_hdr& cur,
                  rayheader& ray) {
    using iris_units::bam16_deg;
    using iris_units::bam32_deg;
    auto& w = cur.w;
    // A header that is not the tail radar's whole header has no navigation source.
    const bool whole = h.complete();
    // The ages are stored even when the header is incomplete or a source is rejected, so
    // print_tdr_header can show why a block went missing.
    w[36] = h.gps_age;
    w[37] = h.irs_age;
    w[38] = h.velmo_age;
    const bool gps = whole && age_valid(h.gps_age);
    const bool irs = whole && age_valid(h.irs_age);
    const bool velmo = whole && age_valid(h.velmo_age);

    if (gps) {
        w[0] = bam32_deg(h.gps_lat);
        w[1] = bam32_deg(h.gps_long);
        // Centimetres to metres, e.g. 150000 cm gives 1500 m; the same 0.01 scale turns cm/s into
        // m/s below.
        w[2] = static_cast<float>(h.gps_alt) * 0.01f;
        w[3] = static_cast<float>(h.gps_vel_e) * 0.01f;
        w[4] = static_cast<float>(h.gps_vel_n) * 0.01f;
        w[5] = static_cast<float>(h.gps_vel_v) * 0.01f;
    } else {
        for (int k = 0; k <= 5; ++k) w[k] = kMissing;
    }
    if (irs) {
        w[6] = bam32_deg(h.irs_lat);
        w[7] = bam32_deg(h.irs_long);
        int k = 8;
        // This order puts pitch, roll, heading and drift in w[8] to w[11], where the attitude copy
        // at the end of this function and the labels in print_tdr_header expect them.
        for (std::int16_t a : {h.irs_pitch, h.irs_roll, h.irs_heading, h.irs_drift, h.irs_tru_track,
                               h.irs_pitch_r, h.irs_roll_r, h.irs_yaw_r}) {
            w[k++] = bam16_deg(a);
        }
        w[16] = static_cast<float>(h.irs_vel_e) * 0.01f;
        w[17] = static_cast<float>(h.irs_vel_n) * 0.01f;
        w[18] = static_cast<float>(h.irs_vel_v) * 0.01f;
        w[19] = bam16_deg(h.irs_wind_dir);
        w[20] = static_cast<float>(h.irs_wind_vel) * 0.01f;
    } else {
        for (int k = 6; k <= 20; ++k) w[k] = kMissing;
    }
    // VELMO latitude and longitude have no word in w, so they reach the ray only through position
    // choice 3.
    float velmo_lat = kMissing, velmo_lon = kMissing;
    if (velmo) {
        velmo_lat = bam32_deg(h.velmo_lat);
        velmo_lon = bam32_deg(h.velmo_long);
        w[21] = static_cast<float>(h.velmo_alt) * 0.01f;
        int k = 22;
        for (std::int16_t a :
             {h.velmo_pitch, h.velmo_roll, h.velmo_heading, h.velmo_drift, h.velmo_track}) {
            w[k++] = bam16_deg(a);
        }
        w[27] = static_cast<float>(h.velmo_ground_vel) * 0.01f;
        w[32] = static_cast<float>(h.velmo_vel_v) * 0.01f;
        w[28] = static_cast<float>(h.velmo_radalt_val) * 0.01f;
        w[29] = static_cast<float>(h.velmo_wind_vel) * 0.01f;
        w[30] = bam16_deg(h.velmo_wind_dir);
        w[31] = static_cast<float>(h.velmo_wind_vel_v) * 0.01f;
    } else {
        for (int k = 21; k <= 32; ++k) w[k] = kMissing;
    }

    // Choice 1 is inertial, 2 GPS, 3 VELMO; -1 or any other value gives missing. An invalid chosen
    // source also gives missing, since its words were set to kMissing above.
    switch (flags.choice[0]) {  // position
        case 1:
            ray.rlat = w[6];
            ray.rlon = w[7];
            break;
        case 2:
            ray.rlat = w[0];
            ray.rlon = w[1];
            break;
        case 3:
            ray.rlat = velmo_lat;
            ray.rlon = velmo_lon;
            break;
        default:
            ray.rlat = kMissing;
            ray.rlon = kMissing;
            break;
    }
    // There is no inertial altitude word, so choice 1 gives missing, as does -1.
    switch (flags.choice[1]) {  // altitude
        case 2:
            ray.ralt = w[2];
            break;
        case 3:
            ray.ralt = w[21];
            break;
        default:
            ray.ralt = kMissing;
            break;
    }
    // Only the inertial words supply ground motion; choices 2 and 3 leave the ray's ground-motion
    // words as they already were.
    switch (flags.choice[3]) {  // ground motion
        case 1:
            ray.gse = w[16];
            ray.gsn = w[17];
            // Ground speed is the length of the east and north components, e.g. 3 and 4 m/s give 5
            // m/s.
            ray.gs = std::sqrt(ray.gse * ray.gse + ray.gsn * ray.gsn);
            ray.vgs = w[18];
            break;
        case 2:
        case 3:
            break;
        default:
            ray.gse = ray.gsn = ray.gs = ray.vgs = kMissing;
            break;
    }
    if (flags.choice[3] == 1 && !irs) ray.gs = kMissing;  // no speed from missing parts
    // Only the VELMO wind is used; choices 1 and 2 give missing.
    if (flags.choice[4] == 3) {                           // flight-level wind
        ray.wd = w[30];
        // A negative direction such as -90 becomes 270; a value equal to kMissing fails the first
        // test and stays missing.
        if (ray.wd > kMissing && ray.wd < 0.0f) ray.wd += 360.0f;
        ray.ws = w[29];
        ray.vws = w[31];
    } else {
        ray.wd = ray.ws = ray.vws = kMissing;
    }
    // The components come from the chosen wind; a missing or out-of-range direction gives missing
    // in both.
    iris_units::wind_components(ray.wd, ray.ws, kMissing, ray.ucom, ray.vcom);
    // Attitude always comes from the inertial words, whatever choice[2] holds, and is missing when
    // the inertial source is invalid.
    ray.pitch = w[8];
    ray.roll = w[9];
    ray.drift = w[11];
    ray.heading = w[10];
}

void clear_navigation(rayheader& ray) {
    for (float* w :
         {&ray.rlat, &ray.rlon, &ray.ralt, &ray.gse, &ray.gsn, &ray.gs, &ray.vgs, &ray.ucom,
          &ray.vcom, &ray.wd, &ray.ws, &ray.vws, &ray.pitch, &ray.roll, &ray.drift, &ray.heading}) {
        *w = kMissing;
    }
}

void print_tdr_header(std::ostream& os, const current_tdr_hdr& cur) {
    const auto& w = cur.w;
    list_print(os, "gps lat, long: ", w[0], w[1]);
    list_print(os, "gps_alt: ", w[2]);
    list_print(os, "gps vel e, n: ", w[3], w[4]);
    list_print(os, "gps_vel_v: ", w[5]);
    list_print(os, "airs lat, long: ", w[6], w[7]);
    const char* irs[] = {
        "airs_pitch: ",   "airs_roll: ",     "airs_heading: ", "airs_drift: ", "airs_tru_track: ",
        "airs_pitch_r: ", "airs_roll_r: ",   "airs_yaw_r: ",   "airs_vel_e: ", "airs_vel_n: ",
        "airs_vel_v: ",   "airs_wind_dir: ", "airs_wind_vel: "};
    // The 13 labels cover w[8] to w[20] in the order the inertial block was filled.
    for (int k = 0; k < 13; ++k) list_print(os, irs[k], w[8 + k]);
    const char* velmo[] = {
        "velmo_alt: ",      "velmo_pitch: ",    "velmo_roll: ",       "velmo_heading: ",
        "velmo_drift: ",    "velmo_track: ",    "velm_ground_vel: ",  "velmo_radalt_val: ",
        "velmo_wind_vel: ", "velmo_wind_dir: ", "velmo_wind_vel_v: ", "velmo_vel_v: "};
    // The 12 labels cover w[21] to w[32]; the vertical velocity written to w[32] takes the last
    // label.
    for (int k = 0; k < 12; ++k) list_print(os, velmo[k], w[21 + k]);
    list_print(os, "time stamp: ", w[33]);
    list_print(os, " time_since_sweep_start: ", w[34]);
    list_print(os, "cal_sig_level: ", w[35]);
    list_print(os, "gps_age: ", w[36]);
    list_print(os, "airs_age: ", w[37]);
    list_print(os, "velmo_age: ", w[38]);
}

void set_hdr_flags(hidden_hdr_flags& flags, int position, int altitude, int attitude, int motion,
                   int wind) {
    const int v[5] = {position, altitude, attitude, motion, wind};
    // A value outside 1..3, e.g. 0 or 4, is stored as -1, which source_name shows as not set and
    // read_tdr_hdr treats as missing.
    for (int k = 0; k < 5; ++k) flags.choice[k] = (v[k] >= 1 && v[k] <= 3) ? v[k] : -1;
}

namespace {

const char* source_name(int c) {
    switch (c) {
        case 1:
            return "inertial";
        case 2:
            return "GPS";
        case 3:
            return "VELMO";
        default:
            return "NOR set!";
    }
}

}  // namespace

void show_hdr_flags(std::ostream& os, const hidden_hdr_flags& flags) {
    list_print(os, "TDR haeder choices:");
    list_print(os, "Nav from ", source_name(flags.choice[0]));
    list_print(os, "AC attitude from ", source_name(flags.choice[2]));
    list_print(os, "AC motion from ", source_name(flags.choice[3]));
    list_print(os, "Flight level wind from ", source_name(flags.choice[4]));
}

void inter_set_hdr_flags(hidden_hdr_flags& flags, std::istream& in, std::ostream& out) {
    static const char* const kAsk[5] = {"Nav from ", "Alt from ", "AC attitude from ",
                                        "AC motion from ", "Flight level wind from "};
    // Extraction with >> skips whitespace; end of input or a failed read throws QuietStop.
    auto read_char = [&]() {
        char ch = 0;
        if (!(in >> ch)) throw QuietStop();
        return ch;
    };
    for (;;) {
        list_print(out, "TDR haeder choices:");
        list_print(out, std::int32_t(1), "inertial");
        list_print(out, std::int32_t(2), "GPS");
        list_print(out, std::int32_t(3), "VELMO");
        std::array<int, 5> v{};
        for (int k = 0; k < 5; ++k) {
            // Each question starts from the current choice, so answering y keeps it.
            v[k] = flags.choice[k];
            list_print(out, kAsk[k], source_name(v[k]), " OK? (y or n)");
            const char ch = read_char();
            if (ch != 'y' && ch != 'Y') {
                list_print(out, "enter new value (1-3):");
                int n = 0;
                // A non-number throws InputError; a number outside 1..3 is accepted here and
                // becomes -1 in set_hdr_flags.
                if (!(in >> n)) {
                    throw InputError("operator's navigation source choice is not a number");
                }
                v[k] = n;
            }
        }
        // The flags change only after all five answers, and the loop repeats the whole dialogue
        // until the operator confirms the result.
        set_hdr_flags(flags, v[0], v[1], v[2], v[3], v[4]);
        show_hdr_flags(out, flags);
        list_print(out, " OK? (y or n)");
        const char ch = read_char();
        if (ch == 'y' || ch == 'Y') return;
        list_print(out, "Try again");
    }
}

// Each test adds its own power of two, so the result is a bit mask and 0 means every value lies in
// range; e.g. an altitude of 20000 m with a roll of 95 degrees gives 1 + 512 = 513.
int check_zav_blocks(const rayheader& r) {
    int f = 0;
    if (r.ralt < 0 || r.ralt > 16000) f += 1;
    if (r.ws < 0 || r.ws > 300) f += 2;
    if (r.wd < 0 || r.wd > 360) f += 4;
    if (r.vws < -100 || r.vws > 100) f += 8;
    // A ground speed of exactly zero is flagged too, unlike the other tests, which accept their
    // lower bound.
    if (r.gs <= 0 || r.gs > 400) f += 16;
    if (r.gse < -400 || r.gse > 400 || r.gsn < -400 || r.gsn > 400) f += 32;
    if (r.vgs < -100 || r.vgs > 100) f += 64;
    if (r.pitch < -90 || r.pitch > 90) f += 128;
    if (r.drift < -90 || r.drift > 90) f += 256;
    if (r.roll < -90 || r.roll > 90) f += 512;
    return f;
}

void print_zav_blocks(std::ostream& os, const rayheader& r, int flags) {
    // flags is expected to be the mask returned by check_zav_blocks.
    if (flags == 0) {
        list_print(os, "Good Header");
    } else {
        list_print(os, "Bad Header. Flags: ", std::int32_t(flags));
    }
    list_print(os, "RA: ", r.ralt);
    list_print(os, "wd,ws,vws: ", r.wd, r.ws, r.vws);
    list_print(os, "gse, gsn, vgs: ", r.gse, r.gsn, r.vgs);
    list_print(os, "pitch,drift,roll,heading: ", r.pitch, r.drift, r.roll, r.heading);
    list_print(os, "rlat, rlon:", r.rlat, r.rlon);
}

}  // namespace eyewall::radar_input
