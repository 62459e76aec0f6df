// superob_halves: the last step of the super-observation chain.  Run in the chain's working
// directory (two levels below the flight directory) with a file stem,
//
//   superob_halves 0306111500_20m
//
// it reads the super-observations of "0306111500_20m.so" (tools/superob/halves_records.hpp:
// superob_maker's ".so" layout, or several such files joined), puts them in a random order
// that is the same on every run, and writes the first half of that order (the smaller one
// of an odd count) to "0306111500_20m.so_ver" and the rest to "0306111500_20m.so_ass", in
// that order, in the narrower layout of the halves.  Then it rewrites the flight's progress
// file "../../lastsweep.txt" with two lines:
//
//   PROCESSING COMPLETE AT hhmmss on yyyymmdd     the wall clock
//   20030611 1500 at 20030611 1519               date and time of the first and of the last
//                                                record in file order ("no records" for an
//                                                empty input, whose halves are empty)
//
// Standard output: the stem's length, "one", "so_num = " and the next record number after
// each record read, "two", "three", the first ten record numbers of the order, "four" and
// the two progress lines.
//
// Status 2 without writing anything: no argument (the usage line), an input that cannot be
// opened ("cannot open file: <stem>.so"), a line that is not a record or whose values the
// halves cannot hold (the message names the file and the line).
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"
#include "foundation/wall_clock.hpp"

namespace eyewall::tools::superob {

// One run; clock gives the completion time of the progress file.
int run_superob_halves_at(std::span<const std::string> args, Io& io, const ClockSource& clock);

int run_superob_halves(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools::superob
