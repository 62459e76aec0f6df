// "radar_flt_params.dat": get_flight_params, write_flight_params and the flight id.
#include <ostream>

#include "analysis_files/file_names.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_write.hpp"
#include "param_editor/jobfile_subroutines.hpp"
#include "param_editor/param_file_io.hpp"

namespace eyewall::param_editor {

namespace {

using fortran::list_line;
using fortran::list_print;

constexpr std::string_view kFile = file_names::kFlightParams;

// The labels of lines 1 and 5: write_flight_params's, or those of the file that
// get_flight_params creates.
struct FlightLabels {
    const char* aircraft;
    const char* antenna;
};
constexpr FlightLabels kWrittenLabels{" Aircraft Flight Number",
                                      " Antenna type, 1 = French, 2 = GIV"};
constexpr FlightLabels kCreatedLabels{" Aircraft, flight number",
                                      " Antenna type, 1 = French and 2 = GIV"};

// Builds the twelve lines in the order read_flight_file reads them back. The experiment line is
// blank-padded or cut to 12 characters, so the "(A12)" read takes the whole field.
std::string flight_file_text(const FlightParams& f, const FlightLabels& labels) {
    std::string t;
    const auto line = [&t](const std::string& l) { t += l + "\n"; };
    line(list_line(f.aircraft, f.flight_number, labels.aircraft));
    // Example: year 5, month 9, day 14 gives "050914 Date".
    line(fortran::format("(3i2.2,\" Date\")", {f.year, f.month, f.day}));
    line(fortran::format("(A12)", {fortran::fixed_text(f.experiment, 12)}));
    line(list_line(f.atcf_number, " ATCF Storm number"));
    line(list_line(f.antenna_type, labels.antenna));
    line(list_line(f.aft.AZMCOR, f.aft.ELCOR, " aft AZMCOR,_ELCOR"));
    line(list_line(f.aft.RDELCOR, " aft RDELCOR"));
    line(list_line(f.aft.PCOR, f.aft.DCOR, f.aft.RCOR, " Aft pcor, dcor, elcor"));
    line(list_line(f.fore.AZMCOR, f.fore.ELCOR, " Fore AZMCOR,_ELCOR"));
    line(list_line(f.fore.RDELCOR, " fore RDELCOR"));
    line(list_line(f.fore.PCOR, f.fore.DCOR, f.fore.RCOR, " FB ore pcor, dcor, elcor"));
    line(list_line(f.IBST, " IBST"));
    return t;
}

// The flight id, or "garbage " after the message for an unknown pair.
std::string flight_id_or_garbage(const FlightParams& f, std::ostream& out) {
    if (auto id = flight_id_of(f)) return *id;
    list_print(out, f.aircraft, " is bad plane id");
    return "garbage ";
}

void print_summary(const FlightParams& f, std::ostream& out) {
    out << " Flight specific info:\n";
    list_print(out, "Aircraft: ", f.aircraft);
    fortran::format_print(out, "(\"Date: \",3i2.2)", {f.year, f.month, f.day});
    fortran::format_print(out, "(\"Experiment: \", A12)", {fortran::fixed_text(f.experiment, 12)});
    list_print(out, "ATCF Storm Number: ", f.atcf_number);
    list_print(out, "Antenna type (1=French, 2=GIV): ", f.antenna_type);
    out << " Present angle and radial Correction Factors:\n";
    list_print(out, " IBST: ", f.IBST);
    list_print(out, " aft AZMCOR, ELCOR: ", f.aft.AZMCOR, f.aft.ELCOR);
    list_print(out, " aft RDELCOR: ", f.aft.RDELCOR);
    list_print(out, " aft p, d, r COR: ", f.aft.PCOR, f.aft.DCOR, f.aft.RCOR);
    list_print(out, " fore AZMCOR, ELCOR: ", f.fore.AZMCOR, f.fore.ELCOR);
    list_print(out, " fore RDELCOR: ", f.fore.RDELCOR);
    list_print(out, "fore p, d, r COR: ", f.fore.PCOR, f.fore.DCOR, f.fore.RCOR);
}

void read_flight_file(EditorSession& s, FlightParams& f) {
    s.terminal.say("Here are values from radar_flt_params.dat.");
    fortran::LineReader in = open_param_file(s, kFile);
    read_values(in, {&f.aircraft, &f.flight_number});
    read_fields(in, "(3i2.2)", {&f.year, &f.month, &f.day});
    // The id is derived right after the date line, the first point where aircraft, flight number
    // and date have all been read.
    f.flight_id = flight_id_or_garbage(f, s.io.out);
    read_fields(in, "(A12)", {fortran::chars(f.experiment, 12)});
    // The field keeps at most 12 characters and drops the blanks of the fixed width.
    f.experiment = fortran::trim_right(f.experiment);
    read_values(in, {&f.atcf_number});
    read_values(in, {&f.antenna_type});
    read_values(in, {&f.aft.AZMCOR, &f.aft.ELCOR});
    read_values(in, {&f.aft.RDELCOR});
    read_values(in, {&f.aft.PCOR, &f.aft.DCOR, &f.aft.RCOR});
    read_values(in, {&f.fore.AZMCOR, &f.fore.ELCOR});
    read_values(in, {&f.fore.RDELCOR});
    read_values(in, {&f.fore.PCOR, &f.fore.DCOR, &f.fore.RCOR});
    read_values(in, {&f.IBST});
    print_summary(f, s.io.out);
}

// A two-digit field of the date: asked again until it fits its two digits (a wider value
// would be written to the file as asterisks, which no reader takes back).
std::int32_t ask_two_digits(Terminal& t, std::string_view question) {
    std::int32_t v = -1;
    do {
        t.ask({question}, {&v});
    } while (v < 0 || v > 99);
    return v;
}

void ask_aircraft_and_flight(EditorSession& s, FlightParams& f) {
    // Both questions repeat until the pair is accepted. Aircraft 44, or flight number 3, prints
    // the notice and starts over.
    for (;;) {
        s.terminal.ask({"ENTER AIRCRAFT (42, 43 OR 49)"}, {&f.aircraft});
        s.terminal.ask_once({list_line("IS THIS THE FIRST (ENTER \"1\") OR SECOND (\"2\")",
                                       "FLIGHT OF AIRCRAFT ", f.aircraft)},
                            {&f.flight_number});
        if (auto id = flight_id_of(f)) {
            f.flight_id = *id;
            return;
        }
        s.terminal.say("NUMBERS MUST BE 42,43 OR 49 AND 1 OR 2");
    }
}

void ask_ground_corrections(Terminal& t, FlightParams& f) {
    t.ask({"Enter IBST"}, {&f.IBST});
    t.ask({"Enter azimuth and elevation corrections for aft"}, {&f.aft.AZMCOR, &f.aft.ELCOR});
    t.ask({"Enter aft range delay in km"}, {&f.aft.RDELCOR});
    t.ask({"Enter pitch, drift, and roll corrections for aft"},
          {&f.aft.PCOR, &f.aft.DCOR, &f.aft.RCOR});
    t.ask({"Enter azimuth and elevation corrections for fore"}, {&f.fore.AZMCOR, &f.fore.ELCOR});
    t.ask({"Enter fore range delay in km"}, {&f.fore.RDELCOR});
    t.ask({"Enter pitch, drift, and roll corrections for fore"},
          {&f.fore.PCOR, &f.fore.DCOR, &f.fore.RCOR});
}

void create_flight_file(EditorSession& s, FlightParams& f) {
    Terminal& t = s.terminal;
    t.say("radar_flt_params.dat does not exist.");
    t.say("We'll make it now.");
    f.year = ask_two_digits(t, "ENTER YEAR AS 2 DIGITS");
    f.month = ask_two_digits(t, "ENTER MONTH AS 2 DIGITS");
    f.day = ask_two_digits(t, "ENTER DAY AS 2 DIGITS");
    ask_aircraft_and_flight(s, f);
    // "(A12)": the first 12 characters of the line.
    const std::string typed = t.ask_line({"ENTER EXPERIMENT (EXAMPLE Tevaly 03)"});
    // Example: "Tevaly 03" is kept whole; a longer line is cut to its first 12 characters, and
    // trailing blanks are then dropped.
    f.experiment = fortran::trim_right(fortran::fixed_text(typed, 12));
    t.ask({"Enter ATCF Storm Number"}, {&f.atcf_number});
    t.ask({"Enter 0 for ORVA, 1 for French antenna,", "and 2 for G-IV antenna"}, {&f.antenna_type});
    // Airborne runs take the beam corrections from the chosen antenna through set_auto_corrs;
    // ground runs ask for each of them.
    if (s.airborne())
        set_auto_corrs(f, f.antenna_type);
    else
        ask_ground_corrections(t, f);
    // The new file is written at once, with the labels of a created file.
    write_param_file(s, kFile, flight_file_text(f, kCreatedLabels));
}

}  // namespace

std::optional<std::string> flight_id_of(const FlightParams& f) {
    const char* letter = nullptr;
    switch (f.aircraft) {
        case 42:
            letter = "H";
            break;
        case 43:
            letter = "I";
            break;
        case 49:
            letter = "N";
            break;
        default:
            return std::nullopt;
    }
    if (f.flight_number != 1 && f.flight_number != 2) return std::nullopt;
    // Example: aircraft 43, flight 2, on year 3, month 8, day 21 gives code "I2" and the id
    // "030821I2".
    const std::string code = letter + std::to_string(f.flight_number);
    return fortran::format("(3i2.2,a2)", {f.year, f.month, f.day, code});
}

void get_flight_params(EditorSession& s, FlightParams& f) {
    // A missing file is created through the terminal prompts; an existing one is read and
    // summarised.
    if (param_file_exists(s, kFile))
        read_flight_file(s, f);
    else
        create_flight_file(s, f);
}

void write_flight_params(const EditorSession& s, const FlightParams& f) {
    write_param_file(s, kFile, flight_file_text(f, kWrittenLabels));
}

}  // namespace eyewall::param_editor
