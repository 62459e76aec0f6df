/*
 * Builds the leg reader's per-ray records: a leg flag from the leg differences, and the "BINOUT"
 * text of two list-directed header lines followed by the gates as (10F8.1).
 */
#include "first_pass/leg/track_files.hpp"

#include <cmath>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::leg {

std::int32_t leg_flag(float azimuth, float aziin, float aziout) {
    const first_pass::LegDifferences d = first_pass::leg_differences(azimuth, aziin, aziout);
    // Inbound is tested first, so an azimuth within 45 degrees of both legs gets 1.
    if (d.inbound < 45.0f) return 1;
    if (d.outbound < 45.0f) return 2;
    return 0;
}

void append_gates_10f8_1(std::string& out, std::span<const float> values) {
    // A trailing newline is added only when append_F_rows returns nonzero; for 12 values the test
    // expects a row of ten, a newline, two values and a newline.
    if (fortran::append_F_rows(out, values, 8, 1, 10) != 0) out += '\n';
}

void append_gate_dump(std::string& out, std::int32_t nrays, std::string_view program,
                      std::span<const float> vel) {
    out += fortran::list_line("7040 NUM_RAYS = ", nrays);
    out += '\n';
    out += fortran::list_line("BIN IN " + std::string(program));
    out += '\n';
    // The gates follow the two header lines, so 2048 gates give 207 lines.
    append_gates_10f8_1(out, vel);
}

}  // namespace eyewall::first_pass::leg
