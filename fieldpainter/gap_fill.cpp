// Gap filling of a vertical-incidence cross-section around the aircraft's height.
#include <cmath>
#include <stdexcept>

#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/ring_average.hpp"

namespace eyewall::fieldpainter {

namespace {

// A velocity below -9000 but not truncating to it, such as -9990, is neither a gap nor data.
constexpr float kGap = -9000.0f;          // a velocity gap truncates to this
constexpr float kMissingFall = -9990.0f;  // a missing fall speed is at or below this
constexpr float kNoVelocity = -9990.0f;   // what a velocity gap becomes

// A velocity that is a gap: its truncation is -9000.
bool is_gap(float v) {
    return std::trunc(v) == kGap;
}

float column_value(const std::vector<float>& values, int i) {
    return values.at(static_cast<std::size_t>(i - 1));
}

// Steps 2 to 5 of one column whose aircraft row is jc.
void fill_velocity_column(IncidencePlane& vel, IncidencePlane& fall, int i, int jc, float wac) {
    const int jmax = vel.jmax();
    for (int j = 1; j <= jmax; ++j) {
        // The fall speed is subtracted only when both values are present. The fall plane is then
        // zeroed in every row of the column.
        if (!(vel(i, j) <= kGap || fall(i, j) <= kMissingFall)) vel(i, j) = vel(i, j) - fall(i, j);
        fall(i, j) = 0.0f;
    }
    // Upward from the aircraft across the gap.
    int ju = jc;
    float vu = kGap;
    while (is_gap(vu) && ju < jmax) vu = vel(i, ++ju);
    if (vu > kGap && ju - jc > 1) {
        const int n = ju - jc;
        for (int m = 1; m <= n - 1; ++m)
            vel(i, ju - m) = vu + static_cast<float>(m) * (wac - vu) / static_cast<float>(n);
    }
    // Downward.
    int jd = jc;
    float vd = kGap;
    while (is_gap(vd) && jd > 1) vd = vel(i, --jd);
    if (vd > kGap && jc - jd > 1) {
        const int n = jc - jd;
        for (int m = 1; m <= n - 1; ++m)
            vel(i, jc - m) = wac + static_cast<float>(m) * (vd - wac) / static_cast<float>(n);
    }
    // The aircraft row gets `wac` only if a value was found above or below it.
    vel(i, jc) = (vu > kGap || vd > kGap) ? wac : kNoVelocity;
}

void fill_dbz_column(IncidencePlane& dbz, int i, int jc, float bad) {
    const int jmax = dbz.jmax();
    int ju = jc;
    float zu = bad;
    while (zu <= bad && ju < jmax) zu = dbz(i, ++ju);
    int jd = jc;
    float zd = bad;
    while (zd <= bad && jd > 1) zd = dbz(i, --jd);
    const int n = ju - jd;
    if (!(zu > bad && zd > bad && n > 1)) return;
    // Interpolates linearly in reflectivity, not in dBZ, and fills every row strictly between `jd`
    // and `ju`, including `jc`. With `zd` 10, `zu` 30 and `n` 2, the row between them gets 10
    // log10(505), about 27.03.
    const float lin_u = std::pow(10.0f, 0.1f * zu);
    const float lin_d = std::pow(10.0f, 0.1f * zd);
    for (int m = 1; m <= n - 1; ++m)
        dbz(i, jd + m) = 10.0f * std::log10(lin_d + static_cast<float>(m) * (lin_u - lin_d) /
                                                        static_cast<float>(n));
}

}  // namespace

IncidencePlane::IncidencePlane(int imax, int jmax, float fill)
    : imax_(imax), jmax_(jmax), values_() {
    if (imax < 0 || jmax < 0) throw std::invalid_argument("negative plane extent");
    values_.assign(static_cast<std::size_t>(imax) * static_cast<std::size_t>(jmax), fill);
}

// Indices are 1-based with `i` varying fastest, and anything outside the plane throws
// `std::out_of_range`.
std::size_t IncidencePlane::index(int i, int j) const {
    if (i < 1 || i > imax_ || j < 1 || j > jmax_)
        throw std::out_of_range("vertical-incidence plane index outside the plane");
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(imax_) * static_cast<std::size_t>(j - 1);
}

int aircraft_row(float altitude_m, float sy, int jmax) {
    // An altitude of -999 or below, or NaN, returns 0, meaning no aircraft row.
    if (!(altitude_m > -999.0f)) return 0;
    // For example, 1500 m with `sy` 0.5 km gives row 3. The accepted range [0.5, jmax+0.5) rounds
    // only to rows 1 to `jmax`.
    const float row = altitude_m / (1000.0f * sy);
    if (!(row >= 0.5f && row < static_cast<float>(jmax) + 0.5f)) return 0;
    return round_half_away(row);
}

void fill_plane(IncidencePlane& vel, IncidencePlane& fall, const AircraftColumns& ac, float sy) {
    for (int i = 1; i <= vel.imax(); ++i) {
        const int jc = aircraft_row(column_value(ac.hac, i), sy, vel.jmax());
        if (jc == 0) continue;
        fill_velocity_column(vel, fall, i, jc, column_value(ac.wac, i));
    }
    // Runs after the columns, so any gap that was not filled, including in columns with no
    // aircraft row, becomes -9990.
    for (int j = 1; j <= vel.jmax(); ++j)
        for (int i = 1; i <= vel.imax(); ++i)
            if (vel(i, j) <= kGap) vel(i, j) = kNoVelocity;
}

void fill_dbz(IncidencePlane& dbz, const std::vector<float>& hac, float sy, float bad) {
    for (int i = 1; i <= dbz.imax(); ++i) {
        const int jc = aircraft_row(column_value(hac, i), sy, dbz.jmax());
        if (jc != 0) fill_dbz_column(dbz, i, jc, bad);
    }
    for (int j = 1; j <= dbz.jmax(); ++j)
        for (int i = 1; i <= dbz.imax(); ++i)
            if (dbz(i, j) <= -800.0f) dbz(i, j) = bad;
}

}  // namespace eyewall::fieldpainter
