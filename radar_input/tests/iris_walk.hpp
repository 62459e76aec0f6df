// Test helper: walks every sweep and ray of an IRIS raw file through the record layer and
// the ray decoder, collecting what the real-file and fuzz tests compare.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_structures.hpp"

namespace eyewall::radar_input::testing {

struct WalkedRay {
    ray_header hdr;
    bool xhdr = false;
    int xhdr_bytes = 0;
    std::vector<float> dbz;  // gates of the first wanted type
};

struct WalkedSweep {
    std::vector<ingest_data_hdr> fields;
    std::vector<WalkedRay> rays;
    int present = 0;
    int min_bins = 1 << 30, max_bins = 0;
};

struct Walk {
    iris_record_1 rec1;
    iris_record_2 rec2;
    int num_sweeps = 0;
    int num_fields = 0;
    std::vector<WalkedSweep> sweeps;
    bool reached_end = false;  // every sweep read and the file position at its end
    std::string error;         // what stopped the walk early
    std::string messages;      // alignment warnings and decoder messages
};

// keep_gates: how many reflectivity gates of each ray to keep (0: none).
inline Walk walk_iris(std::vector<std::uint8_t> bytes, int wanted_dbz, int keep_gates = 0) {
    Walk w;
    IrisFile f("walked", std::move(bytes));
    std::ostringstream out;
    try {
        read_iris_record_1(f, false, nullptr, w.rec1);
        read_iris_record_2(f, false, nullptr, w.rec2);
        w.num_sweeps = w.rec2.scan.num_sweeps;
        if (w.num_sweeps < 1) {
            w.error = "no sweeps";
            return w;
        }
        w.num_fields = w.rec2.ingest.num_associated_files / w.num_sweeps;
        RayCounters c{0, 2 * kIrisRecordWords};
        DecodedRay scratch;
        std::vector<float> dbz(kMaxGates), vel(kMaxGates), width(kMaxGates);
        for (int s = 0; s < w.num_sweeps; ++s) {
            WalkedSweep sw;
            sw.fields.resize(std::max(w.num_fields, 0));
            raw_prod_bhdr b;
            read_iris_sweep_start(f, false, nullptr, b, sw.fields, w.num_fields, c.words_left,
                                  c.words_read);
            IrisRayStream stream{f, b, c, scratch, out};
            const TdrSweepFields fields{sw.fields, w.num_fields, 10.0, {wanted_dbz, -100, -100}};
            const int expected = sw.fields.back().rays_expected;
            for (int e = 0; e < expected; ++e) {
                WalkedRay r;
                std::fill(dbz.begin(), dbz.end(), kMissing);
                TdrRay ray;
                ray.gates = RayGates{dbz, vel, width};
                const int st = read_iris_tdr_ray(stream, fields, ray);
                r.hdr = ray.hdr;
                r.xhdr = ray.xhdr_loaded;
                if (st != 1) {
                    w.error = "sweep " + std::to_string(s + 1) + " ray " + std::to_string(e + 1) +
                              ": get_ray status " + std::to_string(ray.failed_status);
                    w.sweeps.push_back(std::move(sw));
                    w.messages = out.str();
                    return w;
                }
                r.xhdr_bytes = r.xhdr ? ray.xhdr.available_bytes : 0;
                if (r.hdr.num_bins > 0) {
                    ++sw.present;
                    sw.min_bins = std::min<int>(sw.min_bins, r.hdr.num_bins);
                    sw.max_bins = std::max<int>(sw.max_bins, r.hdr.num_bins);
                }
                if (keep_gates > 0) r.dbz.assign(dbz.begin(), dbz.begin() + keep_gates);
                sw.rays.push_back(std::move(r));
            }
            if (!skip_iris_words(f, c.words_left)) {
                w.error = "file ends inside the last record of sweep " + std::to_string(s + 1);
            }
            c.words_read += c.words_left;
            c.words_left = 0;
            w.sweeps.push_back(std::move(sw));
        }
        w.reached_end = f.remaining() == 0 && w.error.empty();
    } catch (const SuiteError& e) {
        w.error = e.what();
    }
    w.messages = out.str();
    return w;
}

// The ray header of every field of rays first_ray..last_ray (from 1) of one sweep (from
// 1), decoded field by field with get_ray; empty field rays give a header of 0 gates.
// Stops with an empty result when the file cannot be walked that far.
inline std::vector<std::vector<ray_header>> walk_field_headers(std::vector<std::uint8_t> bytes,
                                                               int sweep, int first_ray,
                                                               int last_ray) {
    std::vector<std::vector<ray_header>> out;
    IrisFile f("walked", std::move(bytes));
    std::ostringstream messages;
    iris_record_1 rec1;
    iris_record_2 rec2;
    read_iris_record_1(f, false, nullptr, rec1);
    read_iris_record_2(f, false, nullptr, rec2);
    const int sweeps = rec2.scan.num_sweeps;
    if (sweeps < 1) return {};
    const int fields = rec2.ingest.num_associated_files / sweeps;
    RayCounters c{0, 2 * kIrisRecordWords};
    DecodedRay scratch;
    std::vector<ingest_data_hdr> hdrs(std::max(fields, 0));
    for (int s = 1; s <= std::min(sweep, sweeps); ++s) {
        raw_prod_bhdr b;
        read_iris_sweep_start(f, false, nullptr, b, hdrs, fields, c.words_left, c.words_read);
        for (int e = 1; e <= hdrs.back().rays_expected; ++e) {
            std::vector<ray_header> ray(fields);
            for (int k = 0; k < fields; ++k) {
                IrisRayStream stream{f, b, c, scratch, messages};
                const int st = get_ray(stream, ray[k]);
                if (st == kGetRayEmpty) {
                    ray[k] = ray_header{};
                } else if (st != kGetRayOk) {
                    return {};
                }
            }
            if (s == sweep && e >= first_ray && e <= last_ray) out.push_back(std::move(ray));
        }
        if (s == sweep) break;
        skip_iris_words(f, c.words_left);
        c.words_read += c.words_left;
        c.words_left = 0;
    }
    return out;
}

}  // namespace eyewall::radar_input::testing
