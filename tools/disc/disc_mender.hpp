// disc_mender: repairs a disc file by copying it record by record and leaving out the
// records that cannot be right.
//
//   disc_mender [input]
//
// The input's name is the argument or is read from standard input after " Enter input
// file name:"; the output's name is read after " Enter output file name:".  Both files
// frame each record by its byte length n as a 4-byte little-endian integer before and
// after.  A record is copied (n, its bytes, n) when its word 2, its own length, equals n.
// Reported on standard output, numbered from 1 over every record read:
//
//   n = 2048            "Probable tape header at rec # k"
//   n > 8192            "Large record # k, size n bytes"; passed over whole, not copied
//   n = 1480            "Probable failure record # k, size n bytes" (copied if good)
//   n = 0               " record # k is zero-length, not saved."
//   word 2 not n        " record # k length n bytes but rec: w bytes "; not copied
//   trailing n = 2048   " date: yyyy mm dd Time: hh:mm:ss UTC ORVAnn" from words 6-11
//                       and 39, whether the record was copied or not
//
// Records of an odd length, records too short to hold word 2 and records cut short by the
// end of the file are reported and left out; a negative length ends the copy with a
// message.  Exit status 0; 2 when the input cannot be opened or the output cannot be
// written (no output file is left then).
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::tools_disc {

// Length of the "probable failure" records.
inline constexpr std::int32_t kFailureRecordBytes = 1480;

int run_disc_mender(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools_disc
