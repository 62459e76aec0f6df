// The CEDRIC reader: one horizontal plane of four fields from a 256 x 256 x 40 volume of
// 10 fields (52 MB), little-endian and byte-swapped.  cedread reads every level of the four
// fields to find the plane, so one call is a pass through the volume.
// Counters: the bytes of the volume file per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "fieldpainter/cedric_reader.hpp"
#include "test_support/cedric_volume.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::fieldpainter {
namespace {

void read_plane(benchmark::State& state) {
    const bool swapped = state.range(0) != 0;
    test_support::ScratchDir dir;
    std::vector<test_support::CedricField> fields;
    for (const char* name : {"DZ", "VR", "SW", "NCP", "U", "V", "W", "CONV", "VT", "TIME"})
        fields.push_back({name, 100});
    test_support::CedricVolume v =
        test_support::cedric_volume(256, 256, 40, fields, [](int f, int i, int j, int k) {
            return static_cast<float>((f * 7 + i * 3 + j * 5 + k) % 300) * 0.1f;
        });
    v.swapped = swapped;
    const auto bytes = test_support::cedric_file(v);
    test_support::write_bytes("fort.10", bytes);

    auto st = std::make_unique<PlotState>();
    st->psname.field_code = "U       V       DZ      W       ";
    st->flag.fix_axis = 'Z';
    st->flag.level_flag = 'L';
    st->lev.lev_index = 20;
    VolumeId id;
    for (auto _ : state) {
        CedricFiles files;  // the volume opened afresh, as a panel does
        std::ostringstream out, err;
        CedricIo io{out, err};
        cedread(files, *st, id, 10, 1, io);
        benchmark::DoNotOptimize(st->data(128, 128, 3));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(read_plane)->Arg(0)->Arg(1)->ArgName("swapped")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eyewall::fieldpainter
