/*
 * Reads and writes the leg solver's sum files through the storm library's routines. read_sum_file
 * first resets the whole buffer to empty points, so levels absent from a file stay empty.
 * writeabcd accepts only single-half grids.
 */
#include "solvers/leg/sum_file.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "analysis_files/storm/sum_file.hpp"
#include "foundation/errors.hpp"

namespace eyewall::leg_solver {

void readabcd(RecordReader unit, SumGrids& sums, std::int32_t NLEV, std::ostream& out) {
    storm_files::read_storm_sums(std::move(unit), sums, NLEV, storm_files::kSolverSums, out);
}

void read_sum_file(const std::string& name, SumGrids& sums, std::int32_t NLEV, std::ostream& out) {
    // The reset must precede the read, since readabcd leaves levels above NLEV untouched.
    for (std::vector<float>* f : sums.fields()) std::fill(f->begin(), f->end(), 0.0f);
    std::fill(sums.SUMDBZ.begin(), sums.SUMDBZ.end(), analysis_files::kGridMissing);
    for (std::vector<float>& v : sums.vels) std::fill(v.begin(), v.end(), 1000.0f);
    std::string path = name;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    // Qualified so that argument-dependent lookup does not pick the library's readabcd.
    leg_solver::readabcd(RecordReader(path), sums, NLEV, out);
}

void writeabcd(RecordWriter unit, const SumGrids& sums, std::ostream& out) {
    // A leg grid has no aft/fore halves; anything other than 1 is refused before the write.
    if (sums.halves != 1) {
        throw InputError("writeabcd (" + unit.path() +
                         "): the leg sum file takes plain grids, not " +
                         std::to_string(sums.halves) + " halves");
    }
    analysis_files::writeabcd(std::move(unit), sums, 1, out);
}

}  // namespace eyewall::leg_solver
