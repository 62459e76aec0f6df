// Binary angles of the IRIS files.
//
// BAM16: a signed 16-bit integer, one count is 180/32768 degrees (16384 is 90 degrees,
// -32768 is -180, the same direction as +180).  BAM32: a signed 32-bit integer, one count
// is 180/2^31 degrees; latitudes and longitudes use it.
//
// The lower-case routines work in single precision and wrap the angle into -180 .. 180
// first; the double-precision twins with capitals in their names do not wrap (they are
// meant for angles between -180 and 180) and two of them print a debugging trace.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace eyewall::radar_input {

// Degrees to BAM32 after wrapping into -180 .. 180.  An angle that wraps to exactly 180
// does not fit and gives -2^31, the code of -180 degrees (so do 180 and 540).
std::int32_t deg_to_bam32(float angle);

// (-180 * code) / (-2^31) in single precision: -180 <= value < 180 for most codes.
float bam32_to_deg(std::int32_t code);

// Magnitude of the angle: code * 180 / 2^31 for a positive code, -code * 180 / 2^31
// otherwise.
float bam32_to_posdeg(std::int32_t code);

// Degrees to BAM16 after wrapping, as deg_to_bam32 with 32768 for 2^31.
std::int16_t deg_to_bam16(float angle);

// (-180 * code) / (-32768) in single precision.
float bam16_to_deg(std::int16_t code);

// Magnitude of the angle, as bam32_to_posdeg with 32768.
float bam16_to_posdeg(std::int16_t code);

// angle / (-180) * (-2^31) truncated to 32 bits, without wrapping.
std::int32_t degTObam32(double angle);

// code * (-180) / (-2^31); first prints " dbg converting 32 bit binang <code> " on `trace`.
double bam32TOdeg(std::int32_t code, std::ostream& trace);

// angle / (-180) * (-32768) truncated to 16 bits, without wrapping.
std::int16_t degTObam16(double angle);

// code * (-180) / (-32768); prints three trace lines on `trace`: the code, -180 * code,
// and the result.
double bam16TOdeg(std::int16_t code, std::ostream& trace);

}  // namespace eyewall::radar_input
