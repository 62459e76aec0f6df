// The hydrometeor fall-speed law lives with the file library, which the solvers share
// with the first pass.
#pragma once

#include "analysis_files/fall_speed.hpp"

namespace eyewall::first_pass {

using analysis_files::vterm_new;

}  // namespace eyewall::first_pass
