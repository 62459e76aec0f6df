// Speed of the IRIS reader over the five real volumes of testdata/iris, in bytes of file
// per second:
//   Decode/<file>   the record layer and the ray decoder over the file's bytes in memory,
//                   every ray of every sweep, the three wanted types kept;
//   Deliver/<file>  the path the first passes use: open_rvp8_file on a directory holding
//                   the file, rvp8_search, then radar_rvp8_read ray by ray to the end of
//                   the data (the file is read from disk on every pass; the first pass,
//                   which makes the reader's buffers, is not timed);
//   Load/<file>     reading the file into the reader's buffer, the part of Deliver that
//                   Decode does not have.
// The wanted types are the file's own reflectivity, velocity and width types.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_io.hpp"
#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/iris_structures.hpp"

namespace {

namespace fs = std::filesystem;
using namespace eyewall::radar_input;

struct RealFile {
    const char* real;
    const char* link;  // name of the flight layout (three characters, yymmddhhmmss, .RAW)
    std::array<std::int32_t, 3> wanted;
    int rays;  // rays with data
};

const RealFile kFiles[] = {
    {"cor-main131125105503.RAW2049", "COR131125105503.RAW2049", {2, 3, 4}, 3600},
    {"SUR210819000227.RAWKPJV", "SUR210819000227.RAWKPJV", {9, 10, 11}, 359},
    {"SUR210819000847.RAWKPL0", "SUR210819000847.RAWKPL0", {9, 10, 11}, 1156},
    {"201303151250_VAN.PPI2_E.raw", "VAN130315125153.RAW0001", {9, 10, 11}, 360},
    {"WKR_201601201250_POLPPI.iri", "WKR160120125331.RAW0001", {2, 3, 4}, 720},
};

fs::path real_path(const RealFile& f) {
    return fs::path(EYEWALL_SHARED_DIR) / "testdata" / "iris" / f.real;
}

// Decodes the whole file; returns the number of rays with data.
int decode_file(const std::vector<std::uint8_t>& bytes, const RealFile& rf, DecodedRay& scratch,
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
        const TdrSweepFields sweep{hdrs, fields, 10.0, rf.wanted};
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

void BM_Decode(benchmark::State& state, const RealFile& rf) {
    const fs::path path = real_path(rf);
    if (!fs::exists(path)) {
        state.SkipWithError((path.string() + " is absent").c_str());
        return;
    }
    const std::vector<std::uint8_t> bytes = eyewall::read_file_bytes(path.string());
    auto scratch = std::make_unique<DecodedRay>();
    std::vector<float> gates(3 * kMaxGates);
    std::ostringstream out;
    for (auto _ : state) {
        const int rays = decode_file(bytes, rf, *scratch, gates, out);
        if (rays != rf.rays) state.SkipWithError("the volume did not decode as expected");
        benchmark::DoNotOptimize(gates.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// Reading the file into the reader's buffer alone (part of Deliver).
void BM_Load(benchmark::State& state, const RealFile& rf) {
    const fs::path path = real_path(rf);
    if (!fs::exists(path)) {
        state.SkipWithError((path.string() + " is absent").c_str());
        return;
    }
    IrisFile f;
    for (auto _ : state) {
        f.load(path.string());
        benchmark::DoNotOptimize(f.size());
        f.close();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(path)));
}

// A directory holding one link to the real file, as a flight directory would.
class FlightDir {
  public:
    explicit FlightDir(const RealFile& rf) {
        dir_ = fs::temp_directory_path() /
               ("eyewall_bench_" + std::to_string(::getpid()) + "_" + rf.link);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "flight");
        fs::create_symlink(fs::absolute(real_path(rf)), dir_ / "flight" / rf.link);
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~FlightDir() {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

  private:
    fs::path dir_, previous_;
};

void BM_Deliver(benchmark::State& state, const RealFile& rf) {
    const fs::path path = real_path(rf);
    if (!fs::exists(path)) {
        state.SkipWithError((path.string() + " is absent").c_str());
        return;
    }
    const auto size = static_cast<std::int64_t>(fs::file_size(path));
    FlightDir flight(rf);
    std::ostringstream out;
    IrisReader reader(out);
    auto rec = std::make_unique<RayRecords>();
    if (reader.open_rvp8_file(*rec, "flight/") != Rvp8Status::ok) {
        state.SkipWithError("the file list could not be made");
        return;
    }
    reader.data_flags().wanted = rf.wanted;
    // One pass over the file: the rays delivered, or -1 when the search failed.
    auto deliver_all = [&] {
        if (reader.rvp8_search(0.0f) != Rvp8Status::found) return -1;
        int rays = 0;
        for (;;) {
            const Rvp8Status st = reader.radar_rvp8_read(*rec, 2);
            if (st == Rvp8Status::ray) {
                ++rays;
            } else if (st != Rvp8Status::empty_ray) {
                break;
            }
            benchmark::DoNotOptimize(rec->ray.ray_vel.data());
        }
        out.str("");
        return rays;
    };
    // A flight's files are read one after another by one reader: the timed passes are
    // those after the first, whose buffers (the file's, the sweep's) exist already.
    if (deliver_all() != rf.rays) {
        state.SkipWithError("the volume was not delivered as expected");
        return;
    }
    for (auto _ : state) {
        if (deliver_all() != rf.rays) {
            state.SkipWithError("the volume was not delivered as expected");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

const int kRegistered = [] {
    for (const RealFile& f : kFiles) {
        benchmark::RegisterBenchmark((std::string("Decode/") + f.real).c_str(), BM_Decode, f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Deliver/") + f.real).c_str(), BM_Deliver, f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Load/") + f.real).c_str(), BM_Load, f)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace
