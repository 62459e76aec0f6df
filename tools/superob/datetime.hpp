// superob_maker's clock of the minutes it processes.
#pragma once

#include <cstdint>

namespace eyewall::tools::superob {

// A date and time brought within their ranges, and the hour of the file names.
struct MinuteStamp {
    std::int32_t year = 0;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t name_hour = 0;  // the hour before days are carried: 24, 25, ... past midnight
    bool operator==(const MinuteStamp&) const = default;
};

// `datetime`: seconds carried into minutes and minutes into hours; the name hour is taken;
// then hours are carried into days, days into months (April, June, September and November
// of 30 days, February of 29 in a year divisible by 4, else 28, the others 31) and months
// into years, each in either direction.
void datetime(std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int32_t& hour,
              std::int32_t& minute, std::int32_t& second, std::int32_t& name_hour);

// The same on a record (name_hour is set).
MinuteStamp normalised(MinuteStamp t);

}  // namespace eyewall::tools::superob
