// superob_script and superob_script_rvp5: the writers of "superobDriver.sh", the shell
// script that drives the super-observation processing of one flight.  Run in the flight's
// working directory without arguments, each copies its template script there
// ("superobDriver_save.sh" or "superobDriver_save_rvp5.sh") line by line, every line as a
// 124-character buffer (blank-padded, or cut to its first 124 characters), and fills in
// at fixed lines the values of "jobfile_radar":
//
//   script line   content
//    1-13         template lines, copied
//    14, 15, 16   first 17 characters of the template line, then the year, month, day
//                 (characters 1-2, 3-4, 5-6 of the flight id on job line 1)
//    17, 18       first 21 characters, then the begin hour, begin minute (job line 3)
//    19, 20       first 19 characters, then the end hour, end minute
//    21           first 18 characters, then the aircraft-and-flight code (characters 7-8
//                 of the flight id) in double quotes
//    22           copied
//    23           `  export workdir="/home/zav/SO/Raw"` in place of the template line
//    24-39        copied
//    40           first 43 characters, then the build's end of the command (below)
//    41-68        copied
//    69           EOF in place of the template line
//    70-          copied: template lines 70-88 (superob_script, 88 lines) or 70-87
//                 (superob_script_rvp5, 87 lines); later template lines are not read
//
// Copied lines keep all 124 characters, trailing blanks included; filled lines have just
// their characters.  Line 40 ends " $raw_flname" (superob_script) or, by the antenna type
// on job line 25, "french $raw_flname" (1) or "orva $raw_flname" (any other type)
// (superob_script_rvp5).
//
// The date, the times and the aircraft-and-flight code go into a shell script: they are
// checked (digits; a letter and a digit) before anything is written.  A missing or short
// job file or template, a value that fails its check or a job line 25 that is not an
// integer ends the run with status 2 and a message naming the file and the line; the
// previous "superobDriver.sh" stays as it was.
#pragma once

#include <span>
#include <string>

#include "foundation/program.hpp"

namespace eyewall::tools::superob {

// The end of script line 40.
enum class CommandEnd {
    raw_file,          // " $raw_flname"
    antenna_and_file,  // "french $raw_flname" for antenna type 1, else "orva $raw_flname"
};

// The differences between the two builds.
struct SuperobScriptBuild {
    const char* program = "";
    const char* template_name = "";
    CommandEnd command_end = CommandEnd::raw_file;
    int script_lines = 0;  // template lines read and script lines written
};

inline constexpr SuperobScriptBuild kSuperobScript{.program = "superob_script",
                                                   .template_name = "superobDriver_save.sh",
                                                   .command_end = CommandEnd::raw_file,
                                                   .script_lines = 88};
inline constexpr SuperobScriptBuild kSuperobScriptRvp5{
    .program = "superob_script_rvp5",
    .template_name = "superobDriver_save_rvp5.sh",
    .command_end = CommandEnd::antenna_and_file,
    .script_lines = 87};

// The script written.
inline constexpr const char* kSuperobDriverScript = "superobDriver.sh";
// The working directory of the super-observation chain that the script sets.
inline constexpr const char* kSuperobWorkDirectory = "/home/zav/SO/Raw";

int run_superob_script_build(const SuperobScriptBuild& build, std::span<const std::string> args,
                             Io& io);

int run_superob_script(std::span<const std::string> args, Io& io);
int run_superob_script_rvp5(std::span<const std::string> args, Io& io);

}  // namespace eyewall::tools::superob
