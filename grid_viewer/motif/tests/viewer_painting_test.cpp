// "show", "Overlay" and the "draw" action under a virtual X server, on a wind file of the
// sample flight's truth vortex read as from the command line: the painted cells against
// the colour bands of the slice's values, the radius of maximum wind in the RZ section,
// overlays that survive an exposure.  Screenshots go to <build>/screenshots.
// GoogleTest (and what includes it) before Xlib, whose macro None would clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include <algorithm>
#include <filesystem>
#include <functional>

#include "grid_viewer/motif/tests/screenshot.hpp"
#include "grid_viewer/motif/tests/viewer_fixture.hpp"
#include "grid_viewer/slice_painter.hpp"
#include "grid_viewer/wind_overlay.hpp"
#include "grid_viewer/window_controls.hpp"

namespace eyewall::grid_viewer {
namespace {

// 41 x 41 points of 2 km, 6 levels of 0.5 km from 0.5 km, the storm centre on point
// (20, 20).
hdr vortex_header() {
    hdr h = fixtures::make_header("WIND", 41, 41, 6);
    h.XZ = h.YZ = 40.0f;
    return h;
}

class ViewerPaintingX : public ViewerFixture {
  protected:
    std::vector<std::uint8_t> grid_file() override {
        const hdr h = vortex_header();
        return fixtures::wind_file(h, fixtures::truth_vortex_words(h));
    }

    // The band a window pixel shows, or -1 for a pixel of no band colour.
    int band_of_pixel(unsigned long pixel) const {
        const auto at = std::find(v_->col_pix.begin(), v_->col_pix.end(), pixel);
        return at == v_->col_pix.end() ? -1 : static_cast<int>(at - v_->col_pix.begin());
    }
    // The lower-left pixel of cell (p, q), which holds the value of point (p, q) itself.
    unsigned long corner_pixel(XImage* image, int p, int q) const {
        return XGetPixel(image, flic_.pic_left + p * flic_.nzx,
                         flic_.height - (flic_.pic_bottom + q * flic_.nzy));
    }
    int expected_band(float value) const {
        const auto& [zmin, zmax] = flic_.var_scale[static_cast<std::size_t>(flic_.var_type)];
        return band_of(value, zmin, band_scale(zmin, zmax));
    }
    void save(XImage* image, const std::string& name) {
        EXPECT_TRUE(std::filesystem::exists(screenshots::save_screenshot(v_->display, image, name)));
    }
};

// Wind speed at level 3: each cell's corner pixel is col_pix of its point's band, and the
// radius of maximum wind is coloured apart from the eye.
TEST_F(ViewerPaintingX, ShowPaintsWindSpeedBandsIntoTheCells) {
    click(v_->quantity_toggles[1]);  // Wind speed
    for (int n = 0; n < 3; ++n) click(v_->pb_up);
    ASSERT_EQ(flic_.level, 3);
    EXPECT_EQ(label_of(v_->lev_label), "2.0 km ");
    click(v_->show);
    ASSERT_EQ(flic_.var_type, kWindSpeed);
    const Image shot = window_image();
    ASSERT_NE(shot, nullptr);
    const SliceValues values = slice_values(flic_);
    int checked = 0;
    // Away from the frame and its ticks (the outer ring of cells).
    for (int q = 1; q + 2 < flic_.jdim; ++q) {
        for (int p = 1; p + 2 < flic_.idim; ++p) {
            const int band = expected_band(values.at(p, q));
            ASSERT_GE(band, 0);
            ASSERT_EQ(corner_pixel(shot.get(), p, q), v_->col_pix[static_cast<std::size_t>(band)])
                << p << ", " << q << ": " << values.at(p, q) << " m/s";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 38 * 38);
    // The eye (point 20, 20) and the radius of maximum wind, 20 km (10 points) east of it.
    const int eye = band_of_pixel(corner_pixel(shot.get(), 20, 20));
    const int wall = band_of_pixel(corner_pixel(shot.get(), 30, 20));
    EXPECT_LE(eye, 1);
    EXPECT_GE(wall, 8);
    save(shot.get(), "grid_viewer_wind_speed.png");
}

// The RZ section of tangential wind (storm motion removed) peaks at the truth's radius of
// maximum wind, within a bin, and that column carries the row's highest colour.
TEST_F(ViewerPaintingX, RadiusHeightTangentialWindPeaksAtTheRadiusOfMaximumWind) {
    flic_.remove_motion = 1;
    flic_.storm_uv = {3.0f, 2.0f};  // the truth's motion
    click(v_->orientation_toggles[3]);  // RZ
    click(v_->quantity_toggles[2]);     // Tan. Wind
    click(v_->show);
    ASSERT_EQ(flic_.orientation, kRZ);
    ASSERT_EQ(flic_.var_type, kTangentialWind);
    const SliceValues values = slice_values(flic_);
    const float bin_km = (flic_.rad_max - flic_.rad_min) / 199.0f;
    const int rmax_bin = static_cast<int>((fixtures::truth_vortex_rmax() - flic_.rad_min) / bin_km);
    const Image shot = window_image();
    for (int k = 0; k + 1 < flic_.kdim; ++k) {
        int peak = 0;
        for (int c = 0; c < 200; ++c)
            if (values.at(c, k) > values.at(peak, k)) peak = c;
        EXPECT_NEAR(peak, rmax_bin, 1) << "level " << k;
        const int row = k + kcorn(flic_.head);
        const int peak_band = band_of_pixel(corner_pixel(shot.get(), peak, row));
        EXPECT_EQ(peak_band, expected_band(values.at(peak, k)));
        // White is also the colour of cells without a value (the sparse bins near the
        // centre): the peak is well below it.
        ASSERT_LT(peak_band, 15);
        for (int c = 5; c < 195; ++c) {
            const int band = band_of_pixel(corner_pixel(shot.get(), c, row));
            if (band != kZeroColor) {
                EXPECT_LE(band, peak_band) << c;
            }
        }
    }
    save(shot.get(), "grid_viewer_rz_tangential.png");
}

// The overlay's arrows go to the pixmap too: an exposure redraws them.
TEST_F(ViewerPaintingX, OverlaySurvivesAnExposure) {
    click(v_->show);
    const Image painted = window_image();
    click(v_->overlay);
    const Image overlaid = window_image();
    int changed = 0;
    for (int y = 0; y < overlaid->height; ++y)
        for (int x = 0; x < overlaid->width; ++x)
            if (XGetPixel(painted.get(), x, y) != XGetPixel(overlaid.get(), x, y)) ++changed;
    EXPECT_GT(changed, 2000);  // 441 arrows in white over the coloured cells
    XClearArea(v_->display, XtWindow(v_->drawing_a), 0, 0, 0, 0, True);
    settle();
    const Image exposed = window_image();
    const Image pixmap = pixmap_image();
    int differ = 0;
    for (int y = 0; y < exposed->height; ++y)
        for (int x = 0; x < exposed->width; ++x) {
            if (XGetPixel(exposed.get(), x, y) != XGetPixel(overlaid.get(), x, y)) ++differ;
            if (XGetPixel(pixmap.get(), x, y) != XGetPixel(overlaid.get(), x, y)) ++differ;
        }
    EXPECT_EQ(differ, 0);
    save(exposed.get(), "grid_viewer_overlay.png");
}

// Every orientation painted and overlaid (the vertical ones across the storm's centre).
TEST_F(ViewerPaintingX, EverySliceWithItsOverlay) {
    const char* names[] = {"xy", "xz", "yz", "rz", "azz", "arb"};
    click(v_->quantity_toggles[2]);  // Tan. Wind
    for (int o = 0; o < 6; ++o) {
        click(v_->orientation_toggles[static_cast<std::size_t>(o)]);
        ASSERT_EQ(flic_.orientation, o + 1);
        flic_.level = 20;  // row, column or ring radius (km) through the storm (XY: the top)
        if (o == 5) {
            flic_.x_beg = 0.0f;
            flic_.y_beg = 20.0f;
            flic_.x_end = 40.0f;
            flic_.y_end = 20.0f;
        }
        PaintLevel(*v_);  // as "show" and "Overlay" do (their buttons are clicked above)
        WindOverlay(*v_);
        settle(1);
        const Image shot = window_image();
        int coloured = 0;
        for (int y = flic_.height - flic_.pic_bottom - flic_.pic_ht; y < flic_.height - flic_.pic_bottom; ++y)
            for (int x = flic_.pic_left; x < flic_.pic_left + flic_.pic_wid; ++x)
                coloured += band_of_pixel(XGetPixel(shot.get(), x, y)) > 2 ? 1 : 0;
        EXPECT_GT(coloured, 10000) << names[o];
        save(shot.get(), std::string("grid_viewer_") + names[o] + "_overlay.png");
    }
    EXPECT_GT(flic_.w_exag, 0.0f);
}

// A level left over from AZ-Z is clamped into the grid when XZ is shown; label and caption
// show the clamped level.
TEST_F(ViewerPaintingX, LevelBeyondTheGridIsClamped) {
    click(v_->orientation_toggles[1]);  // XZ
    flic_.level = 60;
    click(v_->show);
    EXPECT_EQ(flic_.level, 40);
    EXPECT_EQ(label_of(v_->lev_label), "40.0 km ");  // row 40 lies 40 km north of the origin
}

// The XY overlay's reference (arrows and "50.0 m/s") is drawn in black on the white margin
// above the colour scale, as the other slices draw theirs, so it shows after a painting.
TEST_F(ViewerPaintingX, HorizontalReferenceShowsAfterAPainting) {
    click(v_->show);
    const Image painted = window_image();
    click(v_->overlay);
    const Image overlaid = window_image();
    ASSERT_EQ(flic_.orientation, kXY);
    const ReferencePoint r = reference_point(flic_);
    const unsigned long black = BlackPixelOfScreen(XtScreen(v_->drawing_a));
    const unsigned long white = WhitePixelOfScreen(XtScreen(v_->drawing_a));
    // Right of the picture and above the colour scale's unit: the reference alone.
    const int bottom =
        std::min(static_cast<int>(r.y) + 6, flic_.height - (flic_.pic_bottom + 16 * 22) - 30);
    int drawn = 0;
    for (int y = std::max(static_cast<int>(r.y) - 60, 0); y < bottom; ++y)
        for (int x = r.x - 8; x < std::min(r.x + 120, overlaid->width); ++x) {
            ASSERT_EQ(XGetPixel(painted.get(), x, y), white) << x << ", " << y;
            drawn += XGetPixel(overlaid.get(), x, y) == black ? 1 : 0;
        }
    EXPECT_GT(drawn, 100);  // two 50-pixel shafts, their heads and the speed
    save(overlaid.get(), "grid_viewer_xy_reference.png");
}

// A negative shaft width draws thin lines (the server refuses a negative width).
TEST_F(ViewerPaintingX, NegativeShaftWidthDrawsThinArrows) {
    flic_.arrow_shaft_width = -3;
    click(v_->show);
    click(v_->overlay);
    XSync(v_->display, False);
    EXPECT_NE(window_image(), nullptr);
}

// Nothing loaded: "show" and "Overlay" neither paint nor draw.
TEST_F(ViewerPaintingX, NothingLoadedNothingDrawn) {
    flic_.loaded = false;
    const Image before = pixmap_image();
    click(v_->show);
    click(v_->overlay);
    const Image after = pixmap_image();
    int differ = 0;
    for (int y = 0; y < after->height; ++y)
        for (int x = 0; x < after->width; ++x)
            differ += XGetPixel(before.get(), x, y) != XGetPixel(after.get(), x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

// The "draw" action, which the viewer binds to no event: "down" records the pointer,
// another argument draws a line from there in the window and the pixmap.
TEST_F(ViewerPaintingX, DrawActionDrawsLinesInWindowAndPixmap) {
    click(v_->clear);  // white, and the black pen
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = v_->display;
    event.xbutton.window = XtWindow(v_->drawing_a);
    event.xbutton.x = 100;
    event.xbutton.y = 120;
    String down[] = {const_cast<char*>("down")};
    XtCallActionProc(v_->drawing_a, "draw", &event, down, 1);
    event.xbutton.x = 300;
    String to[] = {const_cast<char*>("to")};
    XtCallActionProc(v_->drawing_a, "draw", &event, to, 1);
    event.xbutton.y = 220;
    XtCallActionProc(v_->drawing_a, "draw", &event, to, 1);  // on from (300, 120)
    XSync(v_->display, False);
    const unsigned long black = BlackPixelOfScreen(XtScreen(v_->drawing_a));
    const unsigned long white = WhitePixelOfScreen(XtScreen(v_->drawing_a));
    const Image pixmap = pixmap_image();
    const Image window = window_image();
    for (XImage* image : {pixmap.get(), window.get()}) {
        EXPECT_EQ(XGetPixel(image, 200, 120), black);
        EXPECT_EQ(XGetPixel(image, 300, 170), black);
        EXPECT_EQ(XGetPixel(image, 200, 170), white);
        EXPECT_EQ(XGetPixel(image, 90, 120), white);
    }
}

// With any other number of arguments the action raises the toolkit's error, which ends the
// program.
TEST_F(ViewerPaintingX, DrawActionWithoutItsArgumentEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    XEvent event{};
    event.xbutton.type = ButtonPress;
    EXPECT_EXIT(XtCallActionProc(v_->drawing_a, "draw", &event, nullptr, 0),
                ::testing::ExitedWithCode(1), "Wrong number of args!");
}

// A storm of reflectivity for repainting: 41 x 41 points of 2 km and 4 levels, 40 dBZ
// everywhere at level 0 and outside the eye (within 10 km of the centre, point (20, 20))
// above it, 0 dBZ (below the scale's minimum: not drawn) in the eye.
class ViewerRepaintX : public ViewerPaintingX {
  protected:
    std::vector<std::uint8_t> grid_file() override {
        hdr h = fixtures::make_header("WIND", 41, 41, 4);
        h.XZ = h.YZ = 40.0f;
        return fixtures::wind_file(h, [](std::int32_t i, std::int32_t j, std::int32_t k) {
            const bool eye = k > 0 && (i - 20) * (i - 20) + (j - 20) * (j - 20) <= 25;
            return fixtures::Words{-32000, -32000, -32000, static_cast<std::int16_t>(eye ? 0 : 400),
                                   32767};
        });
    }
};

// "show" over an earlier painting gives exactly a fresh painting (the picture whitened by
// switching the orientation away and back): neither the lower level's echo in the eye nor
// a larger file's picture beyond a smaller file's frame stays.
TEST_F(ViewerRepaintX, EachShowStartsFromAWhitePicture) {
    // A CMP file of 12 x 5 points of 40 dBZ (code 144): a frame far lower than the storm's.
    hdr small = fixtures::make_header("CMP ", 12, 5, 1);
    fixtures::write_file(dir_ / "small.cmp",
                         fixtures::packed_file(small, std::vector<std::vector<std::uint8_t>>(
                                                          5, std::vector<std::uint8_t>(12, 144))));
    struct Case {
        const char* name;
        std::function<void()> between;
    };
    const Case cases[] = {
        {"next_level", [&] { click(v_->pb_up); }},
        {"smaller_file",
         [&] {
             std::ostringstream quiet;
             ASSERT_EQ(load_grid_file((dir_ / "small.cmp").string(), flic_, LoadFrom::dialog, quiet,
                                      quiet),
                       LoadResult::loaded);
         }},
    };
    for (const Case& c : cases) {
        std::ostringstream quiet;
        ASSERT_EQ(load_grid_file((dir_ / "wind.w").string(), flic_, LoadFrom::dialog, quiet, quiet),
                  LoadResult::loaded);
        flic_.level = 0;
        click(v_->show);
        c.between();
        click(v_->show);
        const Image over = window_image();
        click(v_->orientation_toggles[1]);  // XZ and back to XY: the picture whitened
        click(v_->orientation_toggles[0]);
        ASSERT_EQ(flic_.orientation, kXY) << c.name;
        click(v_->show);
        const Image fresh = window_image();
        int differ = 0;
        for (int y = 0; y < fresh->height; ++y)
            for (int x = 0; x < fresh->width; ++x)
                differ += XGetPixel(over.get(), x, y) != XGetPixel(fresh.get(), x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << c.name;
        save(over.get(), std::string("grid_viewer_repainted_") + c.name + ".png");
    }
}

}  // namespace
}  // namespace eyewall::grid_viewer
