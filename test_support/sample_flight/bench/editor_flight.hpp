// The main job's leg for the chain benchmarks (make_sample_flight --editor-jobs --leg-km 78:
// the ten-minute leg on the editor's grid), written on first use into a scratch folder of
// its own that is removed at exit.  make_sample_flight runs in a process of its own: the
// kernel counts in a child's peak memory what the parent held when it forked, which is kept
// small so, and a benchmark's peak memory of a program is the program's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "test_support/process_run.hpp"

#ifdef EYEWALL_MAKE_SAMPLE_FLIGHT
namespace eyewall::test_support {

class EditorFlight {
  public:
    explicit EditorFlight(std::string name) : name_(std::move(name)) {}
    ~EditorFlight() {
        std::error_code ec;
        if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
    }
    EditorFlight(const EditorFlight&) = delete;
    EditorFlight& operator=(const EditorFlight&) = delete;

    // The flight's folder, written on the first call; std::runtime_error with
    // make_sample_flight's output when it cannot be written.
    const std::filesystem::path& flight() {
        if (flight_.empty()) {
            scratch_ = std::filesystem::temp_directory_path() /
                       (name_ + "." + std::to_string(::getpid()));
            std::filesystem::create_directories(scratch_);
            const std::filesystem::path d = scratch_ / "flight";
            const ProcessRun r = run_process(
                EYEWALL_MAKE_SAMPLE_FLIGHT,
                {"--out", d.string(), "--editor-jobs", "--leg-km", "78"}, scratch_,
                "make_sample_flight.out");
            if (r.status != 0) throw std::runtime_error("make_sample_flight failed:\n" + r.out);
            flight_ = d;
        }
        return flight_;
    }
    // The scratch folder holding the flight, for the runs' own copies of it.
    const std::filesystem::path& scratch() {
        flight();
        return scratch_;
    }

  private:
    std::string name_;
    std::filesystem::path scratch_, flight_;
};

}  // namespace eyewall::test_support
#endif
