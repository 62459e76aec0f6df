// The legs map's page, drawn without a window from series the tests fly: its sections in
// order, the buoys, the time marks, a track that leaves the box and comes back, the barbs,
// the two builds' listings and the inputs it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "stormfix/legs_map.hpp"
#include "stormfix/tests/legs_map_fixture.hpp"

namespace eyewall::stormfix {
namespace {

namespace fs = std::filesystem;
using legs_map::ConePoint;
using legs_map::testing::Segment;
using testing::flown;
using testing::Indices;
using testing::map_request;
using testing::sections_of;
using testing::Stretch;

constexpr float k1225 = 12 * 3600 + 25 * 60;

// A pass eastward through the centre at 130 m/s, 12:25:00 to 12:40:00 (901 samples from
// 60 km west of the centre); the centre is passed at sample 463.
SampleSeries eastward_pass() {
    return flown(k1225, -60.0f, 0.0f, {Stretch{900, 90.0f, 0.13f, 10.0f, 25.0f}});
}
const Indices kPassIndices{463, 150, 750, 1, 901};

// A working directory with the map's inputs, no display, and the map's output captured.
struct MapRun {
    explicit MapRun(const std::vector<std::string>& buoys = testing::kTwoBuoys,
                    std::string input = "")
        : io(std::move(input)) {
        testing::write_map_inputs(buoys);
    }
    test_support::ScratchDir dir;
    test_support::ScopedEnvironment no_display{"DISPLAY", std::nullopt};
    test_support::CapturedIo io;

    // Draws the map; its page's lines.
    std::vector<std::string> draw(const LegsMapRequest& r, LegsMapSettings s = {}) {
        pen_plot::PenPlot pen(io.io);
        draw_legs_map(pen, r, s);
        return page();
    }
    std::vector<std::string> page() const {
        return test_support::lines_of(test_support::read_text(dir / "legs_diagram.ps"));
    }
};

const std::vector<std::string> kSections = {" Labels and scale begin",
                                            " Labels and dcale end",
                                            " Map begin",
                                            " Map end",
                                            " Grid begin",
                                            " Grid end",
                                            "Buoys begin",
                                            " Buoys end",
                                            "Flight track start",
                                            "Flight track end",
                                            "Wind barbs start",
                                            "Wind barbs end",
                                            "Individual points start",
                                            "Willoughby-Chelmow Center"};

TEST(LegsMapPage, SectionsInOrderAndTheFittedCentreOnlyWhenFitted) {
    for (const bool fitted : {true, false}) {
        SCOPED_TRACE(fitted ? "fitted" : "fit failed");
        MapRun run;
        const SampleSeries s = eastward_pass();
        const testing::PageSections p = sections_of(run.draw(map_request(s, kPassIndices, fitted)));
        std::vector<std::string> expected = kSections;
        if (!fitted) expected.pop_back();
        EXPECT_EQ(p.order, expected);
        if (!fitted) continue;
        // The star: four strokes of 0.1 inch each way about the fitted centre's place.
        const ConePoint c = testing::map_transform().page(20.05f, -60.05f);
        const auto star = p.drawing("Willoughby-Chelmow Center").segments;
        ASSERT_EQ(star.size(), 4u);
        EXPECT_TRUE(testing::near_point(0.5f * (star[0].x1 + star[0].x2),
                                        0.5f * (star[0].y1 + star[0].y2), c));
        EXPECT_NEAR(star[2].x2 - star[2].x1, 0.2f, 1e-3f);
    }
}

// The texts written in the labels' section: leg times, the centre and its place.
TEST(LegsMapPage, Labels) {
    MapRun run;
    const SampleSeries s = eastward_pass();
    const auto texts = sections_of(run.draw(map_request(s, kPassIndices)))
                           .drawing(" Labels and scale begin")
                           .texts;
    std::vector<std::string> got;
    for (const auto& t : texts) got.push_back(t.text);
    for (const char* want : {"Inbound start:122500", "Center: 123242 20.00  -60.00",
                             "Outbound end: 124000", "Center Lat: 20.00 Lon:  -60.00"})
        EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want;
}

// A storm south of the equator or west of 100 W: every position on the page reads as a
// number (the centre's latitude, the parallels' and meridians' labels), in the narrow form
// wherever the value fits it.
TEST(LegsMapPage, SouthernAndWesternPositionsReadAsNumbers) {
    const struct {
        float lat, lon;
        std::string centre;      // the centre line's position
        std::string centre_lat;  // the line over the box
        std::string parallel;    // a parallel's label, left of the box
        std::string meridian;    // a meridian's label
    } cases[] = {
        {-12.34f, 144.97f, "-12.34  144.97", "Center Lat: -12.34 Lon:  144.97", "-12", "145"},
        {25.0f, -102.5f, "25.00 -102.50", "Center Lat: 25.00 Lon: -102.50", "25", "-102"},
        {-33.9f, -151.2f, "-33.90 -151.20", "Center Lat: -33.90 Lon: -151.20", "-34", "-151"},
        {-5.5f, -60.0f, "-5.50  -60.00", "Center Lat: -5.50 Lon:  -60.00", "-5", "-60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre);
        MapRun run;
        SampleSeries s;
        for (int k = 0; k < 3; ++k)
            (void)s.add({k1225 + static_cast<float>(k), c.lat, c.lon, 90.0f, 20.0f, 90.0f});
        LegsMapRequest r = map_request(s, {2, 1, 3, 1, 3});
        r.centre_lat = c.lat;
        r.centre_lon = c.lon;
        r.fit_lat = r.fit_lon = -999.9f;
        const testing::PageSections p = sections_of(run.draw(r));
        std::vector<std::string> labels;
        for (const auto& t : p.drawing(" Labels and scale begin").texts) labels.push_back(t.text);
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Center: 122501 " + c.centre),
                  labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), c.centre_lat), labels.end());
        const auto grid = p.drawing(" Grid begin").texts;
        std::vector<std::string> lines;
        for (const auto& t : grid) {
            EXPECT_EQ(t.text.find('*'), std::string::npos) << t.text;
            lines.push_back(t.text);
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.parallel), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.meridian), lines.end());
        // A wider parallel label moves left by its extra width: it ends where a 2-column one
        // would.
        for (const auto& t : grid) {
            if (t.text == c.parallel && t.x < 1.05f) {
                EXPECT_NEAR(t.x, 1.05f - 0.1f * (static_cast<float>(t.text.size()) + 0.5f),
                            1.0f / 72.0f);
            }
        }
    }
}

TEST(LegsMapPage, BuoysOfTheList) {
    std::vector<std::string> hundred_and_one;
    for (int k = 0; k < 101; ++k) {
        char line[32];
        std::snprintf(line, sizeof line, "B%04d %5.2f %7.2f", k, 19.5 + 0.01 * k, -60.5 + 0.01 * k);
        hundred_and_one.push_back(line);
    }
    struct Case {
        const char* name;
        std::vector<std::string> buoys;
        std::size_t drawn;
    } cases[] = {
        {"header only", {}, 0},
        {"101 buoys", hundred_and_one, 100},
        {"an unreadable line ends the list",
         {"BUOY1 20.30  -60.20", "BUOY2 2x.30  -60.20", "BUOY3 19.70  -59.80"},
         1},
        {"a name with parentheses", {"B(1)\\ 20.30  -60.20"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapRun run(c.buoys);
        const SampleSeries s = eastward_pass();
        const testing::PageSections p = sections_of(run.draw(map_request(s, kPassIndices)));
        ASSERT_TRUE(p.lines.count("Buoys begin"));
        ASSERT_TRUE(p.lines.count(" Buoys end"));
        const auto d = p.drawing("Buoys begin");
        EXPECT_EQ(d.texts.size(), c.drawn);
        EXPECT_EQ(d.segments.size(), 4 * c.drawn);  // a diamond each
    }
    MapRun run({"B(1)\\ 20.30  -60.20"});
    const SampleSeries s = eastward_pass();
    const auto texts =
        sections_of(run.draw(map_request(s, kPassIndices))).drawing("Buoys begin").texts;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "B\\(1\\)\\\\");  // escaped in the page's string
}

// Marks at whole ten minutes only: 12:30:00 and 12:40:00, not 12:25:00 (the first sample
// ends no segment) nor 12:35:00.
TEST(LegsMapPage, TimeMarksAtWholeTenMinutes) {
    MapRun run;
    const SampleSeries s = eastward_pass();
    const auto d =
        sections_of(run.draw(map_request(s, kPassIndices))).drawing("Flight track start");
    std::vector<std::string> marks;
    for (const auto& t : d.texts) marks.push_back(t.text);
    EXPECT_EQ(marks, (std::vector<std::string>{"1230", "1240"}));
    const ConePoint at1230 = testing::map_transform().page(s.lat(301), s.lon(301));
    ASSERT_FALSE(d.texts.empty());
    // The label's point is rounded to whole points on the page.
    EXPECT_TRUE(testing::near_point(d.texts[0].x, d.texts[0].y,
                                    {at1230.x + 0.75f, at1230.y + 0.75f}, 0.01f));
}

// Out of the box to the east (225 km), 40 km north and back in, a sample every 10 km (so
// that no sample lies near the box edge): the two pieces that cross
// the box edge are drawn up to the edge, and nothing runs along the edge or across the box
// from where the track left it to where it came back.
TEST(LegsMapPage, ATrackThatLeavesTheBoxAndComesBack) {
    MapRun run;
    const SampleSeries s =
        flown(k1225, 0.0f, 0.0f,
              {Stretch{30, 90.0f, 10.0f}, Stretch{4, 0.0f, 10.0f}, Stretch{30, 270.0f, 10.0f}});
    const auto track = sections_of(run.draw(map_request(s, {1, 10, 50, 1, s.n_smpl()})))
                           .drawing("Flight track start");
    const legs_map::MapTransform t = testing::map_transform();
    std::vector<ConePoint> places;
    for (int i = 1; i <= s.n_smpl(); ++i) places.push_back(t.page(s.lat(i), s.lon(i)));
    auto is_sample = [&](float x, float y) {
        return std::any_of(places.begin(), places.end(),
                           [&](ConePoint p) { return testing::near_point(x, y, p); });
    };
    auto on_edge = [](float x, float y) {
        return std::fabs(x - 1.05f) < 1e-3f || std::fabs(x - 7.05f) < 1e-3f ||
               std::fabs(y - 1.05f) < 1e-3f || std::fabs(y - 7.05f) < 1e-3f;
    };
    int crossing = 0;
    for (const Segment& g : track.segments) {
        const bool a = is_sample(g.x1, g.y1);
        const bool b = is_sample(g.x2, g.y2);
        EXPECT_TRUE(a || b) << g.x1 << "," << g.y1 << " - " << g.x2 << "," << g.y2;
        if (a != b) {
            ++crossing;
            EXPECT_TRUE(on_edge(a ? g.x2 : g.x1, a ? g.y2 : g.y1));
        }
    }
    EXPECT_EQ(crossing, 2);
    EXPECT_EQ(track.segments.size(), 46u);  // 22 out and 22 back inside, 2 to the edge
}

// A barb every 60th sample where a half-inch staff from the sample along atan2(u, v) stays
// in the box: flown east at 1.11 km a sample, samples 1, 61, 121 and 181 lie 0, 67, 133 and
// 200 km east of the centre (4.05 to 6.72 inches) and 241 beyond the box.  A wind from the
// south points that staff east (past the box from sample 181), from the north west.
TEST(LegsMapPage, BarbsWhereTheirStaffStaysInTheBox) {
    const struct {
        float wd;
        std::vector<int> barbs;
    } cases[] = {{180.0f, {1, 61, 121}}, {0.0f, {1, 61, 121, 181}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wd);
        MapRun run;
        const SampleSeries s = flown(k1225, 0.0f, 0.0f, {Stretch{260, 90.0f, 1.11f, c.wd, 20.0f}});
        run.draw(map_request(s, {1, 2, -1, 1, s.n_smpl()}));
        const std::string out = run.io.out.str();
        const legs_map::MapTransform t = testing::map_transform();
        std::size_t lines = 0;
        for (std::size_t at = out.find("x,y,ucomp,vcomp = "); at != std::string::npos;
             at = out.find("x,y,ucomp,vcomp = ", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.barbs.size());
        // Each barb's staff starts at its sample.
        const auto barbs = sections_of(run.page()).drawing("Wind barbs start").segments;
        for (const int i : c.barbs) {
            const ConePoint p = t.page(s.lat(i), s.lon(i));
            EXPECT_TRUE(
                std::any_of(barbs.begin(), barbs.end(),
                            [&](const Segment& g) { return testing::near_point(g.x1, g.y1, p); }))
                << "sample " << i;
        }
    }
}

// Without a second maximum both marks stand on the first.
TEST(LegsMapPage, OneMaximumMarksBothOnIt) {
    MapRun run;
    const SampleSeries s = eastward_pass();
    const auto d = sections_of(run.draw(map_request(s, {463, 150, -1, 1, 901})))
                       .drawing("Individual points start");
    ASSERT_EQ(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].text, "RMW 1");
    EXPECT_EQ(d.texts[1].text, "RMW 2");
    EXPECT_EQ(d.texts[0].x, d.texts[1].x);
    EXPECT_EQ(d.texts[0].y, d.texts[1].y);
}

// stormfix lists the samples and a few values; stormfix_disc does not; the pages are the
// same.  Without a window nothing is read from standard input.
TEST(LegsMapPage, TheBuildsListingsAndOnePage) {
    const SampleSeries s = eastward_pass();
    std::vector<std::string> pages[2];
    std::string outs[2];
    for (const bool listing : {true, false}) {
        MapRun run({}, "untouched\n");
        pages[listing] = run.draw(map_request(s, kPassIndices), LegsMapSettings{listing});
        outs[listing] = run.io.out.str();
        std::string rest;
        std::getline(run.io.in, rest);
        EXPECT_EQ(rest, "untouched");
    }
    EXPECT_EQ(pages[0], pages[1]);
    char first[80];
    std::snprintf(first, sizeof first, "%5d%10.3f%10.3f%10.3f%10.3f%10.3f\n", 1, s.time(1), s.wd(1),
                  s.ws(1), s.lat(1), s.lon(1));
    for (const char* only_listed :
         {static_cast<const char*>(first), " ip_max_1,ip_max_2 =          150         750\n",
          " grid_inc = ", " calling newpn\n", " x,y,ucomp,vcomp = ", " leaving fltlvl_map_sub\n"}) {
        EXPECT_NE(outs[1].find(only_listed), std::string::npos) << only_listed;
        EXPECT_EQ(outs[0].find(only_listed), std::string::npos) << only_listed;
    }
    for (const std::string& out : outs) {
        for (const char* both : {"  drawing map\n", " u1,v1,u2,v2 = ",
                                 "  Lat, lon lower left corner: ", "  doing grid\n"})
            EXPECT_NE(out.find(both), std::string::npos) << both;
        EXPECT_EQ(out.find("pausing"), std::string::npos);
    }
}

// A missing input stops the map before the page is begun: a message naming the file, and
// the page of an earlier run stays as it was.
TEST(LegsMapPage, MissingInputsLeaveNoPage) {
    const struct {
        const char* name;
        void (*spoil)();
        const char* named;
    } cases[] = {
        {"no buoys_file", [] { fs::remove("buoys_file"); }, "buoys_file"},
        {"no buoy list", [] { fs::remove("buoys.txt"); }, "buoys.txt"},
        {"no template", [] { fs::remove("prologue.ps"); }, "prologue.ps"},
        {"empty buoys_file", [] { test_support::write_text("buoys_file", ""); }, "buoys_file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapRun run;
        test_support::write_text("legs_diagram.ps", "earlier page\n");
        c.spoil();
        const SampleSeries s = eastward_pass();
        pen_plot::PenPlot pen(run.io.io);
        try {
            draw_legs_map(pen, map_request(s, kPassIndices), {});
            ADD_FAILURE() << "no error";
        } catch (const SuiteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        EXPECT_EQ(test_support::read_text("legs_diagram.ps"), "earlier page\n");
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
                  static_cast<std::ptrdiff_t>(fs::exists("prologue.ps") + fs::exists("buoys.txt") +
                                              fs::exists("buoys_file") + 1))
            << "a temporary file was left";
    }
}

// A page name beginning "none": the window alone; no page, and the template is not needed.
TEST(LegsMapPage, NoneDrawsNoPage) {
    MapRun run;
    fs::remove("prologue.ps");
    const SampleSeries s = eastward_pass();
    LegsMapRequest r = map_request(s, kPassIndices);
    r.file_name = "none_wanted";
    pen_plot::PenPlot pen(run.io.io);
    draw_legs_map(pen, r, {});
    EXPECT_FALSE(fs::exists("none_wanted"));
    EXPECT_FALSE(fs::exists("legs_diagram.ps"));
    EXPECT_NE(run.io.out.str().find("  doing grid\n"), std::string::npos);
}

// A centre the map cannot be set up about (the equator makes the cone degenerate): the
// labels and the frame, nothing placed by the map, and a finished page.
TEST(LegsMapPage, NoMapAboutTheEquator) {
    MapRun run;
    const SampleSeries s = eastward_pass();
    LegsMapRequest r = map_request(s, kPassIndices);
    r.centre_lat = 0.0f;
    const std::vector<std::string> page = run.draw(r);
    EXPECT_EQ(sections_of(page).order,
              (std::vector<std::string>{" Labels and scale begin", " Labels and dcale end",
                                        " Map begin", " Map end"}));
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.back(), " showpage");
    EXPECT_NE(run.io.out.str().find("the cone degenerate"), std::string::npos);
}

}  // namespace
}  // namespace eyewall::stormfix
