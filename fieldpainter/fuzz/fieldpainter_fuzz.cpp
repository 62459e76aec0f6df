// The field plotter's inputs: a batch file, its data (the analysis file it names, or the
// CEDRIC volume "fort.10") and the operator's answers to the data reader's questions, run
// through fieldpainter in-process (page template 1, the batch file "p1.inp").  Input: batch
// file, data and answers joined by the harness's part separator.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fieldpainter/fieldpainter.hpp"
#include "fieldpainter/tests/analysis_fixtures.hpp"
#include "fieldpainter/tests/batch_fixtures.hpp"
#include "test_support/cedric_volume.hpp"
#include "test_support/fuzz_harness.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::fieldpainter::testing;
namespace fuzz = test_support::fuzz;

std::vector<std::string> seeds() {
    const WindHeader h = grid_header("WIND", 6, 5, 2);
    const std::string wind = grid_file_text(
        h, wind_body(h, [](int i, int j, int k) {
            return analysis_files::WindWords{static_cast<std::int16_t>(100 * i),
                                             static_cast<std::int16_t>(30 * j + k), 10, 5, 300};
        }));
    const std::string stdin_text = "n\nn\n";
    const test_support::CedricVolume v = test_support::cedric_volume(
        5, 4, 2, {{"DZ", 10}, {"VR", 10}},
        [](int f, int i, int j, int k) { return static_cast<float>(f * 10 + i + j + k); });
    Lines cedric = with_value(typical_main_part("cedric.ps"), "#INPUT_FLAG", "C");
    cedric = with_value(cedric, "#FIELD1", "DZ");
    cedric = with_value(cedric, "#FIELD3", "VR");
    return {
        fuzz::joined_parts({typical_batch_file(), wind, stdin_text}),
        fuzz::joined_parts({joined(concat(cedric, typical_default_part())),
                            test_support::cedric_file_text(v), ""}),
        fuzz::joined_parts({typical_batch_file(), grid_file_text(grid_header("TA3D", 4, 4, 2), {}),
                            "Y\n1 2\nY\n3 4\n"})};
}

// The value lines after each of a key's lines: the files a refusal may name instead of the
// batch file, the data files ("#DATA_FILE", the last of several keys is the one read) and
// the page ("#OUTPUT_NAME", its whole line, quotes and all), as the plotter takes a name.
std::vector<std::string> values_named(const std::string& batch, std::string_view key_text) {
    std::vector<std::string> names;
    for (std::size_t key = batch.find(key_text); key != std::string::npos;
         key = batch.find(key_text, key + 1)) {
        const std::size_t from = batch.find('\n', key);
        if (from == std::string::npos) break;
        const std::size_t to = batch.find('\n', from + 1);
        std::string name =
            batch.substr(from + 1, to == std::string::npos ? std::string::npos : to - from - 1);
        // The plotter takes a name up to a NUL, without its trailing blanks.
        name = name.substr(0, name.find('\0'));
        const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\t'; };
        while (!name.empty() && blank(name.back())) name.pop_back();
        while (!name.empty() && blank(name.front())) name.erase(0, 1);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// A batch file names the files the plotter reads and writes: a line with a '/' outside a
// quoted text could reach beyond the scratch directory, so such inputs are skipped.
bool stays_in_scratch(const std::string& batch) {
    std::size_t from = 0;
    while (from < batch.size()) {
        std::size_t to = batch.find('\n', from);
        if (to == std::string::npos) to = batch.size();
        const std::string_view line(batch.data() + from, to - from);
        if (line.find('/') != std::string_view::npos && line.front() != '\'') return false;
        from = to + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start(*argc, *argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzz::split_parts({data, size}, 3);
    if (!stays_in_scratch(parts[0]) || parts[2].find('/') != std::string::npos) return 0;
    fuzz::clear_folder();  // the pages of earlier executions, named by their batch files
    fuzz::write_input("p1.inp", parts[0]);
    fuzz::write_input("090823H1_1200_xy.w", parts[1]);
    fuzz::write_input("fort.10", parts[1]);
    std::vector<std::string> files = values_named(parts[0], "#DATA_FILE");
    for (std::string& page : values_named(parts[0], "#OUTPUT_NAME"))
        files.push_back(std::move(page));
    files.insert(files.end(), {"p1.inp", "090823H1_1200_xy.w", "fort.10", "standard input"});
    fuzz::expect_typed_outcome(fieldpainter::run_fieldpainter, {}, "1\np1.inp\n" + parts[2], files,
                               /*allow_255=*/true);
    return 0;
}
