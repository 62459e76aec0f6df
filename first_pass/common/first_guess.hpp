// The first pass's own first-guess readers: the wind-file header (`readheaders`), the
// plane readers (`ldpln` with the fall speed added to w, `ldplnnow` without it,
// `ldplncor` with the reflectivity handed out), `readwind`, which reads the first-guess
// wind file as a whole, and the first-guess radial velocity along a ray.
//
// The file is a record file: one 256-byte header record, then one plane record per grid
// row (j, k), k outer, i fastest.  Packed rows hold five 16-bit words per point
// (direction x 10, speed x 10, w x 100, dBZ x 10, a fifth word that is dropped); real
// rows hold u, v, w (real32), dBZ x 10 (int16) and a dropped real32.  The winds are
// carried as stored.  Missing words as these readers test them: direction below -9990
// (u and v missing), w at -9990 or below, dBZ below -999 (u, v and w missing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "analysis_files/grid_layout.hpp"
#include "analysis_files/wind_header.hpp"
#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/record_file.hpp"

namespace eyewall::first_pass {

inline constexpr const char* kFirstGuessFile = file_names::kFirstGuess;
inline constexpr std::size_t kGuessNameLength = 56;  // longest file name the readers take
inline constexpr int kGuessRowPoints = 200;          // points per row the readers hold
using analysis_files::kGridMissing;

// The wind-file header record, field by field in record order (the suite's one byte
// table of the header).
using GuessHeader = analysis_files::WindHeader;

// Opens the named existing file and reads its header record; the returned reader stands
// at the first plane record.  A name longer than 56 characters is refused (InputError),
// not cut; a missing file is an IoError, a header record under 256 bytes a FormatError
// (a longer record is read for its first 256 bytes).
RecordReader readheaders(const std::string& name, GuessHeader& header);

// u, v and the third field (particle vertical velocity, or w), (IMAX, JMAX, KMAX) with
// i fastest; -1e10 missing.
struct GuessFields {
    int imax = 0, jmax = 0, kmax = 0;
    std::vector<float> u, v, w;
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(imax) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(jmax) * static_cast<std::size_t>(k - 1));
    }
};

// The fall-speed settings handed to the plane readers: below dbz_ice all ice, above
// dbz_rain all rain, melting band centre HTBB and depth DBB (km).
struct FallSpeedLimits {
    float dbz_ice = 0;
    float dbz_rain = 0;
    float HTBB = 0;
    float DBB = 0;
};

// The planes a plane reader reads: (imax, jmax, kmax) points, packed rows for iuv 0 and
// real rows otherwise, level k at z0 + (k - 1) dz km.
struct PlaneLayout {
    int imax = 0;
    int jmax = 0;
    int kmax = 0;
    int iuv = 0;
    float z0 = 0.0f;
    float dz = 0.0f;
};

// Plane readers.  They print "INSIDE LDPLNW" and the sizes on out.  The sizes are checked
// (IMAX 1..200, JMAX and KMAX at least 1) and the file must hold all the rows before
// anything is allocated; a short row or file is a FormatError.
void ldpln(RecordReader& unit, GuessFields& fields, const PlaneLayout& layout,
           const FallSpeedLimits& limits, std::ostream& out);
// The levels' heights do not matter here (no fall speed).
void ldplnnow(RecordReader& unit, GuessFields& fields, const PlaneLayout& layout,
              std::ostream& out);
// dbz receives each point's reflectivity (or -1e10) in turn, so the last point's at the end.
void ldplncor(RecordReader& unit, GuessFields& fields, float& dbz, const PlaneLayout& layout,
              const FallSpeedLimits& limits, std::ostream& out);

struct FirstGuess {
    GuessHeader header;
    analysis_files::GridSpec grid;  // sizes, spacings, offsets and turn of the file
    float OLAT = 0;                 // grid origin, degrees
    float OLON = 0;
    GuessFields fields;  // u, v and the particle vertical velocity
};

// A first-guess file whose grid differs in size from the caller's: nothing of its planes
// was read.  Carries the file's header so the caller can report both grids.
class GuessGridMismatch : public InputError {
  public:
    GuessGridMismatch(const std::string& what, const GuessHeader& header)
        : InputError(what), header_(header) {}
    const GuessHeader& header() const { return header_; }

  private:
    GuessHeader header_;
};

// The header echo of the first-guess readers: "EXTRA1,IMX,JMX,KMX,KOUNT,NMOSM,IUNFLD,IATTEN"
// and those values, "EXTRA3,STIME,ETIME,OLAT,OLON,SX,SY,SZ,XZ,YZ,ZZ" and those values, and
// "SUBTRACT WIND FIELD FROM VR YES(1)/NO(0)?" (list-directed lines).
void print_guess_header(const GuessHeader& header, std::ostream& out);

// Reads the first-guess file: echoes its header on out and reads its packed planes with
// the fall speed added (ldpln with iuv 0, z0 = ZZ, dz = SZ).  A file whose grid differs
// in size from the caller's (imax, jmax, kmax) is refused with a GuessGridMismatch naming
// the file before any plane is read.
FirstGuess readwind(const std::string& name, int imax, int jmax, int kmax,
                    const FallSpeedLimits& limits, std::ostream& out);

// The same on the file's own grid, whatever its size (the storm-centred first pass hands
// the guess to its sweep reader and makes no comparison with its own grid).
FirstGuess readwind(const std::string& name, const FallSpeedLimits& limits, std::ostream& out);

// First-guess radial velocity of the gates of one ray.  x, y, z: gate positions (km,
// east, north, height, relative to the grid origin); az: beam azimuth (degrees
// counter-clockwise from east); el: elevation; raw_tilt: the ray's raw tilt (degrees).
// Fills vrrad (m/s, -888.8 without a value) and distance (horizontal distance of each
// gate from the grid origin, km) for gates 1..ngates.  The guess wind is moved from a
// grid point to the gate keeping its components along and across the radius from the
// origin; a point or gate on the vertical through the origin takes the wind unrotated.
// On a grid turned by ROT the gate is looked up in the grid's frame, where the guess's
// u and v lie along the axes, and the beam is turned with it.
void first_guess_radial_velocity(const analysis_files::GridSpec& grid, const GuessFields& guess,
                                 std::span<const float> x, std::span<const float> y,
                                 std::span<const float> z, float az, float el, float raw_tilt,
                                 int ngates, std::span<float> vrrad, std::span<float> distance);

// ---- Steps shared with GuessNodes and the storm-centred first-guess radial velocity ------

// The gate count of a ray, checked: every array holds ngates values and ngates is not
// negative (InputError "first-guess radial velocity: <ngates> gates do not fit the ray
// arrays" otherwise).
std::size_t checked_gate_count(int ngates, std::span<const float> x, std::span<const float> y,
                               std::span<const float> z, std::span<float> vrrad,
                               std::span<float> distance);

// The guess has the grid's size and its fields hold every point of it (InputError
// "first-guess radial velocity: the guess fields do not have the grid's size" otherwise).
void check_guess_size(const analysis_files::GridSpec& grid, const GuessFields& guess);

// Direction cosines of a beam, east, north and up, from its azimuth (degrees
// counter-clockwise from east) and elevation (degrees), converted with 3.14159 / 180.
struct BeamCosines {
    float east = 0.0f;
    float north = 0.0f;
    float up = 0.0f;
};
BeamCosines beam_cosines(float az, float el);

// The turn from the earth frame (x east, y north) into the frame of a grid turned
// clockwise by ROT degrees: a gate's position and a beam's cosines in the grid's frame,
// where the guess's u and v lie along the axes.  Without a turn both pass unchanged.
struct GridTurn {
    explicit GridTurn(float rot_degrees);
    std::pair<float, float> position(float x, float y) const {
        if (!turned) return {x, y};
        return {x * c - y * s, x * s + y * c};
    }
    BeamCosines beam(const BeamCosines& b) const;
    bool turned = false;
    float c = 1.0f;
    float s = 0.0f;
};

// Lower corner of the guess cell that holds a gate at (x, y, z) km: i0 = int((x + XZ +
// SX / 2) / SX), j0 likewise, k0 = int((z - ZZ) / SZ) + 1, truncated toward zero.  None
// when an index lies beyond what an int holds (the gate is outside every grid).
struct GuessCell {
    int i0 = 0;
    int j0 = 0;
    int k0 = 0;
};
std::optional<GuessCell> guess_cell(const analysis_files::GridSpec& grid, float x, float y,
                                    float z);

// What guess point (i, j, k) gives a gate at (x, y, z) whose horizontal distance from
// the origin is r: the weight 1/d (1e6 at d = 0) and the radial velocity of the guess
// wind moved from the point to the gate, keeping its components along and across the
// radius from the origin (taken unrotated when the point or the gate lies on the vertical
// through the origin).  `used` is false for a point outside the grid or missing (u at
// -1e10 or below).
struct GuessSample {
    bool used = false;
    float weight = 0.0f;
    float vr = 0.0f;
};
GuessSample guess_point_sample(const analysis_files::GridSpec& grid, const GuessFields& guess,
                               int i, int j, int k, float x, float y, float z, float r,
                               const BeamCosines& beam);

// The weighted mean of the radial velocities that the eight points of a cell give, summed
// with k outermost and i innermost, each point's GuessSample from sample(i, j, k).  False,
// and value untouched, when no point was used.
template <class Sample>
bool cell_mean(const GuessCell& cell, const Sample& sample, float& value) {
    float sum = 0.0f;
    float weights = 0.0f;
    for (int k = cell.k0; k <= cell.k0 + 1; ++k) {
        for (int j = cell.j0; j <= cell.j0 + 1; ++j) {
            for (int i = cell.i0; i <= cell.i0 + 1; ++i) {
                const GuessSample s = sample(i, j, k);
                if (!s.used) continue;
                sum += s.weight * s.vr;
                weights += s.weight;
            }
        }
    }
    if (weights == 0.0f) return false;
    value = sum / weights;
    return true;
}

}  // namespace eyewall::first_pass
