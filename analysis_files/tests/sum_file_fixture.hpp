// Sum files built byte by byte for the tests of the sum-file readers (the file library's
// and the storm-centred files'): every row holds the same filled point values.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis_files/sum_file.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::analysis_files::fixture {

inline std::vector<std::uint8_t> sizes_payload(std::int32_t i, std::int32_t j, std::int32_t k) {
    ByteWriter w;
    w.i32le(i);
    w.i32le(j);
    w.i32le(k);
    return w.take();
}

// A sum file of IMAX x JMAX x KMAX in its first record and rows_written rows, each point
// holding 0.5 in every value but SUM3, which holds 1 (so no point is empty).
inline std::vector<std::uint8_t> sum_file_bytes(std::int32_t imax, std::int32_t jmax,
                                                std::int32_t kmax, std::int32_t rows_written) {
    std::vector<std::uint8_t> out;
    append_record(out, sizes_payload(imax, jmax, kmax));
    ByteWriter row;
    for (std::int32_t i = 0; i < imax; ++i)
        for (int v = 0; v < kSumValues; ++v) row.f32le(v == 2 ? 1.0f : 0.5f);
    for (std::int32_t r = 0; r < rows_written; ++r) append_record(out, row.data());
    return out;
}

}  // namespace eyewall::analysis_files::fixture
