// Ray delivery: opens the files that the list names, reads a sweep at a time into the
// stash, orders its rays by time and hands them out one per call.
#include <algorithm>
#include <cmath>
#include <functional>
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
        int at = imin;  // ray numbers from 1, wrapping at both ends
        for (int k = 0; k < n; ++k) {
            o[k] = at;
            at += step;
            if (at > n) at = 1;
            if (at < 1) at = n;
        }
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

std::ostream& operator<<(std::ostream& os, Rvp8Status s) {
    struct Name {
        Rvp8Status status;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {Rvp8Status::ray, "ray"},
        {Rvp8Status::list_error, "list error"},
        {Rvp8Status::time_not_found, "time not found"},
        {Rvp8Status::empty_ray, "empty ray"},
        {Rvp8Status::no_raw_name, "no .RAW in the name"},
        {Rvp8Status::empty_list, "empty list"},
        {Rvp8Status::file_ended_early, "file ended early"},
        {Rvp8Status::end_of_data, "end of data"},
        {Rvp8Status::no_file, "no file"},
    };
    const char* text = "unknown status";
    for (const Name& n : kNames) {
        if (n.status == s) text = n.text;
    }
    return os << text << " (" << static_cast<std::int32_t>(s) << ")";
}

std::string cut_warning(const IrisCut& c) {
    std::string where =
        c.sweep > 0 ? "in sweep " + std::to_string(c.sweep) + " of " + std::to_string(c.sweeps)
                    : "inside its header records";
    return "Warning: IRIS file " + c.file + " ends early at byte " + std::to_string(c.offset) +
           " (" + where + "): the rays before the cut are used";
}

void IrisReader::message(const std::string& text) {
    list_print(*out_, text);
}

// Closes the file and takes the next name of the list.  A file that was cut is reported
// by the next call.
void IrisReader::next_file() {
    if (open_.cut) cut_to_report_ = true;
    open_.cut = false;
    close_iris_file(open_.file);
    list_.files.open_flag = 0;
    sweep_.read = false;
    if (list_.next < list_.names.size()) {
        list_.files.name = list_.names[list_.next++];
        list_.files.name_is_file = true;
    } else {
        list_.files.name.clear();
        list_.files.name_is_file = false;
        list_.exhausted = true;
    }
}

// Records that the open file ended before its data did, at the current sweep.
void IrisReader::note_cut() {
    open_.cut = true;
    cuts_.push_back(IrisCut{open_.file.name(), static_cast<std::int64_t>(open_.file.size()),
                            open_.sweep, open_.num_sweeps, sweep_.num_rays});
}

void IrisReader::open_file(RayRecords& rec, int antenna) {
    open_iris_file(open_.file, list_.files.name, *out_);
    list_.files.open_flag = 1;
    open_.swap = false;
    open_.cut = false;
    open_.warned_xhdr = false;
    open_.warned_nyquist = false;
    open_.num_sweeps = 0;
    open_.sweep = 0;
    sweep_.read = false;
    sweep_.num_rays = 0;
    auto& ray = rec.ray;
    auto& tape = rec.tape;

    read_iris_record_1(open_.file, open_.swap, nullptr, open_.record1);
    read_product_hdr(nullptr, open_.record1, ray);
    read_iris_record_2(open_.file, open_.swap, nullptr, open_.record2);
    open_.counters = RayCounters{0, 2 * kIrisRecordWords};
    const iris_record_2& r2 = open_.record2;
    read_task_hdr(nullptr, r2, tape);

    const task_range_info& range = r2.range;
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

    const float wavelength = static_cast<float>(r2.misc.wavelength) * 0.0001f;
    const float vnyq = iris_units::nyquist_velocity(r2.dsp.multi_prf_mode, r2.dsp.prf, wavelength);
    (antenna == 1 ? tape.vnyq_lf : tape.vnyq_ta) = vnyq;
    open_.nyquist = vnyq;
    if (!(vnyq > 0.0f)) {
        message("Nyquist velocity " + std::to_string(vnyq) + " m/s (not above 0) in " +
                open_.file.name() + "; its 1-byte velocities are left missing");
    }

    open_.num_sweeps = r2.scan.num_sweeps;
    if (open_.num_sweeps < 1) {
        throw FormatError(
            open_.file.name(), kIrisRecordBytes + 1430,
            "number of sweeps " + std::to_string(open_.num_sweeps) + " is not positive");
    }
    open_.num_fields = r2.ingest.num_associated_files / open_.num_sweeps;
    if (open_.num_fields < 1 || open_.num_fields > kMaxIrisFields) {
        throw FormatError(open_.file.name(), kIrisRecordBytes + 12 + 80,
                          std::to_string(r2.ingest.num_associated_files) + " data files for " +
                              std::to_string(open_.num_sweeps) + " sweeps: not 1 to " +
                              std::to_string(kMaxIrisFields) + " fields per sweep");
    }
    open_.sweep = 1;
    sweep_.position = 1;
    open_.sweep_start_at = kIrisRecordBytes;  // the first sweep is looked for from record 3 on
    open_.file_sweep_number = 0;
}

// Finds the first record from byte `from` on that starts a sweep other than sweep
// `other`: its block header names a sweep of the file and the first ingest data header
// names the same sweep.  Leaves the file and the counters there and returns the sweep's
// number, or 0 when there is none.
int IrisReader::find_sweep_start(std::size_t from, int other) {
    IrisFile& f = open_.file;
    constexpr std::size_t kStartBytes = 12 + 2 * kIngestDataHeaderWords;
    from = (from + kIrisRecordBytes - 1) / kIrisRecordBytes * kIrisRecordBytes;
    for (std::size_t at = from; at + kStartBytes <= f.size(); at += kIrisRecordBytes) {
        f.seek(at);
        const raw_prod_bhdr b = decode_structure<raw_prod_bhdr>(f.take(12), open_.swap);
        const ingest_data_hdr h = decode_structure<ingest_data_hdr>(f.take(76), open_.swap);
        if (b.sweep_number != other && b.sweep_number > 0 && b.sweep_number <= open_.num_sweeps &&
            h.sweep_number == b.sweep_number) {
            f.seek(at);
            open_.counters = RayCounters{0, static_cast<std::int64_t>(at / 2)};
            return b.sweep_number;
        }
    }
    f.to_end();
    return 0;
}

// Reads the block header and the ingest data headers that start the current sweep.  A
// record there that does not start a sweep (the sweep before it ran long or short) is
// passed over: the next sweep is looked for after the start of the last sweep read.
void IrisReader::reach_sweep_start() {
    IrisFile& f = open_.file;
    sweep_.field_headers.resize(open_.num_fields);
    const std::size_t start_at = f.pos();
    read_iris_sweep_start(f, open_.swap, nullptr, open_.bhdr, sweep_.field_headers,
                          open_.num_fields, open_.counters.words_left, open_.counters.words_read);
    if (sweep_.field_headers.front().sweep_number != open_.bhdr.sweep_number) {
        message("The record at byte " + std::to_string(start_at) + " of " + f.name() +
                " does not start a sweep: looking for the next sweep");
        const int found =
            find_sweep_start(open_.sweep_start_at + kIrisRecordBytes, open_.file_sweep_number);
        if (found == 0) {
            throw FormatError(
                f.name(), static_cast<std::int64_t>(start_at),
                "no sweep starts after sweep " + std::to_string(open_.file_sweep_number));
        }
        open_.sweep = found;
        read_iris_sweep_start(f, open_.swap, nullptr, open_.bhdr, sweep_.field_headers,
                              open_.num_fields, open_.counters.words_left,
                              open_.counters.words_read);
    }
    open_.sweep_start_at = f.pos() - 12 - 76 * static_cast<std::size_t>(open_.num_fields);
    open_.file_sweep_number = open_.bhdr.sweep_number;
}

void IrisReader::read_sweep(RayRecords& rec) {
    auto& ray = rec.ray;
    sweep_.num_rays = 0;
    reach_sweep_start();
    ++ray.isweep_ta;
    const int expected = std::max<int>(sweep_.field_headers.back().rays_expected, 0);

    read_ray_time(out_, sweep_.field_headers.front().sweep_start_time, ray);
    if (iris_units::day_number(ray.iyear, ray.imonth, ray.iday) > list_.midnight.mjd0)
        ray.raytime += 86400.0f;
    sweep_.start_time = ray.raytime;

    data_flags_.num_fields = open_.num_fields;
    sweep_.has_xhdr = false;
    for (int k = 0; k < open_.num_fields; ++k) {
        if (k < kMaxFields) data_flags_.field_type[k] = sweep_.field_headers[k].data_type;
        if (sweep_.field_headers[k].data_type == 0) sweep_.has_xhdr = true;
    }
    if (!sweep_.has_xhdr) {
        clear_navigation(ray);
        if (!open_.warned_xhdr) {
            message("No extended ray header in " + open_.file.name() +
                    ": no navigation; ray times from the ray headers");
            open_.warned_xhdr = true;
        }
    }

    read_sweep_rays(rec, expected);
    sweep_.ray_times.resize(sweep_.num_rays);
    sweep_.ray_order = delivery_order(sweep_.ray_times);
    sweep_.position = 1;
    sweep_.read = true;
}

namespace {

// Makes a table entry that held an earlier sweep's ray equal to a new TdrRay: the small
// members always, the extended header (most of the entry's bytes) only where an earlier
// ray loaded one (nothing else writes it).
void clear_for_read(TdrRay& ray) {
    if (ray.xhdr_loaded) ray.xhdr = tdr_ext_header{};
    ray.hdr = ray_header{};
    ray.xhdr_loaded = false;
    ray.gates = RayGates{};
    ray.written = {};
    ray.kept = {};
    ray.failed_status = 0;
}

}  // namespace

// Reads the sweep's rays into the sweep buffer, up to the first that cannot be decoded.
void IrisReader::read_sweep_rays(RayRecords& rec, int expected) {
    // The tables hold the sweep's announced rays, up to kMaxRaysHeld.
    const int held = std::min(expected, kMaxRaysHeld);
    if (expected > held) {
        message("Sweep " + std::to_string(open_.sweep) + " of " + open_.file.name() +
                " announces " + std::to_string(expected) + " rays; the reader holds " +
                std::to_string(kMaxRaysHeld) + ": the rays beyond are dropped");
    }
    // The table's entries are kept from sweep to sweep and each made new just before its
    // ray is read (see clear_for_read), not all of them up front.
    sweep_.rays.resize(static_cast<std::size_t>(held));
    sweep_.ray_times.assign(held, -1.0f);
    sweep_.words.clear();

    // The wanted fields are not converted now: their words are kept, and the delivery
    // converts the gates of the ray it hands out.
    IrisRayStream stream{open_.file, open_.bhdr, open_.counters, sweep_.scratch,
                         *out_,      open_.swap, false,          &sweep_.words};
    sweep_.fields = TdrSweepFields{sweep_.field_headers, open_.num_fields,
                                   open_.nyquist > 0 ? open_.nyquist : 0.0, data_flags_.wanted,
                                   0.01 * open_.record2.misc.wavelength};
    int failed_status = 0;
    TdrRay beyond;
    for (int e = 1; e <= expected; ++e) {
        const bool kept = e <= held;
        // A ray held is decoded into its table entry (also when it fails: the entry holds
        // what was decoded of it); one beyond into a ray of its own.
        if (!kept) beyond = TdrRay{};
        TdrRay& ray_read = kept ? sweep_.rays[static_cast<std::size_t>(e - 1)] : beyond;
        if (kept) clear_for_read(ray_read);
        const int status = read_iris_tdr_ray(stream, sweep_.fields, ray_read);
        if (status != 1) {
            failed_status = ray_read.failed_status;
            list_print(*out_, "err in reading ray ", std::int32_t(e), std::int32_t(status));
            message("Ray " + std::to_string(e) + " of sweep " + std::to_string(open_.sweep) +
                    " in " + open_.file.name() +
                    (failed_status == kGetRayEndOfFile ? ": the file ends inside the ray"
                                                       : ": the ray cannot be decoded") +
                    "; the sweep ends before it");
            break;
        }
        if (!kept) continue;
        ++sweep_.num_rays;
        const ray_header& h = ray_read.hdr;
        if (h.num_bins <= 0) continue;
        if (!ray_read.xhdr_loaded) {
            sweep_.ray_times[e - 1] = sweep_.start_time + static_cast<float>(h.time_seconds);
            continue;
        }
        const tdr_ext_header& x = ray_read.xhdr;
        sweep_.ray_times[e - 1] =
            sweep_.start_time + 0.001f * static_cast<float>(x.time_since_sweep_start);
        if (!x.complete() && !open_.warned_xhdr) {
            message("Extended ray header of " + std::to_string(x.available_bytes) + " bytes in " +
                    open_.file.name() + " is not the tail radar's 136-byte header: no navigation");
            open_.warned_xhdr = true;
        }
        read_tdr_hdr(x, hdr_flags_, tdr_, rec.ray);
    }

    if (failed_status == 0) {
        // The next sweep starts at a record boundary.
        skip_iris_words(open_.file, open_.counters.words_left);
        open_.counters.words_read += open_.counters.words_left;
        open_.counters.words_left = 0;
    } else if (failed_status == kGetRayEndOfFile) {
        note_cut();
        open_.sweep = open_.num_sweeps;  // nothing more in this file after these rays
    } else if (const int next = find_sweep_start(open_.sweep_start_at + kIrisRecordBytes,
                                                 open_.file_sweep_number);
               next > 0) {
        open_.sweep = next - 1;  // the advance steps to it
    } else {
        message("No further sweep found in " + open_.file.name());
        open_.sweep = open_.num_sweeps;  // nothing more in this file after these rays
    }
}

void IrisReader::advance() {
    if (sweep_.position < sweep_.num_rays) {
        ++sweep_.position;
    } else if (open_.sweep < open_.num_sweeps) {
        ++open_.sweep;
        sweep_.position = 1;
        sweep_.read = false;
    } else {
        next_file();
    }
}

namespace {

// The three gate arrays of the ray records, in the order of gates_missing_from.
std::array<GateArray*, 3> gate_arrays(RayRecords& rec) {
    return {&rec.ray.ray_dbz, &rec.ray.ray_vel, &rec.ray.ray_width};
}

// Sets gates `from` on of gate array a to the missing value, writing only those that do
// not hold it already.
void fill_missing_from(RayRecords& rec, int a, int from) {
    GateArray& gates = *gate_arrays(rec)[a];
    const int to = std::clamp(rec.gates_missing_from[a], 0, kMaxGates);
    if (to > from) std::fill(gates.begin() + from, gates.begin() + to, kMissing);
    rec.gates_missing_from[a] = from;
}

}  // namespace

Rvp8Status IrisReader::deliver(RayRecords& rec, int antenna) {
    auto& ray = rec.ray;
    auto& tape = rec.tape;
    const int k = sweep_.ray_order[sweep_.position - 1];
    const TdrRay& held = sweep_.rays[static_cast<std::size_t>(k - 1)];
    const ray_header& h = held.hdr;
    if (h.num_bins > 0) {
        const int g = std::min<int>(h.num_bins, kMaxGates);
        if (sweep_.has_xhdr) read_tdr_hdr(held.xhdr, hdr_flags_, tdr_, ray);
        tape.nbins = g;
        ray.raytime = sweep_.ray_times[k - 1];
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
        // The ray's gates, converted from the kept words; those beyond them that the ray
        // before left set go back to the missing value (the others hold it already).
        const std::array<GateArray*, 3> arrays = gate_arrays(rec);
        for (int a = 0; a < 3; ++a) {
            const int n = convert_kept_field(sweep_.words, held.kept[a], sweep_.fields,
                                             sweep_.scratch, std::span<float>(*arrays[a]).first(g));
            fill_missing_from(rec, a, n);
        }
        return Rvp8Status::ray;
    }
    for (int a = 0; a < 3; ++a) fill_missing_from(rec, a, 0);
    tape.nbins = tape.nbins_lf = tape.nbins_ta = 0;
    return Rvp8Status::empty_ray;
}

bool IrisReader::file_step(const std::function<void()>& step, const char* skipping) {
    try {
        step();
        return true;
    } catch (const IrisFileEnded&) {
        note_cut();  // the file ends inside its header records or before a sweep's start
    } catch (const FormatError& e) {
        message(skipping + std::string(e.what()));
    }
    next_file();
    return false;
}

Rvp8Status IrisReader::radar_rvp8_read(RayRecords& rec, int antenna) {
    rec.ray.iflag = antenna == 1 ? kIflagAntenna1 : kIflagAntenna2;
    for (;;) {
        if (cut_to_report_) {
            cut_to_report_ = false;
            return Rvp8Status::file_ended_early;
        }
        if (list_.files.open_flag == 0) {
            if (!list_.files.name_is_file) {
                if (list_.exhausted) {
                    message("End of the IRIS file list: no more data");
                    return Rvp8Status::end_of_data;
                }
                message("No IRIS file to read (the file search failed)");
                return Rvp8Status::no_file;
            }
            if (!file_step([&] { open_file(rec, antenna); }, "Skipping IRIS file: ")) continue;
        }
        if (!sweep_.read) {
            if (!file_step([&] { read_sweep(rec); }, "Skipping the rest of IRIS file: ")) {
                continue;
            }
            if (sweep_.num_rays == 0) {
                sweep_.position = 0;
                advance();
                continue;
            }
        }
        const Rvp8Status status = deliver(rec, antenna);
        advance();
        return status;
    }
}

}  // namespace eyewall::radar_input
