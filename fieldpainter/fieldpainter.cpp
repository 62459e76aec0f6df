/*
 * Drives one page of the plotter. It reads the template, then, for each panel, a batch-file name
 * and the panel's chain: the batch file's main part, the data reader chosen by the input flag, the
 * first layout pass, the default part, the second layout pass, the three PostScript writers and
 * the sheet check. The writers and readers are held in PanelSteps so that the chain can run other
 * steps. A refusal inside a panel becomes an input error that names the batch file. The diagnostic
 * files are written on every outcome, and the PostScript page is committed only after its last
 * panel.
 */
#include "fieldpainter/fieldpainter.hpp"

#include "fieldpainter/batch_file.hpp"
#include "fieldpainter/cedric_reader.hpp"
#include "fieldpainter/page_layout.hpp"
#include "fieldpainter/page_templates.hpp"
#include "fieldpainter/procedure_section.hpp"
#include "fieldpainter/section_checks.hpp"
#include "fieldpainter/variable_section.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::fieldpainter {

Plotter::Plotter(const FieldpainterBuild& b, Io& streams)
    : build(b), io(streams), input(streams.in, "standard input") {}

namespace {

// A failed or ended read is an input error; the number itself is checked by the caller against the
// page templates.
std::int32_t read_template(Plotter& p) {
    fortran::list_print(p.io.out, "Enter template (1-13):");
    p.io.out.flush();
    std::int32_t temp = 0;
    const auto r = fortran::read_list(p.input, {&temp});
    if (!r.ok()) throw InputError(fortran::describe(r, p.input) + ": no page template read");
    return temp;
}

std::string read_batch_name(Plotter& p, int panel) {
    fortran::list_print(p.io.out, " enter batch file name for panel # ", panel);
    p.io.out.flush();
    std::string name;
    // The whole line is read into a 64-character field, and its trailing blanks are trimmed off.
    const auto r = fortran::read_formatted(p.input, "(a)", {fortran::chars(name, 64)});
    if (!r.ok())
        throw InputError(fortran::describe(r, p.input) + ": no batch-file name read for panel " +
                         std::to_string(panel));
    return fortran::trim_right(name);
}

bool cedric_flag(char c) {
    return c == 'C' || c == 'c';
}
bool analysis_flag(char c) {
    return c == 'T' || c == 't';
}
bool axis_letter(char c) {
    return c == 'X' || c == 'x' || c == 'Y' || c == 'y' || c == 'Z' || c == 'z';
}

// Shows a flag for the refusal messages: a zero character, which no batch key set, reads as
// "none"; anything else is quoted.
std::string shown(char c) {
    if (c == 0) return "none";
    return std::string("\"") + c + "\"";
}

// The panel's main keys, and what must hold before any data are read.
void read_main_part(Plotter& p, BatchInput& b, int panel) {
    readvar(p.st, b, panel, 0);
    // Checked after the main part is read, because that part supplies the name; only panel 1 must
    // give it, because every panel writes into the one PostScript file.
    if (panel == 1 && trimmed(p.st.psname.ps_file).empty())
        throw PanelRefused(
            "no \"#OUTPUT_NAME\": the first panel's batch file names the "
            "PostScript file");
    fortran::list_print(p.io.out, " input data file ", p.st.size80.data_file);
    const char flag = p.st.flag.input_flag;
    if (!cedric_flag(flag) && !analysis_flag(flag))
        throw PanelRefused("\"#INPUT_FLAG\" is " + shown(flag) +
                           ": C or c reads a CEDRIC volume, T or t an analysis file");
}

void run_panel(Plotter& p, const PanelSteps& steps, int panel) {
    fortran::LineReader reader(p.batch_name);
    BatchInput batch{reader, p.io.out, p.fort200};
    LayoutOutput report{p.log, p.io.out, p.io.err};
    read_main_part(p, batch, panel);
    if (cedric_flag(p.st.flag.input_flag))
        steps.read_cedric(p, panel);
    else
        steps.read_analysis(p, panel);
    if (!axis_letter(p.st.flag.fix_axis))
        throw PanelRefused("\"#FIX_AXIS\" is " + shown(p.st.flag.fix_axis) +
                           ": the axis held constant is X, Y or Z");
    // The layout in mode 0 needs the data's window, so it must follow the reader; the default part
    // read next is then laid out by mode 1.
    assignvar(p.st, p.id, 0, report, panel);
    readvar(p.st, batch, panel, 1);
    assignvar(p.st, p.id, 1, report, panel);
    steps.write_variables(p, panel);
    steps.write_procedures(p, panel);
    steps.draw_panel(p, panel);
    // Runs after the drawing so that it can measure what the panel put round its box.
    p.sheet.check_panel(p.st, panel, p.drawing.fill_drawn, report);
}

void run_page(Plotter& p, const PanelSteps& steps) {
    p.log.open();
    p.st.temp = read_template(p);
    const auto page = page_template(p.st.temp);
    if (!page)
        throw InputError("template " + std::to_string(p.st.temp) +
                         " is not a page template: they are numbered 1 to 13");
    p.st.pltinfo.num_panels = page->panels;
    for (int panel = 1; panel <= page->panels; ++panel) {
        // Stored in the run so that the refusal message below, and the panel's steps, can name the
        // current batch file.
        p.batch_name = read_batch_name(p, panel);
        try {
            run_panel(p, steps, panel);
        } catch (const PanelRefused& e) {
            throw InputError(p.batch_name + ": panel " + std::to_string(panel) +
                             " refused: " + e.what());
        }
    }
    // The page is complete: the file appears under its name.
    if (p.ps.is_open()) p.ps.commit();
}

// The diagnostics are written whatever the outcome: the lines that explain a refusal
// belong on disc.
void finish_diagnostics(const Plotter& p) {
    p.log.finish();
    p.fort200.finish();
    p.debug.finish();
    p.fort1.finish();
}

int fieldpainter_main(Io& io, const FieldpainterBuild& build, const PanelSteps& steps) {
    Plotter p(build, io);
    // Whatever the failure, the diagnostics are still written and then the first exception is
    // rethrown unchanged.
    try {
        run_page(p, steps);
    } catch (...) {
        try {
            finish_diagnostics(p);
        } catch (const SuiteError&) {
            // The first failure is the one reported.
        }
        throw;
    }
    // On the normal path an error from writing the diagnostics is not caught, so the run fails
    // with it.
    finish_diagnostics(p);
    return kExitOk;
}

}  // namespace

void read_analysis_file(Plotter& p, int panel) {
    ReaderIo io{p.io.out, p.input, p.fort1};
    // The build's header times are the only setting by which the two programs differ.
    textreadzav(p.st, p.id, panel, p.build.header_times, io);
}

void read_cedric_volume(Plotter& p, int panel) {
    CedricIo io{p.io.out, p.io.err};
    // The CEDRIC volume of panel k is read from unit 10 x k; for example, panel 3 reads unit 30.
    cedread(p.cedric, p.st, p.id, 10 * panel, panel, io);
}

void write_variable_section(Plotter& p, int panel) {
    CheckOutput checks{p.fort200, p.io.err};
    // The values are checked before the variable section is written; bad switches are reported to
    // fort.200 and standard error.
    check_sections(p.st, checks);
    writepsvar(p.st, panel, p.ps);
}

void write_procedure_section(Plotter& p, int /*panel*/) {
    SectionOutput to{p.ps, p.io.out, p.fort200, p.debug};
    writepssub(p.st, p.id, to);
}

void draw_panel(Plotter& p, int panel) {
    DrawOutput to{p.ps, p.io.out};
    writepsmain(p.st, panel, p.drawing, to);
}

PanelSteps default_panel_steps() {
    return {
        .read_cedric = read_cedric_volume,
        .read_analysis = read_analysis_file,
        .write_variables = write_variable_section,
        .write_procedures = write_procedure_section,
        .draw_panel = draw_panel,
    };
}

int run_fieldpainter_with(std::span<const std::string> /*args*/, Io& io,
                          const FieldpainterBuild& build, const PanelSteps& steps) {
    const std::string program(build.program);
    // A CedricStop is caught inside the guarded run, so that it ends with its own status and
    // message instead of the generic handling.
    return guarded_run(program, io, [&]() {
        try {
            return fieldpainter_main(io, build, steps);
        } catch (const CedricStop& stop) {
            // The stream layer's end of the run: its message, then where the file failed.
            io.out << stop.message() << '\n';
            io.out.flush();
            io.err << program << ": " << stop.what() << '\n';
            return kExitCedric;
        }
    });
}

int run_fieldpainter(std::span<const std::string> args, Io& io) {
    return run_fieldpainter_with(args, io, kFieldpainter, default_panel_steps());
}

int run_fieldpainter_b(std::span<const std::string> args, Io& io) {
    return run_fieldpainter_with(args, io, kFieldpainterB, default_panel_steps());
}

}  // namespace eyewall::fieldpainter
