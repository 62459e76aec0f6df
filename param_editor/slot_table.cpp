/*
 * Builds the parameter screen's slot table from the run values and reads it back. make_slot_table
 * converts stored values into screen units (hhmmss numbers, degrees and minutes, storm direction
 * and knots, the track opposite the inbound azimuth). It lays the slots in three columns, with
 * heights counted down from fixed tops. screen_values reverses each conversion into a copy of the
 * starting run values. Slots are found by role with a linear search, and at throws when the
 * platform's table lacks that role. The rounding helpers clamp before converting, so huge or NaN
 * values do not reach an out-of-range integer cast.
 */
#include "param_editor/slot_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "foundation/fortran_write.hpp"

namespace eyewall::param_editor {

namespace {

constexpr float kPi = 3.1415927f;
// Labels and box texts are blank-padded to this width.
constexpr std::size_t kLabelLength = 20;

// Rows: 30 pixels apart below the top reference 420; the correction column from its
// headings at 391 and 181.
constexpr int kTop = 420;
constexpr int kPitch = 30;
constexpr int kAftTop = 390;
constexpr int kForeTop = 180;

// A slot before layout; add_column adds the padded label and the position.
struct SlotSpec {
    Role role;
    const char* label;
    float value;
    std::int32_t type;
};

// 12:05:09 becomes 120509.
float hhmmss(const ClockTime& t) {
    return static_cast<float>(t.hh * 10000 + t.mm * 100 + t.ss);
}

// Whole degrees (toward zero) and rounded minutes of a value; both unset when the value is
// -999 or below.
void degrees_minutes(float value, float& degrees, float& minutes) {
    // Both parts keep the value's sign: 25.51 gives 25 and round(30.6) = 31, and -80.25 gives -80
    // and -15.
    if (value > -999.0f) {
        degrees = std::trunc(value);
        minutes = static_cast<float>(nint64((value - degrees) * 60.0f));
    } else {
        degrees = kUnsetValue;
        minutes = kUnsetValue;
    }
}

// The track of a leg seen from the aircraft: (azimuth + 180) modulo 360, the remainder
// taking the dividend's sign.
float opposite(float degrees) {
    // 270 gives 90 and 90 gives 270; -200 gives -20, because fmod keeps the dividend's sign.
    return std::fmod(degrees + 180.0f, 360.0f);
}

void airborne_leg_specs(const LegParams& l, ScreenChoices& choices, std::vector<SlotSpec>& specs) {
    float lat_deg = 0, lat_min = 0, lon_deg = 0, lon_min = 0;
    degrees_minutes(l.center_lat, lat_deg, lat_min);
    // The longitude is split by magnitude and its sign kept in choices, so -80.5 shows 80 degrees
    // 30 minutes with lon_sign -1; airborne_values multiplies the sign back.
    if (l.center_lon > -999.0f) {
        choices.lon_sign = l.center_lon < 0.0f ? -1.0f : 1.0f;
        degrees_minutes(std::abs(l.center_lon), lon_deg, lon_min);
    } else {
        choices.lon_sign = -1.0f;  // west
        // -999.9 is at or below -999, so both fields show unset.
        degrees_minutes(l.center_lon, lon_deg, lon_min);
    }
    // The direction toward which the storm moves, and its speed in knots.
    float dir = -999.0f, kts = -999.0f;
    // Only storm_u is tested for unset. With u = 0 and v = 5, atan2 gives 90 degrees, so the
    // direction is fmod(360, 360) = 0 (north) and the speed about 9.72 knots.
    if (l.storm_u > -999.0f) {
        kts = std::sqrt(l.storm_u * l.storm_u + l.storm_v * l.storm_v) * kKnotsPerMs;
        dir = std::fmod(90.0f - std::atan2(l.storm_v, l.storm_u) * 180.0f / kPi + 360.0f, 360.0f);
    }
    specs.push_back({Role::lat_deg, "Lat Deg", lat_deg, kWholeSlot});
    specs.push_back({Role::lat_min, "Lat Min", lat_min, kWholeSlot});
    specs.push_back({Role::lon_deg, "Lon Deg", lon_deg, kWholeSlot});
    specs.push_back({Role::lon_min, "Lon Min", lon_min, kWholeSlot});
    specs.push_back({Role::storm_dir, "Stm dir", dir, kRealSlot});
    specs.push_back({Role::storm_kts, "Stm kts", kts, kRealSlot});
}

std::vector<SlotSpec> leg_specs(Platform platform, const LegParams& l, ScreenChoices& choices) {
    // The five times come first on both platforms, in the Role order that six_digit_slot and
    // edit_slot test with role <= center_time.
    std::vector<SlotSpec> specs = {
        {Role::start_3d, "Start 3D", hhmmss(l.start_3d), kWholeSlot},
        {Role::end_3d, "End 3D", hhmmss(l.end_3d), kWholeSlot},
        {Role::inbound_start, "Start XS", hhmmss(l.inbound_start), kWholeSlot},
        {Role::outbound_end, "End XS", hhmmss(l.outbound_end), kWholeSlot},
        {Role::center_time, "Center  Time", hhmmss(l.center_time), kWholeSlot},
    };
    if (platform == Platform::airborne) {
        airborne_leg_specs(l, choices, specs);
    } else {
        specs.push_back({Role::storm_lat, "Storm Lat", l.center_lat, kRealSlot});
        specs.push_back({Role::storm_lon, "Storm Lon", l.center_lon, kRealSlot});
        specs.push_back({Role::storm_u, "Storm U", l.storm_u, kRealSlot});
        specs.push_back({Role::storm_v, "Storm V", l.storm_v, kRealSlot});
    }
    // An unset inbound azimuth stays unset as a track (not -99.9, which would pass).
    const float track_in = l.aziin > -999.0f ? opposite(l.aziin) : kUnsetValue;
    specs.push_back({Role::track_in, "Trk In", track_in, kRealSlot});
    specs.push_back({Role::track_out, "Trk Out", l.aziout, kRealSlot});
    return specs;
}

std::vector<SlotSpec> flight_specs(Platform platform, const RunValues& v) {
    const FlightParams& f = v.flight;
    const AnalysisParams& a = v.analysis;
    // On airborne runs the grid slots are shown only, because the radius edit refits dx, dy and
    // the centre.
    const std::int32_t grid = platform == Platform::airborne ? kShownReal : kRealSlot;
    return {
        {Role::date, "Date", static_cast<float>(f.year * 10000 + f.month * 100 + f.day),
         kWholeSlot},
        {Role::aircraft, "Aircraft", static_cast<float>(f.aircraft), kWholeSlot},
        {Role::antenna, "Antenna", static_cast<float>(f.antenna_type), kShownWhole},
        {Role::atcf, "ATCF #", static_cast<float>(f.atcf_number), kWholeSlot},
        {Role::ibst, "IBST", static_cast<float>(f.IBST), kWholeSlot},
        {Role::radius, "Radius", a.R, kRealSlot},
        {Role::dx, "dX", a.dx, grid},
        {Role::dy, "dY", a.dx, grid},
        {Role::dz, "dZ", a.dz, grid},
        {Role::prof_dz, "Prof dZ", a.profile_dz, grid},
        {Role::prof_dr, "Prof dR", a.profile_dr, grid},
        {Role::ctr_x, "Ctr X", a.R, grid},
        {Role::ctr_y, "Ctr Y", a.R, grid},
    };
}

constexpr const char* kCorrectionLabels[6] = {"  az cor", "    el cor", "  rdel cor",
                                              "   p cor", "   d cor",   "   r cor"};

// The six slots take consecutive roles from first, so the enum must list each side's six
// corrections in the order of the labels. Rows start one pitch below label_top: aft at yb 360 down
// to 210, fore at 150 down to 0.
void add_corrections(const BeamCorrections& c, Role first, int label_top, SlotTable& t) {
    const float values[6] = {c.AZMCOR, c.ELCOR, c.RDELCOR, c.PCOR, c.DCOR, c.RCOR};
    for (int k = 0; k < 6; ++k) {
        const int yb = label_top - kPitch * (k + 1);
        t.slots.push_back({static_cast<Role>(static_cast<int>(first) + k),
                           fortran::fixed_text(kCorrectionLabels[k], kLabelLength), values[k],
                           kRealSlot, 491, 590, yb});
    }
}

void add_column(const std::vector<SlotSpec>& specs, int label_x, int xl, SlotTable& t) {
    int k = 0;
    for (const SlotSpec& s : specs) {
        ++k;
        // Slot k (from 1) sits at yb = 420 - 30k, so the first at 390 and the fifth at 270.
        t.slots.push_back({s.role, fortran::fixed_text(s.label, kLabelLength), s.value, s.type,
                           label_x, xl, kTop - kPitch * k});
    }
}

}  // namespace

// A linear scan; the number is the index plus 1, so 0 can mean "none".
int SlotTable::number(Role role) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].role == role) return static_cast<int>(i) + 1;
    return 0;
}

Slot& SlotTable::at(Role role) {
    const int n = number(role);
    // Throwing here keeps a missing role from reaching slot(0), which would index slots[-1].
    if (n == 0) throw std::logic_error("the parameter screen has no slot of that kind");
    return slot(n);
}

const Slot& SlotTable::at(Role role) const {
    const int n = number(role);
    if (n == 0) throw std::logic_error("the parameter screen has no slot of that kind");
    return slot(n);
}

// The column order fixes the slot numbers: legs, then flight and grid, then aft and fore
// corrections. leg_count records where the leg column ends.
SlotTable make_slot_table(Platform platform, const RunValues& v, ScreenChoices& choices) {
    SlotTable t;
    const std::vector<SlotSpec> legs = leg_specs(platform, v.legs, choices);
    t.leg_count = static_cast<int>(legs.size());
    add_column(legs, 11, 145, t);
    add_column(flight_specs(platform, v), 261, 395, t);
    add_corrections(v.flight.aft, Role::aft_az, kAftTop, t);
    add_corrections(v.flight.fore, Role::fore_az, kForeTop, t);
    return t;
}

std::int64_t nint64(float v) {
    // The clamp to ±9e18 keeps the cast within int64. std::round sends halves away from zero: 2.5
    // gives 3 and -2.5 gives -3.
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 9.0e18f;
    return static_cast<std::int64_t>(std::round(std::clamp(v, -kLimit, kLimit)));
}

std::int32_t nint32(float v) {
    // The clamp is done in 64 bits before narrowing, so 3e9 gives INT32_MAX.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(nint64(v), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

std::int32_t whole(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kLow = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    // float(INT32_MAX) rounds up to 2^31, which the cast could not hold, so the clamp uses the
    // next float below it.
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    return static_cast<std::int32_t>(std::trunc(std::clamp(v, kLow, kHigh)));
}

bool six_digit_slot(Role role) {
    return role <= Role::center_time || role == Role::date;
}

std::string six_digit_text(std::int64_t value) {
    // Every branch gives seven characters: 30611 gives " 030611" and 5 gives " 000005".
    if (value >= 100000) return fortran::format("(1X,i6.6)", {value});
    if (value >= 10000) return fortran::format("(1x,\"0\",i5.5)", {value});
    return fortran::format("(1x,\"00\",i4.4)", {value});
}

std::string box_text(const Slot& slot) {
    std::string text;
    // The absolute value lets shown-only reals share the real format.
    if (std::abs(slot.type) == kRealSlot)
        text = fortran::format("(f7.2)", {slot.value});
    else if (six_digit_slot(slot.role))
        text = six_digit_text(nint64(slot.value));
    else
        text = fortran::format("(i7)", {nint64(slot.value)});
    return fortran::fixed_text(text, kLabelLength);
}

ClockTime slot_time(float p) {
    ClockTime t;
    // The 1e-5 lifts a quotient that float arithmetic leaves just under a whole number, so
    // truncation does not lose a unit. 123045 gives hh 12, a rest of 3045, mm 30 and ss 45.
    t.hh = whole(p * 0.0001f + 0.00001f);
    const float r = p - 10000.0f * static_cast<float>(t.hh);
    t.mm = whole(r / 100.0f + 0.00001f);
    t.ss = whole((r + 0.00001f) - 100.0f * static_cast<float>(t.mm));
    return t;
}

namespace {

void airborne_values(const SlotTable& t, const ScreenChoices& choices, LegParams& l) {
    // Degrees and minutes are truncated to whole numbers. The longitude uses the magnitude of its
    // degrees with the remembered sign, so 80 degrees, 30 minutes and lon_sign -1 give -80.5.
    l.center_lat = static_cast<float>(whole(t.at(Role::lat_deg).value)) +
                   static_cast<float>(whole(t.at(Role::lat_min).value)) / 60.0f;
    l.center_lon = (std::abs(static_cast<float>(whole(t.at(Role::lon_deg).value))) +
                    static_cast<float>(whole(t.at(Role::lon_min).value)) / 60.0f) *
                   choices.lon_sign;
    // Undoes airborne_leg_specs: knots back to m/s, and the compass bearing back to a math angle,
    // so direction 0 at 9.72 knots gives u 0 and v about 5.
    const float speed = t.at(Role::storm_kts).value / kKnotsPerMs;
    const float angle = (90.0f - t.at(Role::storm_dir).value) * kPi / 180.0f;
    l.storm_u = speed * std::cos(angle);
    l.storm_v = speed * std::sin(angle);
}

void date_values(float p, FlightParams& f) {
    // 30611 gives year whole(3.0611) = 3, a rest of 611, month 6 and day 11.
    f.year = whole(p * 0.0001f);
    const float rest = p - 10000.0f * static_cast<float>(f.year);
    f.month = whole(rest * 0.01f);
    f.day = whole(rest - 100.0f * static_cast<float>(f.month));
}

BeamCorrections corrections(const SlotTable& t, Role first) {
    const auto v = [&](int k) {
        return t.at(static_cast<Role>(static_cast<int>(first) + k)).value;
    };
    return {v(0), v(1), v(2), v(3), v(4), v(5)};
}

}  // namespace

RunValues screen_values(Platform platform, const SlotTable& t, const ScreenChoices& choices,
                        const RunValues& start) {
    // Copying start carries through every field the table does not hold.
    RunValues v = start;
    LegParams& l = v.legs;
    l.start_3d = slot_time(t.at(Role::start_3d).value);
    l.end_3d = slot_time(t.at(Role::end_3d).value);
    l.inbound_start = slot_time(t.at(Role::inbound_start).value);
    l.outbound_end = slot_time(t.at(Role::outbound_end).value);
    l.center_time = slot_time(t.at(Role::center_time).value);
    if (platform == Platform::airborne) {
        airborne_values(t, choices, l);
    } else {
        l.center_lat = t.at(Role::storm_lat).value;
        l.center_lon = t.at(Role::storm_lon).value;
        l.storm_u = t.at(Role::storm_u).value;
        l.storm_v = t.at(Role::storm_v).value;
    }
    // The track goes back through opposite, so a track of 90 gives aziin 270.
    l.aziin = opposite(t.at(Role::track_in).value);
    l.aziout = t.at(Role::track_out).value;

    FlightParams& f = v.flight;
    date_values(t.at(Role::date).value, f);
    f.aircraft = whole(t.at(Role::aircraft).value);
    f.atcf_number = whole(t.at(Role::atcf).value);
    f.IBST = whole(t.at(Role::ibst).value);
    f.aft = corrections(t, Role::aft_az);
    f.fore = corrections(t, Role::fore_az);

    AnalysisParams& a = v.analysis;
    a.R = t.at(Role::radius).value;
    a.dx = t.at(Role::dx).value;
    a.dz = t.at(Role::dz).value;
    a.profile_dz = t.at(Role::prof_dz).value;
    a.profile_dr = t.at(Role::prof_dr).value;
    return v;
}

}  // namespace eyewall::param_editor
