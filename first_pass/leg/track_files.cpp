#include "first_pass/leg/track_files.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/fortran_edit.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::leg {

namespace {

void put_F(std::string& out, float v, int w, int d) {
    fortran::append_edit_F(out, v, w, d);
}

}  // namespace

std::int32_t leg_flag(float azimuth, float aziin, float aziout) {
    const first_pass::LegDifferences d = first_pass::leg_differences(azimuth, aziin, aziout);
    if (d.inbound < 45.0f) return 1;
    if (d.outbound < 45.0f) return 2;
    return 0;
}

void append_gates_10f8_1(std::string& out, std::span<const float> values) {
    out.reserve(out.size() + values.size() * 9 / 8 + 9);
    // Runs of one value (the missing gates of a ray) repeat the field last laid out.
    char field[8] = {};
    std::uint32_t field_bits = 0;
    bool have_field = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(values[i]);
        if (have_field && bits == field_bits) {
            out.append(field, sizeof field);
        } else {
            const std::size_t at = out.size();
            put_F(out, values[i], 8, 1);
            std::memcpy(field, out.data() + at, sizeof field);
            field_bits = bits;
            have_field = true;
        }
        if (i % 10 == 9 || i + 1 == values.size()) out += '\n';
    }
}

void append_gate_dump(std::string& out, std::int32_t nrays, std::string_view program,
                      std::span<const float> vel) {
    out += fortran::list_line("7040 NUM_RAYS = ", nrays);
    out += '\n';
    out += fortran::list_line("BIN IN " + std::string(program));
    out += '\n';
    append_gates_10f8_1(out, vel);
}

}  // namespace eyewall::first_pass::leg
