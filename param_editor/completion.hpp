// The completion of an editing run: refused while a value is still unset; otherwise the
// screen's values become the run values, the three parameter files are written
// ("radar_legs.dat", "radar_flt_params.dat", "radar_analysis_params.dat"), write_jobfiles
// writes the job files from them, and the analyst is told which analysis script to run.
#pragma once

#include <optional>
#include <string>

#include "param_editor/parameter_screen.hpp"

namespace eyewall::param_editor {

// The first slot, in slot order, whose value is -999.0 or below; 0 when none is.
int first_unset_slot(const SlotTable& table);

// 'run command "<script>" to process data' for the two choices: runa, runa_ts (tropical
// storm), runa_anglecheck, runa_anglecheck_ts (corrections calculated).
std::string run_command_line(const ScreenChoices& choices);

// Completes the run.  nullopt: a value is unset (its label " needs value!" and "Please
// click on <label> and change"), nothing is written and the screen goes on.  Otherwise the
// exit status: 0 when the job files were written; 1 when write_jobfiles refused them
// (" No Jobfiles created!" and its error code; the parameter files stay written).
std::optional<int> complete(EditorScreen& s);

}  // namespace eyewall::param_editor
