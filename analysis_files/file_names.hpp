// The names of the files that the suite's programs meet through: one program writes the
// file and another reads it, so each name is defined here once and used from here.
#pragma once

#include <string_view>

namespace eyewall::file_names {

}  // namespace eyewall::file_names
