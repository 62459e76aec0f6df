// fieldpainter and fieldpainter_b: the field plotter.  One PostScript page of one to ten
// panels, each one plane of a gridded analysis (a horizontal plane, or a vertical section
// along x or y) drawn as contours, colour or grey fills, wind vectors and overlays.
//
// Run in a flight directory, without arguments.  On standard input the operator types the
// page template (1 to 13, see page_templates.hpp), then one batch-file name per panel.
// For every panel, in turn:
//   1. the batch file's main part (batch_file.hpp);
//   2. the data: a CEDRIC volume (input flag C or c, the file "fort." and 10 x panel,
//      cedric_reader.hpp) or an analysis file of the suite
//      (T or t, analysis_reader.hpp), which holds a dialogue on standard input (storm
//      motion, centre shift and, for a radius-height section, the rings);
//   3. the layout from the data's window (page_layout.hpp, mode 0);
//   4. the batch file's default part;
//   5. the page layout (mode 1);
//   6. the PostScript variable section, 7. the procedure section, 8. the panel drawing,
//      into the one PostScript file named by panel 1's "#OUTPUT_NAME";
//   9. the measure of what the panel drew round its box against the sheet: a drawing
//      that leaves the sheet is reported on standard error and in the log
//      (sheet_extent.hpp).
// The records carry over from panel to panel (plot_state.hpp).
//
// Files written in the working directory: the PostScript page (under its name once the
// page is complete), the log "fieldpainter.log", "fort.200" (bad Y/N switches and grey
// counts), "debug.out" (the flight-track listing) and "fort.1" (which planes a
// cross-section's third field takes).
//
// The two programs differ only in which header times of an analysis file become the
// panel's begin and end times (the settings record FieldpainterBuild).
//
// Exit status 0 after the page; 2 for bad input, with a message naming the file on
// standard error: a template outside 1 to 13, a missing or malformed batch file (the
// message names the file and the line), a panel 1 without "#OUTPUT_NAME", an input flag
// other than C, c, T, t, a fixed axis other than X, Y, Z, an analysis file that does not
// open or that the reader refuses (analysis_reader.hpp), an end of standard input during
// the dialogue, or a panel whose settings the layout or the writers cannot use (the
// message names the key or the value), a CEDRIC volume whose header or plane index the
// reader refuses (cedric_reader.hpp).  Status 1 when a CEDRIC level header holds another
// level than expected (the system's messages printed); status 255 when a CEDRIC volume
// does not open, is no CEDRIC file or ends early: the system's "+++" message on standard
// output, the file and the byte offset on standard error.  A refused panel leaves no
// PostScript file (an earlier good one stays as it was).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "fieldpainter/analysis_reader.hpp"
#include "fieldpainter/cedric_stream.hpp"
#include "fieldpainter/diagnostic_file.hpp"
#include "fieldpainter/panel_drawing.hpp"
#include "fieldpainter/plot_state.hpp"
#include "fieldpainter/postscript_file.hpp"
#include "fieldpainter/sheet_extent.hpp"
#include "foundation/fortran_line_reader.hpp"
#include "foundation/program.hpp"

namespace eyewall::fieldpainter {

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
    DiagnosticFile fort1{"fort.1"};  // which planes a cross-section's third field takes
    PostScriptFile ps;               // the page, opened by the first panel's variable section
    DrawingState drawing;            // the panel drawing's counter, kept over the run
    SheetCheck sheet;                // where the page's drawing reaches, panel by panel
    CedricFiles cedric;              // the CEDRIC volumes opened, open until the end
    std::string batch_name;          // the current panel's batch file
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

// The steps as the programs run them: the CEDRIC reader of unit 10 x panel
// (cedric_reader.hpp), the analysis-file reader (analysis_reader.hpp), the
// variable section after the checks of its values (section_checks.hpp), the procedure
// section, and the panel drawing (panel_drawing.hpp).
void read_analysis_file(Plotter& p, int panel);
void read_cedric_volume(Plotter& p, int panel);
void write_variable_section(Plotter& p, int panel);
void write_procedure_section(Plotter& p, int panel);
void draw_panel(Plotter& p, int panel);

int run_fieldpainter(std::span<const std::string> args, Io& io);
int run_fieldpainter_b(std::span<const std::string> args, Io& io);
// The program with its settings and steps (the tests replace steps).
int run_fieldpainter_with(std::span<const std::string> args, Io& io, const FieldpainterBuild& build,
                          const PanelSteps& steps);

}  // namespace eyewall::fieldpainter
