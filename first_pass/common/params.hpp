// The sweep reader's two shared records: `params`, the processing parameters of the ray
// being read, and `area1`, the run parameters of the reader.  Both are plain structs that
// start with the values the first pass holds when it starts; one `FirstPassRecords`
// object owned by the program's context carries them, passed by reference to the sweep
// reader, the ray reader `readtape`, the ray editor `raycor1` and `anglecor`'s caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eyewall::first_pass {

// Processing parameters of the current ray (32 words: 32-bit reals and integers).
struct params {
    float ROTATION = 0.0f;   // antenna rotation of the current ray, degrees
    float TILT = 0.0f;       // antenna tilt, degrees (negative aft, positive fore)
    float DRIFT = 0.0f;      // aircraft drift angle, degrees
    float spare4 = 0.0f;     // read and written by nothing
    float TRACK = 0.0f;      // heading + DRIFT, degrees 0 to 360
    float HTBB = -99.0f;     // bright-band height, km (printed only)
    float DBB = 2.0f;        // bright-band depth, km (printed only)
    float NOISE = -99.0f;    // reflectivity noise threshold, dBZ
    float SWTHRESH = 99.0f;  // spectral-width threshold, m/s; 99 means off
    float DBZRS = -99.0f;    // reference range of the noise threshold, km
    // Leading gates treated as missing and the along-ray unfolding's gate count, per
    // antenna index IANT (1-based); only element 1 is ever set.
    std::array<std::int32_t, 2> IBST{0, 0};
    std::array<std::int32_t, 2> INOB{0, 0};
    std::int32_t IANT = 1;        // antenna index into IBST and INOB, never changed
    float VNYQ = 12.8f;           // Nyquist velocity of the current ray, m/s
    std::int32_t IRSW = 0;        // rain-law switch of the fall-speed law
    std::int32_t MAXBINS = 2048;  // gate cap of the ray editor
    float VREF = 0.0f;            // flight-level wind along the beam, m/s
    // The correction set in use for the current ray (aft or fore), degrees.
    float PCOR = 0.0f;      // pitch
    float DCOR = 0.0f;      // drift
    float RCOR = 0.0f;      // roll
    float AZMCOR = 0.0f;    // rotation
    float ELCOR = 0.0f;     // tilt
    float DBZCOR = 0.0f;    // reflectivity offset, dB
    float DBZSLOPE = 1.0f;  // reflectivity slope factor
    // Switches of the ray editor (1 = on).
    std::int32_t IUNFOLDFLAG = 0;  // unfold along the ray
    std::int32_t IATTEN = 0;       // intervening-attenuation correction
    std::int32_t IMOTION = 1;      // remove the aircraft motion along the beam
    std::int32_t ISURFCUT = 0;     // cut gates beyond the surface intercept
    std::int32_t INEARSFC = 0;     // near-surface test
    std::int32_t spare32 = 1;      // read by nothing

    // IBST(IANT) and INOB(IANT); throw InputError when IANT is not 1 or 2.
    std::int32_t ibst_of_antenna() const;
    std::int32_t inob_of_antenna() const;
};

// Run parameters of the sweep reader (12 words).
struct area1 {
    // Operator name (the keyword `operator` cannot name a member, hence the underscore);
    // zero bytes until the sweep reader fills it from job-file line 2.
    std::array<char, 12> operator_{};
    std::array<char, 8> fltid{};  // flight id: yymmdd, aircraft letter, flight digit
    float tbeg = 0.0f;            // start of the sweep time window, seconds of day
    float tend = 0.0f;            // end of the sweep time window, seconds of day
    float WD = 0.0f;              // flight-level wind direction of the last ray, degrees
    float WS = 0.0f;              // flight-level wind speed of the last ray, m/s
    std::int32_t iraystat = 0;    // last ray: 0 good, -100 read error, -200 empty ray
    std::int32_t spare8 = 5;      // read and written by nothing
    std::int32_t lpr = 0;         // report unit: 0 standard error, 6 standard output
    std::int32_t lunr = 0;        // radar input unit
    char VT = 'N';                // fall-speed flag of the job-file echo
    char iram = 'N';              // 'Y' merges ram flight-level data into every ray
};

// Status of the last ray read: what `readtape` returns and leaves in `area1` `iraystat`.
enum class [[nodiscard]] RayStatus : std::int32_t{
    good = 0,
    read_error = -100,  // no ray: the reader failed or the data have run out
    empty = -200,       // an empty ray, or one rejected for its Nyquist velocity or gate count
};

// The same values as the words of `iraystat`.
inline constexpr std::int32_t kRayGood = static_cast<std::int32_t>(RayStatus::good);
inline constexpr std::int32_t kRayReadError = static_cast<std::int32_t>(RayStatus::read_error);
inline constexpr std::int32_t kRayEmpty = static_cast<std::int32_t>(RayStatus::empty);

// The two records as one program context holds them.
struct FirstPassRecords {
    params par;
    area1 area;
};

// Stores text in a fixed character field as a Fortran character assignment does: cut to
// the field's length, blank-padded.
template <std::size_t N>
void assign_text(std::array<char, N>& field, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : ' ';
}

// The whole field as a string (all N characters, zero bytes included).
template <std::size_t N>
std::string text_of(const std::array<char, N>& field) {
    return std::string(field.data(), N);
}

}  // namespace eyewall::first_pass
