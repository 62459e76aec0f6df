// The WIND loader: the packed wind planes of a wind file unpacked point by point into the
// slots of a volume, then the plotted plane (or the radius-height section) of each
// field's slot into the plot planes.
//
//   field name's first letter  slot  the plane shows
//   S                          5     wind speed (earth-relative, whatever the storm motion)
//   U                          1     u; T turns it into the tangential wind
//   V                          2     v; T or R turn it into the radial wind
//   T                          1     tangential wind about the (shifted) origin, each
//                                    point where the grid's placing puts it
//   R                          2     radial wind
//   W                          3     vertical velocity
//   Z                          4     reflectivity
//   D                          6     divergence as the file packs it, in 1e-5 per second
//                                    (the word itself; 32767, no divergence, is missing
//                                    and alone: kNoDivergenceMark, below every word)
// Every other slot's missing value is -900 (kMissingMark).  A speed word of -9000 or below
// (-32000 from the file library, -9999 from the first-guess converters) is a missing speed,
// -900 or below in slot 5; u, v and their split are missing wherever the speed or the
// direction is.
// The letter must be followed by a blank.  A field that the panel draws (its plot type
// says which) with any other name is refused before anything is read or asked, so that no
// page is labelled with one field and shows another; a field the panel does not draw may
// be named anything.
#include <cmath>
#include <string>
#include <string_view>

#include "fieldpainter/analysis_loaders.hpp"
#include "fieldpainter/page_layout.hpp"
#include "radar_input/wind_conversions.hpp"

namespace eyewall::fieldpainter {

namespace {

constexpr float kMissing = kMissingMark;  // of every slot but the divergence's
constexpr int kWordsPerPoint = 5;
constexpr std::int16_t kNoDivergence = 32767;  // the packers' word for a missing divergence

// The slot of a field's name (its first two characters): 0 for a name no slot shows.
int slot_of(std::string_view code) {
    if (code.size() != 2 || code[1] != ' ') return 0;
    switch (code[0]) {
        case 'S':
            return 5;
        case 'U':
        case 'T':
            return 1;
        case 'V':
        case 'R':
            return 2;
        case 'W':
            return 3;
        case 'Z':
            return 4;
        case 'D':
            return kDivergenceSlot;
        default:
            return 0;
    }
}

// The fields a plot type draws: FIELD1 and FIELD2 as vectors (types 1, 3, 5), FIELD3
// contoured or filled (types 2 to 5), FIELD4 as lines over the fill (types 4, 5).
bool draws_field(int plot_type, int f) {
    switch (f) {
        case 1:
        case 2:
            return plot_type == 1 || plot_type == 3 || plot_type == 5;
        case 3:
            return plot_type >= 2 && plot_type <= 5;
        default:
            return plot_type == 4 || plot_type == 5;
    }
}

// The tangential and radial winds of (u, v) at (x, y) from the origin.
void split_wind(float u, float v, float x, float y, float& tangential, float& radial) {
    if (x == 0 && y == 0) {
        tangential = 0;
        radial = 0;
        return;
    }
    const float a = std::atan2(y, x);
    tangential = v * std::cos(a) - u * std::sin(a);
    radial = u * std::cos(a) + v * std::sin(a);
}

std::string row_name(int j, int k) {
    return "WIND row " + std::to_string(j) + " of level " + std::to_string(k);
}

}  // namespace

WindSlots wind_slots(const PlotState& st) {
    WindSlots w;
    for (int f = 1; f <= 4; ++f) {
        const std::string_view code = st.psname.piece(1, f);
        const int slot = slot_of(code);
        w.slot[f - 1] = slot;
        if (slot == 0) continue;
        if (code[0] == 'U' || code[0] == 'V') w.components = true;
        if (code[0] == 'T' || code[0] == 'R') w.components = w.split = true;
        if (slot == kDivergenceSlot) w.divergence = true;
    }
    return w;
}

void check_wind_fields(const PlotState& st) {
    for (int f = 1; f <= 4; ++f) {
        if (!draws_field(st.pltinfo.plot_type, f) || slot_of(st.psname.piece(1, f)) != 0) continue;
        throw PanelRefused("\"#FIELD" + std::to_string(f) + "\" is \"" +
                           trimmed(st.str.field_name(f)) +
                           "\": a wind file's fields are S, U, V, T, R, W, Z and D, each a "
                           "capital letter alone");
    }
}

WindPointValues wind_point(const std::int16_t (&words)[5], const WindSlots& w,
                           const StormSettings& s, float x, float y) {
    WindPointValues p{};
    const float direction = 0.1f * static_cast<float>(words[0]);
    const float speed = 0.1f * static_cast<float>(words[1]);
    if (w.components) {
        const radar_input::WindComponents c = radar_input::wdir2uv(direction, speed, kMissing);
        float u = c.u, v = c.v;
        if (u > kMissing && speed > kMissing) {
            if (s.motion) {
                u = u - s.u;
                v = v - s.v;
            }
            if (w.split) {
                split_wind(u, v, x, y, p.v[0], p.v[1]);
            } else {
                p.v[0] = u;
                p.v[1] = v;
            }
        } else {
            p.v[0] = p.v[1] = kMissing;
        }
    } else {
        p.v[0] = direction;
        p.v[1] = speed;
    }
    p.v[2] = words[2] <= -9000 ? kMissing : 0.01f * static_cast<float>(words[2]);
    p.v[3] = 0.1f * static_cast<float>(words[3]);
    p.v[4] = speed;
    p.v[5] = words[4] == kNoDivergence ? kNoDivergenceMark : static_cast<float>(words[4]);
    return p;
}

namespace {

// Every point of the file's rows into the five slots of a volume.
PointArray unpack_wind(RecordReader& unit, const ZavGrid& g, const WindSlots& w,
                       const StormSettings& s) {
    PointArray a(w.divergence ? kDivergenceSlot : 5, g.imax, g.jmax, g.kmax);
    const auto row_bytes = static_cast<std::size_t>(g.imax) * kWordsPerPoint * 2;
    for (int k = 1; k <= g.kmax; ++k)
        for (int j = 1; j <= g.jmax; ++j) {
            ByteReader row = unit.require(row_name(j, k), row_bytes);
            float y = point_coordinate(g.placing, j, g.sy, g.yz);
            if (s.shift) y = y + s.yshift;
            for (int i = 1; i <= g.imax; ++i) {
                std::int16_t words[kWordsPerPoint];
                for (auto& word : words) word = row.i16le();
                float x = point_coordinate(g.placing, i, g.sx, g.xz);
                if (s.shift) x = x + s.xshift;
                const WindPointValues p = wind_point(words, w, s, x, y);
                for (int slot = 1; slot <= a.nslot(); ++slot) a(slot, i, j, k) = p.v[slot - 1];
            }
        }
    return a;
}

}  // namespace

void load_wind(RecordReader& unit, const ZavGrid& g, const StormSettings& s, PlotState& st,
               VolumeId& id, ReaderIo& io) {
    const WindSlots w = wind_slots(st);
    const PointArray a = unpack_wind(unit, g, w, s);
    const char axis = st.flag.fix_axis;
    if (axis == 'R' || axis == 'r') {
        std::vector<SectionField> fields;
        for (int f = 1; f <= 4; ++f)
            if (w.slot[f - 1] != 0) fields.push_back({w.slot[f - 1], f});
        radius_height_section(a, g, s, 4, fields, st, id, io);
        return;
    }
    for (int f = 1; f <= 4; ++f)
        if (w.slot[f - 1] != 0) copy_plane(a, w.slot[f - 1], axis, st.lev.lev_index, st.data, f);
}

}  // namespace eyewall::fieldpainter
