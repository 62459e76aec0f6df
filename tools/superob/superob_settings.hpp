// What superob_maker reads from "namelist.so" in its working directory: two groups, every
// key required.
//
//   &so_attribute elevmax=.., mindis=.., maxdis=.., ddis=.., dazm=.., stdrv=..,
//                 threshold_r=.., threshold_a=.., minrv=.., maxrv=.. /
//   &so_time start_year=.., start_month=.., start_day=.., start_hour=.., start_minute=..,
//            start_second=.., minutes=.. /
#pragma once

#include <cstdint>
#include <string>

namespace eyewall::tools::superob {

struct SuperobSettings {
    // so_attribute
    float elevmax = 0.0f;  // degrees: gates of rays at this absolute elevation or more are dropped
    float mindis = 0.0f;   // km: start of the first range ring; gates at it or nearer are dropped
    float maxdis = 0.0f;   // km: with mindis and ddis, the number of rings
    float ddis = 0.0f;     // km: ring width
    float dazm = 0.0f;     // degrees: sector width of the outermost ring
    float stdrv = 0.0f;    // multiplier of the spread in both outlier tests
    float threshold_r = 0.0f;  // read, not used
    float threshold_a = 0.0f;  // degrees: sector width of the innermost ring
    float minrv = 0.0f;        // m/s: gates of a smaller absolute velocity are dropped
    float maxrv = 0.0f;        // m/s: gates of this absolute velocity or more are dropped
    // so_time
    std::int32_t start_year = 0;  // four digits
    std::int32_t start_month = 0;
    std::int32_t start_day = 0;
    std::int32_t start_hour = 0;
    std::int32_t start_minute = 0;
    std::int32_t start_second = 0;  // read, not used: every minute starts at second 0
    std::int32_t minutes = 0;
};

// Reads the namelist file.  A missing file, group or key, a value that does not convert, or
// values the program cannot work with (a real that is not a finite number, such as NaN or
// Inf; a ring width, sector width or minute count that is not positive, a start year before
// 2000) are an InputError naming the file and the key.
SuperobSettings read_superob_settings(const std::string& path);

}  // namespace eyewall::tools::superob
