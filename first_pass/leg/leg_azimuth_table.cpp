/*
 * Reads the leg azimuth table as lines of fixed-width fields: the line loop fills the table a line
 * at a time, at most 12 values per line, until all kLegAzimuthBins values are in. Each line is
 * checked three times, in order: blank fields first, then the formatted read through the shared
 * layout, then a finite-value check. Any failure throws InputError naming the file and line.
 * Formatting is handed to analysis_files, so reading and writing share the same layout.
 */
#include "first_pass/leg/leg_azimuth_table.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"

namespace eyewall::first_pass::leg {

namespace {

constexpr int kValuesPerLine = analysis_files::kLegAzimuthValuesPerLine;
constexpr int kFieldWidth = analysis_files::kLegAzimuthFieldWidth;

}  // namespace

LegAzimuthTable read_leg_azimuth_table(const std::filesystem::path& file) {
    fortran::LineReader in(file);
    const fortran::Format layout(analysis_files::kLegAzimuthLayout);
    LegAzimuthTable table{};
    int n = 0;
    // Only the value count ends the loop, so any lines after the last value are never read.
    while (n < kLegAzimuthBins) {
        std::string line;
        if (!in.next(line)) {
            throw InputError(in.file_name() + ": the table ends after line " +
                             std::to_string(in.line_number()) + " with " + std::to_string(n) +
                             " of its " + std::to_string(kLegAzimuthBins) +
                             " values (12 a line, in fields of 6 columns)");
        }
        // With 200 bins there are 16 full lines of 12 values (192), and the 17th line supplies the
        // last min(12, 8) = 8.
        const int count = std::min(kValuesPerLine, kLegAzimuthBins - n);
        // A blank field would read as 0: a value that is not there.
        for (int f = 0; f < count; ++f) {
            const auto first = static_cast<std::size_t>(f * kFieldWidth);
            // A line shorter than a field's start gives an empty field, so a truncated line is
            // reported as a missing value rather than read as 0.
            const std::string_view field =
                first < line.size() ? std::string_view(line).substr(first, kFieldWidth) : "";
            if (field.find_first_not_of(' ') == std::string_view::npos) {
                throw InputError(
                    in.where() + ": value " + std::to_string(f + 1) + " of the line (value " +
                    std::to_string(n + f + 1) + " of the table) is missing; the table holds " +
                    std::to_string(kLegAzimuthBins) + " values, 12 a line, in fields of 6 columns");
            }
        }
        // The targets point straight into the table's own slots, so a successful read fills the
        // table without any copying.
        std::vector<fortran::Target> targets;
        for (int f = 0; f < count; ++f)
            targets.emplace_back(&table[static_cast<std::size_t>(n + f)]);
        const fortran::ReadResult r = fortran::read_formatted(line, layout, targets);
        if (!r) throw InputError(in.where() + ": " + r.detail);
        for (int f = 0; f < count; ++f) {
            // A field can parse as a number and still be infinite or NaN; such values are rejected
            // here.
            if (!std::isfinite(table[static_cast<std::size_t>(n + f)])) {
                throw InputError(in.where() + ": value " + std::to_string(f + 1) +
                                 " of the line (value " + std::to_string(n + f + 1) +
                                 " of the table) is not a finite number");
            }
        }
        n += count;
    }
    return table;
}

std::string format_leg_azimuth_table(const LegAzimuthTable& table) {
    return analysis_files::format_leg_azimuth_table(table);
}

}  // namespace eyewall::first_pass::leg
