// stormfix_disc: the storm-centre finder (stormfix/stormfix.hpp) over the older
// processor's disc file instead of a directory of IRIS raw files.
//
//   stormfix_disc [disc-file [start-hhmm [end-hhmm [report]]]]
//
// Without a file name it prints " Radar disc file: " and reads "radarfb.dat" in the
// working directory; a missing or blank time is asked for on standard input.  It reads the
// tail radar's rays from the first at or after the start time to the first at or past the
// end time (or to the end of the file: " eot." and the estimation on the rays read; a last
// record cut short, as in a file copied while still being recorded, is the end of the
// file, with a warning on standard error naming the file and the byte offset), takes
// one sample a second, and finds the centre, legs, motion and fitted centre as stormfix
// does, with these differences: no position test and no minute lines in the loop, no
// sample listing, fewer diagnostic lines, and the minimum-wind centre taken among the
// speeds above 0 and below 999.9 m/s.
//
// Exit statuses: 0 done; 1 no steady wind maximum or no speed for a centre (the result
// files keep what they held), or more sweeps after one tape header than the reader's index
// holds; 2 a disc file that cannot be opened (the reader's "Error opening file: " on the
// terminal, or on standard error where there is none) or whose record framing is broken
// before its last record, a time that is not hhmm, no answer on standard input, a file
// that cannot be written.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "foundation/program.hpp"
#include "stormfix/ray_source.hpp"
#include "stormfix/stormfix.hpp"

namespace eyewall::stormfix {

// Where the disc reader's open-failure message goes: the terminal ("/dev/tty", standard
// error when the process has none), or always standard error.
enum class DiscMessageUnit { terminal, standard_error };

// The disc file that argument 1 names: its first 80 characters without trailing blanks, or
// "radarfb.dat" when it is missing or blank.
std::string disc_file_name(const std::string& file_argument);

// The disc file of argument 1 (first 80 characters), or "radarfb.dat" after " Radar disc
// file: " when it is missing or blank.  A file that cannot be opened: the reader's message,
// then InputError naming the file.
std::unique_ptr<FlightRaySource> open_disc_flight(const std::string& file_argument, Io& io,
                                                  DiscMessageUnit unit);

StormfixBuild stormfix_disc_build(DiscMessageUnit unit = DiscMessageUnit::terminal);

int run_stormfix_disc(std::span<const std::string> args, Io& io);

}  // namespace eyewall::stormfix
