// Decoding speed of the IRIS ray decoder: every ray of every field of real volumes, from
// bytes in memory: the 10-sweep volume of 1-byte data cor-main131125105503.RAW2049 (the
// reference figure) and the one-sweep volume of 2-byte data SUR210819000227.RAWKPJV.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_structures.hpp"

namespace {

using namespace eyewall::radar_input;

// Decodes the whole file; returns the number of rays with data.
int decode_file(const std::vector<std::uint8_t>& bytes, DecodedRay& scratch,
                std::vector<float>& gates, std::ostream& out) {
    IrisFile f("bench", bytes);
    iris_record_1 r1;
    iris_record_2 r2;
    read_iris_record_1(f, false, nullptr, r1);
    read_iris_record_2(f, false, nullptr, r2);
    const int sweeps = r2.scan.num_sweeps;
    const int fields = r2.ingest.num_associated_files / sweeps;
    RayCounters c{0, 2 * kIrisRecordWords};
    std::vector<ingest_data_hdr> hdrs(fields);
    raw_prod_bhdr b;
    int present = 0;
    std::span<float> all(gates);
    RayGates g{all.subspan(0, kMaxGates), all.subspan(kMaxGates, kMaxGates),
               all.subspan(2 * kMaxGates, kMaxGates)};
    for (int s = 0; s < sweeps; ++s) {
        read_iris_sweep_start(f, false, nullptr, b, hdrs, fields, c.words_left, c.words_read);
        IrisRayStream stream{f, b, c, scratch, out};
        const TdrSweepFields sweep{hdrs, fields, 10.0, {2, 3, 4}};
        for (int e = 0; e < hdrs.back().rays_expected; ++e) {
            TdrRay ray;
            ray.gates = g;
            if (read_iris_tdr_ray(stream, sweep, ray) != 1) return -1;
            if (ray.hdr.num_bins > 0) ++present;
        }
        skip_iris_words(f, c.words_left);
        c.words_read += c.words_left;
        c.words_left = 0;
    }
    return present;
}

void BM_DecodeVolume(benchmark::State& state, const char* name, int want_rays) {
    const std::string path = std::string(EYEWALL_SHARED_DIR "/testdata/iris/") + name;
    if (!std::filesystem::exists(path)) {
        state.SkipWithError((path + " is absent").c_str());
        return;
    }
    const std::vector<std::uint8_t> bytes = eyewall::read_file_bytes(path);
    auto scratch = std::make_unique<DecodedRay>();
    std::vector<float> gates(3 * kMaxGates);
    std::ostringstream out;
    for (auto _ : state) {
        const int rays = decode_file(bytes, *scratch, gates, out);
        if (rays != want_rays) state.SkipWithError("the volume did not decode as expected");
        benchmark::DoNotOptimize(gates.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK_CAPTURE(BM_DecodeVolume, cor_main_1byte, "cor-main131125105503.RAW2049", 3600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeVolume, sur_kpjv_2byte, "SUR210819000227.RAWKPJV", 359)
    ->Unit(benchmark::kMillisecond);

}  // namespace
