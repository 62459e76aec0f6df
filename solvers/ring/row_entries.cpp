#include "solvers/ring/row_entries.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <limits>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::ring_solver {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Asks the kernel to back [p, p + bytes) with huge pages where it can (a hint: without it
// the pages are small, and nothing else changes).
void advise_huge_pages(void* p, std::size_t bytes) {
    if (bytes < kLargePage) return;
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (begin + kPage - 1) / kPage * kPage;
    const std::uintptr_t last = (begin + bytes) / kPage * kPage;
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// A vector's room, about to be filled from its start.
template <class T>
void advise_huge_room(std::vector<T>& v) {
    advise_huge_pages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace

void RowEntries::SlabFree::operator()(void* p) const {
    std::free(p);
}

RowEntries::RowEntries(std::int32_t N)
    : N_(N), rows_(static_cast<std::size_t>(std::max(N, 0))), where_(rows_.size(), 0) {}

void RowEntries::unscatter() {
    scattered_ = 0;
}

void RowEntries::scatter(std::int32_t row) {
    if (scattered_ == row) return;
    if (++scatter_mark_ == 0) {  // the marks wrapped round: every old mark goes
        std::fill(where_.begin(), where_.end(), 0);
        scatter_mark_ = 1;
    }
    const std::uint64_t mark = std::uint64_t{scatter_mark_} << 32;
    each_entry(rows_[static_cast<std::size_t>(row - 1)], [&](std::int32_t at) {
        where_[static_cast<std::size_t>(column_at(at) - 1)] =
            mark | static_cast<std::uint32_t>(at + 1);
    });
    scattered_ = row;
}

std::int32_t RowEntries::new_block() {
    const std::size_t blocks = next_.size();
    if (blocks + 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / kBlock))
        throw InputError(
            "the ring system needs more than " +
            std::to_string(std::numeric_limits<std::int32_t>::max() / kBlock * kBlock) +
            " matrix entries");
    if (blocks % (kSlab / kBlock) == 0) {
        constexpr std::size_t kColumns = std::size_t{kSlab} * sizeof(std::int32_t);
        constexpr std::size_t kBytes = kColumns + std::size_t{kSlab} * sizeof(double);
        static_assert(kColumns % kLargePage == 0 && kBytes % kLargePage == 0);
        void* p = std::aligned_alloc(kLargePage, kBytes);
        if (p == nullptr) throw std::bad_alloc();
        advise_huge_pages(p, kBytes);
        Slab slab;
        slab.memory.reset(p);
        slab.columns = static_cast<std::int32_t*>(p);
        slab.values = reinterpret_cast<double*>(static_cast<char*>(p) + kColumns);
        slabs_.push_back(std::move(slab));
    }
    next_.push_back(-1);
    return static_cast<std::int32_t>(blocks);
}

std::int32_t RowEntries::place(std::int32_t row, std::int32_t col, bool& created) {
    if (row < 1 || row > N_ || col < 1 || col > N_)
        throw InputError("ring matrix: entry (" + std::to_string(row) + ", " + std::to_string(col) +
                         ") outside the " + std::to_string(N_) + " unknowns");
    scatter(row);
    std::uint64_t& w = where_[static_cast<std::size_t>(col - 1)];
    if ((w >> 32) == scatter_mark_) {
        created = false;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)) - 1;
    }
    Row& r = rows_[static_cast<std::size_t>(row - 1)];
    const std::int32_t in_block = r.count % kBlock;
    if (r.count == 0 || in_block == 0) {
        const std::int32_t b = new_block();
        if (r.count == 0)
            r.first = b;
        else
            next_[static_cast<std::size_t>(r.last)] = b;
        r.last = b;
    }
    const std::int32_t at = r.last * kBlock + in_block;
    column_at(at) = col;
    ++r.count;
    w = (std::uint64_t{scatter_mark_} << 32) | static_cast<std::uint32_t>(at + 1);
    ++stored_;
    created = true;
    return at;
}

EntryPlace RowEntries::add(std::int32_t row, std::int32_t col, double value) {
    bool created = false;
    const std::int32_t at = place(row, col, created);
    if (created)
        value_at(at) = value;
    else
        value_at(at) += value;
    return {row, at};
}

void RowEntries::move_to(itpack::SparseMatrix& m) {
    unscatter();
    if (stored_ > std::numeric_limits<std::int32_t>::max() - 1)
        throw InputError("the ring system has more than " +
                         std::to_string(std::numeric_limits<std::int32_t>::max() - 1) + " entries");
    const auto nz = static_cast<std::size_t>(stored_);
    m = itpack::SparseMatrix{};
    m.N = N_;
    m.NZ = static_cast<std::int32_t>(nz);
    m.IA.assign(static_cast<std::size_t>(N_) + 1, 0);
    // The arrays are filled block after block, without being cleared first.
    m.JA.reserve(nz);
    m.A.reserve(nz);
    advise_huge_room(m.JA);
    advise_huge_room(m.A);
    std::int32_t start = 1;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        m.IA[r] = start;
        std::int32_t left = rows_[r].count;
        for (std::int32_t b = rows_[r].first; left > 0; b = next_[static_cast<std::size_t>(b)]) {
            const std::int32_t n = std::min(left, kBlock);
            const std::int32_t from = b * kBlock;
            m.JA.insert(m.JA.end(), &column_at(from), &column_at(from) + n);
            m.A.insert(m.A.end(), &value_at(from), &value_at(from) + n);
            left -= n;
        }
        start += rows_[r].count;
    }
    m.IA[static_cast<std::size_t>(N_)] = start;
    m.building = false;
    std::vector<Row>().swap(rows_);
    std::vector<Slab>().swap(slabs_);
    std::vector<std::int32_t>().swap(next_);
    // The assembly's plans and runs were many small blocks of the heap, which the C library
    // keeps for later allocations; the solve that follows allocates large blocks of its own,
    // so they go back to the system (the assembly's peak need not stay resident through the
    // solve).
    ::malloc_trim(0);
}

}  // namespace eyewall::ring_solver
