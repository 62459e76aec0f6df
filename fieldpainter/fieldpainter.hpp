// fieldpainter and fieldpainter_b: the field plotter.  One PostScript page of one to ten
// panels, each one plane of a gridded analysis (a horizontal plane, or a vertical section
// along x or y) drawn as contours, colour or grey fills, wind vectors and overlays.
//
// Run in a flight directory, without arguments.  On standard input the operator types the
// page template (1 to 13, see page_templates.hpp), then one batch-file name per panel.
// For every panel, in turn:
//   1. the batch file's main part (batch_file.hpp);
//   2. the data: a CEDRIC volume (input flag C or c) or an analysis file of the suite
//      (T or t), which may hold a dialogue on standard input;
//   3. the layout from the data's window (page_layout.hpp, mode 0);
//   4. the batch file's default part;
//   5. the page layout (mode 1);
//   6. the PostScript variable section, 7. the procedure section, 8. the panel drawing,
//      into the one PostScript file named by panel 1's "#OUTPUT_NAME".
// The records carry over from panel to panel (plot_state.hpp).
//
// Files written in the working directory: the PostScript page (under its name once the
// page is complete), the log "fieldpainter.log", "fort.200" (bad Y/N switches and grey
// counts) and "debug.out" (the flight-track listing).
//
// The two programs differ only in which header times of an analysis file become the
// panel's begin and end times (the settings record FieldpainterBuild).
//
// Exit status 0 after the page; 2 for bad input, with a message naming the file on
// standard error: a template outside 1 to 13, a missing or malformed batch file (the
// message names the file and the line), a panel 1 without "#OUTPUT_NAME", an input flag
// other than C, c, T, t, a fixed axis other than X, Y, Z, or a panel whose settings the
// layout or the writers cannot use (the message names the key or the value).  A refused
// panel leaves no PostScript file (an earlier good one stays as it was).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/program.hpp"

namespace eyewall::fieldpainter {

// Which header times of an analysis file become the panel's begin and end times.
enum class HeaderTimes {
    etime1_etime,  // fieldpainter: begin from ETIME1, end from ETIME
    stime_etime1,  // fieldpainter_b: begin from STIME, end from ETIME1
};

// The settings that tell the two programs apart.
struct FieldpainterBuild {
    std::string_view program;
    HeaderTimes header_times;
};
inline constexpr FieldpainterBuild kFieldpainter{"fieldpainter", HeaderTimes::etime1_etime};
inline constexpr FieldpainterBuild kFieldpainterB{"fieldpainter_b", HeaderTimes::stime_etime1};

// The run's state, handed to every step of a panel.
struct Plotter {
    Plotter(const FieldpainterBuild& b, Io& streams);

    const FieldpainterBuild& build;
    Io& io;
    fortran::LineReader input;  // standard input: template, batch-file names, dialogue
    PlotState st;
    VolumeId id;  // the panel's volume description
    DiagnosticFile log{"fieldpainter.log"};
    DiagnosticFile fort200{"fort.200"};
    DiagnosticFile debug{"debug.out"};
    PostScriptFile ps;       // the page, opened by the first panel's variable section
    std::string batch_name;  // the current panel's batch file
};

// The steps of a panel that plug into the chain: the two data readers and the three
// PostScript writers.  Each gets the run and the panel number (from 1).
using PanelStep = std::function<void(Plotter&, int panel)>;
struct PanelSteps {
    PanelStep read_cedric;       // input flag C or c
    PanelStep read_analysis;     // input flag T or t
    PanelStep write_variables;   // the variable section (opens the PostScript file)
    PanelStep write_procedures;  // the procedure section
    PanelStep draw_panel;        // the panel's drawing; ends the page on the last panel
};

// The steps the programs run.
PanelSteps default_panel_steps();

// The two sections of a panel as the programs write them: the variable section after the
// checks of its values (section_checks.hpp), then the procedure section.
void write_variable_section(Plotter& p, int panel);
void write_procedure_section(Plotter& p, int panel);

int run_fieldpainter(std::span<const std::string> args, Io& io);
int run_fieldpainter_b(std::span<const std::string> args, Io& io);
// The program with its settings and steps (the tests replace steps).
int run_fieldpainter_with(std::span<const std::string> args, Io& io, const FieldpainterBuild& build,
                          const PanelSteps& steps);

}  // namespace eyewall::fieldpainter
