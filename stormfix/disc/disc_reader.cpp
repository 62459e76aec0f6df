// Reading rays: the records, the rays of a data record, their time, navigation and gates.
#include "stormfix/disc/disc_reader.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/disc_format.hpp"

namespace eyewall::stormfix::disc {

namespace rin = radar_input;
using fortran::format_print;

namespace {

// 122400 is a day plus ten hours (86400 + 36000); after the day-change check, a time such as
// 125000 is taken back to 38600.
constexpr float kShiftedTooFar = 122400.0f;  // a shifted time above this goes back a day
constexpr float kDay = 86400.0f;

// Maps antenna 1 (LF) to index 0 and 2 (TA) to index 1 of the paired arrays; accept_data_record
// lets only records of antenna 1 or 2 set iradar, so the indices stay 0 or 1.
std::size_t at(std::int32_t antenna) {
    return static_cast<std::size_t>(antenna - 1);
}

// " rec#= ... sweep#= ... <what> skipped", the place of a damaged record or ray.
std::string record_place(std::int32_t record, std::int32_t sweep, const char* what) {
    // Record 12, sweep 3, "ray" gives " rec#=     12 sweep#=      3 ray skipped", each number
    // right-aligned in six columns.
    return fortran::format("(' rec#= ',i6,' sweep#= ',i6,1x,a,' skipped')", {record, sweep, what});
}

}  // namespace

std::string cut_warning(const DiscCut& cut) {
    return "Warning: disc file " + cut.file + " ends inside its last record, at byte " +
           std::to_string(cut.offset) + ": the records before it are used";
}

// Only a pointer to the stream is kept, so the stream must outlive the reader.
DiscReader::DiscReader(std::ostream& messages) : out_(&messages) {}

// The path, unit and cut state are cleared before the open, so a failed open leaves no earlier
// file behind and next_record finds no unit and reports the end at once.
DiscOpen DiscReader::openradarfile(const std::string& name, std::ostream& msg) {
    path_ = name;
    unit_.reset();
    at_cut_ = false;
    cut_.reset();
    try {
        unit_.emplace(name);
    } catch (const IoError& e) {
        // An error number of 0 becomes -1 so that ok() still reports the failure.
        DiscOpen failed{e.error_number() != 0 ? e.error_number() : -1, e.what()};
        format_print(msg, "('Error opening file: ',i6)", {failed.iostat});
        return failed;
    }
    return {};
}

DiscStatus DiscReader::radardiscread1(std::int32_t antenna, std::int32_t header_copy,
                                      std::int32_t fields) {
    return read_ray({antenna, header_copy, fields, false, false});
}

// Fields 0 means no gates are decoded here; under kRecordByRecord every call drops the buffered
// record and starts with a fresh one.
DiscStatus DiscReader::discentry(std::int32_t antenna, std::int32_t header_copy,
                                 std::int32_t peek) {
    return read_ray({antenna, header_copy, 0, peek != 0, ierrinone_ == kRecordByRecord});
}

// Moves kword back to the saved start of the header-only ray so current_ray() points at it again,
// decodes it, then moves past it again; any read_ray in between clears the pending flag, so this
// then does nothing.
void DiscReader::radardata_disc(std::int32_t fields) {
    if (!header_only_pending_) return;
    header_only_pending_ = false;
    tsearch_.kword = kwordsave_;
    (void)decode_gates(current_ray(), fields);
    tsearch_.kword += tsearch_.isize;
}

// nwords is -1 before the first record, which gives an empty span, and it is never allowed past
// the buffer's real size.
std::span<const std::int16_t> DiscReader::buffered() const {
    const auto n = std::min<std::size_t>(tsearch_.ibuf.size(),
                                         static_cast<std::size_t>(std::max(0, tsearch_.nwords)));
    return std::span(tsearch_.ibuf).first(n);
}

std::span<const std::int16_t> DiscReader::current_ray() const {
    return buffered().subspan(static_cast<std::size_t>(tsearch_.kword),
                              static_cast<std::size_t>(tsearch_.isize));
}

// Reading one ray: a record when the buffered one is used up (or a fresh one is asked
// for), then the next ray of the wanted antenna, its time, navigation and gates.
DiscStatus DiscReader::read_ray(const ReadRequest& request) {
    // Cleared first so a later radardata_disc cannot decode a ray at a position this read has
    // moved away from.
    header_only_pending_ = false;
    bool fresh = request.fresh_record;
    for (;;) {
        // With nwords at -1 and kword at 0, the very first call always reads a record.
        if (fresh || tsearch_.kword >= tsearch_.nwords) {
            if (!next_record(request)) return end_of_data();
            fresh = false;
        }
        // The buffered record may belong to another antenna from an earlier call, for example an
        // LF record read with antenna 0 and now a call for antenna 2, so that record is dropped.
        if (request.antenna >= 1 && request.antenna != rayheader_.iradar) {
            fresh = true;
            continue;
        }
        const RayStep step = take_ray_time();
        if (step == RayStep::skip_record) {
            fresh = true;
            continue;
        }
        // take_ray_time has already moved kword past a skipped ray.
        if (step == RayStep::skip_ray) continue;
        // kword is not moved past the ray, so the next call finds the same ray again.
        if (request.peek) return DiscStatus::ray;

        const std::size_t a = at(rayheader_.iradar);
        tsearch_.isweep_done[a] = tsearch_.isweep[a];
        take_navigation(current_ray());
        // Header only: the ray's start is kept for radardata_disc and the buffer moves on.
        if (request.fields == 0) {
            kwordsave_ = tsearch_.kword;
            tsearch_.kword += tsearch_.isize;
            header_only_pending_ = true;
            return DiscStatus::ray;
        }
        const bool decoded = decode_gates(current_ray(), request.fields);
        tsearch_.kword += tsearch_.isize;
        // When the gates cannot be decoded, kword has still moved past the ray, so the loop goes
        // on to the next ray.
        if (decoded) return DiscStatus::ray;
    }
}

DiscStatus DiscReader::end_of_data() {
    constexpr auto status = static_cast<std::int32_t>(DiscStatus::end_of_data);
    // Prints the status -2 in four columns, then the time of the last ray that was read.
    format_print(*out_, "(i4,' End of disc file occurred:',3i2.2)",
                 {status, rayheader_.ihr, rayheader_.imin, rayheader_.isec});
    return DiscStatus::end_of_data;
}

// The next record that holds rays of the wanted antenna, decoding the tape headers on the
// way; false at the end of the file.
bool DiscReader::next_record(const ReadRequest& request) {
    // at_cut_ stays set until a rewind reopens the file, so every read after a cut ends at once.
    if (!unit_ || at_cut_) return false;  // the file did not open, or ended at a cut
    for (;;) {
        std::int32_t length = 0;
        const rin::DiskReadStatus st = rin::diskread1(*unit_, record_, length, *out_);
        if (st == rin::DiskReadStatus::end_of_file) return false;
        if (st == rin::DiskReadStatus::cut_short) {
            // A file copied while it was still being recorded: its end.
            at_cut_ = true;
            cut_ = DiscCut{path_, unit_->offset()};
            return false;
        }
        if (st == rin::DiskReadStatus::unreadable) {
            throw FormatError(path_, unit_->offset(),
                              "the record framing is broken; the disc file cannot be read on");
        }
        const rin::DiscRecordKind kind = rin::disc_record_kind(record_);
        // A record over the size limit is reported by its size line and skipped.
        if (length > rin::kDiscMaxRecordBytes) {
            *out_ << rin::disc_record_size_line(record_, length) << '\n';
            continue;
        }
        if (kind == rin::DiscRecordKind::tape_header) {
            const rin::DiscTapeHeader h = rin::decode_disc_tape_header(record_);
            // A tape header that tape_header_usable rejects is passed over, and the geometry of
            // the earlier header stays in force.
            if (tape_header_usable(h)) decode_tape_header(h, request.header_copy);
            continue;
        }
        if (kind == rin::DiscRecordKind::data && accept_data_record(request)) return true;
        // Data records that are not accepted are passed over without a message; other kinds of
        // record print their length.
        if (kind != rin::DiscRecordKind::data) format_print(*out_, "(' Ierr= ',i5)", {length});
    }
}

// A data record: counted, its sweep noted and indexed; taken into the buffer when it is of
// the wanted antenna.
bool DiscReader::accept_data_record(const ReadRequest& request) {
    if (record_.size() < static_cast<std::size_t>(rin::kDiscDataHeaderWords)) {
        format_print(*out_, "(' Ierr= ',i5)", {record_[1]});
        return false;
    }
    const rin::DiscDataHeader d = rin::decode_disc_data_header(record_);
    // Checked before the antenna is used as an index through at().
    if (d.antenna != kLfAntenna && d.antenna != kTaAntenna) {
        corrupted_value(d.antenna, "antenna", d.antenna,
                        record_place(d.record_number, d.sweep, "record"));
        return false;
    }
    // Records of either antenna are counted and entered in the sweep index before the
    // wanted-antenna filter, so the index covers both antennas.
    tsearch_.nrec += 1;
    rayheader_.iradar = d.antenna;
    tsearch_.isweep[at(d.antenna)] = d.sweep;
    savesweep_disc(record_);
    (d.antenna == kLfAntenna ? rayheader_.isweep_lf : rayheader_.isweep_ta) = d.sweep;
    if (request.antenna >= 1 && request.antenna != d.antenna) return false;

    rayheader_.nbytes_rec = d.length;
    rayheader_.irecw4 = d.record_number;
    rayheader_.irecw5 = d.word5_low;
    // decode_gates takes its gate count from here, so it follows the antenna of the record.
    tapeheader_.nbins = d.antenna == kLfAntenna ? tapeheader_.nbins_lf : tapeheader_.nbins_ta;
    // The swap takes over the record's storage without a copy.
    tsearch_.ibuf.swap(record_);
    // A byte length is rounded up to 16-bit words: 1001 bytes gives 501 words.
    tsearch_.nwords = (d.length + 1) / 2;
    // The first ray starts right after the record's data-header words.
    tsearch_.kword = rin::kDiscDataHeaderWords;
    return true;
}

// The ray at the buffer position: checked against its record, its time decoded.  A
// time-series ray is stepped over.
DiscReader::RayStep DiscReader::take_ray_time() {
    const rin::DiscRaySlot slot =
        rin::locate_disc_ray(buffered(), static_cast<std::size_t>(tsearch_.kword));
    if (slot.check == rin::DiscRayCheck::no_end_word) {
        format_print(*out_,
                     "(' radar(1=LF,2=TA):',i1,' corrupted size= ',i6,'end of ray not 1',"
                     "' sweep# ',i6)",
                     {rayheader_.iradar, slot.isize, tsearch_.ibuf[2]});
        return RayStep::skip_record;
    }
    if (slot.check != rin::DiscRayCheck::good) {
        corrupted_size(slot.isize);
        return RayStep::skip_record;
    }
    // isize in words is what read_ray adds to kword to step past this ray.
    tsearch_.isize = slot.isize;
    rayheader_.nbytes_ray = slot.nbytes;

    const rin::DiscRayHeader h = rin::decode_disc_ray_header(slot.words);
    rayheader_.iflag = h.flag;
    rayheader_.iantenna = h.antenna_code;
    rayheader_.itseries = h.time_series ? 1 : 0;
    rayheader_.iyear = h.year;
    rayheader_.imonth = h.month;
    rayheader_.iday = h.day;
    rayheader_.irayw4 = h.word4_high;
    rayheader_.ihr = h.hour;
    rayheader_.imin = h.minute;
    rayheader_.isec = h.second;
    rayheader_.ihsec = h.hundredths;
    float t = timsec_disc(h.hour, h.minute, h.second, h.hundredths);
    day_.chktm1(t, *out_);
    if (t > kShiftedTooFar) t -= kDay;
    // After a midnight the hour is raised by 24: a raytime of 87000 (00:10) gets ihr 24 with imin
    // 10.
    if (t >= kDay) rayheader_.ihr += 24;
    rayheader_.raytime = t;
    tsearch_.itime[at(rayheader_.iradar)] = static_cast<std::int32_t>(t);

    if (h.time_series) {
        *out_ << " Time series data flag; not set up to read time series.\n";
        // The time is kept, but the ray itself is stepped over here because read_ray does not
        // advance kword on skip_ray.
        tsearch_.kword += tsearch_.isize;
        return RayStep::skip_ray;
    }
    return RayStep::taken;
}

void DiscReader::take_navigation(std::span<const std::int16_t> ray) {
    const rin::DiscRayHeader h = rin::decode_disc_ray_header(ray);
    rayheader& r = rayheader_;
    r.rlat = h.latitude;
    r.rlon = h.longitude;
    r.ralt = h.altitude;
    r.gse = h.ground_east;
    r.gsn = h.ground_north;
    // Ground speed is the length of the east and north components: 3 and 4 give 5.
    r.gs = std::sqrt(r.gse * r.gse + r.gsn * r.gsn);
    r.vgs = h.ground_vertical;
    r.ucom = h.wind_east;
    r.vcom = h.wind_north;
    r.wd = wdir1(r.ucom, r.vcom);
    r.ws = speed1(r.ucom, r.vcom);
    r.vws = h.wind_vertical;
    r.IRCU = h.ircu;
    r.angle1 = h.angle1;
    // Negative angles are moved into 0 to 360: -10 becomes 350.
    r.angle2 = h.angle2 < 0.0f ? h.angle2 + 360.0f : h.angle2;
    r.pitch = h.pitch;
    r.roll = h.roll;
    r.drift = h.drift;
    r.heading = h.heading < 0.0f ? h.heading + 360.0f : h.heading;
}

// The gate fields asked for, gates 1 to nbins; false (and the ray reported) when its coded
// runs reach past its end.
bool DiscReader::decode_gates(std::span<const std::int16_t> ray, std::int32_t fields) {
    const rin::DcompressStatus st =
        rin::dcompress1(rayheader_.iflag, rin::disc_ray_coded_words(ray), bytes_, *out_);
    if (st == rin::DcompressStatus::no_end_word) {
        corrupted_value(rayheader_.iradar, "size", tsearch_.isize,
                        " coded run past end of ray" +
                            record_place(rayheader_.irecw4, tsearch_.ibuf[2], "ray"));
        return false;
    }
    // The gate count is held to 0 to 512 so the arrays of the ray record are not overrun; gates
    // from n on are not written here.
    const auto n = static_cast<std::size_t>(std::clamp(tapeheader_.nbins, 0, kGates));
    // The TA Nyquist velocity is used for the width field of either antenna.
    const float nyquist = tapeheader_.vnyq_ta;
    for (std::size_t g = 0; g < n; ++g) {
        if (fields & kFieldDbz) rayheader_.ray_dbz[g] = rin::disc_dbz(bytes_.dbz[g]);
        // A velocity byte of 0 means no velocity; any other byte is centred on 128 and scaled by
        // velconv_ta_, so with vnyq_ta 16 (0.125 per count) byte 200 gives 9.0 m/s and byte 1
        // gives -15.875 m/s.
        if (fields & kFieldVel)
            rayheader_.ray_vel[g] = bytes_.vel[g] == 0
                                        ? kNoVelocity
                                        : velconv_ta_ * static_cast<float>(bytes_.vel[g] - 128);
        if (fields & kFieldWidth)
            rayheader_.ray_width[g] = rin::disc_width(bytes_.width[g], nyquist);
    }
    return true;
}

void DiscReader::corrupted_size(std::int32_t isize) {
    format_print(*out_,
                 "(' radar(1=LF,2=TA):',i1,' corrupted size= ',i6,' rec#= ',i6,' sweep#= ',i6)",
                 {rayheader_.iradar, isize, rayheader_.irecw4,
                  tsearch_.ibuf.size() > 2 ? tsearch_.ibuf[2] : std::int16_t{0}});
}

void DiscReader::corrupted_value(std::int32_t antenna, const char* what, std::int32_t value,
                                 const std::string& where) {
    format_print(*out_, "(' radar(1=LF,2=TA):',i1,' corrupted ',a,'= ',i6,a)",
                 {antenna, what, value, where});
}

}  // namespace eyewall::stormfix::disc
