// The sweep display of the first passes: with the display switch of the command line,
// every sweep that the sweep reader delivers is shown, before its rays are summed, in two
// windows (edited radial velocity and reflectivity), with range rings, the sweep's first
// and last ray time and whether it is a fore or an aft sweep.
//
// The interpolation prepares the picture (display copies with the rings, labels, gates to
// draw) and hands it to a SweepDisplay; the display without the switch does nothing.  The
// rings, the gates drawn and the labels differ between the passes; each pass fills its
// picture with the steps below.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass {

// Window titles of the two fields.
inline constexpr const char* kVelocityTitle = "cleaned up radial velocities";
inline constexpr const char* kReflectivityTitle = "reflectivity (dBZ)";
// Values drawn on the rings: the top of each colour scale minus 1.
inline constexpr float kVelocityRingValue = 89.0f;
inline constexpr float kReflectivityRingValue = 79.0f;

// Range rings: a gate at range r (km) lies on a ring when r - spacing n < width, with
// n = (r + 0.001) / spacing rounded down (floor) or toward zero (the two differ only for
// negative ranges).
struct RangeRings {
    enum class Rounding { floor, toward_zero };
    float spacing = 0.0f;
    float width = 0.0f;
    Rounding rounding = Rounding::floor;
};
bool on_range_ring(float r, const RangeRings& rings);

// hhmmss ("(3I2.2)") of a time in seconds: 45296.7 s gives "123456".
std::string display_time_label(float seconds);

// One sweep ready to be drawn.
struct SweepPicture {
    Sweep velocity;      // display copy of the velocities with the rings
    Sweep reflectivity;  // display copy of the reflectivities with the rings
    std::int32_t nrays = 0;
    std::int32_t gates_to_draw = 0;  // gates of each ray drawn, at most 960
    float max_range = 0.0f;          // longest range drawn, km
    std::string begin_label;         // hhmmss of the earliest ray time
    std::string end_label;           // hhmmss of the latest ray time
    std::string beam_label;          // fore or aft, five characters
    std::span<const KeyPair> azel;   // per ray rotation and tilt (the sweep's own list)
    std::span<const float> ranges;   // the gate ranges the rasteriser uses, km
};

// The display copies: rays 1 .. nrays of both fields over every gate, with the ring
// values where the gate's range (ring_ranges, one per gate) lies on a ring.  Sizes the
// copies to the fields' extents and sets picture.nrays.
void copy_with_range_rings(const Sweep& velocity, const Sweep& reflectivity, int nrays,
                           std::span<const float> ring_ranges, const RangeRings& rings,
                           SweepPicture& picture);

// The begin and end labels from the earliest (starting from 300000 s) and the latest of
// the first picture.nrays ray times.
void label_sweep_times(std::span<const float> raytime, SweepPicture& picture);

class SweepDisplay {
  public:
    virtual ~SweepDisplay() = default;
    // Whether show() draws anything; without it the interpolation prepares no picture.
    virtual bool active() const = 0;
    // Opens the two windows, once at the start of the interpolation.
    virtual void open() = 0;
    // Draws one sweep in both windows.
    virtual void show(const SweepPicture& picture) = 0;
};

// The display of a run without the display switch: draws nothing.
class NoDisplay final : public SweepDisplay {
  public:
    bool active() const override { return false; }
    void open() override {}
    void show(const SweepPicture&) override {}
};

}  // namespace eyewall::first_pass
