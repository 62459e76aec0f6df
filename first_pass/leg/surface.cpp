#include "first_pass/leg/surface.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/missing_values.hpp"

namespace eyewall::first_pass::leg {

namespace {

constexpr float kDegToRad = 0.017453292f;  // the reader's degrees-to-radians factor

// Range (km) at which a beam at elevation a (radians) meets the surface altitude metres
// below, or -1 when a horizontal or upward beam never does.
float surface_km(float altitude, float a) {
    const float s = std::sin(a);
    return s < 0.0f ? -altitude / s / 1000.0f : -1.0f;
}

// The last gates (from 1, or -1) with a positive range nearer than the near lobe edge, at
// most the far one and at most the axis's, found in one pass (a loop without an early
// exit, which the compiler makes a vector loop).
struct EdgeGates {
    int near = -1;
    int far = -1;
    int axis = -1;
};

EdgeGates edge_gates(std::span<const float> ranges, float r_near, float r_far, float r_axis) {
    EdgeGates e;
    const int n = static_cast<int>(ranges.size());
    for (int g = 0; g < n; ++g) {
        const float r = ranges[static_cast<std::size_t>(g)];
        const bool used = r > 0.0f;
        e.near = used && r < r_near ? g + 1 : e.near;
        e.far = used && r <= r_far ? g + 1 : e.far;
        e.axis = used && r <= r_axis ? g + 1 : e.axis;
    }
    return e;
}

// Score of the window of C + 1 gates from gate s: (C + 1) times the mean echo of its
// gates above -30 dBZ beyond IBST, or times -32 when there is none.
float window_score(std::span<const float> dbz, int s, int c, int IBST) {
    float sum = 0.0f;
    int count = 0;
    for (int g = s; g <= s + c; ++g) {
        const float z = dbz[static_cast<std::size_t>(g - 1)];
        if (z > -30.0f && g > IBST) {
            sum += z;
            ++count;
        }
    }
    const float mean = count > 0 ? sum / static_cast<float>(count) : missing_value::kNoEcho;
    return static_cast<float>(c + 1) * mean;
}

// Windows of kLanes consecutive starts are summed side by side: each lane adds its
// window's gates in the order window_score does (a gate left out adds -0, which leaves
// every sum as it is), so every score has the same bits.
constexpr int kLanes = 8;

void score_lanes(std::span<const float> dbz, int start, int c, int IBST, float (&score)[kLanes]) {
    float sum[kLanes] = {};
    int count[kLanes] = {};
    for (int m = 0; m <= c; ++m) {
        const int g = start + m;  // the gate of lane 0
        const float* z = dbz.data() + (g - 1);
        for (int k = 0; k < kLanes; ++k) {
            const bool in = z[k] > -30.0f && g + k > IBST;
            sum[k] += in ? z[k] : -0.0f;
            count[k] += in ? 1 : 0;
        }
    }
    for (int k = 0; k < kLanes; ++k) {
        const float mean =
            count[k] > 0 ? sum[k] / static_cast<float>(count[k]) : missing_value::kNoEcho;
        score[k] = static_cast<float>(c + 1) * mean;
    }
}

}  // namespace

void best_surface_window(std::span<const float> dbz, int first, int last, int c, int IBST,
                         GroundResult& res) {
    int start = first;
    for (; start + kLanes - 1 <= last; start += kLanes) {
        float score[kLanes];
        score_lanes(dbz, start, c, IBST, score);
        for (int k = 0; k < kLanes; ++k) {
            if (score[k] > res.score) {
                res.score = score[k];
                res.ibeg = start + k;
            }
        }
    }
    for (; start <= last; ++start) {
        const float score = window_score(dbz, start, c, IBST);
        if (score > res.score) {
            res.score = score;
            res.ibeg = start;
        }
    }
}

void best_surface_window_plain(std::span<const float> dbz, int first, int last, int c, int IBST,
                               GroundResult& res) {
    for (int start = first; start <= last; ++start) {
        const float score = window_score(dbz, start, c, IBST);
        if (score > res.score) {
            res.score = score;
            res.ibeg = start;
        }
    }
}

GroundResult find_ground(const GroundRay& ray, float deg_to_rad, float beam_width, int IBST) {
    const std::span<const float> ranges = ray.ranges_ta;
    if (ray.ray_dbz.size() < ranges.size() ||
        ranges.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        throw InputError("surface search: the ray holds " + std::to_string(ray.ray_dbz.size()) +
                         " reflectivity gates for " + std::to_string(ranges.size()) +
                         " gate ranges");
    }
    const int n = static_cast<int>(ranges.size());
    const float f = deg_to_rad;
    GroundResult res;

    // Elevation of the beam from the tilt, pitch, rotation and roll.
    const float s = std::sin(f * ray.angle1) * std::sin(f * ray.pitch) -
                    std::cos(f * (180.0f - ray.angle2 - ray.roll)) * std::cos(f * ray.angle1) *
                        std::cos(f * ray.pitch);
    const float elevation = std::asin(std::clamp(s, -1.0f, 1.0f));
    if (s != 0.0f) res.surface_range = -ray.ralt / s;

    // Where the lobe edges (three quarters of the beam width off the axis) and the axis
    // meet the surface, km.
    const float b = f * beam_width;
    const float r_near = surface_km(ray.ralt, elevation - 0.75f * b);
    const float r_far = surface_km(ray.ralt, elevation + 0.75f * b);
    const float r_axis = s < 0.0f ? res.surface_range / 1000.0f : -1.0f;
    const EdgeGates edges = edge_gates(ranges, r_near, r_far, r_axis);
    const int near_gate = edges.near;
    const int far_gate = edges.far;
    const int axis_gate = edges.axis;
    if (near_gate == -1 || far_gate == -1) return res;

    int c = far_gate - near_gate + 1;
    if (c == 0) c = 1;
    res.ng2 = c;
    // A far edge nearer than the near edge (a beam past the vertical) leaves no window:
    // a window of no gates would otherwise score 0 and be taken for the surface.
    if (c < 0) return res;

    const int d = std::max(c, 30);
    const int first = std::max(axis_gate - d, 1);
    const int last = std::min(axis_gate + d - c, n - c);
    best_surface_window(ray.ray_dbz, first, last, c, IBST, res);

    const int middle = std::clamp(res.ibeg + c / 2, 1, std::max(n, 1));
    if (n > 0) res.window_range = 1000.0f * ranges[static_cast<std::size_t>(middle - 1)];
    return res;
}

GroundResult find_ground(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float deg_to_rad, float beam_width, int IBST) {
    return leg::find_ground(first_pass::ground_ray(ray, tape), deg_to_rad, beam_width, IBST);
}

void remove_surface_echo(const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                         float rotation, float beam_width, int IBST, std::span<float> vel,
                         std::span<float> dbz) {
    if (!(rotation > 91.0f && rotation < 269.0f)) return;
    const GroundResult g = leg::find_ground(ray, tape, kDegToRad, beam_width, IBST);
    std::size_t from = 0;
    if (g.ibeg > 1) {
        from = static_cast<std::size_t>(g.ibeg - 1);
    } else if (g.ibeg != -1) {
        return;
    }
    for (std::size_t k = from; k < vel.size() && k < dbz.size(); ++k) {
        vel[k] = kEchoRemoved;
        dbz[k] = kEchoRemoved;
    }
}

void groundcheck(Sweep& vrswp, Sweep& refswp, int nrays, int i, int j, int check,
                 std::ostream& out) {
    first_pass::trim_surface_fringe(vrswp, refswp, nrays, i, j, check,
                                    FringeTrim{.threshold_db = 10.0f, .rays_removed = 2}, out);
}

}  // namespace eyewall::first_pass::leg
