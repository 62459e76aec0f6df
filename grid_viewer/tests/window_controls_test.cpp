// The level arrows, radio boxes, picture frame, command line, dialogs and pointer.
#include "grid_viewer/window_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "grid_viewer/dialogs.hpp"
#include "grid_viewer/furniture.hpp"
#include "grid_viewer/pointer_tracker.hpp"

namespace eyewall::grid_viewer {
namespace {

chitra ten_levels() {
    chitra flic;
    flic.idim = flic.head.IMAX = 6;
    flic.jdim = flic.head.JMAX = 4;
    flic.kdim = flic.head.KMAX = 10;
    flic.head.SX = 2.0f;
    flic.head.SY = 1.5f;
    flic.head.SZ = 0.5f;
    flic.head.ZZ = 0.5f;  // the first level 0.5 km up
    return flic;
}

TEST(LevelArrows, WrapRoundEachSlicesBound) {
    struct Step {
        std::int32_t orientation, from;
        bool up;
        std::int32_t to;
        const char* label;
    };
    const Step steps[] = {
        {kXY, 9, true, 0, "0.5 km "},
        {kXY, 0, false, 9, "5.0 km "},
        {kXY, 4, true, 5, "3.0 km "},
        {kXY, 12, false, 0, "0.5 km "},
        // The row's y and the column's x from the origin (here the lower-left corner).
        {kXZ, 3, true, 0, "0.0 km "},
        {kXZ, 0, false, 3, "4.5 km "},
        {kYZ, 5, true, 0, "0.0 km "},
        {kYZ, 0, false, 5, "10.0 km "},
        {kAZZ, 60, true, 0, "0.0 km "},
        {kAZZ, 0, false, 60, "60.0 km "},
        {kAZZ, 11, true, 12, "12.0 km "},
        // Sections without levels: unchanged, the label shows the radius range.
        {kRZ, 7, true, 7, "r 0.0-60.0 km "},
        {kARB, 7, false, 7, "r 0.0-60.0 km "},
    };
    for (const Step& s : steps) {
        chitra flic = ten_levels();
        flic.rad_min = 0.0f;
        flic.rad_max = 60.0f;
        flic.orientation = s.orientation;
        flic.level = s.from;
        if (s.up)
            incr_level(flic);
        else
            decr_level(flic);
        EXPECT_EQ(flic.level, s.to) << s.orientation << " from " << s.from;
        EXPECT_EQ(level_label(flic), s.label) << s.orientation << " from " << s.from;
    }
    chitra empty;
    decr_level(empty);
    EXPECT_EQ(empty.level, 0);
}

// The XY label gives the level's height as the caption does, ZZ + level SZ, also where the
// first level does not lie one spacing up.
TEST(LevelArrows, HorizontalLabelIsTheLevelsHeight) {
    chitra flic = ten_levels();
    for (const float zz : {0.0f, 0.5f, 1.0f, 2.25f}) {
        flic.head.ZZ = zz;
        for (std::int32_t level : {0, 3, 9}) {
            flic.level = level;
            const std::string caption = slice_caption(flic);  // "XY Slice at Z = 1.0 km\n"
            const std::string value = caption.substr(caption.find("= ") + 2);
            EXPECT_EQ(level_label(flic), value.substr(0, value.size() - 1) + " ") << zz;
        }
    }
    flic.head.ZZ = 1.0f;
    flic.level = 0;
    EXPECT_EQ(level_label(flic), "1.0 km ");
}

TEST(RadioBoxes, TheNewToggleWins) {
    // Switching XZ off, then YZ on: the off report gives XY, the on report YZ.
    EXPECT_EQ(orientation_from_toggles(false, {false, false, true, false, false, false}, kXZ), kXY);
    EXPECT_EQ(orientation_from_toggles(true, {false, false, true, false, false, false}, kXY), kYZ);
    EXPECT_EQ(orientation_from_toggles(true, {false, false, false, false, false, true}, kXY), kARB);
    // Quantities in the box's order: Reflectivity, Wind speed, Tan., Radial, Vert, U, V.
    EXPECT_EQ(quantity_from_toggles(true, {false, false, false, false, true, false, false}, 1),
              kVerticalWind);
    EXPECT_EQ(quantity_from_toggles(true, {false, false, true, false, false, false, false}, 1),
              kTangentialWind);
    // Wind speed is tested first.
    EXPECT_EQ(quantity_from_toggles(true, {true, true, false, false, false, false, false}, 1),
              kWindSpeed);
    EXPECT_EQ(quantity_from_toggles(false, {false, false, false, false, false, false, true}, 7),
              kReflectivity);
}

TEST(PictureFrame, MarginsAndSquarePicture) {
    // 900 x 700 pixels, lines of 15 pixels, margins 64 and 128 pixels wide.
    const PictureFrame f = picture_frame(900, 700, 15, 64, 128);
    EXPECT_EQ(f.pic_left, 64);
    EXPECT_EQ(f.pic_ht, 610);
    EXPECT_EQ(f.pic_bottom, 45);
    EXPECT_EQ(f.pic_wid, 610);  // 708 wide, cut to the height
    EXPECT_EQ(picture_frame(500, 700, 15, 64, 128).pic_wid, 308);
}

TEST(CommandLine, GridFileAmongToolkitOptions) {
    using Args = std::vector<std::string>;
    struct Case {
        Args args;
        std::optional<std::string> file;
    };
    for (const Case& c :
         {Case{{}, std::nullopt}, Case{{"wind.w"}, "wind.w"},
          Case{{"-geometry", "1000x900", "wind.w"}, "wind.w"},
          Case{{"-display", ":3", "-iconic", "-xrm", "*font: fixed", "a.w", "b.w"}, "a.w"},
          Case{{"-geom", "10x10", "x.w"}, "x.w"},  // a unique abbreviation
          Case{{"-bg", "white"}, std::nullopt},
          Case{{"-b", "x.w"}, "-b"},  // ambiguous: not an option, so the file
          Case{{std::string(300, 'n')}, std::string(300, 'n')}}) {
        EXPECT_EQ(grid_file_argument(c.args), c.file);
    }
}

// ---------------------------------------------------------------- dialogs

TEST(Dialogs, FieldsBindTheirMembers) {
    chitra flic;
    flic.var_type = kVComponent;
    DialogSpec values = dialog_spec(DialogKind::values, flic);
    EXPECT_EQ(values.shell_name, "Scaling");
    EXPECT_EQ(values.title, "V component \n");
    ASSERT_EQ(values.fields.size(), 2u);
    EXPECT_EQ(field_text(values.fields[0]), "-30.0");
    // The rows stay bound to the V scale after the quantity changes.
    flic.var_type = kUComponent;
    EXPECT_TRUE(store_field(values.fields[1], "44.5"));
    EXPECT_EQ(flic.var_scale[kVComponent][1], 44.5f);
    EXPECT_EQ(flic.var_scale[kUComponent][1], 30.0f);

    DialogSpec center = dialog_spec(DialogKind::center, flic);
    EXPECT_EQ(center.title, "Not Shifted\n");
    EXPECT_EQ(center.fields[0].label, "X shift (km):");
    EXPECT_EQ(field_text(center.fields[0]), "0.0");
    EXPECT_TRUE(store_field(center.fields[0], "2.5"));
    EXPECT_EQ(flic.cen_shift[0], 2.5f);
    EXPECT_EQ(flic.shift_center, 0);  // the switch is the button's alone

    DialogSpec ring = dialog_spec(DialogKind::ring_fraction, flic);
    EXPECT_EQ(ring.fields[0].label_name, "Fraction");
    EXPECT_EQ(field_text(ring.fields[0]), "0.33");
    EXPECT_FALSE(ring.enter_moves_focus);
    EXPECT_TRUE(store_field(ring.fields[0], "1.7"));  // no range check
    EXPECT_EQ(flic.arc_min_frac, 1.7f);

    DialogSpec arrows = dialog_spec(DialogKind::arrows, flic);
    EXPECT_EQ(field_text(arrows.fields[1]), "50");
    EXPECT_FALSE(store_field(arrows.fields[1], "long"));
    EXPECT_EQ(flic.arrow_shaft_length, 50);
    EXPECT_TRUE(store_field(arrows.fields[2], "-3"));
    EXPECT_EQ(flic.arrow_interval, -3);

    DialogSpec geometry = dialog_spec(DialogKind::geometry, flic);
    ASSERT_EQ(geometry.fields.size(), 8u);
    for (const DialogField& f : geometry.fields) EXPECT_EQ(field_text(f), "");
    EXPECT_FALSE(store_field(geometry.fields[2], ""));
    EXPECT_TRUE(store_field(geometry.fields[2], "7"));
    EXPECT_EQ(flic.jw[0], 7);
    EXPECT_TRUE(store_field(geometry.fields[7], "80"));
    EXPECT_EQ(flic.rad_max, 80.0f);

    DialogSpec motion = dialog_spec(DialogKind::motion, flic);
    EXPECT_TRUE(store_field(motion.fields[1], "-4.5 m/s"));
    EXPECT_EQ(flic.storm_uv[1], -4.5f);
}

TEST(Dialogs, SwitchesToggleAndRecomputeTheRanges) {
    chitra flic = ten_levels();
    flic.head.XZ = 6.0f;
    flic.head.YZ = 3.0f;
    flic.cen_shift = {6.0f, 3.0f};  // the shifted centre is the grid's lower-left corner
    std::ostringstream out;
    sc_switch(flic, out);
    EXPECT_EQ(flic.shift_center, 1);
    EXPECT_EQ(center_label(flic), "Center Shifted\n");
    EXPECT_FLOAT_EQ(flic.az_max, static_cast<float>(std::acos(-1.0) / 2));
    sc_switch(flic, out);
    EXPECT_EQ(flic.shift_center, 0);
    EXPECT_FLOAT_EQ(flic.az_max, static_cast<float>(2 * std::acos(-1.0)));
    mr_switch(flic);
    EXPECT_EQ(motion_label(flic), "Motion Removed\n");
    mr_switch(flic);
    EXPECT_EQ(motion_label(flic), "Not Removed\n");
}

// ---------------------------------------------------------------- pointer

TEST(Pointer, ArbLineEndsFromPressAndRelease) {
    chitra flic = ten_levels();
    flic.orientation = kARB;
    flic.height = 700;
    flic.pic_left = 50;
    flic.pic_bottom = 60;
    flic.nzx = flic.nzy = 10;
    flic.x_beg = 0.5f;
    PointerTracker p;
    std::ostringstream out;
    // A press outside the grid starts the band but keeps the old start.
    PointerSteps s = p.press(500, 100, flic, out);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_TRUE(p.drawing());
    EXPECT_EQ(flic.x_beg, 0.5f);
    EXPECT_EQ(p.motion(60, 600, flic).size(), 2u);
    s = p.release(80, 620, flic, out);  // i 3, j 2
    EXPECT_EQ(out.str(), " end point: i 3, j 2 \n");
    EXPECT_EQ(flic.x_end, 3.0f);
    EXPECT_EQ(flic.y_end, 2.0f);
    EXPECT_FALSE(p.drawing());
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(std::get<Line>(s[3]).x1, 500);

    out.str("");
    (void)p.press(75, 615, flic, out);  // 2.5 rounds to 2
    EXPECT_EQ(out.str(), " Beginning point i 2, j 2 \n");
    EXPECT_EQ(flic.x_beg, 2.5f);
    EXPECT_EQ(flic.y_beg, 2.5f);

    // In every other orientation the pointer does nothing.
    chitra xy = ten_levels();
    xy.nzx = xy.nzy = 10;
    PointerTracker q;
    EXPECT_TRUE(q.press(75, 615, xy, out).empty());
    EXPECT_TRUE(q.release(75, 615, xy, out).empty());
    EXPECT_EQ(xy.x_beg, 0.0f);
}

}  // namespace
}  // namespace eyewall::grid_viewer
