// xyz_gridder's radials file of a sample flight, made once per test process, and a plain
// reading of its sweeps for the tests to compare the splitters' sweep files with.
#pragma once

#include <string>
#include <vector>

#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::tools::superob::testing {

// The sample flight of these tests: a 5 km leg (the default storm and aircraft).
const test_support::SampleFlight& test_flight();
// "passeditfile.txt" of xyz_gridder run over it, as text.
const std::string& flight_radials();

// The flight's sweeps as the file holds them.
struct FlightSweep {
    std::string beam;               // "FORE" or "AFT "
    std::vector<std::string> rays;  // each ray record's lines, newlines included
    std::vector<double> times;      // each ray's time
};
struct FlightRadials {
    std::string header;  // the header line
    int gates = 0;
    std::string ranges;  // the range lines, newlines included
    std::vector<FlightSweep> sweeps;
};
FlightRadials parse_radials(const std::string& text);

// The same flight in the layout of the edit file: the header with a 3-column gate count,
// the ranges, every ray record in order, no markers and no beam texts.
std::string edit_layout(const FlightRadials& f);
// Text back in the radials layout (header, ranges, marker and beam text before each sweep).
std::string radials_layout(const FlightRadials& f);

// The elevation field (columns 51 to 60) of a ray record replaced.
void set_elevation(std::string& ray, double elevation);

// "yymmddhhmmss_d" of a sweep: the header's date, the first ray's time, the beam digit.
std::string expected_stem(const FlightRadials& f, const FlightSweep& s, int beam);

}  // namespace eyewall::tools::superob::testing
