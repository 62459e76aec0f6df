// The parameter screen without a window: the slot table of each platform (order, labels,
// kinds, box positions), the start values and their box texts, the boxes' hit test, and the
// completion's way back from the slots to the run values.
#include "param_editor/slot_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "param_editor/completion.hpp"
#include "param_editor/editor_window.hpp"
#include "param_editor/parameter_screen.hpp"
#include "param_editor/tests/editor_fixtures.hpp"

namespace eyewall::param_editor {
namespace {

// The fixture flight's run values.
RunValues fixture_values() {
    return {fixtures::fixture_flight(), fixtures::fixture_legs(), fixtures::fixture_analysis()};
}

SlotTable table_of(Platform p, const RunValues& v = fixture_values()) {
    ScreenChoices choices;
    return make_slot_table(p, v, choices);
}

// Drops trailing spaces only, so the leading spaces of labels such as "  az cor" stay; a string of
// spaces alone gives npos + 1 = 0 and so an empty string.
std::string trimmed(const std::string& s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// One slot as the table should hold it: the label without its trailing spaces, the kind, and the
// box's left x and bottom y.
struct Expected {
    const char* label;
    std::int32_t type;
    int xl;
    int yb;
};

// Slots are numbered from 1, so slot n is checked against expected[n - 1]; the ASSERT on the count
// stops the test before a short list could be indexed past its end.
void expect_layout(const SlotTable& t, const std::vector<Expected>& expected) {
    ASSERT_EQ(t.size(), static_cast<int>(expected.size()));
    for (int n = 1; n <= t.size(); ++n) {
        const Slot& s = t.slot(n);
        const Expected& e = expected[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(s.label.size(), 20u) << n;
        EXPECT_EQ(trimmed(s.label), e.label) << n;
        EXPECT_EQ(s.type, e.type) << n;
        EXPECT_EQ(s.xl, e.xl) << n;
        EXPECT_EQ(s.yb, e.yb) << n;
    }
}

// Column 2 and 3, the same on both platforms but for the grid's kind.
std::vector<Expected> flight_and_corrections(std::int32_t grid) {
    // Column 2 has 13 boxes at x 395, from y 390 down in steps of 30 to 30; the antenna box has
    // kind -2 and the grid rows take the platform's kind.
    std::vector<Expected> e = {
        {"Date", 2, 395, 390},       {"Aircraft", 2, 395, 360},  {"Antenna", -2, 395, 330},
        {"ATCF #", 2, 395, 300},     {"IBST", 2, 395, 270},      {"Radius", 1, 395, 240},
        {"dX", grid, 395, 210},      {"dY", grid, 395, 180},     {"dZ", grid, 395, 150},
        {"Prof dZ", grid, 395, 120}, {"Prof dR", grid, 395, 90}, {"Ctr X", grid, 395, 60},
        {"Ctr Y", grid, 395, 30},
    };
    // Column 3 holds the six correction labels twice at x 590: first for y 360 to 210, then for y
    // 150 to 0; (360 - yb) / 30 maps y 300 to index 2, "  rdel cor", and the second group ends
    // with the last slot of the table.
    const char* labels[] = {"  az cor", "    el cor", "  rdel cor",
                            "   p cor", "   d cor",   "   r cor"};
    for (int yb : {360, 330, 300, 270, 240, 210})
        e.push_back({labels[(360 - yb) / 30], 1, 590, yb});
    for (int yb : {150, 120, 90, 60, 30, 0}) e.push_back({labels[(150 - yb) / 30], 1, 590, yb});
    return e;
}

// Airborne has 13 slots in column 1, then the 25 of columns 2 and 3, for 38 in all; the grid rows
// take kind -1.
TEST(SlotTable, AirborneHas38SlotsInTheirPlaces) {
    std::vector<Expected> e = {
        {"Start 3D", 2, 145, 390}, {"End 3D", 2, 145, 360},       {"Start XS", 2, 145, 330},
        {"End XS", 2, 145, 300},   {"Center  Time", 2, 145, 270}, {"Lat Deg", 2, 145, 240},
        {"Lat Min", 2, 145, 210},  {"Lon Deg", 2, 145, 180},      {"Lon Min", 2, 145, 150},
        {"Stm dir", 1, 145, 120},  {"Stm kts", 1, 145, 90},       {"Trk In", 1, 145, 60},
        {"Trk Out", 1, 145, 30},
    };
    const auto rest = flight_and_corrections(-1);
    e.insert(e.end(), rest.begin(), rest.end());
    const SlotTable t = table_of(Platform::airborne);
    expect_layout(t, e);
    // Column 1 holds the 13 leg slots, so the date, the first slot of column 2, is number 14; a
    // role the platform lacks, such as storm U on airborne, has number 0.
    EXPECT_EQ(t.leg_count, 13);
    EXPECT_EQ(t.number(Role::date), 14);
    EXPECT_EQ(t.number(Role::aircraft), 15);
    EXPECT_EQ(t.number(Role::fore_r), 38);
    EXPECT_EQ(t.number(Role::storm_u), 0);
    // Labels of column 1 at x 11, column 2 at 261, column 3 at 491.
    EXPECT_EQ(t.slot(1).label_x, 11);
    EXPECT_EQ(t.slot(14).label_x, 261);
    EXPECT_EQ(t.slot(27).label_x, 491);
}

// Ground has 11 slots in column 1, so the date is slot 12 and the table has 36; the grid rows take
// kind 1.
TEST(SlotTable, GroundHas36SlotsWithEditableGrid) {
    std::vector<Expected> e = {
        {"Start 3D", 2, 145, 390},  {"End 3D", 2, 145, 360},       {"Start XS", 2, 145, 330},
        {"End XS", 2, 145, 300},    {"Center  Time", 2, 145, 270}, {"Storm Lat", 1, 145, 240},
        {"Storm Lon", 1, 145, 210}, {"Storm U", 1, 145, 180},      {"Storm V", 1, 145, 150},
        {"Trk In", 1, 145, 120},    {"Trk Out", 1, 145, 90},
    };
    const auto rest = flight_and_corrections(1);
    e.insert(e.end(), rest.begin(), rest.end());
    const SlotTable t = table_of(Platform::ground);
    expect_layout(t, e);
    EXPECT_EQ(t.number(Role::date), 12);
    // On ground the centre and the storm motion are held as they stand: latitude 20.5 and
    // longitude -65.25 in degrees, U -3.5 m/s, with no split into degrees and minutes and no
    // conversion to direction and knots.
    EXPECT_EQ(t.slot(6).value, 20.5f);
    EXPECT_EQ(t.slot(7).value, -65.25f);
    EXPECT_EQ(t.slot(8).value, -3.5f);
}

// A box shows 7 characters, right-aligned and padded to 20: kind 2 as a whole number, with times
// and the date filled to six digits by zeros (030611); kind 1 with two decimals.
TEST(SlotTable, StartValuesAndTheirBoxTexts) {
    const SlotTable t = table_of(Platform::airborne);
    const auto text = [&](Role r) { return trimmed(box_text(t.at(r))); };
    EXPECT_EQ(text(Role::start_3d), " 173100");
    EXPECT_EQ(text(Role::center_time), " 175732");
    EXPECT_EQ(text(Role::lat_deg), "     20");
    EXPECT_EQ(text(Role::lat_min), "     30");
    EXPECT_EQ(text(Role::lon_deg), "     65");
    EXPECT_EQ(text(Role::lon_min), "     15");
    // Storm motion toward the north-west: u -3.5, v 4.25 m/s.
    EXPECT_NEAR(t.at(Role::storm_dir).value, 320.5275f, 1e-3f);
    EXPECT_NEAR(t.at(Role::storm_kts).value, 5.50568f * 1.9438f, 1e-3f);
    // The track is the inbound azimuth turned by 180 degrees: 240 - 180 = 60.
    EXPECT_EQ(text(Role::track_in), "  60.00");  // aziin 240 seen from the aircraft
    EXPECT_EQ(text(Role::date), " 030611");
    EXPECT_EQ(text(Role::antenna), "      2");
    EXPECT_EQ(text(Role::radius), "  73.50");
    EXPECT_EQ(text(Role::ctr_y), "  73.50");
    EXPECT_EQ(text(Role::prof_dz), "   0.15");
    EXPECT_EQ(text(Role::fore_r), "   2.00");
    EXPECT_EQ(box_text(t.at(Role::date)).size(), 20u);
}

// Whole numbers round half away from zero (2.5 gives 3, -2.5 gives -3, 49.7 gives 50); a value
// that needs more than its field, such as 1000000 or 12345.60 (8 characters), shows as asterisks.
TEST(SlotTable, BoxTextsOfEdgeValues) {
    struct Case {
        Role role;
        std::int32_t type;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {Role::start_3d, 2, 174533.0f, " 174533"}, {Role::date, 2, 30611.0f, " 030611"},
        {Role::date, 2, 1234.0f, " 001234"},       {Role::end_3d, 2, 999999.4f, " 999999"},
        {Role::end_3d, 2, 1000000.0f, " ******"},  {Role::start_3d, 2, -999.9f, " 00****"},
        {Role::lat_deg, 2, -999.9f, "  -1000"},    {Role::storm_dir, 1, -999.0f, "-999.00"},
        {Role::track_in, 1, -999.9f, "-999.90"},   {Role::aircraft, 2, 49.7f, "     50"},
        {Role::atcf, 2, 2.5f, "      3"},          {Role::atcf, 2, -2.5f, "     -3"},
        {Role::aft_az, 1, 0.006f, "   0.01"},      {Role::radius, 1, 12345.6f, "*******"},
        {Role::ibst, -2, 1.0e12f, "*******"},
    };
    for (const Case& c : cases) {
        // Aggregate order is role, label, value, kind; the label plays no part in the box text.
        Slot s{c.role, "x", c.value, c.type};
        EXPECT_EQ(trimmed(box_text(s)), c.text) << c.value;
    }
}

// Split of the centre into degrees and minutes, and of the storm motion into direction and speed,
// when the values are unset or near a whole degree.
TEST(SlotTable, CentreAndTrackEdges) {
    RunValues v = fixture_values();
    v.legs.center_lat = 15.9999f;
    v.legs.center_lon = -999.9f;
    v.legs.aziin = -999.9f;
    v.legs.storm_u = -999.9f;
    ScreenChoices choices;
    choices.lon_sign = 1.0f;
    SlotTable t = make_slot_table(Platform::airborne, v, choices);
    // 0.9999 × 60 = 59.994 minutes come out as 60 and are not carried into the degrees.
    EXPECT_EQ(t.at(Role::lat_deg).value, 15.0f);
    EXPECT_EQ(t.at(Role::lat_min).value, 60.0f);
    // An unset longitude is copied unchanged into both of its slots, and the sign choice is set to
    // west even though the choices started east.
    EXPECT_EQ(t.at(Role::lon_deg).value, -999.9f);
    EXPECT_EQ(t.at(Role::lon_min).value, -999.9f);
    EXPECT_EQ(choices.lon_sign, -1.0f);  // unset longitude: west
    EXPECT_EQ(t.at(Role::storm_dir).value, -999.0f);
    EXPECT_EQ(t.at(Role::storm_kts).value, -999.0f);
    // An unset inbound azimuth shows unset (as -99.9 it would pass as a track).
    EXPECT_EQ(t.at(Role::track_in).value, -999.9f);
    // Longitude degrees come before the track in the table, so they are the first unset slot
    // reported.
    EXPECT_EQ(first_unset_slot(t), t.number(Role::lon_deg));

    // A southern latitude shows negative degrees and minutes; an eastern longitude is kept.
    v.legs.center_lat = -20.5f;
    v.legs.center_lon = 80.25f;
    t = make_slot_table(Platform::airborne, v, choices);
    EXPECT_EQ(t.at(Role::lat_deg).value, -20.0f);
    EXPECT_EQ(t.at(Role::lat_min).value, -30.0f);
    EXPECT_EQ(t.at(Role::lon_deg).value, 80.0f);
    EXPECT_EQ(t.at(Role::lon_min).value, 15.0f);
    EXPECT_EQ(choices.lon_sign, 1.0f);
}

// The box runs from x 145 to 245 and y 390 to 410, edges included; outside, left adds 1, right 2,
// below 4 and above 8, so a corner point adds two codes, e.g. left and below give 5.
TEST(InBox, EdgesAreInsideAndOutsideCodesAdd) {
    struct Case {
        int x, y, code;
    };
    for (const Case& c :
         {Case{145, 390, 0}, Case{245, 410, 0}, Case{195, 400, 0}, Case{144, 400, 1},
          Case{246, 400, 2}, Case{195, 389, 4}, Case{195, 411, 8}, Case{100, 300, 5},
          Case{300, 500, 10}, Case{100, 500, 9}, Case{300, 300, 6}})
        EXPECT_EQ(in_box(c.x, c.y, 145, 390, 100, 20), c.code) << c.x << "," << c.y;
}

// A table made of the run values and read back at once must return the same values, and each field
// changed on the screen must come back through the completion's rules.
TEST(ScreenValues, TheSlotsGoBackToRunValues) {
    const RunValues start = fixture_values();
    ScreenChoices choices;
    SlotTable t = make_slot_table(Platform::airborne, start, choices);
    // Unchanged, the values come back as they were read.
    RunValues v = screen_values(Platform::airborne, t, choices, start);
    EXPECT_EQ(v.legs.start_3d, start.legs.start_3d);
    EXPECT_EQ(v.legs.center_time, start.legs.center_time);
    EXPECT_FLOAT_EQ(v.legs.center_lat, 20.5f);
    EXPECT_FLOAT_EQ(v.legs.center_lon, -65.25f);
    EXPECT_NEAR(v.legs.storm_u, -3.5f, 1e-5f);
    EXPECT_NEAR(v.legs.storm_v, 4.25f, 1e-5f);
    EXPECT_FLOAT_EQ(v.legs.aziin, 240.0f);
    EXPECT_EQ(v.flight, start.flight);
    EXPECT_EQ(v.analysis, start.analysis);

    struct Case {
        float lat_deg, lat_min, lon_deg, lon_min, sign;
        float lat, lon;
    };
    // Degrees and minutes are cut to whole numbers, then latitude is degrees + minutes / 60 with
    // their own signs (-15 and 30 give -14.5); longitude adds the magnitudes and takes its sign
    // from the choice (-80 and 30 with sign 1 give 80.5; 80.2 and 15.7 with sign -1 give -80.25).
    for (const Case& c :
         {Case{-15, -30, -80, 30, -1, -15.5f, -80.5f}, Case{-15, 30, -80, 30, 1, -14.5f, 80.5f},
          Case{25.9f, 30.9f, 80.2f, 15.7f, -1, 25.5f, -80.25f}}) {
        t.at(Role::lat_deg).value = c.lat_deg;
        t.at(Role::lat_min).value = c.lat_min;
        t.at(Role::lon_deg).value = c.lon_deg;
        t.at(Role::lon_min).value = c.lon_min;
        choices.lon_sign = c.sign;
        v = screen_values(Platform::airborne, t, choices, start);
        EXPECT_FLOAT_EQ(v.legs.center_lat, c.lat) << c.lat_deg << " " << c.lat_min;
        EXPECT_FLOAT_EQ(v.legs.center_lon, c.lon) << c.lon_deg << " " << c.lon_min;
    }

    // Storm motion toward 90 (east) and toward 0 (north) at 10 knots.
    t.at(Role::storm_kts).value = 10.0f;
    t.at(Role::storm_dir).value = 90.0f;
    v = screen_values(Platform::airborne, t, choices, start);
    EXPECT_NEAR(v.legs.storm_u, 5.1446f, 1e-4f);
    EXPECT_NEAR(v.legs.storm_v, 0.0f, 1e-5f);
    t.at(Role::storm_dir).value = 0.0f;
    v = screen_values(Platform::airborne, t, choices, start);
    EXPECT_NEAR(v.legs.storm_u, 0.0f, 1e-5f);
    EXPECT_NEAR(v.legs.storm_v, 5.1446f, 1e-4f);

    // Legs: the inbound azimuth is the track + 180, modulo 360 with the dividend's sign.
    for (auto [track, aziin] : {std::pair{90.0f, 270.0f}, {200.0f, 20.0f}, {-270.0f, -90.0f}}) {
        t.at(Role::track_in).value = track;
        EXPECT_FLOAT_EQ(screen_values(Platform::airborne, t, choices, start).legs.aziin, aziin);
    }

    // Times and the date.
    t.at(Role::start_3d).value = 174533.0f;
    // Date 30611 is read as yymmdd: year 3, month 6, day 11.
    t.at(Role::date).value = 30611.0f;
    t.at(Role::aircraft).value = 49.7f;  // shown 50, written 49
    v = screen_values(Platform::airborne, t, choices, start);
    EXPECT_EQ(v.legs.start_3d, (ClockTime{17, 45, 33}));
    EXPECT_EQ(v.flight.year, 3);
    EXPECT_EQ(v.flight.month, 6);
    EXPECT_EQ(v.flight.day, 11);
    EXPECT_EQ(v.flight.aircraft, 49);
}

// Each hhmmss value, up to 235959, is exact in a float, so slot_time must split it back into the
// same hours, minutes and seconds; minutes in steps of 7 and seconds in steps of 11 sample the
// range.
TEST(ScreenValues, TimesComeBackWhole) {
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; m += 7)
            for (int s = 0; s < 60; s += 11) {
                const ClockTime c = slot_time(static_cast<float>(h * 10000 + m * 100 + s));
                ASSERT_EQ(c, (ClockTime{h, m, s}));
            }
}

// Ground grid slots other than the spacing, here dY and both centre slots, must leave the analysis
// values as they were read, while the storm latitude and U go straight into the legs and V keeps
// its start value.
TEST(ScreenValues, GroundGridSlotsBesidesTheSpacingLeaveNoTrace) {
    const RunValues start = fixture_values();
    ScreenChoices choices;
    SlotTable t = make_slot_table(Platform::ground, start, choices);
    t.at(Role::dy).value = 9.0f;
    t.at(Role::ctr_x).value = 9.0f;
    t.at(Role::ctr_y).value = 9.0f;
    t.at(Role::storm_lat).value = 21.25f;
    t.at(Role::storm_u).value = 2.0f;
    const RunValues v = screen_values(Platform::ground, t, choices, start);
    EXPECT_EQ(v.analysis, start.analysis);
    EXPECT_EQ(v.legs.center_lat, 21.25f);
    EXPECT_EQ(v.legs.storm_u, 2.0f);
    EXPECT_EQ(v.legs.storm_v, 4.25f);
}

// A slot is unset at -999 or below: -998.9 is set and -5000 is unset; with two unset slots the
// lower number, storm direction before fore az, is reported.
TEST(Completion, UnsetMeansMinus999OrBelowAndTheFirstIsReported) {
    SlotTable t = table_of(Platform::airborne);
    EXPECT_EQ(first_unset_slot(t), 0);
    t.at(Role::storm_dir).value = -998.9f;
    EXPECT_EQ(first_unset_slot(t), 0);
    t.at(Role::storm_dir).value = -999.0f;
    t.at(Role::fore_az).value = -5000.0f;
    EXPECT_EQ(first_unset_slot(t), t.number(Role::storm_dir));
    t.at(Role::storm_dir).value = 0.0f;
    EXPECT_EQ(first_unset_slot(t), t.number(Role::fore_az));
}

TEST(Completion, TheScriptOfTheTwoChoices) {
    struct Case {
        std::int32_t angle, storm;
        const char* line;
    };
    // Angle choice 1 adds "_anglecheck" and storm type 1 adds "_ts" to "runa".
    for (const Case& c : {Case{1, 1, "run command \"runa_anglecheck_ts\" to process data"},
                          Case{1, 2, "run command \"runa_anglecheck\" to process data"},
                          Case{0, 1, "run command \"runa_ts\" to process data"},
                          Case{0, 2, "run command \"runa\" to process data"}}) {
        ScreenChoices choices;
        choices.angle_choice = c.angle;
        choices.storm_type = c.storm;
        EXPECT_EQ(run_command_line(choices), c.line);
    }
    // Default choices pick neither suffix, as angle 0 with storm type 2 does.
    EXPECT_EQ(run_command_line(ScreenChoices{}), "run command \"runa\" to process data");
}

// A number with no name in the chosen list, such as 7, -1 or 3 in the three-antenna build, is
// shown as its number.
TEST(AntennaNames, EachBuildNamesItsOwnAndShowsOthersByNumber) {
    EXPECT_EQ(antenna_name(kFourAntennas, kFourAntennas.start_names, 3), "KRU");
    EXPECT_EQ(antenna_name(kFourAntennas, kFourAntennas.chosen_names, 1), "FRENCH");
    EXPECT_EQ(antenna_name(kFourAntennas, kFourAntennas.start_names, 7), "7");
    EXPECT_EQ(antenna_name(kFourAntennas, kFourAntennas.start_names, -1), "-1");
    EXPECT_EQ(antenna_name(kThreeAntennas, kThreeAntennas.cycle_names, 1), "FRENCH");
    EXPECT_EQ(antenna_name(kThreeAntennas, kThreeAntennas.start_names, 3), "3");
    // The cycles: four steps, or three, come back.
    for (const AntennaRules* r : {&kFourAntennas, &kThreeAntennas}) {
        std::int32_t type = kAntennaFrench;
        for (int n = 0; n < r->types; ++n) type = r->next[static_cast<std::size_t>(type)];
        EXPECT_EQ(type, kAntennaFrench);
    }
    EXPECT_EQ(storm_type_text(1), "Tropical Storm");
    EXPECT_EQ(storm_type_text(2), "Hurricane     ");
    EXPECT_EQ(angle_text(0), "Use Angle Corrs ");
    EXPECT_EQ(angle_text(1), "Calc Angle corrs");
}

}  // namespace
}  // namespace eyewall::param_editor
