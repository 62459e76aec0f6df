// The short sample flight that the gridders' program rows copy into their directories.
#include <unistd.h>

#include <string>
#include <system_error>

#include "test_support/sample_flight/sample_flight.hpp"

namespace eyewall::test_support {

SampleFlight short_sample_leg(bool midnight, bool ragged_gates) {
    SampleFlightOptions o;
    // A leg crossing midnight is 3 km long, any other 2 km.
    o.leg_km = midnight ? 3.0 : 2.0;
    o.cross_midnight = midnight;
    o.ragged_gates = ragged_gates;
    return plan_sample_flight(o);
}

// Built once, on the first call, as a function-local static. The process id in the directory name
// keeps concurrent test processes apart. Destruction removes the directory at exit, and the
// error_code overload keeps a failed removal from throwing.
const std::filesystem::path& short_flight_template() {
    struct Template {
        std::filesystem::path dir;
        Template()
            : dir(std::filesystem::temp_directory_path() /
                  ("eyewall-sample-flight-" + std::to_string(::getpid()))) {
            write_sample_flight(dir, short_sample_leg());
        }
        ~Template() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        // Copying is deleted so that exactly one object owns, and later removes, the directory.
        Template(const Template&) = delete;
        Template& operator=(const Template&) = delete;
    };
    static const Template t;
    return t.dir;
}

}  // namespace eyewall::test_support
