// printf-style formatting into a std::string, for the viewer's messages and labels, whose
// layouts are C conversions ("%.1f km ", " Grid box size: %.2f km by ...").
#pragma once

#include <string>

namespace eyewall::grid_viewer {

std::string cformat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Truncation toward zero into an int, as a C cast does for values in range; a value
// beyond +-1e9, or not a number, saturates (NaN gives 0) instead of being undefined.
int to_int(double value);

}  // namespace eyewall::grid_viewer
