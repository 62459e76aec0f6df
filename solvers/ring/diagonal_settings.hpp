// "DIAGONALSETTINGS", the diagnostic listing of ring_solver13's continuity equations: for
// every equation (one per grid point, FACTZZ > 0) the running tallies of the squared
// continuity coefficients, by slot (`diagonal`) and by unknown (`diagonalindex`).  The file
// starts with "FACTZZ = " and the factor; then, per equation, `showsums` writes
//   "I,J,K = " i j k
// and for each entry m of the term (slot s, coefficient c_m, unknown p = index2(s)), after
// adding FACTOR c_m c_m (formed in real64, held in real32) to both tallies:
//   "DIVERGENCE I,J,K = " i j k
//   "INDEX2(INDEXNN(N),INDEXNN(N) = " p s
//   "VALUES(N),FACTOR,FACTORADD= " c_m FACTOR add
//   "NEW VALUES OF DIAGONAL AND DIAGONALINDEX"
//   diagonal(s) diagonalindex(p) in (2F15.2)
// all list-directed but the last: 1 + 5 entries lines per equation (1 + 55 NT with the
// 11 NT entries of a continuity term).
//
// The file is the largest output of a run (hundreds of megabytes on a large grid), so the
// lines are laid out in one reused buffer without allocation and written in blocks of
// 64 KiB through the safe-output layer.  The text that repeats is laid out once: the
// point's "DIVERGENCE" line once per term, and the "VALUES" line (with the constant line
// after it) once per coefficient and weight, kept in a table by the coefficient's bits
// (the same coefficient and weight always give the same line).  The listing is complete
// when close() has written it all, and the solver's driver puts it in place with the run's
// other files (a run that fails leaves the previous listing in place).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"

namespace eyewall::ring_solver {

inline constexpr const char* kDiagonalSettingsFile = "DIAGONALSETTINGS";

class DiagonalSettings {
  public:
    // Opens the listing (path) for slots 1 .. slots and unknowns 1 .. unknowns, tallies 0,
    // and writes "FACTZZ = " with the factor.
    DiagonalSettings(const std::string& path, std::size_t slots, std::size_t unknowns,
                     float FACTZZ);

    // The listing of one term (count entries of slots and coefficients) of weight FACTOR at
    // point (I, J, K).  A slot outside 1 .. slots is an InputError; a slot without an
    // unknown (index2 0) adds to its slot's tally only, and its unknown tally reads 0.
    void showsums(std::span<const std::int32_t> slots, std::span<const double> coef,
                  std::int32_t count, std::span<const std::int32_t> index2, float FACTOR,
                  std::int32_t I, std::int32_t J, std::int32_t K);

    // Writes what is left and puts the file in place (IoError when it cannot be written).
    void close();

    float diagonal(std::int32_t slot) const {
        return diagonal_[static_cast<std::size_t>(slot - 1)];
    }
    float diagonalindex(std::int32_t p) const {
        return diagonalindex_[static_cast<std::size_t>(p - 1)];
    }
    std::int64_t bytes_written() const { return file_.bytes_written(); }

  private:
    // Ends the line in the list writer and moves it to the buffer.
    void end_list_line();
    void flush_if_full();
    std::string_view values_line(double c, float FACTOR, float add);
    void grow_values();

    // A "VALUES" text of the table: the coefficient's bits and where its text is in
    // values_text_ (length 0: an empty slot).
    struct ValueSlot {
        std::uint64_t key = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    OutputFile file_;
    std::string buffer_;
    fortran::ListWriter line_;
    std::string entry_head_;
    std::uint32_t values_factor_ = 0;
    std::size_t values_count_ = 0;
    std::string values_text_;
    std::vector<ValueSlot> values_slots_;
    std::vector<float> diagonal_;
    std::vector<float> diagonalindex_;
};

}  // namespace eyewall::ring_solver
