// The rays that one pass of superob_maker gathers from its sweep files (one minute, one
// beam): six values per ray, its velocities, and the gate ranges of the file it came from
// (files of one pass may differ in gate count and spacing; each ray keeps its own).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eyewall::tools::superob {

struct PassRay {
    float time = 0.0f;
    float latitude = 0.0f;
    float longitude = 0.0f;
    float altitude = 0.0f;
    float azimuth = 0.0f;
    float elevation = 0.0f;
    std::int32_t file = 0;  // in PassRays::ranges
    std::size_t first = 0;  // its first velocity in PassRays::vr
};

struct PassRays {
    std::vector<std::vector<float>> ranges;  // of each sweep file read
    std::vector<PassRay> rays;
    std::vector<float> vr;

    void clear() {
        ranges.clear();
        rays.clear();
        vr.clear();
    }
    std::span<const float> ranges_of(const PassRay& r) const {
        return ranges[static_cast<std::size_t>(r.file)];
    }
    std::span<const float> velocities(const PassRay& r) const {
        return {vr.data() + r.first, ranges_of(r).size()};
    }
};

// The largest gate count of a sweep file.
inline constexpr int kMostSweepGates = 2048;

// Appends the rays of a sweep file to pass; false when the file does not exist.  A header,
// range or ray record that cannot be read, or a file that ends inside a record, is an
// InputError naming the file and the line.
bool read_sweep_file(const std::string& path, PassRays& pass);

}  // namespace eyewall::tools::superob
