// The viewer's window under a virtual X server: the real widget tree driven by XTest
// clicks and key strokes, its state checked after each; a screenshot of the drawing area
// after "show".  Skips with a message where Xvfb is missing.
// GoogleTest (and what includes it) before Xlib, whose macro None would clash with it.
// clang-format off
#include <gtest/gtest.h>
#include "test_support/program_table.hpp"
// clang-format on

#include "grid_viewer/motif/viewer_window.hpp"

#include <Xm/FileSB.h>
#include <Xm/TextF.h>

#include <filesystem>

#include "grid_viewer/motif/tests/screenshot.hpp"
#include "grid_viewer/motif/tests/viewer_fixture.hpp"

namespace eyewall::grid_viewer {
namespace {

class ViewerWindowX : public ViewerFixture {};

TEST_F(ViewerWindowX, StartsWithTheDrawingAreaAtTheScreensResolution) {
    // 9 x 7 inches at the resolution the server reports (about 100 dots per inch).
    const auto pixels = [&](int orientation, int thousandths) {
        return static_cast<unsigned>(
            XmConvertUnits(v_->drawing_a, orientation, Xm1000TH_INCHES, thousandths, XmPIXELS));
    };
    EXPECT_EQ(v_->width, pixels(XmHORIZONTAL, 9000));
    EXPECT_EQ(v_->height, pixels(XmVERTICAL, 7000));
    EXPECT_NEAR(v_->width, 900, 9);
    EXPECT_NEAR(v_->height, 700, 7);
    EXPECT_EQ(flic_.width, static_cast<int>(v_->width));
    EXPECT_GT(flic_.pic_ht, 500);
    EXPECT_LE(flic_.pic_wid, flic_.pic_ht);
    const std::string out = out_.str();
    EXPECT_NE(out.find(" cannot open timi24 font \n Trouble loading font. Will use default."),
              std::string::npos);
    EXPECT_NE(out.find("XtNumber(colors) is 16 \n"), std::string::npos);
    EXPECT_NE(out.find("I got here "), std::string::npos);
    for (std::size_t i = 1; i < 16; ++i) EXPECT_NE(v_->col_pix[i], v_->col_pix[i - 1]) << i;
}

// The level arrows in XY with 10 levels of 0.5 km: up from the top wraps to the bottom.
TEST_F(ViewerWindowX, LevelArrowsWrapRound) {
    flic_.level = 9;
    click(v_->pb_up);
    EXPECT_EQ(flic_.level, 0);
    EXPECT_EQ(label_of(v_->lev_label), "0.5 km ");
    click(v_->pb_down);
    EXPECT_EQ(flic_.level, 9);
    EXPECT_EQ(label_of(v_->lev_label), "5.0 km ");
}

TEST_F(ViewerWindowX, RadioBoxesSetOrientationAndQuantity) {
    click(v_->orientation_toggles[2]);  // YZ
    EXPECT_EQ(flic_.orientation, kYZ);
    click(v_->orientation_toggles[5]);  // ARB
    EXPECT_EQ(flic_.orientation, kARB);
    click(v_->quantity_toggles[4]);  // Vert Wind
    EXPECT_EQ(flic_.var_type, kVerticalWind);
    click(v_->quantity_toggles[2]);  // Tan. Wind
    EXPECT_EQ(flic_.var_type, kTangentialWind);
    EXPECT_EQ(flic_.level, 0);
}

TEST_F(ViewerWindowX, CenterDialogStoresTheShiftAndTheButtonSwitches) {
    choose("Correct", v_->correct_menu, "Center");
    ASSERT_NE(v_->last_dialog, nullptr);
    const std::vector<Widget> fields = dialog_fields();
    ASSERT_EQ(fields.size(), 2u);
    const float rad_max = flic_.rad_max;
    type_into(fields[0], "2.5");
    EXPECT_EQ(flic_.cen_shift[0], 2.5f);
    EXPECT_EQ(flic_.shift_center, 0);
    EXPECT_EQ(flic_.rad_max, rad_max);
    type_into(fields[1], "x");  // does not parse: unchanged
    EXPECT_EQ(flic_.cen_shift[1], 0.0f);
    ASSERT_NE(v_->shift_label, nullptr);
    EXPECT_EQ(label_of(v_->shift_label), "Not Shifted");
    click(v_->shift_label);
    EXPECT_EQ(flic_.shift_center, 1);
    EXPECT_EQ(label_of(v_->shift_label), "Center Shifted");
    EXPECT_NE(flic_.rad_max, rad_max);
    click(v_->shift_label);
    EXPECT_EQ(flic_.shift_center, 0);
    EXPECT_EQ(flic_.rad_max, rad_max);
}

TEST_F(ViewerWindowX, ScaleAndCorrectDialogsReachTheirMembers) {
    choose("Correct", v_->correct_menu, "Ring Frac");
    std::vector<Widget> fields = dialog_fields();
    ASSERT_EQ(fields.size(), 1u);
    type_into(fields[0], "0.5");
    EXPECT_EQ(flic_.arc_min_frac, 0.5f);
    close_dialog();

    click(v_->quantity_toggles[6]);  // V
    choose("Scale", v_->scale_menu, "Values");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 2u);
    type_into(fields[1], "44");
    EXPECT_EQ(flic_.var_scale[kVComponent][1], 44.0f);
    close_dialog();

    choose("Scale", v_->scale_menu, "Geometry");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 8u);
    type_into(fields[0], "3");
    type_into(fields[7], "75");
    EXPECT_EQ(flic_.iw[0], 3);
    EXPECT_EQ(flic_.rad_max, 75.0f);
    close_dialog();

    choose("Scale", v_->scale_menu, "Arrows");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 3u);
    type_into(fields[1], "80");
    type_into(fields[2], "3");
    EXPECT_EQ(flic_.arrow_shaft_length, 80);
    EXPECT_EQ(flic_.arrow_interval, 3);
    close_dialog();

    choose("Correct", v_->correct_menu, "Motion");
    fields = dialog_fields();
    ASSERT_EQ(fields.size(), 2u);
    type_into(fields[0], "-4.5");
    EXPECT_EQ(flic_.storm_uv[0], -4.5f);
    click(v_->motion_label);
    EXPECT_EQ(flic_.remove_motion, 1);
    close_dialog();
    EXPECT_EQ(v_->motion_label, nullptr);  // the switch forgets its closed dialog
}

// In ARB a drag sets the slice's end points; in XY the pointer does nothing.
TEST_F(ViewerWindowX, PointerDrawsTheArbitrarySlice) {
    click(v_->show);  // the painting sets the cell sizes the pointer needs
    const float x_end = flic_.x_end;
    const int bottom = flic_.height - flic_.pic_bottom;
    drag(flic_.pic_left + 2, bottom - 2, flic_.pic_left + 3 * flic_.nzx, bottom - 2 * flic_.nzy);
    EXPECT_EQ(flic_.x_end, x_end);  // XY: nothing

    click(v_->orientation_toggles[5]);
    click(v_->show);
    flic_.nzx = flic_.nzy = 40;  // as a painting of ARB leaves them for the pointer
    drag(flic_.pic_left + 40, bottom - 80, flic_.pic_left + 160, bottom - 40);
    EXPECT_EQ(flic_.x_beg, 1.0f);
    EXPECT_EQ(flic_.y_beg, 2.0f);
    EXPECT_EQ(flic_.x_end, 4.0f);
    EXPECT_EQ(flic_.y_end, 1.0f);
    EXPECT_NE(out_.str().find(" Beginning point i 1, j 2 \n"), std::string::npos);
    EXPECT_NE(out_.str().find(" end point: i 4, j 1 \n"), std::string::npos);
    // A press outside the grid keeps the start.
    drag(flic_.pic_left + 600, bottom - 40, flic_.pic_left + 80, bottom - 40);
    EXPECT_EQ(flic_.x_beg, 1.0f);
    EXPECT_EQ(flic_.x_end, 2.0f);
}

// "show" draws the colour scale, frame and caption into the pixmap and the window.
TEST_F(ViewerWindowX, ShowDrawsTheColourScaleAndCaption) {
    click(v_->show);
    XImage* shot = XGetImage(v_->display, XtWindow(v_->drawing_a), 0, 0, v_->width, v_->height,
                             AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    const int x = flic_.pic_left + flic_.pic_wid + 10 + 6;
    for (int i = 0; i < 16; ++i) {
        const int y = flic_.height - (flic_.pic_bottom + (i + 1) * 22) + 11;
        EXPECT_EQ(XGetPixel(shot, x, y), v_->col_pix[static_cast<std::size_t>(i)]) << "box " << i;
    }
    const FontMetrics font = v_->metrics();
    const int line1 =
        flic_.height - (flic_.pic_bottom + flic_.pic_ht + font.ascent + 2 * font.descent);
    int inked = 0;
    for (int yy = line1 - font.ascent; yy <= line1; ++yy)
        for (int xx = flic_.pic_left; xx < flic_.pic_left + 300; ++xx)
            inked += XGetPixel(shot, xx, yy) != v_->col_pix[15] ? 1 : 0;
    EXPECT_GT(inked, 50);

    // Saved for people to look at.
    const std::filesystem::path png =
        screenshots::save_screenshot(v_->display, shot, "grid_viewer_show.png");
    XDestroyImage(shot);
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(ViewerWindowX, DialogFileThatIsTextKeepsThePreviousGrid) {
    test_support::write_text(dir_ / "notes.txt", "not a grid file\n");
    choose("Stuff", v_->stuff_menu, "file");
    ASSERT_NE(v_->file_sb, nullptr);
    Widget text = XmFileSelectionBoxGetChild(v_->file_sb, XmDIALOG_TEXT);
    XmTextFieldSetString(text, const_cast<char*>((dir_ / "notes.txt").c_str()));
    click(XmFileSelectionBoxGetChild(v_->file_sb, XmDIALOG_OK_BUTTON));
    EXPECT_NE(out_.str().find("error reading file."), std::string::npos);
    EXPECT_NE(err_.str().find("notes.txt"), std::string::npos);
    EXPECT_EQ(flic_.idim, 6);
    EXPECT_EQ(flic_.head.KEYWORD, "WIND");
    EXPECT_TRUE(XtIsManaged(v_->file_sb));  // the dialog stays up
}

TEST_F(ViewerWindowX, QuitEndsTheLoop) {
    choose("Stuff", v_->stuff_menu, "quit");
    EXPECT_TRUE(v_->quit_requested);
    EXPECT_TRUE(XtAppGetExitFlag(v_->app));
}

}  // namespace
}  // namespace eyewall::grid_viewer
