/*
 * Reads the buoys of the legs map: the list's name from the first line of buoys_file, then the
 * buoys from the list that line names.
 */
#include "stormfix/buoy_list.hpp"

#include <cmath>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::stormfix {

namespace {

constexpr std::size_t kNameColumns = 80;
constexpr int kHeaderLines = 2;

}  // namespace

std::string buoy_list_name() {
    const std::string buoys(file_names::kBuoysFile);
    fortran::LineReader reader(buoys);
    std::string line;
    if (!reader.next(line)) throw InputError(buoys + ": empty (line 1 names the buoy list)");
    // Only the first 80 columns count, and trailing blanks are cut, so a line that is all blanks
    // counts as naming nothing.
    std::string name = fortran::trim_right(line.substr(0, std::min(line.size(), kNameColumns)));
    if (name.empty()) throw InputError(buoys + ": line 1 names no buoy list");
    return name;
}

std::vector<Buoy> read_buoy_list(const std::filesystem::path& list) {
    static const fortran::Format kLayout("(a5,1x,f5.2,1x,f7.2)");
    fortran::LineReader reader(list);
    std::string line;
    // A file that ends inside its header gives an empty list and no error.
    for (int n = 0; n < kHeaderLines; ++n)
        if (!reader.next(line)) return {};
    std::vector<Buoy> buoys;
    // The first line that does not read ends the list, so any valid lines after it are ignored.
    while (buoys.size() < kMaxBuoys && reader.next(line)) {
        Buoy b;
        if (!fortran::read_formatted(line, kLayout, {&b.name, &b.lat, &b.lon})) break;
        // "NaN" or "Inf" reads as a number but is no place on a map.
        if (!std::isfinite(b.lat) || !std::isfinite(b.lon)) break;
        buoys.push_back(std::move(b));
    }
    return buoys;
}

}  // namespace eyewall::stormfix
