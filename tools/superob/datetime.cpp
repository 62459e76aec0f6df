#include "tools/superob/datetime.hpp"

namespace eyewall::tools::superob {

namespace {

std::int32_t month_length(std::int32_t year, std::int32_t month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return year % 4 == 0 ? 29 : 28;
        default:
            return 31;
    }
}

// Brings value within 0..size-1, carrying whole units into (or out of) higher.
void carry(std::int32_t& value, std::int32_t& higher, std::int32_t size) {
    while (value >= size) {
        value -= size;
        ++higher;
    }
    while (value < 0) {
        value += size;
        --higher;
    }
}

void carry_months(std::int32_t& year, std::int32_t& month) {
    while (month > 12) {
        month -= 12;
        ++year;
    }
    while (month < 1) {
        month += 12;
        --year;
    }
}

}  // namespace

void datetime(std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int32_t& hour,
              std::int32_t& minute, std::int32_t& second, std::int32_t& name_hour) {
    carry(second, minute, 60);
    carry(minute, hour, 60);
    name_hour = hour;
    carry(hour, day, 24);
    // Days carried a month at a time (the month brought within the year first, so that
    // each step takes the length of a real month).
    carry_months(year, month);
    while (day > month_length(year, month)) {
        day -= month_length(year, month);
        ++month;
        carry_months(year, month);
    }
    while (day < 1) {
        --month;
        carry_months(year, month);
        day += month_length(year, month);
    }
}

MinuteStamp normalised(MinuteStamp t) {
    datetime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.name_hour);
    return t;
}

}  // namespace eyewall::tools::superob
