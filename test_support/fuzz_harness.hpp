// What the suite's libFuzzer targets share (built with -DEYEWALL_FUZZ=ON, never by the test
// command).  A target writes the fuzzer's bytes to the file a program or reader reads and
// runs it in-process in a scratch directory; the suite's typed refusals (status 2 with a
// message naming the file) are fine, everything else is a finding and aborts, so that
// libFuzzer keeps the input:
//
//   extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
//       fuzz::start(*argc, *argv, [] { return std::vector<std::string>{seed_file()}; });
//       return 0;
//   }
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//       fuzz::write_input("first_guess_fourier_xy.w", {data, size});
//       fuzz::expect_typed_outcome(run_ruv_rewriter, {}, "", {"first_guess_fourier_xy.w"});
//       return 0;
//   }
//
// An input of several files is the files' contents joined by kPartSeparator (split_parts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "test_support/test_support.hpp"

namespace eyewall::test_support::fuzz {

// Makes a fresh scratch directory the working directory for the whole process (removed at
// exit) and, when the first argument that is not a flag names an empty or missing folder
// (the corpus), writes the seeds into it; seeds() is called only then, in a scratch folder
// of its own (a seed may be made by running the programs).
using SeedsFn = std::function<std::vector<std::string>()>;
void start(int argc, char** argv, const SeedsFn& seeds);

// Writes bytes to a file of the working directory, replacing what it held.
void write_input(const std::string& name, std::span<const std::uint8_t> bytes);
void write_input(const std::string& name, std::string_view text);

// Removes everything in a folder of the scratch directory (the working directory itself
// when none is given), keeping the folder.  A target whose program writes files of names
// its input chooses calls it before each execution: the outputs of earlier executions
// would pile up, and every output the programs put in place looks through its folder for
// stale temporaries, so the executions would slow as the folder grows.
void clear_folder(const std::string& folder = ".");

// The bytes of a file written by a seed builder (empty when missing).
std::string file_text(const std::string& name);

// Splits an input into exactly n parts at kPartSeparator; missing parts are empty, and a
// last part keeps any further separators.
inline constexpr std::string_view kPartSeparator = "\n@@@@\n";
std::vector<std::string> split_parts(std::span<const std::uint8_t> data, std::size_t n);
std::string joined_parts(const std::vector<std::string>& parts);

// Runs a program in-process and checks its outcome: status 0 and 1 are fine, 255 too when
// allowed; 2 must name one of the files on standard error; any other status, or a 2 that
// names none of them, prints the run and aborts.
void expect_typed_outcome(RunFn run, const std::vector<std::string>& args, const std::string& input,
                          const std::vector<std::string>& files, bool allow_255 = false);

// Calls a reader: returning is fine, so is the suite's error whose message names one of the
// files; any other exception, or a message naming none of them, aborts.
void expect_typed_errors(const std::vector<std::string>& files, const std::function<void()>& read);

}  // namespace eyewall::test_support::fuzz
