// Writes a network capture of a sample disc file, "cap.pcap", and the disc file itself,
// "expected.dat", in the current directory, for the real runs of netcap_disc and
// disc_mender:
//
//   make_disc_capture [megabytes]
//
// With a size, the sample's sweeps are repeated until the capture reaches it (for timing a
// large capture).
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/disc/tests/disc_fixtures.hpp"

int main(int argc, char** argv) {
    using namespace eyewall::tools_disc::fixtures;
    const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    DiscFileWriter disc = sample_disc();
    if (megabytes > 0) {
        const std::size_t target = static_cast<std::size_t>(megabytes) << 20;
        const auto rays = sweep_rays(60, 500, 3);
        for (std::int16_t sweep = 3; disc.bytes().size() < target; ++sweep) {
            disc.rays(sweep, 2, rays, kCaptureRecordBytes);
        }
    }
    const DiscCaptureWriter capture = capture_of(disc.records());
    capture.write("cap.pcap");
    disc.write("expected.dat");
    std::cout << "cap.pcap: " << capture.packets() << " packets, " << capture.bytes().size()
              << " bytes; expected.dat: " << disc.records().size() << " records\n";
    return 0;
}
