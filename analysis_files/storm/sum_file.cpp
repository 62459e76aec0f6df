#include "analysis_files/storm/sum_file.hpp"

#include <ostream>
#include <string>

#include "foundation/fortran_format.hpp"

namespace eyewall::storm_files {

void readabcd(RecordReader unit, SumGrids& sums, std::int32_t kmax2, std::ostream& out) {
    analysis_files::check_sum_grids(sums, 1, "readabcd (" + unit.path() + ")");
    const analysis_files::SumFileSizes file = analysis_files::read_sum_sizes(unit);
    analysis_files::compare_sum_sizes(unit, file, sums, out);
    analysis_files::read_sum_levels(unit, file, sums, kmax2, [&](std::int32_t j, std::int32_t k) {
        fortran::list_print(out, "j,k,imax,jmax,kmax2 = ", j, k, sums.IMAX, sums.JMAX, kmax2);
    });
    // The unit closes when it goes out of scope here.
}

}  // namespace eyewall::storm_files
