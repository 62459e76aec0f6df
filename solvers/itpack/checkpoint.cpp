/*
 * Writes checkpoint files in either record form and decides, for one solve, whether a due
 * checkpoint goes to disc now or waits in memory. write_checkpoint frames the file: the one-record
 * form as a single length-marked buffer, the per-entry form as a header record holding N followed
 * by one record per entry. CheckpointWriter::due writes at once when the interval has passed since
 * the last write (or since construction); otherwise it copies D and U and replaces any copy
 * already held. finish writes the held copy. Each write clears the held flag and restarts the
 * clock.
 */
#include "solvers/itpack/checkpoint.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/output_file.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::itpack {

void write_checkpoint(const CheckpointPolicy& policy, std::int32_t N, std::span<const double> D,
                      std::span<const double> U) {
    if (policy.file.empty())
        throw std::logic_error("a checkpoint is due and the policy names no checkpoint file");
    // A negative N writes no entries, but the header still records N as given.
    const std::size_t n = static_cast<std::size_t>(N > 0 ? N : 0);
    if (policy.form == CheckpointForm::one_record) {
        // Marker, N, D, U, marker: 12 + 16 N bytes in one buffer and one write.
        const std::size_t payload = 4 + 16 * n;
        // The marker is an int32 byte count. For example, N = 1000 gives 4 + 16000 = 16004, and
        // 16012 bytes with both markers.
        if (payload > static_cast<std::size_t>(INT32_MAX))
            throw InputError("checkpoint " + policy.file + ": a record of " +
                             std::to_string(payload) + " bytes is beyond the record form");
        ByteWriter rec(payload + 8);
        rec.i32le(static_cast<std::int32_t>(payload));
        rec.i32le(N);
        for (std::size_t i = 0; i < n; ++i) rec.f64le(D[i]);
        for (std::size_t i = 0; i < n; ++i) rec.f64le(U[i]);
        rec.i32le(static_cast<std::int32_t>(payload));
        OutputFile out(policy.file);
        out.write(std::span<const std::uint8_t>(rec.data()));
        out.commit();
        return;
    }
    RecordWriter out(policy.file);
    {
        ByteWriter head(4);
        head.i32le(N);
        out.write(head);
        ByteWriter rec(16);
        for (std::size_t i = 0; i < n; ++i) {
            rec.clear();
            rec.f64le(D[i]);
            rec.f64le(U[i]);
            out.write(rec);
        }
    }
    out.commit();
}

CheckpointWriter::CheckpointWriter(const CheckpointPolicy& policy,
                                   std::chrono::steady_clock::duration interval)
    : policy_(policy), interval_(interval), last_(std::chrono::steady_clock::now()) {}

void CheckpointWriter::due(std::int32_t N, std::span<const double> D, std::span<const double> U) {
    // last_ starts at construction, so a due checkpoint within the first interval is held rather
    // than written.
    if (std::chrono::steady_clock::now() - last_ >= interval_) {
        write(N, D, U);
        return;
    }
    const std::size_t n = static_cast<std::size_t>(N > 0 ? N : 0);
    N_ = N;
    // The caller's arrays change on the next step, so the held checkpoint needs its own copy. The
    // copy is clipped to the span's length.
    D_.assign(D.begin(), D.begin() + static_cast<std::ptrdiff_t>(std::min(n, D.size())));
    U_.assign(U.begin(), U.begin() + static_cast<std::ptrdiff_t>(std::min(n, U.size())));
    kept_ = true;
}

void CheckpointWriter::finish() {
    if (!kept_) return;
    write(N_, D_, U_);
}

void CheckpointWriter::write(std::int32_t N, std::span<const double> D,
                             std::span<const double> U) {
    // The flag is cleared before the write. If write_checkpoint throws, finish will not retry the
    // copy, and writes_ and last_ stay unchanged.
    kept_ = false;
    write_checkpoint(policy_, N, D, U);
    ++writes_;
    last_ = std::chrono::steady_clock::now();
}

}  // namespace eyewall::itpack
