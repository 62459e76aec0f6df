// The sweep display of the interpolation: with the display switch of the command line,
// every sweep is shown, as the sweep reader delivered it, in two windows (edited radial
// velocity and reflectivity), with range rings every 20 km, the sweep's begin and end
// times and whether it is a fore or aft sweep.
//
// The interpolation prepares the picture (display copies with the rings, labels, gates to
// draw) and hands it to a SweepDisplay; the display without the switch does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "first_pass/common/sweep.hpp"
#include "first_pass/xyz/sweepin.hpp"

namespace eyewall::first_pass::xyz {

// Fixed settings of the two pictures.
inline constexpr const char* kVelocityTitle = "cleaned up radial velocities";
inline constexpr const char* kReflectivityTitle = "reflectivity (dBZ)";
inline constexpr int kDisplayMaxGates = 960;        // gates drawn per ray at most
inline constexpr float kRingSpacingKm = 20.0f;      // a range ring every 20 km ...
inline constexpr float kRingWidthKm = 1.6f;         // ... 1.6 km wide, the first at the radar
inline constexpr float kVelocityRingValue = 89.0f;  // top of each scale minus 1
inline constexpr float kReflectivityRingValue = 79.0f;

// One sweep ready to be drawn.
struct SweepPicture {
    Sweep velocity;      // display copy of vrswp with the rings
    Sweep reflectivity;  // display copy of refswp with the rings
    std::int32_t nrays = 0;
    std::int32_t gates_to_draw = 0;  // the gate count, at most 960
    float max_range = 0.0f;          // range of the sweep's last gate before capping, km
    std::string begin_label;         // hhmmss of the earliest ray time
    std::string end_label;           // hhmmss of the latest ray time
    std::string beam_label;          // " FORE" or "  AFT" by the first ray's tilt
    std::span<const KeyPair> azel;   // per ray ROTATION and TILT (the sweep's own list)
    std::span<const float> ranges;   // the capped gate ranges
};

// hhmmss ("(3I2.2)") of a time in seconds: 45296.7 s gives "123456".
std::string display_time_label(float seconds);

// True where a gate at range r (km, capped) carries a range ring:
// r - 20 floor((r + 0.001) / 20) < 1.6.
bool on_range_ring(float r);

// Fills picture from the sweep: copies of the two fields over all 2048 gates of every
// ray with the ring values set, labels, gates to draw and the maximum range.
// uncapped_last_range is the range of the sweep's last gate before the ranges were capped
// at 300.01 km; capped_ranges are the ranges after capping.
void prepare_sweep_picture(const SweepBuffers& buffers, const SweepOut& sweep,
                           std::span<const float> capped_ranges, float uncapped_last_range,
                           SweepPicture& picture);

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

}  // namespace eyewall::first_pass::xyz
