/*
 * Finds a flight's directory of IRIS raw files from the mission id, or from a path the operator
 * types, and serves its rays through the FlightRaySource interface. open_iris_flight settles the
 * directory first, then builds an IrisFlightSource and opens its reader on that directory before
 * handing the source out. Once open, the source's search and read calls go to one IrisReader and
 * one RayRecords buffer that it owns. Each read converts the reader's current ray into
 * flight-level words.
 */
#include "stormfix/iris_flight_source.hpp"

#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "radar_input/anglecor.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::stormfix {

using fortran::list_print;

namespace {

constexpr std::size_t kIdLength = 10;
constexpr std::size_t kPathLength = 80;
constexpr int kListUnit = 80;

// Successful searches and reads depend on open having returned ok first; open_iris_flight only
// hands out a source after that.
class IrisFlightSource final : public FlightRaySource {
  public:
    explicit IrisFlightSource(std::ostream& out)
        : out_(&out), reader_(out), records_(std::make_unique<radar_input::RayRecords>()) {}

    radar_input::Rvp8Status open(const std::string& directory) {
        return reader_.open_rvp8_file(*records_, directory);
    }

    void search(float start) override {
        records_->ray.raytime = -1.0f;
        (void)reader_.rvp8_search(start);  // a failed search leaves nothing to read
    }

    std::int32_t read(FlightLevelRay& ray) override {
        radar_input::Rvp8Status st;
        // A file that ended before its data did: its rays were delivered; say so and read
        // on in the next file.
        while ((st = reader_.radar_rvp8_read(*records_, radar_input::kTailAntenna)) ==
               radar_input::Rvp8Status::file_ended_early) {
            list_print(*out_, radar_input::cut_warning(reader_.last_cut()));
        }
        // Any status other than a full or empty ray passes through as its integer value, so
        // callers can tell the end of the data apart from kRayRead and kRayEmpty.
        if (st != radar_input::Rvp8Status::ray && st != radar_input::Rvp8Status::empty_ray)
            return static_cast<std::int32_t>(st);  // the end of the data
        ray = flight_level_words(records_->ray);
        return st == radar_input::Rvp8Status::ray ? kRayRead : kRayEmpty;
    }

  private:
    std::ostream* out_;
    radar_input::IrisReader reader_;
    std::unique_ptr<radar_input::RayRecords> records_;
};

// Reached only for a mission id shorter than 7 characters.
std::string read_typed_path(Io& io) {
    list_print(io.out, "you did not enter a proper mission id");
    list_print(io.out, "You can now enter the full path to the data");
    list_print(io.out, "ending with a forward slash");
    list_print(io.out, "for example /home/zav/20030611H1/");
    list_print(io.out, " Enter full path followed by slash");
    // The prompts are flushed so that they appear before getline blocks on the operator.
    io.out.flush();
    std::string line;
    if (!std::getline(io.in, line))
        throw InputError("standard input: no path to the data was given");
    // A trailing carriage return from a CRLF line is dropped so it does not become part of the
    // path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return fortran::trim_right(line);
}

}  // namespace

std::string data_directory(const std::string& mission_id, Io& io) {
    // The id is cut or padded to 10 characters before trailing blanks are trimmed. A 12-character
    // id therefore keeps only its first 10 characters, and "ABCDEFG " trims to length 7, which
    // gives kDataRoot + "ABCDEFG/".
    const std::string field = fortran::fixed_text(mission_id, kIdLength);
    const std::string id = fortran::trim_right(field);
    list_print(io.out, "length of mission id", static_cast<std::int32_t>(id.size()));
    if (id.size() < 7) return read_typed_path(io);
    return std::string(kDataRoot) + id + "/";
}

std::unique_ptr<FlightRaySource> open_iris_flight(const std::string& mission_id, Io& io) {
    const std::string path = data_directory(mission_id, io);
    // The path is padded to at least 80 characters; a longer path is shown whole.
    const std::string shown = fortran::fixed_text(path, std::max(kPathLength, path.size()));
    list_print(io.out, "path is ", shown);
    list_print(io.out, "opening directory");
    list_print(io.out, "yes, I changed the program");
    list_print(io.out, shown);
    list_print(io.out, kListUnit);
    auto source = std::make_unique<IrisFlightSource>(io.out);
    if (source->open(path) != radar_input::Rvp8Status::ok)
        throw InputError(path + ": no IRIS raw files to read");
    list_print(io.out, "radar directory opened");
    return source;
}

}  // namespace eyewall::stormfix
