// The analysis-file reader's dialogue with the operator, the plane copy, the
// radius-height section and the choice of loader.
#include <cmath>
#include <string>

#include "fieldpainter/analysis_loaders.hpp"
#include "fieldpainter/page_layout.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::fieldpainter {

namespace {

// Runs the analysis-file reader's dialogue with the operator and builds the planes it plots. Each
// question is printed to io.out and flushed, then answered from io.in; a failed read becomes an
// InputError that quotes the question without its leading spaces. storedatazav asks for storm
// motion and a centre shift, then hands the open unit to the loader for the grid's body form.
// copy_plane copies one slot of a PointArray onto one plane along a chosen axis.
// radius_height_section asks for the rings, averages the array into them, fills one plane per
// field and writes the section's radius words into the volume description.
std::string question_text(std::string_view q) {
    const auto first = q.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(q.substr(first));
}

constexpr int kRings = 200;  // the rings a section holds (ring 0 .. 199 accumulated)

// The section's ring width and radial extent, the operator's changes included.
struct RingChoice {
    // dr and the radii are in km; they start from the grid and get_rmin, arcfrac starts at 0.5,
    // and the operator may replace all four.
    float dr, rmin, rmax, arcfrac;
};

RingChoice ask_rings(const ZavGrid& g, ReaderIo& io) {
    const RadialExtent e = get_rmin(g.imax, g.jmax, g.xz, g.yz, g.sx, g.sy);
    // The default width is the cell diagonal: sx = sy = 2 km gives dr = sqrt(8), about 2.83 km.
    RingChoice c{std::sqrt(g.sx * g.sx + g.sy * g.sy), e.rmin, e.rmax, 0.5f};
    fortran::list_print(io.out, "min, max radial distances: ", c.rmin, c.rmax);
    fortran::list_print(io.out, " diagonal del r: ", c.dr, " km");
    bool ask = ask_yes(io, " Do you want to change these?");
    // A yes runs the loop once; after that it repeats, without asking, while dr is not above 0 (a
    // NaN dr also fails). It can only leave with a positive dr; rmin and rmax are not checked
    // here.
    while (ask || !(c.dr > 0)) {
        if (!ask) fortran::list_print(io.out, " the ring width dr must be above 0 km");
        ask_numbers(io, " Enter dr, rad min and max", {&c.dr, &c.rmin, &c.rmax});
        ask = false;
    }
    fortran::list_print(io.out, " arc min fraction: ", c.arcfrac);
    if (ask_yes(io, " Do you want to change it?"))
        ask_numbers(io, " enter fraction (0 to 1)", {&c.arcfrac});
    return c;
}

// The rings plotted: trunc((rmax - rmin)/dr), at most the rings the array holds.
int plotted_rings(const RingChoice& c, ReaderIo& io) {
    // For rmin 0, rmax 60 and dr 2.83, the quotient is 21.2, so 21 rings are plotted. The negated
    // test also refuses a NaN quotient.
    const float q = std::trunc((c.rmax - c.rmin) / c.dr);
    if (!(q >= 1))
        throw PanelRefused("the radius-height section has no ring to plot: (rmax - rmin)/dr is " +
                           message_number((c.rmax - c.rmin) / c.dr) + " for rmin " +
                           message_number(c.rmin) + ", rmax " + message_number(c.rmax) +
                           " and dr " + message_number(c.dr) + " km");
    if (q > static_cast<float>(kRings)) {
        fortran::list_print(io.out, " rings beyond ", kRings, " are not plotted");
        return kRings;
    }
    return static_cast<int>(q);
}

std::int32_t section_word(float v, const char* what) {
    const float t = std::trunc(v);
    // The range test comes before the cast because a float outside the int32 range cannot be
    // converted. Both -2^31 and 2^31 are exact floats.
    if (t >= -2147483648.0f && t < 2147483648.0f) return static_cast<std::int32_t>(t);
    throw PanelRefused(std::string("the radius-height section's ") + what + " (" +
                       message_number(v) + ") does not fit the volume description");
}

}  // namespace

bool ask_yes(ReaderIo& io, std::string_view question) {
    fortran::list_print(io.out, question);
    io.out.flush();
    std::string answer;
    const auto r = fortran::read_formatted(io.in, "(a1)", {fortran::chars(answer, 1)});
    if (!r.ok())
        throw InputError(fortran::describe(r, io.in) + ": no answer to \"" +
                         question_text(question) + "\"");
    // Only a first character of y or Y means yes; a blank answer or any other letter means no.
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

void ask_numbers(ReaderIo& io, std::string_view prompt, std::initializer_list<float*> values) {
    fortran::list_print(io.out, prompt);
    io.out.flush();
    // The values are read in the order they are listed, so the callers' pointer order must match
    // the prompt.
    std::vector<fortran::Target> targets(values.begin(), values.end());
    const auto r = fortran::read_list(io.in, fortran::Targets(targets));
    if (!r.ok())
        throw InputError(fortran::describe(r, io.in) + ": no numbers read for \"" +
                         question_text(prompt) + "\"");
}

StormSettings ask_storm_settings(ReaderIo& io) {
    StormSettings s;
    if (ask_yes(io, " Do you want storm-relative winds?")) {
        ask_numbers(io, " Enter storm u, v: (m/s)", {&s.u, &s.v});
        s.motion = true;
    }
    if (ask_yes(io, " Do you want to shift center?")) {
        ask_numbers(io, " Enter x and y shifts (km):", {&s.xshift, &s.yshift});
        s.shift = true;
    }
    return s;
}

float slot_missing_mark(int slot) {
    // The divergence slot has its own missing mark, so copies and sections of it are marked
    // differently from the other slots.
    return slot == kDivergenceSlot ? kNoDivergenceMark : kMissingMark;
}

void copy_plane(const PointArray& a, int s, char axis, int n, DataPlanes& data, int f) {
    // The axis letter may be either case. Z takes level n, Y takes row j = n against height, and X
    // takes column i = n against height. Any other letter returns without touching the data or its
    // mark.
    switch (axis) {
        case 'Z':
        case 'z':
            for (int j = 1; j <= a.ny(); ++j)
                for (int i = 1; i <= a.nx(); ++i) data(i, j, f) = a(s, i, j, n);
            break;
        case 'Y':
        case 'y':
            for (int k = 1; k <= a.nz(); ++k)
                for (int i = 1; i <= a.nx(); ++i) data(i, k, f) = a(s, i, n, k);
            break;
        case 'X':
        case 'x':
            for (int k = 1; k <= a.nz(); ++k)
                for (int j = 1; j <= a.ny(); ++j) data(j, k, f) = a(s, n, j, k);
            break;
        default:
            return;
    }
    data.set_missing_mark(f, slot_missing_mark(s));
}

namespace {

// The section's x words.  A cell-centred grid's section draws ring i - 1 in column i at the
// ring's middle radius, rmin + (i - 0.5) dr, and ends at the last ring's; the corner
// placing's section starts at rmin with column i holding ring i and ends at rmax.
void section_words(const RingChoice& c, int nrbins, GridPlacing placing, VolumeId& id) {
    id(163) = section_word(1000.0f * c.dr, "ring width");
    id(162) = nrbins;
    // For rmin 0, dr 2 km and 21 rings: id(163) = 2000, id(160) = round(100) = 100, and id(161) =
    // 100 + 20 × 2000 × 0.1 = 4100. These are the middles of rings 0 and 20, in hundredths of a
    // km.
    if (placing == GridPlacing::cell_centred) {
        id(160) = section_word(std::round(100.0f * (c.rmin + 0.5f * c.dr)), "smallest radius");
        // The product is formed in 64 bits so that a large ring count times the width cannot
        // overflow int.
        const auto span = static_cast<float>(static_cast<std::int64_t>(nrbins - 1) * id(163));
        id(161) = section_word(static_cast<float>(id(160)) + span * 0.1f, "largest radius");
        return;
    }
    id(161) = section_word(100.0f * c.rmax, "largest radius");
    id(160) = section_word(100.0f * c.rmin, "smallest radius");
}

}  // namespace

void radius_height_section(const PointArray& a, const ZavGrid& g, const StormSettings& s, int zslot,
                           const std::vector<SectionField>& fields, PlotState& st, VolumeId& id,
                           ReaderIo& io) {
    const RingChoice c = ask_rings(g, io);
    RingGrid grid{g.imax, g.jmax, g.kmax, g.sx, g.sy, g.xz, g.yz, s.shift, s.xshift, s.yshift};
    grid.placing = g.placing;
    const bool centred = g.placing == GridPlacing::cell_centred;
    RingSpec spec;
    spec.rmin = c.rmin;
    spec.dr = c.dr;
    spec.zslot = zslot;
    spec.nrmax = kRings;
    spec.bad = kMissingMark;
    // The slots get one mark each, so a divergence field's section carries the divergence mark.
    for (int slot = 1; slot <= a.nslot(); ++slot) spec.slot_bad.push_back(slot_missing_mark(slot));
    spec.arcfrac = c.arcfrac;
    spec.whole_rings = centred;
    const RingArray rz = rz_average(a, grid, spec);
    // The ring count is checked only after the averaging, so a range with no ring is refused at
    // this point.
    const int nrbins = plotted_rings(c, io);
    fortran::list_print(io.out, " nrbins: ", nrbins);
    // Column i shows ring i - 1 (cell-centred) or ring i (ring 0 not plotted).
    const int first_ring = centred ? 0 : 1;
    for (const SectionField& f : fields) {
        for (int k = 1; k <= g.kmax; ++k)
            for (int i = 1; i <= nrbins; ++i)
                st.data(i, k, f.plane) = rz.mean(f.slot, i - 1 + first_ring, k);
        st.data.set_missing_mark(f.plane, spec.missing(f.slot));
    }
    st.flag.fix_axis = 'Y';
    section_words(c, nrbins, g.placing, id);
}

void storedatazav(RecordReader& unit, const ZavGrid& g, PlotState& st, VolumeId& id, ReaderIo& io) {
    // The two questions come before the form is looked at, so every loader runs after them, even
    // the ones that take no settings.
    const StormSettings s = ask_storm_settings(io);
    switch (g.form) {
        case BodyForm::wind:
            load_wind(unit, g, s, st, id, io);
            break;
        case BodyForm::ta3d:
            load_ta3d(unit, g, s, st, id, io);
            break;
        case BodyForm::cmp:
            load_cmp(unit, g, st, io);
            break;
        case BodyForm::tx2s:
        case BodyForm::txav:
            load_cross_section(unit, g, st, io);
            break;
        default:
            // The header step refuses every other form.
            break;
    }
}

}  // namespace eyewall::fieldpainter
