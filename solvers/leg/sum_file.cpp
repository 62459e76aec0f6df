#include "solvers/leg/sum_file.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis_files/grid_layout.hpp"
#include "foundation/errors.hpp"

namespace eyewall::leg_solver {

void readabcd(RecordReader unit, SumGrids& sums, std::int32_t NLEV, std::ostream& out) {
    analysis_files::check_sum_grids(sums, 1, "readabcd (" + unit.path() + ")");
    const analysis_files::SumFileSizes file = analysis_files::read_sum_sizes(unit);
    analysis_files::compare_sum_sizes(unit, file, sums, out);
    // A file of fewer levels than the run reads cannot give the levels it solves for.
    if (file.KMAX < NLEV) {
        throw InputError(unit.path() + ": the sum file holds " + std::to_string(file.KMAX) +
                         " levels, the job's grid " + std::to_string(NLEV));
    }
    analysis_files::read_sum_levels(unit, file, sums, NLEV);
    // The unit closes when it goes out of scope here.
}

void read_sum_file(const std::string& name, SumGrids& sums, std::int32_t NLEV, std::ostream& out) {
    for (std::vector<float>* f : sums.fields()) std::fill(f->begin(), f->end(), 0.0f);
    std::fill(sums.SUMDBZ.begin(), sums.SUMDBZ.end(), analysis_files::kGridMissing);
    for (std::vector<float>& v : sums.vels) std::fill(v.begin(), v.end(), 1000.0f);
    std::string path = name;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    leg_solver::readabcd(RecordReader(path), sums, NLEV, out);
}

void writeabcd(RecordWriter unit, const SumGrids& sums, std::ostream& out) {
    if (sums.halves != 1) {
        throw InputError("writeabcd (" + unit.path() +
                         "): the leg sum file takes plain grids, not " +
                         std::to_string(sums.halves) + " halves");
    }
    analysis_files::writeabcd(std::move(unit), sums, 1, out);
}

}  // namespace eyewall::leg_solver
