/*
 * Writes a plane of floats as text, ten values a line in the (10F8.1) format, to a file that must
 * not already exist. placeplane picks one of two fixed file names from a code pair and copies the
 * plane's first nx x ny values. savearray asks for the grid size and file name on the input
 * reader, then gathers the values from an array 256 wide, row by row. Both pass their values to
 * write_new, which ends the run rather than overwrite a file that is already there.
 */
#include "fieldpainter/cedric_dumps.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::fieldpainter {

namespace {

// Opens a new file for the dump; one that exists, or one that cannot be created, ends the
// run with the system's message.
void write_new(const std::string& name, const std::vector<fortran::Value>& values, Io& io) {
    std::ofstream f;
    // The stream is opened only when no file of that name exists, so an existing file leaves f
    // closed and falls into the same stop as one that cannot be created.
    if (!std::filesystem::exists(name)) f.open(name, std::ios::out | std::ios::trunc);
    if (!f.is_open()) {
        fortran::list_print(io.out, "UNABLE TO OPEN OUTPUT FILE");
        throw FatalStop("UNABLE TO OPEN OUTPUT FILE");
    }
    // An empty list writes nothing, which leaves a created file of zero bytes.
    if (!values.empty()) fortran::format_print(f, fortran::Format("(10F8.1)"), values);
    if (!f) throw IoError(name, 0, "the dump cannot be written");
}

}  // namespace

void placeplane(const PlaneDump& plane, int code1, int code2, std::string_view name, Io& io) {
    if (code2 != 3 || (code1 != 8 && code1 != 7)) return;
    fortran::list_print(io.out, name, code2);
    std::vector<fortran::Value> values;
    // The count is formed in size_t so a large nx times ny does not overflow int. The loop also
    // stops at the span's end, so a short span writes fewer values.
    const auto n = static_cast<std::size_t>(plane.nx) * static_cast<std::size_t>(plane.ny);
    for (std::size_t k = 0; k < n && k < plane.values.size(); ++k)
        values.emplace_back(plane.values[k]);
    write_new(std::string(code1 == 8 ? kFillPlaneFile : kContourPlaneFile), values, io);
}

void savearray(std::span<const float> array, fortran::LineReader& in, Io& io) {
    std::int32_t nx = 0, ny = 0;
    std::string name;
    const auto ask = [&](const char* question, fortran::Target t) {
        fortran::list_print(io.out, question);
        io.out.flush();
        const auto r = fortran::read_list(in, {t});
        if (!r.ok())
            throw InputError(fortran::describe(r, in) + ": no answer to \"" + question + "\"");
    };
    ask("Number of points in x: ", &nx);
    ask("Number of points in y: ", &ny);
    fortran::list_print(io.out, "Output filename: ");
    io.out.flush();
    const auto r = fortran::read_formatted(in, "(a)", {fortran::chars(name, 30)});
    if (!r.ok())
        throw InputError(fortran::describe(r, in) + ": no answer to \"Output filename: \"");
    // Row j starts at j*256, so ny rows need ny*256 floats; for example, ny=3 needs 768. nx is
    // capped at 256, which keeps i inside its row.
    if (nx < 0 || nx > 256 || ny < 0 || static_cast<std::size_t>(ny) * 256 > array.size())
        throw InputError("savearray: " + std::to_string(nx) + " x " + std::to_string(ny) +
                         " points do not fit the array of 256 rows");
    std::vector<fortran::Value> values;
    for (std::int32_t j = 0; j < ny; ++j)
        for (std::int32_t i = 0; i < nx; ++i)
            values.emplace_back(array[static_cast<std::size_t>(j * 256 + i)]);
    // The name was read into 30 characters, so its trailing blanks are cut before it is used as a
    // path.
    write_new(fortran::trim_right(name), values, io);
}

}  // namespace eyewall::fieldpainter
