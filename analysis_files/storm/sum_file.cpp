/*
 * Reads and writes the storm-centred sum files through the shared analysis_files steps.
 * read_storm_sums runs them in a fixed order: it checks the caller's grids against the form, reads
 * the header sizes, and checks the file's length against them. It then compares the sizes with the
 * caller's, which may print or stop, and only then reads levels. readabcd and readabcd24 only fix
 * the form. writeabcd24 checks for 28-word grids before handing over to the shared writer.
 */
#include "analysis_files/storm/sum_file.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "foundation/fortran_format.hpp"

namespace eyewall::storm_files {

void read_storm_sums(RecordReader unit, SumGrids& sums, std::int32_t levels,
                     const SumFileForm& form, std::ostream& out) {
    // The reader's name and file path head every message the checks below raise.
    const std::string routine =
        (form.words == analysis_files::kRingSumValues ? "readabcd24 (" : "readabcd (") +
        unit.path() + ")";
    analysis_files::check_sum_words(sums, form.words, routine);
    analysis_files::check_sum_grids(sums, 1, routine);
    const analysis_files::SumFileSizes file = analysis_files::read_sum_sizes(unit);
    analysis_files::check_sum_file_length(unit, file, form.words);
    analysis_files::compare_sum_sizes(unit, file, sums, out);
    // Left empty for RowLines::none; for each_row it prints j, k, IMAX, JMAX and the levels read.
    std::function<void(std::int32_t, std::int32_t)> row_line;
    if (form.lines == RowLines::each_row) {
        row_line = [&](std::int32_t j, std::int32_t k) {
            fortran::list_print(out, "j,k,imax,jmax,kmax2 = ", j, k, sums.IMAX, sums.JMAX, levels);
        };
    }
    // refuse makes asking for more levels than the header holds a FormatError before any row is
    // read.
    analysis_files::read_sum_levels(unit, file, sums, levels,
                                    analysis_files::LevelsBeyondFile::refuse, row_line);
    // The unit closes when it goes out of scope here.
}

void readabcd(RecordReader unit, SumGrids& sums, std::int32_t kmax2, std::ostream& out) {
    read_storm_sums(std::move(unit), sums, kmax2, kLegPassSums, out);
}

void readabcd24(RecordReader unit, SumGrids& sums, std::int32_t n, std::ostream& out) {
    read_storm_sums(std::move(unit), sums, n, kRingSums, out);
}

void writeabcd24(RecordWriter unit, const SumGrids& sums, std::int32_t beam, std::ostream& out) {
    analysis_files::check_sum_words(sums, analysis_files::kRingSumValues,
                                    "writeabcd24 (" + unit.path() + ")");
    analysis_files::write_sum_file(std::move(unit), sums, beam, out);
}

}  // namespace eyewall::storm_files
