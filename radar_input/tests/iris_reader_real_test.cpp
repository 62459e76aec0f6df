// The real IRIS files of testdata/iris go through the whole reader (file list, search,
// ray delivery) ray by ray.  They are linked into a scratch directory under names of the
// flight layout (three characters, yymmddhhmmss, ".RAW"), never copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "radar_input/iris_reader.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::radar_input {
namespace {

namespace fs = std::filesystem;

struct Linked {
    const char* real;
    const char* link;
    int rays;    // rays delivered (all rays of all sweeps, written or not)
    int empty;   // rays never written
    int bins;    // gate count of the first ray
    float step;  // km
    float prf;   // Hz
    // Range table of the task header: output bins, first and last gate range (km); and
    // the Nyquist velocity (m/s) of the PRF, the wavelength and the multi-PRF mode.
    int output_bins;
    float first_km;
    float last_km;
    float nyquist;
};

// Geometry as PROVENANCE.md states it (bins, bin spacing, PRF, dual-PRF 3:4 for WKR),
// with the wavelengths the files hold (5.32, 5.33 and 5.34 cm).
const Linked kFiles[] = {
    {"201303151250_VAN.PPI2_E.raw", "VAN130315125153.RAW0001", 360, 0, 500, 0.5f, 570.0f, 500, 0.0f,
     249.5f, 0.25f * 0.0532f * 570.0f},
    {"cor-main131125105503.RAW2049", "COR131125105503.RAW2049", 3600, 0, 664, 0.45f, 500.0f, 664,
     0.3f, 298.65f, 0.25f * 0.0533f * 500.0f},
    {"WKR_201601201250_POLPPI.iri", "WKR160120125331.RAW0001", 720, 0, 600, 0.25f, 1000.0f, 600,
     0.0f, 149.75f, 3.0f * 0.25f * 0.0533f * 1000.0f},
    {"SUR210819000227.RAWKPJV", "SUR210819000227.RAWKPJV", 360, 1, 833, 0.3f, 570.0f, 833, 0.0f,
     249.6f, 0.25f * 0.0534f * 570.0f},
    {"SUR210819000847.RAWKPL0", "SUR210819000847.RAWKPL0", 1202, 46, 400, 0.3f, 990.0f, 400, 0.0f,
     119.7f, 0.25f * 0.0534f * 990.0f},
};

TEST(IrisRealFilesThroughReader, EveryRayDeliveredInTimeOrderWithTheFilesGeometry) {
    auto root = test_support::shared_testdata();
    if (!root || !fs::exists(*root / "iris")) {
        GTEST_SKIP() << "shared testdata/iris is absent: real-file reader test skipped";
    }
    test_support::ScratchDir scratch;
    fs::create_directories(scratch / "flight");
    for (const Linked& f : kFiles) {
        fs::create_symlink(fs::absolute(*root / "iris" / f.real), scratch / "flight" / f.link);
    }
    std::ostringstream out;
    IrisReader reader(out);
    RayRecords rec;
    ASSERT_EQ(reader.open_rvp8_file(rec, "flight"), Rvp8Status::ok) << out.str();
    ASSERT_EQ(reader.file_list().size(), 5u);
    ASSERT_EQ(reader.rvp8_search(0.0f), Rvp8Status::found);

    std::map<std::string, int> rays, empty;
    std::string current;
    int last_sweep = -1;
    float last_time = -1;
    Rvp8Status status = Rvp8Status::ray;
    for (int k = 0; k < 10000; ++k) {
        const bool opens = reader.files().open_flag == 0;
        const std::string name = reader.files().name;
        status = reader.radar_rvp8_read(rec, 2);
        if (status != Rvp8Status::ray && status != Rvp8Status::empty_ray) break;
        if (opens) {
            current = fs::path(name).filename().string();
            const Linked* f = nullptr;
            for (const Linked& x : kFiles) {
                if (current == x.link) f = &x;
            }
            ASSERT_NE(f, nullptr) << current;
            SCOPED_TRACE(current);
            EXPECT_EQ(rec.tape.nbins, f->bins);
            EXPECT_NEAR(rec.tape.GTLN1, f->step, 1e-5f);  // km
            EXPECT_FLOAT_EQ(rec.tape.prf_ta, f->prf);
            EXPECT_NEAR(rec.tape.ranges_ta[1] - rec.tape.ranges_ta[0], f->step, 1e-4f);
            EXPECT_NEAR(rec.tape.RDEL, f->first_km, 1e-5f);                          // km
            EXPECT_NEAR(rec.tape.ranges_ta[0], f->first_km, 1e-5f);                  // km
            EXPECT_NEAR(rec.tape.ranges_ta[f->output_bins - 1], f->last_km, 1e-3f);  // km
            EXPECT_FLOAT_EQ(rec.tape.ranges_ta[f->output_bins], -999.0f);
            EXPECT_NEAR(rec.tape.vnyq_ta, f->nyquist, 1e-3f);  // m/s
        }
        ++rays[current];
        if (status == Rvp8Status::empty_ray) ++empty[current];
        // Within a sweep the rays come in time order.
        if (rec.ray.isweep_ta == last_sweep) {
            EXPECT_GE(rec.ray.raytime, last_time) << current << " sweep " << last_sweep;
        }
        last_sweep = rec.ray.isweep_ta;
        last_time = rec.ray.raytime;
    }
    EXPECT_EQ(status, Rvp8Status::end_of_data) << out.str();
    for (const Linked& f : kFiles) {
        EXPECT_EQ(rays[f.link], f.rays) << f.link;
        EXPECT_EQ(empty[f.link], f.empty) << f.link;
    }
    EXPECT_EQ(rec.ray.isweep_ta, 1 + 10 + 1 + 1 + 2);
    const std::string s = out.str();
    EXPECT_EQ(s.find("err in reading ray"), std::string::npos) << s;
    EXPECT_EQ(s.find("Skipping"), std::string::npos) << s;
    // What a ground file lacks is said, not read as garbage.
    EXPECT_NE(s.find("No extended ray header"), std::string::npos);
    EXPECT_NE(s.find("is not the tail radar's 136-byte header"), std::string::npos);
    EXPECT_FLOAT_EQ(rec.ray.rlat, -999.0f);
}

}  // namespace
}  // namespace eyewall::radar_input
