/*
 * Reads the system time, converts it to local broken-down time with localtime_r, and packs the
 * hour, minute, second and a yyyymmdd date string into a WallClock.
 */
#include "foundation/wall_clock.hpp"

#include <cstdio>
#include <ctime>

namespace eyewall {

WallClock wall_clock_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    WallClock c;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    char date[32];
    // tm_year counts from 1900 and tm_mon from 0; the modulos cap each field at its width so the
    // text stays eight digits.
    std::snprintf(date, sizeof date, "%04d%02d%02d", (tm.tm_year + 1900) % 10000,
                  (tm.tm_mon + 1) % 100, tm.tm_mday % 100);
    c.date = date;
    return c;
}

}  // namespace eyewall
