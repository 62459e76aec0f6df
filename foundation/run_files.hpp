// The files of one run, and the names a user gives that must not be one of them.  A name
// the user chooses for an output (a solver's wind file on job line 22, stormfix's report)
// written over one of the run's inputs would lose that file, and written over another
// output of the run (the journal of its output set among them) would have the run's own
// output replaced, or lose it when the set puts its files in place.  The programs check
// such a name before anything is written.
//
// Two names are one file when their paths agree once made absolute and normalised (".",
// ".." and the symbolic links of the folders that exist resolved), or when both exist and
// have the same device and inode (a hard link, or a link to the file); a name that does not
// exist yet can be the same file as another only by its path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eyewall {

// The files of one run besides the name the user gives, as the run names them.
struct RunFiles {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

// True when the names a and b are one file in the sense above.
bool same_file(const std::string& a, const std::string& b);

// Refuses a name the user gives that is one of the run's files: InputError
//   "<role> \"<name>\" is the run's input \"<file>\"; name another file"
// or, for an output, "<role> \"<name>\" is \"<file>\", which the run writes itself; name
// another file".  role says where the name comes from and what it is for, e.g.
// "jobfile_radar, line 22: the output wind file".
void refuse_run_file(const std::string& name, const RunFiles& run, const std::string& role);

// The journal through which program puts the files of a run in place together (an
// OutputSet): program + ".commit".  It is one of the run's outputs.
std::string output_set_journal(std::string_view program);

}  // namespace eyewall
