#include "radar_input/angles.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

namespace eyewall::radar_input {

namespace {

constexpr float kTwo31 = 2147483648.0f;
constexpr float kTwo15 = 32768.0f;

// Real to 32-bit integer, truncating toward zero, as the processor's conversion does it:
// a value that does not fit (or NaN) gives the "integer indefinite" -2^31.  This is what
// makes an angle of exactly 180 degrees come out as the code of -180.
std::int32_t to_int32(double v) {
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Narrowing to 16 bits keeps the low 16 bits (two's complement wrap), as a conversion of
// a 32-bit integer to a short does.
std::int16_t wrap16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

// The code of `angle` wrapped into -180 .. 180, as a fraction of half a turn times `scale`.
// The half-turn count k is kept in the width of the code (`narrow` for 16 bits).
template <class Narrow>
std::int32_t wrapped_code(float angle, float scale, Narrow narrow) {
    std::int32_t k = narrow(to_int32(angle / 180.0f));
    if (angle > 0.0f) {
        k = narrow((k + 1) / 2);
    } else {
        k = narrow((k - 1) / 2);
    }
    const float a = angle - 360.0f * static_cast<float>(k);
    return to_int32(a / 180.0f * scale);
}

std::string format(const char* fmt, double v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string format(const char* fmt, int v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

}  // namespace

std::int32_t deg_to_bam32(float angle) {
    return wrapped_code(angle, kTwo31, [](std::int32_t v) { return v; });
}

float bam32_to_deg(std::int32_t code) {
    return (-180.0f * static_cast<float>(code)) / (-kTwo31);
}

float bam32_to_posdeg(std::int32_t code) {
    const float c = static_cast<float>(code);
    return code > 0 ? c * 180.0f / kTwo31 : -c * 180.0f / kTwo31;
}

std::int16_t deg_to_bam16(float angle) {
    return wrap16(wrapped_code(
        angle, kTwo15, [](std::int32_t v) { return static_cast<std::int32_t>(wrap16(v)); }));
}

float bam16_to_deg(std::int16_t code) {
    return (-180.0f * static_cast<float>(code)) / (-kTwo15);
}

float bam16_to_posdeg(std::int16_t code) {
    const float c = static_cast<float>(code);
    return code > 0 ? c * 180.0f / kTwo15 : -c * 180.0f / kTwo15;
}

std::int32_t degTObam32(double angle) {
    return to_int32(angle / (-180.0) * (-2147483648.0));
}

double bam32TOdeg(std::int32_t code, std::ostream& trace) {
    trace << format(" dbg converting 32 bit binang %d \n", code);
    return static_cast<double>(code) * (-180.0) / (-2147483648.0);
}

std::int16_t degTObam16(double angle) {
    return wrap16(to_int32(angle / (-180.0) * (-32768.0)));
}

double bam16TOdeg(std::int16_t code, std::ostream& trace) {
    trace << format(" dbg converting 16 bit binang %d \n", static_cast<int>(code));
    const double product = -180.0 * static_cast<double>(code);
    trace << format("(-180.0) * (double)bam = %f \n", product);
    const double result = product / (-32768.0);
    trace << format(" dbg result = %f \n", result);
    return result;
}

}  // namespace eyewall::radar_input
