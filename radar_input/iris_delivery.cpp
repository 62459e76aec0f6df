// Ray delivery: opens the files that the list names, reads a sweep at a time into the
// stash, orders its rays by time and hands them out one per call.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/iris_header_decode.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/iris_units.hpp"

namespace eyewall::radar_input {

using fortran::list_print;

void convert_time(float time, int& hours, int& minutes, int& seconds) {
    hours = static_cast<int>(time / 3600.0f);
    minutes = static_cast<int>((time - 3600.0f * static_cast<float>(hours)) / 60.0f);
    seconds = static_cast<int>(time - 3600.0f * static_cast<float>(hours) -
                               60.0f * static_cast<float>(minutes));
}

void get_ray_min_max(std::span<const float> values, float missing, float& minimum, float& maximum) {
    minimum = -missing;
    maximum = missing;
    for (float v : values) {
        if (v > missing) {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
}

std::vector<int> delivery_order(const std::vector<float>& times) {
    const int n = static_cast<int>(times.size());
    std::vector<int> order(n);
    for (int k = 0; k < n; ++k) order[k] = k + 1;
    // Earliest and latest ray among those with a time (the first of equals).
    int imin = 0, imax = 0;
    float tmin = 1.44e6f, tmax = -1.44e6f;
    for (int k = 0; k < n; ++k) {
        if (times[k] < 0) continue;
        if (times[k] < tmin) tmin = times[k], imin = k + 1;
        if (times[k] > tmax) tmax = times[k], imax = k + 1;
    }
    if (imin == 0 || imin == imax || !(tmin < tmax)) return order;  // file order

    // Around the sweep from the earliest ray, in either direction.
    auto around = [&](int step) {
        std::vector<int> o(n);
        for (int k = 0; k < n; ++k) o[k] = ((imin - 1 + step * k) % n + n) % n + 1;
        return o;
    };
    // Number of places where the time falls (rays without time ignored).
    auto descents = [&](const std::vector<int>& o) {
        int count = 0;
        float last = -1;
        for (int k : o) {
            const float t = times[k - 1];
            if (t < 0) continue;
            if (last >= 0 && t < last) ++count;
            last = t;
        }
        return count;
    };
    const std::vector<int> up = around(+1), down = around(-1);
    const int du = descents(up), dd = descents(down);
    // Ties keep the index rule: numbers rising with time when imin > imax.
    std::vector<int> o = (du < dd || (du == dd && imin > imax)) ? up : down;
    if (std::min(du, dd) > 0) {
        // Neither way round is in time order: sort by time, a ray without time staying
        // behind the ray before it.
        std::vector<float> key(n);
        float last = times[imin - 1];
        for (int k : o) {
            if (times[k - 1] >= 0) last = times[k - 1];
            key[k - 1] = last;
        }
        std::stable_sort(o.begin(), o.end(), [&](int a, int b) { return key[a - 1] < key[b - 1]; });
    }
    return o;
}

namespace {

void message(IrisReader& r, const std::string& text) {
    list_print(*r.out, text);
}

// Closes the file and takes the next name of the list.
void next_file(IrisReader& r) {
    close_iris_file(r.file);
    r.rvp8_files.open_flag = 0;
    r.sweep_read = false;
    if (r.list_next < r.list.size()) {
        r.rvp8_files.name = r.list[r.list_next++];
        r.rvp8_files.name_is_file = true;
    } else {
        r.rvp8_files.name.clear();
        r.rvp8_files.name_is_file = false;
        r.list_exhausted = true;
    }
}

void open_file(IrisReader& r, RayRecords& rec, int antenna) {
    if (open_iris_file(r.file, r.rvp8_files.name, *r.out) == 0) {
        list_print(*r.out, " Coild not open file. adios ");
        throw FatalStop("could not open IRIS file " + r.rvp8_files.name);
    }
    r.rvp8_files.open_flag = 1;
    r.swap = false;
    r.warned_xhdr = false;
    r.warned_nyquist = false;
    r.sweep_read = false;
    auto& ray = rec.ray;
    auto& tape = rec.tape;

    read_iris_record_1(r.file, r.swap, nullptr, r.record1);
    read_product_hdr(nullptr, r.record1, ray);
    read_iris_record_2(r.file, r.swap, nullptr, r.record2);
    r.counters = RayCounters{0, 2 * kIrisRecordWords};
    read_task_hdr(nullptr, r.record2, tape);

    const task_range_info& range = r.record2.range;
    const float step = static_cast<float>(range.output_step) * 0.00001f;
    const float first = static_cast<float>(range.first_bin_range) * 0.00001f;
    const float last = static_cast<float>(range.last_bin_range) * 0.00001f;
    if (antenna == 1) {
        tape.gtln_lf = step;
        tape.RDEL_lf = first;
        tape.rmax_lf = last;
        tape.ivar_lf = 0;
        ray.iradar = 1;
    } else {
        tape.GTLN1 = tape.GTLN2 = tape.GTLN3 = step;
        tape.RDEL = first;
        tape.rmax_ta = last;
        tape.ivar_ta = 0;
        ray.iradar = 2;
    }

    const float wavelength = static_cast<float>(r.record2.misc.wavelength) * 0.0001f;
    const float vnyq =
        iris_units::nyquist_velocity(r.record2.dsp.multi_prf_mode, r.record2.dsp.prf, wavelength);
    (antenna == 1 ? tape.vnyq_lf : tape.vnyq_ta) = vnyq;
    r.nyquist = vnyq;
    if (!(vnyq > 0.0f)) {
        message(r, "Nyquist velocity " + std::to_string(vnyq) + " m/s (not above 0) in " +
                       r.file.name() + "; its 1-byte velocities are left missing");
    }

    r.num_sweeps = r.record2.scan.num_sweeps;
    if (r.num_sweeps < 1) {
        throw FormatError(r.file.name(), kIrisRecordBytes + 1430,
                          "number of sweeps " + std::to_string(r.num_sweeps) + " is not positive");
    }
    r.num_fields = r.record2.ingest.num_associated_files / r.num_sweeps;
    if (r.num_fields < 1 || r.num_fields > kMaxIrisFields) {
        throw FormatError(r.file.name(), kIrisRecordBytes + 12 + 80,
                          std::to_string(r.record2.ingest.num_associated_files) +
                              " data files for " + std::to_string(r.num_sweeps) +
                              " sweeps: not 1 to " + std::to_string(kMaxIrisFields) +
                              " fields per sweep");
    }
    r.sweep = 1;
    r.position = 1;
    r.sweep_start_at = kIrisRecordBytes;  // the first sweep is looked for from record 3 on
    r.file_sweep_number = 0;
}

// Finds the first record from byte `from` on that starts a sweep other than sweep
// `other`: its block header names a sweep of the file and the first ingest data header
// names the same sweep.  Leaves the file and the counters there and returns the sweep's
// number, or 0 when there is none.
int find_sweep_start(IrisReader& r, std::size_t from, int other) {
    IrisFile& f = r.file;
    constexpr std::size_t kStartBytes = 12 + 2 * kIngestDataHeaderWords;
    from = (from + kIrisRecordBytes - 1) / kIrisRecordBytes * kIrisRecordBytes;
    for (std::size_t at = from; at + kStartBytes <= f.size(); at += kIrisRecordBytes) {
        f.rewind();
        f.take(at);
        const raw_prod_bhdr b = decode_raw_prod_bhdr(f.take(12), r.swap);
        const ingest_data_hdr h = decode_ingest_data_hdr(f.take(76), r.swap);
        if (b.sweep_number != other && b.sweep_number > 0 && b.sweep_number <= r.num_sweeps &&
            h.sweep_number == b.sweep_number) {
            f.rewind();
            f.take(at);
            r.counters = RayCounters{0, static_cast<std::int64_t>(at / 2)};
            return b.sweep_number;
        }
    }
    f.to_end();
    return 0;
}

void read_sweep(IrisReader& r, RayRecords& rec) {
    auto& ray = rec.ray;
    ++ray.isweep_ta;
    r.field_headers.resize(r.num_fields);
    const std::size_t start_at = r.file.pos();
    read_iris_sweep_start(r.file, r.swap, nullptr, r.bhdr, r.field_headers, r.num_fields,
                          r.counters.words_left, r.counters.words_read);
    if (r.field_headers.front().sweep_number != r.bhdr.sweep_number) {
        // Not a sweep start (the sweep before it ran long or short): the next sweep is
        // looked for after the start of the last sweep read.
        message(r, "The record at byte " + std::to_string(start_at) + " of " + r.file.name() +
                       " does not start a sweep: looking for the next sweep");
        const int found =
            find_sweep_start(r, r.sweep_start_at + kIrisRecordBytes, r.file_sweep_number);
        if (found == 0) {
            throw FormatError(r.file.name(), static_cast<std::int64_t>(start_at),
                              "no sweep starts after sweep " + std::to_string(r.file_sweep_number));
        }
        r.sweep = found;
        read_iris_sweep_start(r.file, r.swap, nullptr, r.bhdr, r.field_headers, r.num_fields,
                              r.counters.words_left, r.counters.words_read);
    }
    r.sweep_start_at = r.file.pos() - 12 - 76 * static_cast<std::size_t>(r.num_fields);
    r.file_sweep_number = r.bhdr.sweep_number;
    const int expected = std::max<int>(r.field_headers.back().rays_expected, 0);

    read_ray_time(r.out, r.field_headers.front().sweep_start_time, ray);
    if (iris_units::day_number(ray.iyear, ray.imonth, ray.iday) > r.midnight.mjd0)
        ray.raytime += 86400.0f;
    r.sweep_start_time = ray.raytime;

    r.rvp8_data_flags.num_fields = r.num_fields;
    r.sweep_has_xhdr = false;
    for (int k = 0; k < r.num_fields; ++k) {
        if (k < kMaxFields) r.rvp8_data_flags.field_type[k] = r.field_headers[k].data_type;
        if (r.field_headers[k].data_type == 0) r.sweep_has_xhdr = true;
    }
    if (!r.sweep_has_xhdr && !r.warned_xhdr) {
        message(r, "No extended ray header in " + r.file.name() +
                       ": no navigation; ray times from the ray headers");
        r.warned_xhdr = true;
    }

    // The tables hold the sweep's announced rays, up to kMaxRaysHeld.
    const int held = std::min(expected, kMaxRaysHeld);
    if (expected > held) {
        message(r, "Sweep " + std::to_string(r.sweep) + " of " + r.file.name() + " announces " +
                       std::to_string(expected) + " rays; the reader holds " +
                       std::to_string(kMaxRaysHeld) + ": the rays beyond are dropped");
    }
    const std::size_t columns = std::max(held, kMaxRays);
    if (r.stash.dbz.size() < columns * kMaxGates) {
        r.stash.dbz.resize(columns * kMaxGates, kMissing);
        r.stash.vel.resize(columns * kMaxGates, kMissing);
        r.stash.width.resize(columns * kMaxGates, kMissing);
    }
    r.ray_headers.assign(held, ray_header{});
    r.air_hdr.assign(held, tdr_ext_header{});
    r.ray_times.assign(held, -1.0f);
    std::vector<float> dropped;  // gates of the rays beyond the tables

    IrisRayStream stream{r.file, r.bhdr, r.counters, r.scratch, *r.out, r.swap, false};
    const TdrSweepFields sweep_fields{r.field_headers, r.num_fields,
                                      r.nyquist > 0 ? r.nyquist : 0.0, r.rvp8_data_flags.wanted};
    int read = 0;
    bool failed = false;
    for (int e = 1; e <= expected; ++e) {
        const bool kept = e <= held;
        auto span_of = [&](std::vector<float>& v) {
            auto sp = std::span<float>(v).subspan(stash::column(e), kMaxGates);
            std::fill(sp.begin(), sp.end(), kMissing);
            return sp;
        };
        if (!kept && dropped.empty()) dropped.assign(3 * kMaxGates, kMissing);
        std::span<float> d(dropped);
        RayGates gates =
            kept ? RayGates{span_of(r.stash.dbz), span_of(r.stash.vel), span_of(r.stash.width)}
                 : RayGates{d.subspan(0, kMaxGates), d.subspan(kMaxGates, kMaxGates),
                            d.subspan(2 * kMaxGates, kMaxGates)};
        TdrRay ray_read;
        ray_read.gates = gates;
        const int st = read_iris_tdr_ray(stream, sweep_fields, ray_read);
        if (kept) {
            // Also when the ray fails: its table entries hold what was decoded of it.
            r.ray_headers[e - 1] = ray_read.hdr;
            r.air_hdr[e - 1] = ray_read.xhdr;
        }
        const bool xl = ray_read.xhdr_loaded;
        const int get_ray_status = ray_read.failed_status;
        if (st != 1) {
            list_print(*r.out, "err in reading ray ", std::int32_t(e), std::int32_t(st));
            message(r, "Ray " + std::to_string(e) + " of sweep " + std::to_string(r.sweep) +
                           " in " + r.file.name() +
                           (get_ray_status == kGetRayEndOfFile ? ": the file ends inside the ray"
                                                               : ": the ray cannot be decoded") +
                           "; the sweep ends before it");
            failed = true;
            break;
        }
        if (!kept) continue;
        ++read;
        const ray_header& h = r.ray_headers[e - 1];
        if (h.num_bins > 0) {
            if (xl) {
                const tdr_ext_header& x = r.air_hdr[e - 1];
                r.ray_times[e - 1] =
                    r.sweep_start_time + 0.001f * static_cast<float>(x.time_since_sweep_start);
                if (!x.complete() && !r.warned_xhdr) {
                    message(r, "Extended ray header of " + std::to_string(x.available_bytes) +
                                   " bytes in " + r.file.name() +
                                   " is not the tail radar's 136-byte header: no navigation");
                    r.warned_xhdr = true;
                }
                read_tdr_hdr(x, r.hidden_hdr_flags, r.current_tdr_hdr, ray);
            } else {
                r.ray_times[e - 1] = r.sweep_start_time + static_cast<float>(h.time_seconds);
            }
        }
    }
    if (!failed) {
        skip_iris_words(r.file, r.counters.words_left);
        r.counters.words_read += r.counters.words_left;
        r.counters.words_left = 0;
    } else if (const int next =
                   find_sweep_start(r, r.sweep_start_at + kIrisRecordBytes, r.file_sweep_number);
               next > 0) {
        r.sweep = next - 1;  // the advance steps to it
    } else {
        message(r, "No further sweep found in " + r.file.name());
        r.sweep = r.num_sweeps;  // nothing more in this file after these rays
    }
    r.num_rays = read;
    r.ray_times.resize(read);
    const std::vector<int> order = delivery_order(r.ray_times);
    r.stash.ray_order = order;
    r.position = 1;
    r.sweep_read = true;
}

void advance(IrisReader& r) {
    if (r.position < r.num_rays) {
        ++r.position;
    } else if (r.sweep < r.num_sweeps) {
        ++r.sweep;
        r.position = 1;
        r.sweep_read = false;
    } else {
        next_file(r);
    }
}

int deliver(IrisReader& r, RayRecords& rec, int antenna) {
    auto& ray = rec.ray;
    auto& tape = rec.tape;
    const int k = r.stash.ray_order[r.position - 1];
    const ray_header& h = r.ray_headers[k - 1];
    const std::size_t col = stash::column(k);
    if (h.num_bins > 0) {
        const int g = std::min<int>(h.num_bins, kMaxGates);
        if (r.sweep_has_xhdr)
            read_tdr_hdr(r.air_hdr[k - 1], r.hidden_hdr_flags, r.current_tdr_hdr, ray);
        tape.nbins = g;
        ray.raytime = r.ray_times[k - 1];
        convert_time(ray.raytime, ray.ihr, ray.imin, ray.isec);
        ray.ihsec = static_cast<int>(100.0f * (ray.raytime - 3600.0f * ray.ihr - 60.0f * ray.imin -
                                               static_cast<float>(ray.isec)));
        const float az = iris_units::bam16_deg(h.start_az);
        const float el = iris_units::bam16_deg(h.start_el);
        if (antenna == 1) {
            tape.nbins_lf = g;
            ray.angle1 = el;
            ray.angle2 = az;
        } else {
            tape.nbins_ta = g;
            ray.angle1 = az;
            ray.angle2 = 90.0f - el;
            if (ray.angle2 < 0.0f) ray.angle2 += 360.0f;
        }
        for (int i = 0; i < kMaxGates; ++i) {
            const bool in = i < g;
            ray.ray_dbz[i] = in ? r.stash.dbz[col + i] : kMissing;
            ray.ray_vel[i] = in ? r.stash.vel[col + i] : kMissing;
            ray.ray_width[i] = in ? r.stash.width[col + i] : kMissing;
        }
        return kRvp8Ray;
    }
    ray.ray_dbz.fill(kMissing);
    ray.ray_vel.fill(kMissing);
    ray.ray_width.fill(kMissing);
    tape.nbins = tape.nbins_lf = tape.nbins_ta = 0;
    return kRvp8EmptyRay;
}

}  // namespace

int radar_rvp8_read(IrisReader& r, RayRecords& rec, int antenna) {
    rec.ray.iflag = antenna == 1 ? kIflagAntenna1 : kIflagAntenna2;
    for (;;) {
        if (r.rvp8_files.open_flag == 0) {
            if (!r.rvp8_files.name_is_file) {
                if (r.list_exhausted) {
                    message(r, "End of the IRIS file list: no more data");
                    return kRvp8EndOfData;
                }
                message(r, "No IRIS file to read (the file search failed)");
                return kRvp8NoFile;
            }
            try {
                open_file(r, rec, antenna);
            } catch (const FormatError& e) {
                message(r, std::string("Skipping IRIS file: ") + e.what());
                next_file(r);
                continue;
            }
        }
        if (!r.sweep_read) {
            try {
                read_sweep(r, rec);
            } catch (const FormatError& e) {
                message(r, std::string("Skipping the rest of IRIS file: ") + e.what());
                next_file(r);
                continue;
            }
            if (r.num_rays == 0) {
                r.position = 0;
                advance(r);
                continue;
            }
        }
        const int status = deliver(r, rec, antenna);
        advance(r);
        return status;
    }
}

}  // namespace eyewall::radar_input
