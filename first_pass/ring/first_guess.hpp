// The ring first pass's first-guess reader: `readwind` reads "first_guess_fourier_xy.w" on
// its own grid, as the other first passes' reader does (first_pass/common/first_guess.hpp:
// the header echo, the planes with the particles' fall speed added to w), with its own
// progress lines ("Enter mask wind file name", "calling readheaders" and "returned from
// readheaders" around the header) and two refusals of its own:
//   - the planes' form by the keyword: "WIND" packed planes, "RUV " real planes; any other
//     keyword is refused before a plane is read;
//   - a guess of more points than the build holds (kGuess24Capacity in the 24-sum builds,
//     kGuess13Capacity in the 13-sum builds), or of rows over 200 points, is refused before
//     anything is stored.
// The guess grid is never compared with the ring grid of the job (it is a Cartesian grid).
// A missing file is an IoError naming it, a damaged one a FormatError, a refusal an
// InputError naming the file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "first_pass/common/first_guess.hpp"

namespace eyewall::first_pass::ring {

inline constexpr std::int64_t kGuess24Capacity = 400000;
inline constexpr std::int64_t kGuess13Capacity = 1600000;

FirstGuess readwind(const std::string& name, const FallSpeedLimits& limits,
                    std::int64_t capacity, std::ostream& out);

}  // namespace eyewall::first_pass::ring
