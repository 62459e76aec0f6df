// Ray reading and correction for the sweep reader.
//
// `readtape` delivers one corrected ray per call: it reads the next ray into the ray
// records, corrects the antenna angles for the aircraft attitude (`anglecor`), edits the
// gates with `raycor1` and turns the track-relative antenna angles into the beam's
// azimuth and elevation with `convertangles`.
//
// `raycor1` calibrates the reflectivity, removes noise, spectral-width outliers and
// (when switched on) surface echo, adds the aircraft motion along the beam to the radial
// velocity, folds it back into the Nyquist interval, and leaves in `params` `VREF`, the
// flight-level wind projected on the beam.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <vector>

#include "first_pass/common/params.hpp"
#include "first_pass/common/sweep.hpp"
#include "radar_input/disc_records.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/ram_file.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::first_pass {

// readtape fills every gate with kVelocityFill and kNoEcho before each read; raycor1
// marks a removed gate kVelocityRemoved and kNoEcho (values of first_pass/common/sweep.hpp).

// ---- convertangles ------------------------------------------------------------------

struct BeamDirection {
    float azimuth = 0.0f;    // degrees counter-clockwise from east, -180 to 180
    float elevation = 0.0f;  // degrees, positive up
};

// Track T (compass bearing), track-relative rotation and tilt (degrees) to the beam's
// earth-relative azimuth and elevation.
BeamDirection convertangles(float track, float rotation, float tilt);

// ---- raycor1 ------------------------------------------------------------------------

// The ray editor's state kept between calls: the spectral-width switch, once on stays
// on; and the along-ray unfolding's work lists.
struct Raycor1State {
    std::int32_t swflag = 0;
    std::vector<float> unfold_work;
    std::vector<float> unfold_good;
};

enum class Raycor1Result {
    edited,
    // The ray's Nyquist velocity is 0 or less (or not a number): no fold is defined.
    // Every gate 1..nbins has been marked removed.
    bad_nyquist,
    // nbins lies outside 0..2048 (or beyond the gate arrays): nothing was edited.
    bad_gate_count,
};

// Edits the ray of `ray`/`tape` into vel and dbz (at least nbins gates each); gates above
// nbins are not touched.  Reads and writes `params` as described above; att is the
// attenuation table used when IATTEN is 1.
Raycor1Result raycor1(std::span<float> vel, std::span<float> dbz, params& par,
                      const radar_input::rayheader& ray, const radar_input::tapeheader& tape,
                      Raycor1State& state, const radar_input::intatt& att);

// ---- readtape -----------------------------------------------------------------------

// The source of rays readtape reads from: fills the ray records with the next ray and
// returns Rvp8Status::ray for a good ray, empty_ray for an empty ray, file_ended_early
// once after the rays of a cut file (last_cut() then says where), and another status for
// a failure.
class RaySource {
  public:
    virtual ~RaySource() = default;
    virtual radar_input::Rvp8Status read_next(std::int32_t unit, std::int32_t radar,
                                              radar_input::RayRecords& rays) = 0;
    virtual radar_input::IrisCut last_cut() const { return {}; }
};

// The IRIS reader as the ray source: radar_rvp8_read on the reader's file list (the unit
// number is not needed; the list belongs to the reader).  Its end of data and missing
// file statuses are failures to readtape.
class IrisRaySource : public RaySource {
  public:
    explicit IrisRaySource(radar_input::IrisReader& reader) : reader_(reader) {}
    radar_input::Rvp8Status read_next(std::int32_t, std::int32_t radar,
                                      radar_input::RayRecords& rays) override {
        return reader_.radar_rvp8_read(rays, radar);
    }
    radar_input::IrisCut last_cut() const override { return reader_.last_cut(); }

  private:
    radar_input::IrisReader& reader_;
};

// The aft (index 0) and fore (index 1) correction sets the sweep reader keeps, degrees
// (range delays in km, not applied here).
struct CorrectionSets {
    std::array<float, 2> pitch{};
    std::array<float, 2> drift{};
    std::array<float, 2> roll{};
    std::array<float, 2> rotation{};
    std::array<float, 2> range_delay{};
    std::array<float, 2> tilt{};
};

// The outputs of one readtape call, owned by the caller.  After a failed read the time,
// position and angle words keep the previous ray's values.
struct ReadtapeRay {
    float time = 0.0f;              // seconds of day
    float latitude = 0.0f;          // degrees
    float longitude = 0.0f;         // degrees
    float altitude = 0.0f;          // m
    float azimuth = 0.0f;           // degrees counter-clockwise from east, -180 to 180
    float elevation = 0.0f;         // degrees
    radar_input::GateArray vel{};   // edited radial velocity, m/s
    radar_input::GateArray dbz{};   // edited reflectivity, dBZ
    radar_input::GateArray vel2{};  // the same edited ray (scratch copy)
    radar_input::GateArray dbz2{};
    float rotation_plus_roll = 0.0f;  // raw rotation + roll correction + raw roll, degrees
};

// Everything readtape reads and writes besides its outputs.
struct ReadtapeContext {
    FirstPassRecords& records;      // params and area1
    radar_input::RayRecords& rays;  // rayheader and tapeheader
    RaySource& source;              // the IRIS ray reader
    std::ostream& out;              // messages
    Raycor1State raycor{};
    radar_input::intatt att{};                   // used only when IATTEN is 1
    radar_input::RamReaderState* ram = nullptr;  // used only when iram is 'Y'
    std::ostream* warnings = nullptr;            // standard error, besides `out`
};

// Reads and corrects the next ray.  tape_flag 0 reads through the ray source, any other
// value through the tape entry point `radartaperead`, which reads nothing: such a call
// reports a failed read.  Returns the ray's status and leaves it in area1 iraystat: good,
// read_error, or empty (an empty ray, or a ray rejected for a Nyquist velocity of 0 or
// less).  An IRIS file that ended before its data did (cut, or still being written) is
// not an error: its rays before the cut have been delivered, the warning naming the file
// and the byte offset goes to `out` and to `warnings`, and the next ray is read.
RayStatus readtape(ReadtapeContext& ctx, ReadtapeRay& out, std::int32_t tape_flag,
                   const CorrectionSets& corrections);

// ---- The steps of readtape, shared with the leg first pass's debug ray reader ---------

// Sets iraystat 0 and fills both gate pairs with kVelocityFill and kNoEcho.
void start_ray(ReadtapeContext& ctx, ReadtapeRay& out);

// Reads the next ray into the ray records: through the ray source (tape_flag 0; a cut file
// is reported on `out` and `warnings` and reading goes on) or the tape entry point
// (prints "returned from radartaperead ierr = " for its non-zero status).  Returns the
// reader's status: 0 a ray, negative none.
std::int32_t read_ray_records(ReadtapeContext& ctx, std::int32_t tape_flag);

// Chooses the correction set by the sign of the ray's tilt (fore for 0 or more), fills
// `params` with the ray's angles, drift, Nyquist velocity and track, sets the time and
// the rotation plus roll of `out`, and corrects the angles for the attitude (`anglecor`).
void correct_ray_angles(ReadtapeContext& ctx, ReadtapeRay& out, const CorrectionSets& corrections);

// The beam's azimuth and elevation (`convertangles`), the ram-file data when `iram` is
// 'Y', the aircraft position of `out` and `WD`, `WS` of `area1`.
void deliver_ray(ReadtapeContext& ctx, ReadtapeRay& out);

}  // namespace eyewall::first_pass
