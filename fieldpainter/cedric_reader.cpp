/*
 * Reads one panel's CEDRIC volume into the plot state. `cedread` checks the header's grid, matches
 * each volume field to a panel slot, then walks every level and matching field in order. For each
 * one it calls `fetchz`, then `store_plane` copies the part the panel draws. `fetchz` positions
 * the file from the level and field recorded in `FetchState` (`lastlv`, `lastfd`). It uses
 * `move_to_level` and `planst` to cross and check level headers, then unpacks and scales the
 * plane. Because of that shared position, every read must go through `fetchz` so the recorded
 * level and field stay true to where the file stands.
 */
#include "fieldpainter/cedric_reader.hpp"

#include <algorithm>

#include "fieldpainter/page_layout.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

// A level header is 10 sixteen-bit items.
constexpr std::int64_t kLevelHeaderBytes = 20;

// Each item of the volume is 16 bits, so 2 bytes.
std::int64_t bytes_of(std::int64_t items) {
    return 2 * items;
}

// The grid of the volume as cedread uses it.
struct VolumeShape {
    std::int32_t nx = 0, ny = 0, nz = 0, nfld = 0;
};

// The sizes the plotter's planes can hold; a header beyond them is refused naming the
// file and the item's place.
VolumeShape checked_shape(CedricFiles& files, int unit, const VolumeId& id, char axis) {
    const std::string name = unit_file_name(unit);
    // Start of the volume header, given that the file stands just past its 510 items (1020 bytes).
    const std::int64_t header = files.position(unit) - 2 * CedricFiles::kHeaderItems;
    const auto refuse = [&](int item, const std::string& what) {
        // Items are 1-based with two per 4-byte group, so this is the byte of the item's group:
        // item 162 gives header + 4 × 80 = header + 320.
        throw FormatError(name, header + 4 * ((item - 1) / 2),
                          "the volume header's item " + std::to_string(item) + " " + what);
    };
    // Header items 162, 167, 172 and 175 give NX, NY, NZ and the field count.
    const VolumeShape s{id(162), id(167), id(172), id(175)};
    if (s.nx < 1 || s.nx > 256)
        refuse(162, "gives NX = " + std::to_string(s.nx) +
                        ": the plotter takes 1 to 256 points along x");
    if (s.ny < 1 || s.ny > 256)
        refuse(167, "gives NY = " + std::to_string(s.ny) +
                        ": the plotter takes 1 to 256 points along y");
    if (s.nfld < 0 || s.nfld > 25)
        refuse(175, "gives " + std::to_string(s.nfld) + " fields: a volume holds 0 to 25");
    if (s.nz < 0) refuse(172, "gives " + std::to_string(s.nz) + " levels");
    // Only X and Y sections put levels on the second index of `data`, so only they bound NZ; a Z
    // plane stores a single level.
    const bool section = axis == 'X' || axis == 'x' || axis == 'Y' || axis == 'y';
    if (section && s.nz > kPlaneSize)
        refuse(172,
               "gives " + std::to_string(s.nz) + " levels: a vertical section takes at most 256");
    return s;
}

// The first plot slot (1 to 4) whose field name is name, or 0.
int matching_slot(const PlotState& st, std::string_view name) {
    // Each slot's name is compared in four 2-character pieces: piece j against characters 2(j-1)
    // and 2(j-1)+1 of name.
    for (int slot = 1; slot <= 4; ++slot) {
        bool same = true;
        for (int j = 1; j <= 4 && same; ++j)
            same =
                st.psname.piece(j, slot) == name.substr(static_cast<std::size_t>(2 * (j - 1)), 2);
        if (same) return slot;
    }
    return 0;
}

// The plane index must lie inside the grid along the fixed axis.
void check_plane_index(const PlotState& st, const VolumeShape& s) {
    std::int32_t planes = 0;
    char letter = ' ';
    // An axis other than X, Y or Z is not checked here, and `store_plane` stores nothing for it.
    switch (st.flag.fix_axis) {
        case 'Z':
        case 'z':
            planes = s.nz, letter = 'Z';
            break;
        case 'Y':
        case 'y':
            planes = s.ny, letter = 'Y';
            break;
        case 'X':
        case 'x':
            planes = s.nx, letter = 'X';
            break;
        default:
            return;
    }
    const std::int32_t n = st.lev.lev_index;
    // With NZ = 10 on Z, an index of 0 or 11 is refused and 1 to 10 pass.
    if (n >= 1 && n <= planes) return;
    throw PanelRefused("the plane index " + std::to_string(n) + " lies outside the " +
                       std::to_string(planes) + " planes of the CEDRIC volume along " + letter);
}

// Copies from `f.plane` the part the panel draws into the slot; on Y and X each level contributes
// one line, at column kot of `data`.
void store_plane(PlotState& st, const FetchState& f, const VolumeShape& s, std::int32_t kot,
                 int slot) {
    const std::int32_t li = st.lev.lev_index;
    st.data.set_missing_mark(slot, kMissingMark);  // kCedricBad lies below it
    // The plane is x fastest: with NX = 4, point (2, 3) is index (3-1)×4 + (2-1) = 9.
    const auto value = [&](std::int32_t l, std::int32_t k) {
        return f.plane[static_cast<std::size_t>((k - 1) * s.nx + (l - 1))];
    };
    switch (st.flag.fix_axis) {
        case 'Z':
        case 'z':
            // Z keeps only the level equal to `lev_index`; other levels are read but left unused.
            if (li != kot) return;
            for (std::int32_t k = 1; k <= s.ny; ++k)
                for (std::int32_t l = 1; l <= s.nx; ++l) st.data(l, k, slot) = value(l, k);
            return;
        case 'Y':
        case 'y':
            for (std::int32_t l = 1; l <= s.nx; ++l) st.data(l, kot, slot) = value(l, li);
            return;
        case 'X':
        case 'x':
            for (std::int32_t k = 1; k <= s.ny; ++k) st.data(k, kot, slot) = value(li, k);
            return;
        default:
            return;
    }
}

// Moves the file from where it stands to the level header of level and reads it.
void move_to_level(CedricFiles& files, FetchState& f, const PlaneRequest& r, std::int32_t nfld,
                   CedricIo& io) {
    // Straight after the volume header no level is under way, so setting `lastfd` to nfld makes
    // the skip below zero.
    if (f.lastlv == 0) f.lastfd = nfld;
    // Skips the planes of fields after `lastfd` in the current level: with nfld 3, `lastfd` 1 and
    // `nplin` 100 that is 200 items, 400 bytes.
    const std::int64_t rest = bytes_of(std::int64_t{f.nplin} * (nfld - f.lastfd));
    if (rest > 0) files.cskprec(r.unit, rest);
    // The file now stands at the next level's header.
    f.lastlv += 1;
    f.lastfd = 0;
    // Each whole level skipped is its 20-byte header plus nfld planes; a negative count moves
    // backwards.
    const std::int64_t levels = r.level - f.lastlv;
    if (levels != 0)
        files.cskprec(r.unit,
                      (bytes_of(std::int64_t{nfld} * f.nplin) + kLevelHeaderBytes) * levels);
    std::int32_t status = 0;
    // Reads the level header, leaving the file at the first field's plane.
    planst(files, r.unit, r.level, f.ilhd, status, io);
    if (status == 0) return;
    tapmes(io.out, r.unit, status);
    fortran::format_print(io.out,
                          "(///5X,'FETCHZ.....'/15X,'UNABLE TO LOCATE DATA AT LEVEL: ',     I2,5X,"
                          "'HEIGHT: ',F5.1,' KM'/////)",
                          {r.level, f.zlev});
    // Error 544 with fatal flag 1, after the level-locate message.
    cederx(544, 1, io);
}

}  // namespace

// Entry e (0-based) has its name in words first_word + e × entry_length onward. Each word gives
// `piece_length` characters of its text. A name too short for every piece never matches.
std::int32_t locfldid(std::string_view name, const VolumeId& id, int first_word, int entry_length,
                      std::int32_t entries, int pieces, int piece_length) {
    const auto len = static_cast<std::size_t>(piece_length);
    for (std::int32_t e = 0; e < entries; ++e) {
        bool same = true;
        for (int p = 0; p < pieces && same; ++p) {
            const std::string piece =
                word_text(id(first_word + e * entry_length + p)).substr(0, len);
            const auto at = static_cast<std::size_t>(p) * len;
            same = at + len <= name.size() && name.substr(at, len) == piece;
        }
        if (same) return e + 1;
    }
    return 0;
}

void planst(CedricFiles& files, int unit, std::int32_t level, std::array<std::int32_t, 10>& ilhd,
            std::int32_t& status, CedricIo& io) {
    // 10 items fill 5 groups.
    std::array<std::uint32_t, 5> groups{};
    std::array<std::int32_t, 10> items{};
    files.cread(unit, groups, 10);
    gbytes(groups, items, 10);
    // Items 1-3 stay as text in the upper half, items 4-9 become signed numbers; `ilhd[9]` is not
    // written here.
    for (int k = 0; k < 3; ++k)
        ilhd[static_cast<std::size_t>(k)] = item_text(items[static_cast<std::size_t>(k)], false);
    for (int k = 3; k < 9; ++k)
        ilhd[static_cast<std::size_t>(k)] = item_number(items[static_cast<std::size_t>(k)]);
    // The fifth item is the level number.
    status = ilhd[4] == level ? 0 : 4;
    if (status != 0) tapmes(io.out, unit, status);
}

void fetchz(CedricFiles& files, FetchState& f, const PlaneRequest& r, const VolumeId& id,
            CedricIo& io) {
    const std::int32_t nfld = id(175);
    // Field names are 4 words at 176 + 5(e-1) for field e, so field 2 uses words 181-184.
    const std::int32_t ifld = locfldid(r.name, id, 176, 5, nfld, 4, 2);
    // Example: `id(170)` 500, `id(173)` 1000, level 3 gives 0.001 × 2500 = 2.5 for the message.
    f.zlev = 0.001f * static_cast<float>(id(170) + (r.level - 1) * id(173));
    if (ifld == 0) {
        fortran::format_print(
            io.out,
            "(///5X,'FETCHZ.....'/15X,'UNABLE TO LOCATE FIELD :   ',A10,      10X,"
            "'LEVEL: ',I2,5X,'HEIGHT: ',F5.1,' KM'/////)",
            {std::string(r.name), r.level, f.zlev});
        // Error 545 with fatal flag 1 when the volume has no field of this name.
        cederx(545, 1, io);
        return;
    }
    // Level headers are only crossed when the level changes; within a level the file stays put.
    if (r.level != f.lastlv) move_to_level(files, f, r, nfld, io);
    // Skips planes from after field `lastfd` to just before ifld: `lastfd` 1, ifld 3 skips one
    // plane.
    const std::int64_t to_field = bytes_of(std::int64_t{f.nplin} * (ifld - f.lastfd - 1));
    if (to_field != 0) files.cskprec(r.unit, to_field);
    // The fifth word of field ifld's entry, e.g. word 180 for field 1.
    const std::int32_t scale_word = id(175 + 5 * ifld);
    if (scale_word == 0)
        throw FormatError(unit_file_name(r.unit), files.position(r.unit),
                          "field \"" + trimmed(r.name) + "\" has a scale factor of 0");
    const float scale = 1.0f / static_cast<float>(scale_word);
    const auto n = static_cast<std::size_t>(f.nplin);
    // n items need n/2 groups, one more covering an odd half group.
    f.packed.resize(n / 2 + 1);
    f.work.resize(n);
    f.plane.resize(n);
    files.cfetchz(r.unit, f.packed, f.nplin);
    gbytes(f.packed, f.work, f.nplin);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t item = f.work[i];
        // Raw 32768 is the missing mark; others become signed and divided by the scale: scale 10,
        // raw 65526 gives -10 × 0.1 = -1.0.
        f.plane[i] = item == 32768 ? f.bad : scale * static_cast<float>(item_number(item));
    }
    // The file now stands just after field ifld of this level.
    f.lastfd = ifld;
    f.lastlv = r.level;
}

void cedread(CedricFiles& files, PlotState& st, VolumeId& id, int unit, int panel, CedricIo& io) {
    FetchState f;
    std::vector<std::int32_t> work(CedricFiles::kHeaderItems);
    std::int32_t status = 0;
    std::int32_t reposition = 0;
    crthin(files, unit, id, status, work, reposition);
    imhsum(io.out, id);
    fixed_axis_from(st, id);
    const VolumeShape s = checked_shape(files, unit, id, st.flag.fix_axis);
    // Points per plane, NX × NY.
    f.nplin = s.nx * s.ny;
    f.bad = kCedricBad;

    // The panel's slot of each field of the volume, 0 for a field it does not draw.
    std::vector<int> slots(static_cast<std::size_t>(s.nfld));
    for (int j = 1; j <= s.nfld; ++j)
        slots[static_cast<std::size_t>(j - 1)] = matching_slot(st, field_name_of(id, j));
    // With no field to draw, the volume is left unread and the plane index is not checked.
    if (std::all_of(slots.begin(), slots.end(), [](int slot) { return slot == 0; })) return;
    const char lf = st.flag.level_flag;
    // Example: `plt` 2.5, `fix_beg` 0.5, `fix_inc` 0.5 give (2.0 / 0.5) + 1 = 5.
    if (lf == 'D' || lf == 'd')
        st.lev.lev_index =
            round_half_away((st.plt(panel) - st.coord.fix_beg) / st.coord.fix_inc + 1);
    check_plane_index(st, s);

    // Every level is read for every axis, ascending, so `fetchz` moves through the file in order.
    for (std::int32_t kot = 1; kot <= s.nz; ++kot) {
        for (int j = 1; j <= s.nfld; ++j) {
            const int slot = slots[static_cast<std::size_t>(j - 1)];
            if (slot == 0) continue;
            const std::string name = field_name_of(id, j);
            fetchz(files, f, {unit, kot, name}, id, io);
            store_plane(st, f, s, kot, slot);
        }
    }
}

}  // namespace eyewall::fieldpainter
