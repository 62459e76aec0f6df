// write_jobfiles: the three parameter files on disc turned into the eight job files and the
// two export lists, all ten or none.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/output_file.hpp"
#include "param_editor/job_file_set.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/param_file_io.hpp"

namespace eyewall::param_editor {

namespace {

constexpr std::size_t kRadarNameWidth = 80;  // "(A80)"

// The ground radar input: a unit, and for a unit of 5 or less the name of the input, kept
// as typed (its trailing blanks are the field's fill); a name too long for its field is
// asked again.
RadarInput ask_radar_input(Terminal& t) {
    RadarInput r;
    t.ask({"Enter LU number for tape drive", "Enter a negative number if using a disk file"},
          {&r.LUNRT});
    if (r.LUNRT > 5) return r;
    for (;;) {
        std::string name = fortran::trim_right(t.ask_line({"Enter radar file name"}));
        if (name.size() <= kRadarNameWidth) {
            r.name = std::move(name);
            return r;
        }
        t.say("The name is longer than 80 characters; the job files cannot hold it.");
    }
}

void sync_directory(const std::filesystem::path& dir) {
    const std::string d = dir.empty() ? std::string(".") : dir.string();
    const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw IoError(d, errno, "cannot open the directory to sync it");
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) throw IoError(d, err, "cannot sync the directory");
}

// The ten files written side by side: each first complete and on disc under a name of its
// own beside its target, then all renamed into place.  Until the renames start no target
// is touched; files staged by a run that fails are removed.
class JobFileWriter {
  public:
    explicit JobFileWriter(const EditorSession& s) : s_(s) {}
    JobFileWriter(const JobFileWriter&) = delete;
    JobFileWriter& operator=(const JobFileWriter&) = delete;
    ~JobFileWriter() {
        for (const auto& [staged, target] : staged_) {
            std::error_code ignored;
            std::filesystem::remove(staged, ignored);
        }
    }

    void stage(const std::string& name, const std::string& text) {
        const std::filesystem::path target = s_.file(name);
        std::filesystem::path staged = target;
        staged += ".write_jobfiles";
        write_file_atomically(staged.string(), text);
        staged_.emplace_back(staged, target);
    }

    void commit() {
        while (!staged_.empty()) {
            const auto& [staged, target] = staged_.front();
            if (std::rename(staged.c_str(), target.c_str()) != 0)
                throw IoError(target.string(), errno,
                              "cannot rename " + staged.string() + " to it");
            staged_.erase(staged_.begin());
        }
        sync_directory(s_.dir);
    }

  private:
    const EditorSession& s_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> staged_;
};

}  // namespace

JobfilesStatus write_jobfiles(EditorSession& s) {
    Terminal& t = s.terminal;
    if (!param_file_exists(s, file_names::kFlightParams)) {
        t.say("radar_flt_params.dat does not exist.");
        return JobfilesStatus::no_flight_params;
    }
    FlightParams flight;
    get_flight_params(s, flight);
    if (!param_file_exists(s, file_names::kRadarLegs)) {
        t.say("radar_legs.dat does not exist.");
        return JobfilesStatus::no_leg_or_analysis;
    }
    LegParams legs;
    get_leg_params(s, legs);
    const RadarInput input =
        s.airborne() ? airborne_radar_input(s.build, flight) : ask_radar_input(t);
    if (!param_file_exists(s, file_names::kAnalysisParams)) {
        t.say("radar_analysis_params.dat does not exist.");
        return JobfilesStatus::no_leg_or_analysis;
    }
    AnalysisParams analysis;
    get_analysis_params(s, analysis);

    // Every text is laid out before anything is written: a value that its field cannot
    // hold leaves every file as it was.
    std::vector<std::pair<std::string, std::string>> files;
    try {
        files = format_job_files(make_job_files(flight, legs, analysis, input));
    } catch (const InputError& e) {
        t.say(e.what());
        return JobfilesStatus::value_refused;
    }
    JobFileWriter writer(s);
    for (const auto& [name, text] : files) writer.stage(name, text);
    writer.commit();
    t.say(" Job files have been created.");
    return JobfilesStatus::written;
}

}  // namespace eyewall::param_editor
