// Small grids for the contour tracer's tests: a plot state whose contour grid, spacing and
// plane are set as the page layout and the panel drawing leave them, and one traced level
// with everything it wrote.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fieldpainter/contour_tracer.hpp"
#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter::testing {

struct ContourGrid {
    int nx = 5, ny = 5;
    float x0 = 0, y0 = 0;        // metres
    float dx = 1000, dy = 1000;  // metres
    char fill = 'Y';
};

// The state for a grid whose value at point (i, j) is f(i, j); the offset is added as the
// panel drawing adds it.
inline PlotState contour_state(const ContourGrid& g, const std::function<float(int, int)>& f) {
    PlotState st;
    st.conti.npts_x = g.nx;
    st.conti.npts_y = g.ny;
    st.contr.box_xmin = g.x0;
    st.contr.box_ymin = g.y0;
    st.contr.box_xmax = g.x0 + static_cast<float>(g.nx - 1) * g.dx;
    st.contr.box_ymax = g.y0 + static_cast<float>(g.ny - 1) * g.dy;
    st.contr.step_x = g.dx;
    st.contr.step_y = g.dy;
    st.field.cur_field = 3;
    st.flag.fill_flag = g.fill;
    st.str.horiz_unit = "xkm";
    st.str.vert_unit = "ykm";
    for (int j = 1; j <= g.ny; ++j)
        for (int i = 1; i <= g.nx; ++i)
            st.data(i, j, 3) = f(i, j) + static_cast<float>(st.contint.cont_offset);
    return st;
}

// A grid written as rows, the top row (j = ny) first, as it looks on the page.
inline PlotState contour_state(const ContourGrid& g, const std::vector<std::vector<float>>& rows) {
    ContourGrid s = g;
    s.ny = static_cast<int>(rows.size());
    s.nx = static_cast<int>(rows.front().size());
    return contour_state(s, [&rows, &s](int i, int j) {
        return rows[static_cast<std::size_t>(s.ny - j)][static_cast<std::size_t>(i - 1)];
    });
}

// Seeded noise between 0 and 100: every cell of the grid a crossing at most levels, lines
// joined along the border into paths of many thousand points.
inline std::function<float(int, int)> noisy_field(int nx, int ny, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(0.0f, 100.0f);
    auto raw = std::make_shared<std::vector<float>>(static_cast<std::size_t>(nx * ny));
    for (float& v : *raw) v = u(gen);
    return [raw, nx](int i, int j) {
        return (*raw)[static_cast<std::size_t>((i - 1) + nx * (j - 1))];
    };
}

struct Traced {
    std::string ps;   // what the level wrote into the PostScript file
    std::string out;  // its messages
    ContourStats stats;
    std::vector<std::string> lines() const {
        std::vector<std::string> l;
        std::istringstream in(ps);
        for (std::string s; std::getline(in, s);) l.push_back(s);
        return l;
    }
};

// One level with index n.
inline Traced trace_level(PlotState& st, float level, int n = 2,
                          ContourScan scan = ContourScan::resume) {
    PostScriptFile ps;
    ps.open_in_memory();
    std::ostringstream out;
    ContourOutput to{ps, out};
    st.contr.clevel = level;
    Traced t;
    t.stats = contour(st, n, to, scan);
    t.ps = ps.text();
    t.out = out.str();
    return t;
}

}  // namespace eyewall::fieldpainter::testing
