// The parameter screen's table of slots: every value the analyst may check or change, with
// its label, its kind and its box, in the order the screen lists them; how the table is
// filled from the run values, how a slot's value is written in its box, and how the
// completion turns the table back into run values.
//
// Slot order (A airborne, G ground; the running number from 1 is the slot number):
//   leg column     Start 3D, End 3D, Start XS, End XS, Center  Time (hhmmss, whole);
//                  A: Lat Deg, Lat Min, Lon Deg, Lon Min (whole), Stm dir, Stm kts;
//                  G: Storm Lat, Storm Lon, Storm U, Storm V; then Trk In, Trk Out
//   flight/grid    Date (yymmdd), Aircraft, Antenna (shown only), ATCF #, IBST, Radius, dX,
//                  dY, dZ, Prof dZ, Prof dR, Ctr X, Ctr Y (A: the grid shown only)
//   corrections    az cor, el cor, rdel cor, p cor, d cor, r cor: aft, then fore
// 38 slots airborne, 36 on the ground.  Unset values are -999.9.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "param_editor/editor_params.hpp"

namespace eyewall::param_editor {

inline constexpr float kUnsetValue = -999.9f;
// A slot at or below this value still needs one.
inline constexpr float kNeedsValue = -999.0f;
// Knots per m/s on the screen.
inline constexpr float kKnotsPerMs = 1.9438f;

// What a slot holds.
enum class Role {
    start_3d,
    end_3d,
    inbound_start,
    outbound_end,
    center_time,
    lat_deg,
    lat_min,
    lon_deg,
    lon_min,
    storm_lat,
    storm_lon,
    storm_dir,
    storm_kts,
    storm_u,
    storm_v,
    track_in,
    track_out,
    date,
    aircraft,
    antenna,
    atcf,
    ibst,
    radius,
    dx,
    dy,
    dz,
    prof_dz,
    prof_dr,
    ctr_x,
    ctr_y,
    aft_az,
    aft_el,
    aft_rdel,
    aft_p,
    aft_d,
    aft_r,
    fore_az,
    fore_el,
    fore_rdel,
    fore_p,
    fore_d,
    fore_r,
};

// Kinds of slot (param_type).
inline constexpr std::int32_t kRealSlot = 1;    // real, editable
inline constexpr std::int32_t kWholeSlot = 2;   // whole number or time, editable
inline constexpr std::int32_t kShownReal = -1;  // real, shown only
inline constexpr std::int32_t kShownWhole = -2;

struct Slot {
    Role role;
    std::string label;  // 20 characters, blank-filled
    float value = kUnsetValue;
    std::int32_t type = kRealSlot;
    int label_x = 0;  // the label is drawn at (label_x, yb + 1)
    int xl = 0;       // the box's lower-left corner
    int yb = 0;
};

struct RunValues {
    FlightParams flight;
    LegParams legs;
    AnalysisParams analysis;
};

// What the screen keeps besides its slots.
struct ScreenChoices {
    float lon_sign = -1.0f;         // the longitude's hemisphere, remembered at start
    std::int32_t storm_type = 2;    // 1 tropical storm, 2 hurricane
    std::int32_t angle_choice = 0;  // 0 use the stored corrections, 1 calculate them
};

struct SlotTable {
    std::vector<Slot> slots;  // slot n is slots[n - 1]
    int leg_count = 0;        // 13 airborne, 11 ground
    static constexpr int kFlightCount = 13;
    static constexpr int kCorrectionCount = 12;

    // Slot number (from 1) of a role, or 0 when the run has no such slot.
    int number(Role role) const;
    Slot& at(Role role);
    const Slot& at(Role role) const;
    Slot& slot(int number) { return slots[static_cast<std::size_t>(number - 1)]; }
    const Slot& slot(int number) const { return slots[static_cast<std::size_t>(number - 1)]; }
    int size() const { return static_cast<int>(slots.size()); }
};

// The table of a run, laid out on the screen and filled from the run values; sets the
// longitude's hemisphere in the choices (airborne).  An unset inbound track (aziin -999 or
// below) shows as -999.9, so that the completion asks for it.
SlotTable make_slot_table(Platform platform, const RunValues& v, ScreenChoices& choices);

// The nearest whole number, halves away from zero (held within what 64 bits hold).
std::int64_t nint64(float v);
// The same held within what 32 bits hold.
std::int32_t nint32(float v);
// The whole part, toward zero, held within what 32 bits hold.
std::int32_t whole(float v);

// Whether the slot shows six digits (the times and the date).
bool six_digit_slot(Role role);
// The text of a slot's box (20 characters, of which the screen draws 7): "(f7.2)" for reals;
// whole numbers rounded, as one blank and six digits for the times and the date, else
// "(i7)".
std::string box_text(const Slot& slot);
// A six-digit slot's text for a rounded value: "(1X,i6.6)" from 100000, '(1x,"0",i5.5)'
// from 10000, '(1x,"00",i4.4)' below (a negative value shows asterisks).
std::string six_digit_text(std::int64_t value);

// hhmmss in a slot back to hours, minutes and seconds, in single precision: hours the whole
// part of p / 10^4 (+ 10^-5), then minutes and seconds of the rest likewise.
ClockTime slot_time(float p);

// The run values the completion writes: the start values with every shown value taken from
// the table (times, centre, storm motion, legs, date, aircraft, ATCF number, IBST, grid,
// corrections); the antenna type, flight id, experiment, flight number and the settings the
// screen does not show stay as they are in `start`.
RunValues screen_values(Platform platform, const SlotTable& table, const ScreenChoices& choices,
                        const RunValues& start);

}  // namespace eyewall::param_editor
