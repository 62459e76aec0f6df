/*
 * Builds stormfix_disc on the shared centre finder: stormfix_disc_build fills a StormfixBuild
 * whose open_source callback opens the disc file through open_disc_flight, and run_centre_finder
 * then drives the DiscFlightSource that comes back. The source positions the reader with a time
 * search for the start time, then reads TA rays one at a time and turns each into its flight-level
 * words. open_disc_flight and source_inputs both resolve the file name through disc_file_name, so
 * the file that is read is the file listed as the input.
 */
#include "stormfix/disc/stormfix_disc.hpp"

#include <fstream>
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "stormfix/disc/disc_reader.hpp"

namespace eyewall::stormfix {

namespace {

constexpr std::size_t kNameLength = 80;
constexpr float kMinSearchSpeed = 999.9f;  // m/s

// The tail radar's rays of the disc file: each with its reflectivity and velocity decoded,
// as the program has always read them, though the centre finder uses only the
// flight-level words.  A file whose last record is cut short ends there, with a warning
// naming the file and the cut on `warnings`.
class DiscFlightSource final : public FlightRaySource {
  public:
    DiscFlightSource(std::ostream& out, std::ostream& warnings)
        : reader_(out), warnings_(&warnings) {}

    disc::DiscReader& reader() { return reader_; }

    // The status of the search is dropped; the reads that follow report whatever the reader meets
    // from where the search stopped.
    void search(float start) override {
        (void)reader_.discsearch(disc::kTaAntenna, disc::kSearchTime, start, 0);
    }

    std::int32_t read(FlightLevelRay& ray) override {
        // Reflectivity and velocity are requested together as one sum of field flags.
        const disc::DiscStatus st =
            reader_.radardiscread1(disc::kTaAntenna, 0, disc::kFieldDbz + disc::kFieldVel);
        if (st != disc::DiscStatus::ray) {
            // The cut-record warning goes out once per source, even when read is called again
            // after the end of the data.
            if (reader_.cut() && !cut_reported_) {
                *warnings_ << disc::cut_warning(*reader_.cut()) << '\n';
                cut_reported_ = true;
            }
            // A non-ray reader status is passed on as its integer value; kRayRead alone means a
            // ray was stored.
            return static_cast<std::int32_t>(st);
        }
        ray = flight_level_words(reader_.ray());
        return kRayRead;
    }

  private:
    disc::DiscReader reader_;
    std::ostream* warnings_;
    bool cut_reported_ = false;
};

bool blank(const std::string& s) {
    // Only spaces and tabs count as blank, and an empty string is blank too.
    return s.find_first_not_of(" \t") == std::string::npos;
}

// Opens the terminal for one message; standard error when there is none.
class TerminalMessage {
  public:
    // The stream starts as standard error and moves to the terminal only when it was asked for and
    // "/dev/tty" opened.
    TerminalMessage(DiscMessageUnit unit, Io& io) : stream_(&io.err) {
        if (unit != DiscMessageUnit::terminal) return;
        tty_.open("/dev/tty");
        if (tty_) stream_ = &tty_;
    }
    std::ostream& stream() { return *stream_; }

  private:
    std::ofstream tty_;
    std::ostream* stream_;
};

}  // namespace

std::string disc_file_name(const std::string& file_argument) {
    if (blank(file_argument)) return std::string(file_names::kRadarDiscFile);
    // Only trailing blanks are trimmed, and only after the cut to 80 characters, so leading blanks
    // stay part of the name.
    return fortran::trim_right(file_argument.substr(0, std::min(kNameLength, file_argument.size())));
}

std::unique_ptr<FlightRaySource> open_disc_flight(const std::string& file_argument, Io& io,
                                                  DiscMessageUnit unit) {
    // The prompt is printed but no name is read after it; the default file is used.
    if (blank(file_argument)) fortran::list_print(io.out, " Radar disc file: ");
    const std::string name = disc_file_name(file_argument);
    auto source = std::make_unique<DiscFlightSource>(io.out, io.err);
    // The terminal stream is needed only while the file is opened, and it closes when this
    // function returns.
    TerminalMessage message(unit, io);
    const disc::DiscOpen opened = source->reader().openradarfile(name, message.stream());
    // An open failure ends the program as an input error carrying the reader's reason.
    if (!opened.ok()) throw InputError(opened.reason);
    return source;
}

StormfixBuild stormfix_disc_build(DiscMessageUnit unit) {
    StormfixBuild b;
    b.program = "stormfix_disc";
    b.arguments = "[disc-file [start-hhmm [end-hhmm [report]]]]";
    b.open_source = [unit](const std::string& first_argument, Io& io) {
        return open_disc_flight(first_argument, io, unit);
    };
    b.source_inputs = [](const std::string& first_argument) {
        return std::vector<std::string>{disc_file_name(first_argument)};
    };
    // These switches turn off the loop's minute lines, position test, direction wrap and speed
    // message for the disc program.
    b.loop.minute_lines = false;
    b.loop.position_test = false;
    b.loop.wrap_direction = false;
    b.loop.speed_message = false;
    b.sample_listing = false;
    // With 999.9 m/s as the limit, the minimum-wind centre considers only speeds above 0 and below
    // this value.
    b.estimate.min_search_speed = kMinSearchSpeed;
    b.estimate.diagnostics = false;
    b.estimate.centre_from_first_sample = false;
    b.map_call_listing = false;
    b.map.listing = false;
    return b;
}

int run_stormfix_disc(std::span<const std::string> args, Io& io) {
    // This call uses the default message unit, the terminal.
    return run_centre_finder(stormfix_disc_build(), args, io);
}

}  // namespace eyewall::stormfix
