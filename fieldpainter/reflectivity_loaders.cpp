// The loaders of the reflectivity grids (TA3D, CMP) and of the two-value cross-sections
// (TX2S, TXAV).
#include <algorithm>
#include <string>

#include "fieldpainter/analysis_loaders.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

constexpr float kMissing = -900.0f;

// The running extremes of the values loaded.
struct Extremes {
    float max, min;
    void add(float v) {
        if (v > max) max = v;
        if (v < min) min = v;
    }
};

std::string row_name(const char* form, int j, int k) {
    return std::string(form) + " row " + std::to_string(j) + " of level " + std::to_string(k);
}

// One packed row: its 2 trunc(IMAX/2) bytes.
std::span<const std::uint8_t> packed_row(RecordReader& unit, const ZavGrid& g,
                                         const std::string& what) {
    const auto bytes = static_cast<std::size_t>(g.imax / 2) * 2;
    return unit.require(what, bytes).bytes(bytes);
}

}  // namespace

float packed_reflectivity(std::span<const std::uint8_t> row, std::int32_t i) {
    // Word m = (i + 1) / 2 holds point 2m - 1 in its high byte and 2m in its low byte; the
    // words are little-endian, so the low byte comes first.
    const auto m = static_cast<std::size_t>((i + 1) / 2);
    const std::size_t at = 2 * (m - 1) + (i % 2 == 1 ? 1 : 0);
    if (at >= row.size()) return kMissing;
    const int b = row[at];
    return b == 0 ? kMissing : 0.5f * static_cast<float>(b - 64);
}

void load_ta3d(RecordReader& unit, const ZavGrid& g, const StormSettings& s, PlotState& st,
               VolumeId& id, ReaderIo& io) {
    fortran::list_print(io.out, " reading TA3D file");
    // Every slot of a point holds the same reflectivity: one slot is kept.
    PointArray a(1, g.imax, g.jmax, g.kmax);
    Extremes e{-900.0f, 900.0f};
    for (int k = 1; k <= g.kmax; ++k)
        for (int j = 1; j <= g.jmax; ++j) {
            const auto row = packed_row(unit, g, row_name("TA3D", j, k));
            for (int i = 1; i <= g.imax; ++i) {
                const float v = packed_reflectivity(row, i);
                e.add(v);
                a(1, i, j, k) = v;
            }
        }
    const char axis = st.flag.fix_axis;
    if (axis == 'R' || axis == 'r') {
        radius_height_section(a, g, s, 1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}, st, id, io);
    } else {
        if (axis == 'Z' || axis == 'z')
            fortran::list_print(io.out, " Z at level: ", st.lev.lev_index);
        for (int f = 1; f <= 4; ++f) copy_plane(a, 1, axis, st.lev.lev_index, st.data, f);
    }
    fortran::list_print(io.out, "dbz min, max: ", e.min, e.max);
}

void load_cmp(RecordReader& unit, const ZavGrid& g, PlotState& st, ReaderIo& io) {
    fortran::list_print(io.out, " reading TA3D file");
    for (int j = g.jmax; j >= 1; --j) {
        const auto row = packed_row(unit, g, row_name("CMP", j, 1));
        for (int i = 1; i <= g.imax; ++i) {
            const float v = packed_reflectivity(row, i);
            for (int f = 1; f <= 4; ++f) st.data(i, j, f) = v;
        }
    }
    for (int f = 1; f <= 4; ++f) st.data.set_missing_mark(f, kMissingMark);
}

void load_cross_section(RecordReader& unit, const ZavGrid& g, PlotState& st, ReaderIo& io) {
    const bool two_sided = g.form == BodyForm::tx2s;
    fortran::list_print(io.out, two_sided ? " reading 2 slice file" : " reading xsec average file");
    // The third field's name chooses two more planes for the velocity and the reflectivity.
    int velocity_plane = 0, reflectivity_plane = 0;
    const std::string_view third = st.psname.piece(1, 3);
    if (third == "W ") {
        velocity_plane = 3;
        reflectivity_plane = 4;
        io.fort1.list(" field 3 is w");
    } else if (third == "Z ") {
        velocity_plane = 4;
        reflectivity_plane = 3;
        io.fort1.list(" field 3 is Z");
    }
    for (const int f : {1, 2, velocity_plane, reflectivity_plane})
        if (f != 0) st.data.set_missing_mark(f, kMissingMark);
    const int first = two_sided ? -g.imax : 0;
    const int offset = two_sided ? g.imax + 1 : 1;
    for (int j = 1; j <= g.jmax; ++j)
        for (int m = first; m <= g.imax; ++m) {
            ByteReader r = unit.require(
                "cross-section point " + std::to_string(m) + " of row " + std::to_string(j), 8);
            const float velocity = r.f32le();
            const float reflectivity = r.f32le();
            const int i = m + offset;
            st.data(i, j, 1) = reflectivity;
            st.data(i, j, 2) = velocity;
            if (velocity_plane != 0) {
                st.data(i, j, velocity_plane) = velocity;
                st.data(i, j, reflectivity_plane) = reflectivity;
            }
        }
}

}  // namespace eyewall::fieldpainter
