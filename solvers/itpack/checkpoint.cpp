#include "solvers/itpack/checkpoint.hpp"

#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::itpack {

void write_checkpoint(const CheckpointPolicy& policy, std::int32_t N, std::span<const double> D,
                      std::span<const double> U) {
    RecordWriter out(policy.file);
    const std::size_t n = static_cast<std::size_t>(N > 0 ? N : 0);
    if (policy.form == CheckpointForm::per_entry_records) {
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
    } else {
        ByteWriter rec(4 + 16 * n);
        rec.i32le(N);
        for (std::size_t i = 0; i < n; ++i) rec.f64le(D[i]);
        for (std::size_t i = 0; i < n; ++i) rec.f64le(U[i]);
        out.write(rec);
    }
    out.commit();
}

}  // namespace eyewall::itpack
