/*
 * Writes the PostScript colour table `ct` for a panel, either a colour table sampled from
 * `kRgbval` or one of the fixed grey tables. `writesubcolor` first asks `colour_plan` for the ramp
 * step (`max_box` divided by `num_fill`), the light-grey increment `midval` and the ramp entry
 * `nlook` to turn grey. It then copies the ramp, swaps that entry for `kZeroGrey` and writes the
 * heading block, white entry 1, one entry per increment chosen through `ramp_index`, and black
 * entry 44. It stores `midval` in `st.contint` and echoes its working values on `out`.
 * `writesubgray` picks a table by the rounded `num_fill` and, for a count outside the seven
 * tables, writes only the heading and reports to fort.200.
 */
#include "fieldpainter/fill_tables.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

const std::array<std::string_view, 44> kRgbval{
    "1.00 1.00 1.00", ".469 .020 .640", ".403 .227 .559", ".164 .055 .582", ".227 .055 .672",
    ".289 .055 .766", ".352 .141 .898", ".414 .375 .996", ".445 .559 .996", ".281 .590 .602",
    ".188 .523 .371", ".004 .445 .000", ".000 .492 .000", ".000 .539 .000", ".059 .586 .059",
    ".176 .633 .176", ".289 .680 .289", ".402 .723 .402", ".520 .770 .520", ".633 .816 .633",
    ".750 .863 .750", ".863 .910 .863", ".938 .906 .703", ".938 .859 .352", ".938 .812 .000",
    ".938 .766 .023", ".938 .719 .055", ".926 .672 .086", ".871 .625 .117", ".816 .578 .148",
    ".758 .531 .180", ".703 .484 .211", ".648 .438 .242", ".590 .391 .250", ".535 .344 .250",
    ".485 .328 .297", ".629 .312 .375", ".625 .003 .000", ".718 .086 .188", ".813 .148 .273",
    ".879 .211 .355", ".949 .273 .355", "1.00 .012 .000", "0.00 0.00 0.00",
};

namespace {

// Both table writers emit this block first, so the `ct` array exists before any `put` entry that
// follows.
constexpr PsLine kTableHead[] = {
    {PsLine::plain, "%GRAY OR COLOR SCALE"},
    {PsLine::plain, "/ct 256 array def"},
    {PsLine::plain, "/o {ct exch get aload pop setrgbcolor} def"},
};

// Truncation toward zero of a single-precision value, as the plotter's int() on x86: a
// value beyond the 32-bit range (or not a number) gives the smallest integer.
std::int32_t truncated(float v) {
    // The negated test also catches NaN. Converting an out-of-range float to an integer would be
    // undefined behaviour in C++, so such values return the minimum instead.
    if (!(std::fabs(v) < 2.1e9f)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The zero level's increment with contour type 0: how many intervals it takes from the
// first level to reach zero.  The count stops at 45, from which on the light grey would
// fall beyond the ramp anyway (the step 42/n is at least 1), so that an interval of zero
// or less, or one too small to move the sum, ends the count.
std::int32_t increments_to_zero(float beg, float inc) {
    float sum = beg;
    std::int32_t count = 0;
    // For example, first level -5 and interval 2 give sums -3, -1 and 1, which is 3 increments. A
    // first level of zero or more returns 0.
    while (sum < 0 && count < 45) {
        sum = sum + inc;
        ++count;
    }
    return count;
}

// Grey tables for 4 .. 10 increments.
constexpr std::string_view kGrey4[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.90  0.90  0.90 ] put",
    "ct 3 [ 0.75  0.75  0.75 ] put", "ct 4 [ 0.55  0.55  0.55 ] put",
    "ct 5 [ .300  .300  .300 ] put", "ct 15 [ .00  .00  .00 ] put"};
constexpr std::string_view kGrey5[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
    "ct 3 [ 0.90  0.90  0.90 ] put", "ct 4 [ 0.75  0.75  0.75 ] put",
    "ct 5 [ 0.55  0.55  0.55 ] put", "ct 6 [ .300  .300  .300 ] put",
    "ct 15 [ .00  .00  .00 ] put"};
constexpr std::string_view kGrey6[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
    "ct 3 [ 0.94  0.94  0.94 ] put", "ct 4 [ 0.80  0.80  0.80 ] put",
    "ct 5 [ 0.62  0.60  0.62 ] put", "ct 6 [ 0.40  0.40  0.40 ] put",
    "ct 7 [ .200  .200  .200 ] put", "ct 15 [ .00  .00  .00 ] put"};
constexpr std::string_view kGrey7[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
    "ct 3 [ 0.90  0.90  0.90 ] put", "ct 4 [ 0.80  0.80  0.80 ] put",
    "ct 5 [ 0.70  0.70  0.70 ] put", "ct 6 [ 0.50  0.50  0.50 ] put",
    "ct 7 [ 0.35  0.35  0.35 ] put", "ct 8 [ .200  .200  .200 ] put",
    "ct 15 [ .00  .00  .00 ] put"};
constexpr std::string_view kGrey8[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
    "ct 3 [ 0.90  0.90  0.90 ] put", "ct 4 [ 0.80  0.80  0.80 ] put",
    "ct 5 [ 0.65  0.65  0.65 ] put", "ct 6 [ 0.50  0.50  0.50 ] put",
    "ct 7 [ 0.45  0.45  0.45 ] put", "ct 8 [ 0.35  0.35  0.35 ] put",
    "ct 9 [ .200  .200  .200 ] put", "ct 15 [ .00  .00  .00 ] put"};
constexpr std::string_view kGrey9[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put", "ct 2 [ 0.99  0.99  0.99 ] put",
    "ct 3 [ 0.94  0.94  0.94 ] put", "ct 4 [ 0.90  0.90  0.90 ] put",
    "ct 5 [ 0.85  0.85  0.85 ] put", "ct 6 [ 0.80  0.80  0.80 ] put",
    "ct 7 [ 0.75  0.75  0.75 ] put", "ct 8 [ 0.65  0.65  0.65 ] put",
    "ct 9 [ 0.45  0.45  0.45 ] put", "ct 10 [ .200  .200  .200 ] put",
    "ct 15 [ .00  .00  .00 ] put"};
constexpr std::string_view kGrey10[] = {
    "ct 1 [ 1.00  1.00  1.00 ] put",  "ct 2 [ 0.995  0.995  0.995 ] put",
    "ct 3 [ 0.97  0.97  0.97 ] put",  "ct 4 [ 0.90  0.90  0.90 ] put",
    "ct 5 [ 0.85  0.85  0.85 ] put",  "ct 6 [ 0.80  0.80  0.80 ] put",
    "ct 7 [ 0.75  0.75  0.75 ] put",  "ct 8 [ 0.65  0.65  0.65 ] put",
    "ct 9 [ 0.50  0.50  0.50 ] put",  "ct 10 [ 0.35  0.35  0.35 ] put",
    "ct 11 [ .200  .200  .200 ] put", "ct 15 [ .00  .00  .00 ] put"};

// Gives an empty span for any count other than 4 to 10, which callers use as the sign of an
// unsupported count.
std::span<const std::string_view> grey_table(std::int32_t m) {
    switch (m) {
        case 4:
            return kGrey4;
        case 5:
            return kGrey5;
        case 6:
            return kGrey6;
        case 7:
            return kGrey7;
        case 8:
            return kGrey8;
        case 9:
            return kGrey9;
        case 10:
            return kGrey10;
        default:
            return {};
    }
}

void entry(PostScriptFile& ps, int index, std::string_view rgb) {
    // Built once, on first use. The I2 field fits every index written here (1 to 44).
    static const fortran::Format kEntry("('ct ',I2,' [ ',A,' ] put')");
    ps.formatted(kEntry, {index, rgb});
}

}  // namespace

// The first increment always maps to ramp entry 2, because truncated(0) + 2 = 2. With step 2.0,
// increment 6 gives truncated(10) + 2 = 12.
std::int32_t ramp_index(float colorinc, int i) {
    return truncated(colorinc * static_cast<float>(i - 1)) + 2;
}

ColourPlan colour_plan(const PlotState& st) {
    const float n = st.fill.num_fill;
    // `nlook` stays 0 and `replaced` stays false unless the contour type is 0 or 1.
    ColourPlan plan{static_cast<float>(st.pltinfo.max_box) / n, 0, 0, false};
    const std::int32_t type = st.contint.contour_type;
    // Any type other than 0 takes the middle increment: 10 increments give truncated(5) + 1 = 6,
    // and 7 give truncated(3.5) + 1 = 4.
    if (type != 0)
        plan.midval = truncated(n / 2) + 1;
    else
        plan.midval = increments_to_zero(st.fill.fill_beg, st.fill.fill_inc);
    if (type == 0 || type == 1) {
        // This equals `ramp_index(colorinc, midval)`, so the increment `midval` is the one painted
        // grey. With step 2.0 and `midval` 6, `nlook` is 12. With `midval` 0 and step 2.0, `nlook`
        // is 0 and nothing is replaced.
        plan.nlook = truncated(2.0f + static_cast<float>(plan.midval - 1) * plan.colorinc);
        // An entry beyond the 44 of the ramp replaces nothing.
        plan.replaced = plan.nlook > 0 && plan.nlook <= static_cast<std::int32_t>(kRgbval.size());
    }
    return plan;
}

void writesubcolor(PlotState& st, PostScriptFile& ps, std::ostream& out) {
    using fortran::list_print;
    const float n = st.fill.num_fill;
    const ColourPlan plan = colour_plan(st);
    const float colorinc = plan.colorinc;
    list_print(out, "colorinc,num_colors,fill_num = ", colorinc, st.pltinfo.max_box, n);
    // Stored in the shared state so that later steps see the same zero-level increment.
    st.contint.midval = plan.midval;
    list_print(out, "position 2 colorinc = ", colorinc);
    // Works on a copy, so the grey swap never alters `kRgbval` between calls.
    std::array<std::string_view, 44> rgbval = kRgbval;
    const std::int32_t type = st.contint.contour_type;
    if (type == 0 || type == 1) {
        list_print(out, "midval,colorinc = ", plan.midval, colorinc);
        list_print(out, "nlook = ", plan.nlook);
        // `nlook` counts from 1, hence the -1 on the array index.
        if (plan.replaced) rgbval[static_cast<std::size_t>(plan.nlook - 1)] = kZeroGrey;
    }
    list_print(out, "position 3 colorinc = ", colorinc);
    ps.block(kTableHead);
    ps.plain("%the gray scale for hp laser printer");
    entry(ps, 1, rgbval[0]);
    list_print(out, "position 4 colorinc = ", colorinc);
    // Capping at 42 keeps the entries written in the loop at 43 or below, so black entry 44 stays
    // unchanged. A count of zero or less writes no increment entries.
    const int count = n > 0 ? truncated(std::min(n, 42.0f)) : 0;
    for (int i = 1; i <= count; ++i) {
        const std::int32_t index = ramp_index(colorinc, i);
        // The bounds-checked `at` throws `std::out_of_range` when a large step pushes the ramp
        // index past 44.
        const std::string_view rgb = rgbval.at(static_cast<std::size_t>(index - 1));
        entry(ps, i + 1, rgb);
        list_print(out, "i,colorinc = ", i, colorinc);
        list_print(out, "count = ", i + 1);
        list_print(out, "index = ", index);
        list_print(out, "rgbval(index) = ", rgb);
    }
    // The scale draws the rounded count of boxes: its last one needs a colour too.
    const int boxes = n > 0 ? round_half_away(std::min(n, 42.0f)) : 0;
    // For example, 10.5 increments give a loop count of 10 but 11 boxes, so entry 12 gets
    // `ramp_index(colorinc, 11)`.
    if (boxes > count)
        entry(ps, boxes + 1, rgbval.at(static_cast<std::size_t>(ramp_index(colorinc, boxes) - 1)));
    entry(ps, 44, rgbval[43]);
}

void report_grey_count(DiagnosticFile& fort200) {
    fort200.list(kGreyCountLine1);
    fort200.list(kGreyCountLine2);
}

void writesubgray(const PlotState& st, PostScriptFile& ps, DiagnosticFile& fort200) {
    // Rounds half away from zero, so 3.5 selects the 4-increment table.
    const std::int32_t m = round_half_away(st.fill.num_fill);
    ps.block(kTableHead);
    ps.plain("%the gray scale for hp laser prninter");
    const auto table = grey_table(m);
    // The heading is already written by this point, so an unsupported count leaves a table with no
    // entries.
    if (table.empty()) {
        report_grey_count(fort200);
        return;
    }
    for (std::string_view line : table) ps.plain(line);
}

}  // namespace eyewall::fieldpainter
