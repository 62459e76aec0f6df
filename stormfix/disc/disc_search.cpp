// Positioning the disc file: the sweep index kept for every data record, the search by
// time or sweep number, the search for a sweep number's multiple, and the rewind.
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/disc_format.hpp"
#include "radar_input/ram_file.hpp"
#include "stormfix/disc/disc_reader.hpp"

namespace eyewall::stormfix::disc {

namespace rin = radar_input;
using fortran::format_print;

namespace {

constexpr float kShiftedTooFar = 122400.0f;
constexpr float kDay = 86400.0f;

std::size_t at(std::int32_t antenna) {
    return static_cast<std::size_t>(antenna - 1);
}

// The first ray's time of a data record (its words 9-11 are that ray's words 4-6), whole
// seconds; the record's first ray must be there.
std::int32_t first_ray_seconds(std::span<const std::int16_t> record) {
    const std::int16_t centiseconds = record[10];
    const std::int32_t second = centiseconds / 100;
    float t = timsec_disc(rin::low_byte(record[8]), record[9], second, centiseconds - 100 * second);
    if (t > kShiftedTooFar) t -= kDay;
    return static_cast<std::int32_t>(t);
}

}  // namespace

// For every data record, before the antenna filter: the first sweep after the tape header
// and, at each new sweep, the record count and time of its first ray in the index.
void DiscReader::savesweep_disc(std::span<const std::int16_t> record) {
    const std::int32_t a = rin::high_byte(record[rin::data_word::kAntenna - 1]);
    const std::size_t i = at(a);
    if (tsearch_.nrec == 1) {
        tsearch_.isweep1[i] = record[rin::data_word::kSweep - 1];
        keepsweep_ = {0, 0};
    }
    if (tsearch_.isweep[i] == keepsweep_[i]) return;
    if (tsearch_.isweep1[i] == 0) tsearch_.isweep1[i] = tsearch_.isweep[i];
    // A record without a first ray leaves the index as it was.
    if (record.size() > 10) tsearch_.itime[i] = first_ray_seconds(record);

    const std::int64_t k = std::int64_t{tsearch_.isweep[i]} - tsearch_.isweep1[i] + 1;
    const bool lf = a == kLfAntenna;
    if (k > (lf ? kLfSweeps : kTaSweeps)) {
        *out_ << (lf ? " **increase keylf size**\n" : " **increase keyta size**\n");
        throw FatalStop(lf ? "more than 1024 LF sweeps after one tape header"
                           : "more than 4096 TA sweeps after one tape header");
    }
    if (k >= 1) {
        const auto entry = static_cast<std::size_t>(k - 1);
        if (lf) {
            tsearch_.keylf.record[entry] = tsearch_.nrec;
            tsearch_.keylf.time[entry] = tsearch_.itime[i];
        } else {
            tsearch_.keyta.record[entry] = tsearch_.nrec;
            tsearch_.keyta.time[entry] = tsearch_.itime[i];
        }
        tsearch_.nkey[i] = static_cast<std::int32_t>(k);
    }
    keepsweep_[i] = tsearch_.isweep[i];
}

void DiscReader::rewind_unit() {
    header_only_pending_ = false;
    at_cut_ = false;
    if (unit_) unit_.emplace(path_);
}

void DiscReader::radardiscrewind() {
    *out_ << " rewinding file!!\n";
    rewind_unit();
    tsearch_.kword = 0;
    tsearch_.nwords = -1;
}

DiscStatus DiscReader::discsearch(std::int32_t antenna, std::int32_t option, float target_value,
                                  std::int32_t status_in) {
    const auto target = static_cast<std::int32_t>(target_value);
    ierrinone_ = status_in;
    if (option != kSearchSweep && option != kSearchTime) {
        format_print(*out_, "(' illegal search option= ',i6)", {option});
        return DiscStatus::ray;
    }
    if (antenna != kLfAntenna && antenna != kTaAntenna) {
        *out_ << " wrong radar id specified\n";
        return DiscStatus::ray;
    }
    const std::size_t a = at(antenna);
    if (option == kSearchSweep) {
        tsearch_.nwords = -1;
        if (target <= tsearch_.isweep[a]) rewind_unit();
        if (target <= tsearch_.isweep[a] && target < tsearch_.isweep1[a]) {
            format_print(*out_,
                         "(' searching for=',i6,' sweep# ',i6,' 1st sweep after header=',i6)",
                         {target, tsearch_.isweep[a], tsearch_.isweep1[a]});
        }
    } else if (target <= tsearch_.itime[a]) {
        rewind_unit();
        tsearch_.nwords = -1;
        const rin::HourMinSec want = rin::ctme1(static_cast<float>(target));
        const rin::HourMinSec read = rin::ctme1(static_cast<float>(tsearch_.itime[a]));
        format_print(
            *out_, "(' searching for=',3i2.2,' read time ',3i2.2)",
            {want.hours, want.minutes, want.seconds, read.hours, read.minutes, read.seconds});
    }
    return search_loop(antenna, option, target);
}

// Peeks ray after ray (a record at a time in the sweep search) until the target.
DiscStatus DiscReader::search_loop(std::int32_t antenna, std::int32_t option, std::int32_t target) {
    const std::size_t a = at(antenna);
    for (;;) {
        const DiscStatus st = discentry(antenna, 0, 1);
        if (st != DiscStatus::ray) {
            format_print(*out_, "(' end of data: ',i6)", {static_cast<std::int32_t>(st)});
            return st;
        }
        if (tsearch_.isweep_done[a] != tsearch_.isweep[a]) {
            const rin::HourMinSec t = rin::ctme1(static_cast<float>(tsearch_.itime[a]));
            format_print(*out_, "(1x,3i2.2,' radar (1=lf,2=ta):',i1,' sweep#',i6)",
                         {t.hours, t.minutes, t.seconds, rayheader_.iradar, tsearch_.isweep[a]});
            tsearch_.isweep_done[a] = tsearch_.isweep[a];
        }
        if (option == kSearchTime) {
            if (target <= tsearch_.itime[a]) return DiscStatus::ray;
            tsearch_.kword += tsearch_.isize;
        } else {
            if (target <= tsearch_.isweep[a]) {
                tsearch_.kword = rin::kDiscDataHeaderWords;
                return DiscStatus::ray;
            }
            tsearch_.nwords = -1;
        }
    }
}

DiscStatus DiscReader::getsweepn_disc(std::int32_t antenna, std::int32_t n) {
    if (n < 1) return DiscStatus::ray;
    for (;;) {
        const DiscStatus st = discentry(antenna, 0, 1);
        if (st != DiscStatus::ray) {
            format_print(*out_, "(' end of data: ',i6)", {static_cast<std::int32_t>(st)});
            return st;
        }
        if (rayheader_.isweep_ta % n == 0) {
            tsearch_.kword = rin::kDiscDataHeaderWords;
            return DiscStatus::ray;
        }
        tsearch_.nwords = -1;
    }
}

}  // namespace eyewall::stormfix::disc
