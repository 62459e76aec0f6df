// superob_maker: the second step of the super-observation chain.  Run in the chain's
// working directory (two levels below the flight directory), without arguments, it reads
// "namelist.so" (tools/superob/superob_settings.hpp) and, for every minute of the window
// and each beam (aft, digit 0, first), gathers the sweep files of the date directory
// "../yymmdd" whose first ray falls into that minute ("yymmddhhmmss_d.swp" for ss = 00 to
// 59), bins their usable gates (tools/superob/superob_pass.hpp) and writes
//
//   ../yymmdd/yymmddhhmm_d.ass   every raw observation: time, latitude, longitude,
//                                altitude, azimuth, elevation, gate range, radial velocity,
//                                rotation angle ("9F12.3") and its number ("I12")
//   ../yymmdd/yymmddhhmm_d.so    one super-observation per bin with a result: the minute's
//                                year, month, day, hour, minute ("I4,4I2.2"), then latitude,
//                                longitude, altitude, azimuth, elevation, gate range, mean
//                                radial velocity and rotation angle ("8F12.3")
//
// The names keep the window's start date and count the hour on past midnight (24, 25,
// ...); the ".so" lines carry the minute's own date and hour.  A pass without sweep files,
// or whose rays all point above the horizontal, writes both files empty.
//
// Status 2 with a message naming the file: a missing or incomplete namelist, a sweep file
// that cannot be read, a date directory that does not exist.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::tools::superob {

int run_superob_maker(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools::superob
