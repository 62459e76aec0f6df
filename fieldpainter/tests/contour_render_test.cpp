// Contour levels on a real page, as Ghostscript draws them: the panel's variable and
// procedure sections, the box translated and clipped as the panel drawing does it, the
// levels, and a swatch of the level's colour in the page's corner to compare with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/contour_tracer.hpp"
#include "fieldpainter/procedure_section.hpp"
#include "fieldpainter/tests/section_fixtures.hpp"
#include "fieldpainter/variable_section.hpp"
#include "test_support/ghostscript.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

using namespace testing;
using test_support::Raster;

// A point of the window, km.
struct Km {
    float x, y;
};

struct Rendered {
    Raster raster;
    std::vector<std::array<int, 2>> probes;  // the pixels of the probed points
    std::array<int, 3> swatch;               // the level's colour
    std::string ps;
};

constexpr int kLevelIndex = 2;

// One panel of template 1 over -50 .. 50 km at 1 km, the field f(x, y) in km contoured at
// the given levels; the probes are turned into pixels by the page itself.
Rendered render(const std::function<float(float, float)>& f, char fill,
                const std::vector<float>& levels, const std::vector<Km>& probes) {
    PlotState st = laid_out({.temp = 1, .plot_type = 2});
    st.flag.fill_flag = fill;
    st.field.cur_field = 3;
    for (int j = 1; j <= st.conti.npts_y; ++j)
        for (int i = 1; i <= st.conti.npts_x; ++i)
            st.data(i, j, 3) = f(static_cast<float>(i - 51), static_cast<float>(j - 51)) +
                               static_cast<float>(st.contint.cont_offset);
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    DiagnosticFile fort200("fort.200"), debug("debug.out");
    SectionOutput to{ps, out, fort200, debug};
    writepsvar(st, 1, ps);
    writepssub(st, VolumeId{}, to);
    ps.fixed("xpos1 ypos1 translate");
    ps.fixed("gsave ClipIt shift_horiz shift_vert translate");
    if (fill == 'N') ps.plain("8/Helvetica font");
    ContourOutput traced{ps, out};
    for (std::size_t k = 0; k < levels.size(); ++k) {
        st.contr.clevel = levels[k];
        contour(st, kLevelIndex + static_cast<int>(k), traced);
    }
    for (const Km& p : probes)
        ps.fixed(std::to_string(p.x) + " xkm " + std::to_string(p.y) +
                 " ykm transform exch round cvi =only ( ) print round cvi =");
    ps.fixed("shift_horiz neg shift_vert neg translate grestore xpos1 neg ypos1 neg translate");
    ps.fixed(std::to_string(kLevelIndex) +
             " o 5 5 moveto 20 0 rlineto 0 20 rlineto -20 0 rlineto closepath fill showpage");
    test_support::write_text("page.ps", ps.text());
    test_support::GhostscriptRun run;
    Rendered r{test_support::render_page("page.ps", 72, "letter", &run), {}, {}, ps.text()};
    EXPECT_EQ(run.err, "");
    std::istringstream in(run.out);
    for (std::size_t k = 0; k < probes.size(); ++k) {
        std::array<int, 2> px{};
        in >> px[0] >> px[1];
        r.probes.push_back(px);
    }
    EXPECT_TRUE(in) << "the probes' pixels: " << run.out;
    r.swatch = r.raster.pixel(15, 792 - 15);
    return r;
}

constexpr std::array<int, 3> kWhite{255, 255, 255};

float pits(float x, float y) {
    float v = 40;
    for (const Km c : {Km{-20, -20}, Km{20, 0}, Km{-10, 25}})
        v -= 40.0f * std::exp(-((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / 36.0f);
    return v;  // 20 at 5 km from each pit's centre
}

float peak(float x, float y) {
    return 40.0f * std::exp(-(x * x + y * y) / 100.0f);  // 20 at 8.3 km
}

class ContourRender : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test_support::ghostscript()) GTEST_SKIP() << test_support::ghostscript_skip_message();
    }
    test_support::ScratchDir dir;

    // The pixel of probe k, offset by (dx, dy) pixels.
    static std::array<int, 3> at(const Rendered& r, std::size_t k, int dx = 0, int dy = 0) {
        return r.raster.pixel(r.probes.at(k)[0] + dx, r.probes.at(k)[1] + dy);
    }
};

TEST_F(ContourRender, HolesInAPlainAboveTheLevelAreLeftUnfilled) {
    const Rendered r = render(
        pits, 'Y', {20},
        {{-20, -20}, {20, 0}, {-10, 25}, {0, -30}, {30, 30}, {-45, 45}, {45, -45}, {-20, -13}});
    ASSERT_NE(r.swatch, kWhite);
    for (std::size_t k : {0u, 1u, 2u}) EXPECT_EQ(at(r, k), kWhite) << "inside pit " << k;
    for (std::size_t k : {3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(at(r, k), r.swatch) << "probe " << k;
}

TEST_F(ContourRender, AFieldAboveTheLevelEverywhereFillsTheWholeBox) {
    const Rendered r = render([](float, float) { return 40.0f; }, 'Y', {20},
                              {{0, 0}, {-49, -49}, {49, 49}, {-49, 49}, {49, -49}, {60, 0}});
    ASSERT_NE(r.swatch, kWhite);
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(at(r, k), r.swatch) << "probe " << k;
    EXPECT_EQ(at(r, 5), kWhite) << "outside the box";
}

TEST_F(ContourRender, APeakIsFilledInsideItsLineOnly) {
    const Rendered r = render(peak, 'Y', {20}, {{0, 0}, {6, -4}, {12, 0}, {30, 30}, {-40, 0}});
    ASSERT_NE(r.swatch, kWhite);
    EXPECT_EQ(at(r, 0), r.swatch);
    EXPECT_EQ(at(r, 1), r.swatch);
    for (std::size_t k : {2u, 3u, 4u}) EXPECT_EQ(at(r, k), kWhite) << "probe " << k;
}

TEST_F(ContourRender, LineModeDrawsNoGridOutline) {
    // The box's edges: pixels on and next to them stay white in line mode; in fill mode the
    // same pixels inside the box take the level's colour (the check can see the outline).
    const std::vector<Km> edges = {{-50, 0}, {50, 0}, {0, -50}, {0, 50}};
    for (const auto& field : std::vector<std::function<float(float, float)>>{
             pits, [](float, float) { return 40.0f; }, peak}) {
        const Rendered lines = render(field, 'N', {20}, edges);
        for (std::size_t k = 0; k < edges.size(); ++k)
            for (int d = -2; d <= 2; ++d)
                for (int along = -20; along <= 20; ++along) {
                    const bool vertical = k < 2;
                    EXPECT_EQ(at(lines, k, vertical ? d : along, vertical ? along : d), kWhite)
                        << "edge " << k;
                }
    }
    const Rendered filled = render(pits, 'Y', {20}, edges);
    EXPECT_EQ(at(filled, 0, 2, 0), filled.swatch);
    EXPECT_EQ(at(filled, 3, 0, 2), filled.swatch);
}

TEST_F(ContourRender, LinesAndLabelsOfManyLevelsAreCleanPostScript) {
    // Levels through pits, a peak and the zero level in line mode (dashes, widths, labels),
    // and the same levels filled, on one page each.
    const auto field = [](float x, float y) { return pits(x, y) + peak(x - 5, y + 10) - 10; };
    const std::vector<float> levels = {-5, 0, 5, 10, 15, 20, 25, 30, 35, 40};
    for (const char fill : {'N', 'Y'}) {
        const Rendered r = render(field, fill, levels, {});
        EXPECT_NE(r.ps.find(fill == 'N' ? "text2" : " o fill"), std::string::npos);
        const auto run = test_support::check_page("page.ps");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
}  // namespace eyewall::fieldpainter
