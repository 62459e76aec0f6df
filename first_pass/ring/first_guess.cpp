/*
 * Reads a first-guess wind file for the ring first pass. It prints progress lines, then reads and
 * echoes the header through readheaders and print_guess_header. It picks the plane form from the
 * header keyword and refuses grids that break the row or capacity limits. Only after both checks
 * does it copy the grid and origin into the result and load the planes with ldpln from the same
 * record reader, so a refused file never has a plane read.
 */
#include "first_pass/ring/first_guess.hpp"

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::first_pass::ring {

namespace {

// The plane form of a keyword: 0 packed, 1 real; the refusal otherwise.
int plane_form(const std::string& name, const std::string& keyword) {
    if (keyword == "WIND") return 0;
    if (keyword == "RUV ") return 1;
    // The match is exact, trailing space included, so a keyword of "RUV" without the space is
    // refused like any other.
    throw InputError("first-guess file " + name + ": keyword \"" + keyword +
                     "\" is neither WIND (packed planes) nor RUV (real planes); no plane was read");
}

void check_size(const std::string& name, const GuessHeader& h, std::int64_t capacity) {
    // Each dimension is widened to 64 bits before multiplying so the product cannot overflow. A
    // 200 x 200 x 10 grid gives 400000 points, equal to kGuess24Capacity, and passes, because only
    // points > capacity is refused.
    const std::int64_t points = static_cast<std::int64_t>(h.IMAX) *
                                static_cast<std::int64_t>(h.JMAX) *
                                static_cast<std::int64_t>(h.KMAX);
    const std::string grid =
        std::to_string(h.IMAX) + " x " + std::to_string(h.JMAX) + " x " + std::to_string(h.KMAX);
    // Dimensions are checked first so that a zero or negative size cannot slip past the capacity
    // test with a product of 0 or less.
    if (h.IMAX < 1 || h.JMAX < 1 || h.KMAX < 1 || h.IMAX > kGuessRowPoints) {
        throw InputError("first-guess file " + name + ": a grid of " + grid +
                         " points cannot be read (1 to " + std::to_string(kGuessRowPoints) +
                         " points per row, at least one row and level)");
    }
    if (points > capacity) {
        throw InputError("first-guess file " + name + ": its grid of " + grid + " = " +
                         std::to_string(points) + " points is larger than the " +
                         std::to_string(capacity) + " this program holds; no plane was read");
    }
}

}  // namespace

FirstGuess readwind(const std::string& name, const FallSpeedLimits& limits, std::int64_t capacity,
                    std::ostream& out) {
    using fortran::list_print;
    list_print(out, "Enter mask wind file name");
    list_print(out, "calling readheaders");
    FirstGuess guess;
    GuessHeader& h = guess.header;
    RecordReader unit = readheaders(name, h);
    list_print(out, "returned from readheaders");
    print_guess_header(h, out);
    const int iuv = plane_form(name, h.KEYWORD);
    check_size(name, h, capacity);
    guess.grid =
        analysis_files::GridSpec{h.IMAX, h.JMAX, h.KMAX, h.SX, h.SY, h.SZ, h.XZ, h.YZ, h.ZZ, 0.0f};
    guess.OLAT = h.OLAT;
    guess.OLON = h.OLON;
    // ldpln must read from the unit that readheaders returned, which is already past the header.
    // iuv tells it whether the planes are packed (0) or real (1).
    ldpln(unit, guess.fields, PlaneLayout{h.IMAX, h.JMAX, h.KMAX, iuv, h.ZZ, h.SZ}, limits, out);
    return guess;
}

}  // namespace eyewall::first_pass::ring
