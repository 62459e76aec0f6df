// The fast paths give every ray of the five real IRIS files exactly as the gate-by-gate
// decoding does (get_ray, then expand_ray with iris_word_to_float per gate): the ray
// decoder's converted fields for every type the files hold, and the reader's delivered
// rays for the three types of each file a first pass would want.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "radar_input/iris_reader.hpp"
#include "radar_input/iris_units.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

namespace fs = std::filesystem;

// One real IRIS file under test. The reader test links the file into a flight directory under
// `link` and asks for `wanted`. The decoder test ignores `wanted` and groups the types listed in
// the file's first sweep.
struct RealFile {
    const char* name;
    const char* link;                    // the name under the flight layout
    std::array<std::int32_t, 3> wanted;  // delivered: reflectivity, velocity, width types
};

// The two sets of wanted types differ only in which type codes each file's sweeps list.
const RealFile kFiles[] = {
    {"cor-main131125105503.RAW2049", "COR131125105503.RAW2049", {2, 3, 4}},
    {"SUR210819000227.RAWKPJV", "SUR210819000227.RAWKPJV", {9, 10, 11}},
    {"SUR210819000847.RAWKPL0", "SUR210819000847.RAWKPL0", {9, 10, 11}},
    {"201303151250_VAN.PPI2_E.raw", "VAN130315125153.RAW0001", {9, 10, 11}},
    {"WKR_201601201250_POLPPI.iri", "WKR160120125331.RAW0001", {2, 3, 4}},
};

// Lets gtest print a parameter as its file name instead of dumping the struct's bytes.
void PrintTo(const RealFile& f, std::ostream* os) {
    *os << f.name;
}

// Gives nullopt when no shared testdata root is set or it has no iris directory, so each test
// skips instead of failing.
std::optional<fs::path> iris_dir() {
    auto root = test_support::shared_testdata();
    if (!root || !fs::exists(*root / "iris")) return std::nullopt;
    return *root / "iris";
}

// One ray as the gate-by-gate decoding gives it: the last field's header and the gates of
// every field (converted, at or below -999 stored as -999), by type.
struct ReferenceRay {
    ray_header hdr;
    std::map<int, std::vector<float>> gates;  // by type, min(bins, 2048) gates
};

struct ReferenceFile {
    iris_record_2 rec2;
    double nyquist = 0, wavelength_cm = 0;
    std::vector<std::vector<ingest_data_hdr>> fields;  // per sweep
    std::vector<std::vector<ReferenceRay>> rays;       // per sweep, in file order
};

// Types 3 and 4 are scaled by the Nyquist velocity and type 14 by the wavelength in cm; every
// other type uses 1.0. A scale of zero or less leaves that field's gates all missing, because
// expand_ray is then not called.
double reference_scale(int type, const ReferenceFile& r) {
    if (type == 3 || type == 4) return r.nyquist;
    if (type == 14) return r.wavelength_cm;
    return 1.0;
}

// Reads records 1 and 2, then each sweep's start. For every expected ray it calls get_ray once per
// field header, in header order, and expands each field gate by gate. Any words left in a sweep
// after its last ray are skipped before the next sweep start is read.
ReferenceFile decode_gate_by_gate(const std::vector<std::uint8_t>& bytes) {
    ReferenceFile r;
    IrisFile f("reference", bytes);
    iris_record_1 rec1;
    read_iris_record_1(f, false, nullptr, rec1);
    read_iris_record_2(f, false, nullptr, r.rec2);
    const auto& dsp = r.rec2.dsp;
    // The same stored wavelength goes in scaled by 0.0001, one hundredth of the 0.01 that gives
    // centimetres below, so this argument is in metres.
    r.nyquist = iris_units::nyquist_velocity(dsp.multi_prf_mode, dsp.prf,
                                             static_cast<float>(r.rec2.misc.wavelength) * 0.0001f);
    r.wavelength_cm = 0.01 * r.rec2.misc.wavelength;
    const int sweeps = r.rec2.scan.num_sweeps;
    // Fields per sweep is the associated file count divided by the sweep count. The written tail
    // file in the header tests has 4 files and 1 sweep, which gives 4 fields.
    const int nfields = r.rec2.ingest.num_associated_files / sweeps;
    // Records 1 and 2 have already been read, so the count starts at two records of words (6144)
    // with none left in the current record.
    RayCounters c{0, 2 * kIrisRecordWords};
    DecodedRay scratch;
    std::ostringstream out;
    for (int s = 0; s < sweeps; ++s) {
        std::vector<ingest_data_hdr> hdrs(nfields);
        raw_prod_bhdr b;
        read_iris_sweep_start(f, false, nullptr, b, hdrs, nfields, c.words_left, c.words_read);
        std::vector<ReferenceRay> rays;
        // The ray count comes from the last field's header. ray.hdr is overwritten by each field's
        // get_ray, so it ends up holding the last field's header.
        for (int e = 0; e < hdrs.back().rays_expected; ++e) {
            ReferenceRay ray;
            for (const ingest_data_hdr& h : hdrs) {
                IrisRayStream stream{f, b, c, scratch, out};
                const int st = get_ray(stream, ray.hdr);
                // An empty ray gets 0 bins and 0 decoded words, so each of its fields comes out as
                // an empty vector.
                if (st == kGetRayEmpty) {
                    ray.hdr.num_bins = 0;
                    scratch.count = 0;
                } else if (st != kGetRayOk) {
                    ADD_FAILURE() << "sweep " << s + 1 << " ray " << e + 1 << ": " << st;
                    return r;
                }
                // Fields of type 0 are still read, because get_ray must move past them, but they
                // are not stored.
                if (h.data_type == 0) continue;
                const int bins = std::max<int>(ray.hdr.num_bins, 0);
                // Words to expand: 8-bit bins pack two to a word, so 11 bins need 6 words, and
                // 16-bit bins need one word per bin. The count is capped at 2000 words.
                const int words = std::min(h.bits_per_bin == 8 ? (bins + 1) / 2 : bins, 2000);
                // scratch is shared by every field. Words beyond what this get_ray decoded, up to
                // `words`, are zeroed so that the previous field's words are not expanded.
                std::fill(scratch.words.begin() + std::min(scratch.count, words),
                          scratch.words.begin() + words, 0);
                std::vector<float> v(bins, kMissing);
                const double scale = reference_scale(h.data_type, r);
                int est = 0;
                if (scale > 0) {
                    expand_ray(scratch.words, v, words, bins, h.bits_per_bin, h.data_type, scale,
                               est);
                }
                // Cut to at most kMaxGates (2048) gates, the size of the arrays the fast paths
                // fill.
                v.resize(std::min(bins, kMaxGates));
                // Puts every below-missing value into the one bit pattern that memcmp in matches
                // compares against.
                for (float& x : v) x = x <= kMissing ? kMissing : x;
                ray.gates[h.data_type] = std::move(v);
            }
            rays.push_back(std::move(ray));
        }
        // Leaves the counters at a record boundary, so the next read_iris_sweep_start reads the
        // next sweep's block header.
        skip_iris_words(f, c.words_left);
        c.words_read += c.words_left;
        c.words_left = 0;
        r.fields.push_back(std::move(hdrs));
        r.rays.push_back(std::move(rays));
    }
    return r;
}

// True when `got` holds, bit for bit, what the reference gives one of the three arrays
// for a ray of `gates` gates: the type's gates, the rest of the 2048 missing.
bool matches(std::span<const float> got, const ReferenceRay& ray, int type, int gates) {
    // Any array whose size is not kMaxGates fails.
    if (got.size() != static_cast<std::size_t>(kMaxGates)) return false;
    std::size_t n = 0;
    if (auto it = ray.gates.find(type); it != ray.gates.end()) {
        // Only the first min(reference size, gates) floats are compared; everything after them
        // must be missing. A type the reference lacks, such as -1 in an unused slot, leaves n at
        // 0, so the whole array must be missing.
        n = std::min<std::size_t>(it->second.size(), gates);
        if (n > 0 && std::memcmp(got.data(), it->second.data(), n * sizeof(float)) != 0) {
            return false;
        }
    }
    // Built once and shared by all calls as the all-missing pattern.
    static const std::vector<float> missing(kMaxGates, kMissing);
    return std::memcmp(got.data() + n, missing.data(), (got.size() - n) * sizeof(float)) == 0;
}

class IrisFastPath : public ::testing::TestWithParam<RealFile> {};

// For each group of three types, the file is read again from its start with read_iris_tdr_ray, and
// every ray's three arrays are compared with the reference.
TEST_P(IrisFastPath, DecoderConvertsEveryTypeAsGateByGate) {
    const auto dir = iris_dir();
    if (!dir) GTEST_SKIP() << "shared testdata/iris is absent: real-file test skipped";
    const auto bytes = test_support::read_bytes(*dir / GetParam().name);
    const ReferenceFile ref = decode_gate_by_gate(bytes);
    ASSERT_FALSE(ref.rays.empty());
    // Every data type of the file, three at a time.
    std::vector<std::int32_t> types;
    // The types come from the first sweep's headers only.
    for (const auto& h : ref.fields[0]) {
        if (h.data_type != 0) types.push_back(h.data_type);
    }
    for (std::size_t t0 = 0; t0 < types.size(); t0 += 3) {
        // A last group of fewer than three keeps -1 in its unused slots, and those arrays must
        // stay all missing. For example, seven types give groups of 3, 3 and 1.
        std::array<std::int32_t, 3> wanted{-1, -1, -1};
        for (std::size_t k = 0; k < 3 && t0 + k < types.size(); ++k) wanted[k] = types[t0 + k];
        SCOPED_TRACE("types " + std::to_string(wanted[0]) + " " + std::to_string(wanted[1]) + " " +
                     std::to_string(wanted[2]));
        IrisFile f("fast", bytes);
        iris_record_1 r1;
        iris_record_2 r2;
        read_iris_record_1(f, false, nullptr, r1);
        read_iris_record_2(f, false, nullptr, r2);
        RayCounters c{0, 2 * kIrisRecordWords};
        auto scratch = std::make_unique<DecodedRay>();
        std::ostringstream out;
        // These arrays are reused for every ray. They start all missing and go back to missing
        // after each comparison, so any gate a decoder fails to write shows up as a mismatch.
        std::vector<float> dbz(kMaxGates, kMissing), vel(kMaxGates, kMissing),
            width(kMaxGates, kMissing);
        int compared = 0;
        for (std::size_t s = 0; s < ref.rays.size(); ++s) {
            // Each sweep's header count is taken from the reference.
            std::vector<ingest_data_hdr> hdrs(ref.fields[s].size());
            raw_prod_bhdr b;
            read_iris_sweep_start(f, false, nullptr, b, hdrs, static_cast<int>(hdrs.size()),
                                  c.words_left, c.words_read);
            IrisRayStream stream{f, b, c, *scratch, out};
            const TdrSweepFields fields{hdrs, static_cast<int>(hdrs.size()), ref.nyquist, wanted,
                                        ref.wavelength_cm};
            const std::array<std::vector<float>*, 3> got = {&dbz, &vel, &width};
            for (const ReferenceRay& want : ref.rays[s]) {
                TdrRay ray;
                ray.gates = RayGates{dbz, vel, width};
                // Each call must decode exactly one ray and report its bin count equal to the
                // reference's.
                ASSERT_EQ(read_iris_tdr_ray(stream, fields, ray), 1);
                ASSERT_EQ(ray.hdr.num_bins, want.hdr.num_bins);
                for (int k = 0; k < 3; ++k) {
                    // Passing kMaxGates compares the whole stored reference field, up to 2048
                    // gates.
                    ASSERT_TRUE(matches(*got[k], want, wanted[k], kMaxGates))
                        << "sweep " << s + 1 << " ray " << compared + 1 << " array " << k;
                    // Back to missing for the next ray: only the gates written were touched.
                    std::fill_n(got[k]->begin(), ray.written[k], kMissing);
                }
                ++compared;
            }
            skip_iris_words(f, c.words_left);
            c.words_read += c.words_left;
            c.words_left = 0;
        }
        EXPECT_GT(compared, 0);
    }
}

// The file is symlinked into a scratch flight directory and opened with IrisReader. Each delivered
// ray is found among the reference rays by its sweep and start angles, not by its position.
TEST_P(IrisFastPath, ReaderDeliversEveryRayAsGateByGate) {
    const auto dir = iris_dir();
    if (!dir) GTEST_SKIP() << "shared testdata/iris is absent: real-file test skipped";
    const RealFile& rf = GetParam();
    const ReferenceFile ref = decode_gate_by_gate(test_support::read_bytes(*dir / rf.name));
    // The reference rays with data, by sweep and the antenna angles the tail radar's
    // delivery gives them (angle1 the start azimuth, angle2 90 minus the start elevation);
    // unique within a sweep.
    auto angles = [](const ray_header& h) {
        // Angle2 is 90 minus the start elevation, wrapped into [0, 360): an elevation of 95
        // degrees gives -5, which is stored as 355.
        float a2 = 90.0f - iris_units::bam16_deg(h.start_el);
        if (a2 < 0.0f) a2 += 360.0f;
        return std::pair{iris_units::bam16_deg(h.start_az), a2};
    };
    // The key is the zero-based sweep index and the two angles in degrees.
    std::map<std::tuple<int, float, float>, const ReferenceRay*> by_angles;
    int with_data = 0;
    for (std::size_t s = 0; s < ref.rays.size(); ++s) {
        for (const ReferenceRay& r : ref.rays[s]) {
            // Rays with no bins are left out, because the reader reports them as empty_ray.
            if (r.hdr.num_bins <= 0) continue;
            ++with_data;
            const auto [a1, a2] = angles(r.hdr);
            by_angles[{int(s), a1, a2}] = &r;
        }
    }
    // Equal keys would collapse in the map, so a smaller size means two rays share start angles
    // and the lookup would be ambiguous.
    ASSERT_EQ(static_cast<int>(by_angles.size()), with_data) << "start angles not unique";

    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "flight");
    // An absolute target, so the link resolves from inside the scratch directory.
    fs::create_symlink(fs::absolute(*dir / rf.name), scratch / "flight" / rf.link);
    std::ostringstream out;
    IrisReader reader(out);
    auto rec = std::make_unique<RayRecords>();
    ASSERT_EQ(reader.open_rvp8_file(*rec, "flight/"), Rvp8Status::ok);
    // The wanted types are set after the open and before the search.
    reader.data_flags().wanted = rf.wanted;
    ASSERT_EQ(reader.rvp8_search(0.0f), Rvp8Status::found);
    int delivered = 0;
    for (;;) {
        const Rvp8Status st = reader.radar_rvp8_read(*rec, 2);
        // An empty ray must leave all three arrays missing. It is not counted.
        if (st == Rvp8Status::empty_ray) {
            for (const GateArray* a : {&rec->ray.ray_dbz, &rec->ray.ray_vel, &rec->ray.ray_width}) {
                ASSERT_TRUE(
                    std::all_of(a->begin(), a->end(), [](float v) { return v == kMissing; }));
            }
            continue;
        }
        // Any other status, error or end, ends the loop. The count check below then shows the
        // reader's output.
        if (st != Rvp8Status::ray) break;
        // isweep_ta is one-based, while the reference sweeps are zero-based.
        const auto it = by_angles.find({rec->ray.isweep_ta - 1, rec->ray.angle1, rec->ray.angle2});
        const ReferenceRay* want = it == by_angles.end() ? nullptr : it->second;
        ASSERT_NE(want, nullptr) << "delivered ray " << delivered + 1 << " is not in the file";
        ASSERT_EQ(rec->tape.nbins, want->hdr.num_bins);
        // Only the delivered gate count is compared against the reference; the rest of each array
        // must be missing.
        const int g = rec->tape.nbins;
        ASSERT_TRUE(matches(rec->ray.ray_dbz, *want, rf.wanted[0], g)) << delivered;
        ASSERT_TRUE(matches(rec->ray.ray_vel, *want, rf.wanted[1], g)) << delivered;
        ASSERT_TRUE(matches(rec->ray.ray_width, *want, rf.wanted[2], g)) << delivered;
        ++delivered;
    }
    // The delivered count must equal the number of reference rays with data.
    EXPECT_EQ(delivered, with_data) << out.str();
}

// Each test name is the link name with every non-alphanumeric character turned into '_'. For
// example, COR131125105503.RAW2049 becomes COR131125105503_RAW2049.
INSTANTIATE_TEST_SUITE_P(RealFiles, IrisFastPath, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                             std::string n = info.param.link;
                             for (char& c : n) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return n;
                         });

}  // namespace
}  // namespace eyewall::radar_input
