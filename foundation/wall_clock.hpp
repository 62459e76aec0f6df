// The wall clock as the progress lines show it: the time of day and the date as eight
// characters yyyymmdd.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eyewall {

struct WallClock {
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::string date;  // yyyymmdd
};

// The local time now.
WallClock wall_clock_now();

// Where a routine reads the clock (tests fix it).
using ClockSource = std::function<WallClock()>;

}  // namespace eyewall
