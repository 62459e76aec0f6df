/*
 * Reads one sweep file into a PassRays, appending its gate ranges as a new entry of ranges and
 * each ray's six leading values and gate velocities to rays and vr. Every ray stores the index of
 * its file's ranges and the offset of its first velocity in the shared vr, so velocities() can
 * slice vr by that file's gate count.
 */
#include "tools/superob/pass_rays.hpp"

#include <cerrno>

#include "foundation/errors.hpp"
#include "tools/superob/record_input.hpp"

namespace eyewall::tools::superob {

bool read_sweep_file(const std::string& path, PassRays& pass) {
    std::unique_ptr<RecordInput> opened;
    try {
        opened = std::make_unique<RecordInput>(path);
    } catch (const IoError& e) {
        // Only a missing file gives false; any other open error propagates unchanged.
        if (e.error_number() == ENOENT) return false;
        throw;
    }
    RecordInput& in = *opened;
    // The header's date is not used; a 3-column count (columns 8 to 10) reads the same.
    const FileHeader header = in.read_header(4, kMostSweepGates);
    pass.ranges.push_back(in.require_ranges(header.gates));
    // The file index is the position of the ranges just pushed: the second file read gives 1.
    const auto file = static_cast<std::int32_t>(pass.ranges.size() - 1);
    const auto gates = static_cast<std::size_t>(header.gates);
    RecordText rec;
    for (;;) {
        const RecordEnd end = in.read_record(header.gates, rec);
        if (end == RecordEnd::end_of_input) return true;
        // fail never returns, so the checks below see only a complete record.
        if (end == RecordEnd::truncated)
            in.fail(rec.first_line, "the file ends inside a ray record");
        if (end == RecordEnd::interrupted) {
            in.fail(in.lines().line_number() + 1, "a line that does not fit the ray record of " +
                                                      std::to_string(kRayValues + header.gates) +
                                                      " fields from line " +
                                                      std::to_string(rec.first_line));
        }
        float head[kRayValues];
        convert_fields(in, rec, 0, head);
        // first is vr's size before the resize: with 6 values already held and 3 gates, this ray's
        // velocities fill vr[6..8].
        PassRay ray{head[0], head[1], head[2], head[3], head[4], head[5], file, pass.vr.size()};
        pass.vr.resize(pass.vr.size() + gates);
        convert_gates(in, rec, kRayValues, std::span<float>(pass.vr).subspan(ray.first, gates));
        pass.rays.push_back(ray);
    }
}

}  // namespace eyewall::tools::superob
