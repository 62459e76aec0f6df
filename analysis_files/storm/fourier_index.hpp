// "indexnorm" of the Fourier solver: the map from coefficient slots to solution variables,
// the variables' normalisation and the ring data mask, written by the ring solver before it
// solves and read by coef_expander.  One sequential record (4-byte length markers):
//
//   payload offset      type     count     content
//   0                   int32    1         n1, the length of index2 (the solver's slot
//                                          capacity: 2,432,000 in ring_solver24)
//   4                   int32    1         nn (64,000; written, never used)
//   8                   int32    1         n3, the length of norm (the solver writes n1 again)
//   12                  int32    n1        index2(s): the variable number of slot s, below 1
//                                          when the slot has none
//   12 + 4 n1           real64   n3        norm(m): the normalisation of variable m
//   12 + 4 n1 + 8 n3    int32    m         the mask, one entry per storm-centred grid point
//                                          (radius fastest, then azimuth, then level; below
//                                          1 where the solver had no data); the solver
//                                          writes 400,000 entries whatever its grid
//
// The coefficient of slot s is norm(m) x(m) with m = index2(s) and x(m) the unscaled
// solution of the checkpoint "solution".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eyewall::storm_files {

inline constexpr std::int32_t kIndexNormNN = 64000;
inline constexpr std::int32_t kIndexNormMaskLength = 400000;
// The slot capacity of ring_solver24.
inline constexpr std::int32_t kRingSolver24Slots = 2432000;

struct FourierIndex {
    std::int32_t nn = kIndexNormNN;
    std::vector<std::int32_t> index2;  // by slot, from slot 1 at [0]
    std::vector<double> norm;          // by variable number, from variable 1 at [0]
    std::vector<std::int32_t> mask;    // by grid point, i fastest
};

// The record as read, its arrays decoded on demand (a reader that needs a few thousand of
// the millions of slots does not unpack them all).  Indices count from 1 for slots and
// variables and from 0 for mask points, as the comments of FourierIndex say; an index
// beyond its array is a fault of the caller and throws std::out_of_range.
class FourierIndexRecord {
  public:
    // Reads and checks the record as read_fourier_index does.
    static FourierIndexRecord read(const std::string& path);

    std::int32_t nn() const { return nn_; }
    std::size_t slots() const { return n1_; }       // the length of index2
    std::size_t norms() const { return n3_; }       // the length of norm
    std::size_t mask_length() const { return m_; }  // the length of the mask
    std::int32_t index2(std::size_t slot) const;    // slot from 1
    double norm(std::size_t variable) const;        // variable from 1
    std::int32_t mask(std::size_t point) const;     // point from 0

  private:
    std::vector<std::uint8_t> payload_;
    std::int32_t nn_ = 0;
    std::size_t n1_ = 0, n3_ = 0, m_ = 0;
};

// Writes the record through a temporary file put in place when complete.  The sizes
// written are index2.size(), nn and norm.size().  Throws IoError when the file cannot be
// written, InputError when an array is too long for the record.
void write_fourier_index(const std::string& path, const FourierIndex& index);

// Reads the record in one read after checking its first words against its length: a
// missing file is an IoError; a record other than one whose length is exactly
// 12 + 4 n1 + 8 n3 + 4 m (m >= 0) for the sizes n1 and n3 it announces, negative sizes or
// a second record are FormatErrors naming the file.
FourierIndex read_fourier_index(const std::string& path);

}  // namespace eyewall::storm_files
