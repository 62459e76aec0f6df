#include "solvers/ring/row_entries.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "foundation/errors.hpp"

namespace eyewall::ring_solver {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

}  // namespace

std::size_t huge_room(std::size_t n, std::size_t size) {
    const std::size_t bytes = n * size;
    if (bytes < kLargePage || n > (std::numeric_limits<std::size_t>::max() - 2 * kLargePage) / size)
        return n;
    const std::size_t pages = (bytes + kPage + kLargePage - 1) / kLargePage;
    return (pages * kLargePage - kPage) / size;
}

void advise_huge_pages(void* p, std::size_t bytes) {
    if (bytes < kLargePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    // The pages that hold the block, whole (a hint on the part of a page outside the block
    // changes nothing but how the page is backed).
    const std::uintptr_t first = begin / kPage * kPage;
    const std::uintptr_t last = (begin + bytes + kPage - 1) / kPage * kPage;
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
    // The C library wrote its header before the block, and so the first 2-MB page already
    // has a small page and would stay small pages throughout; the kernel is asked to make
    // it one huge page now (Linux 6.1 on; older kernels refuse, and it stays as it is).
    constexpr int kCollapse = 25;  // MADV_COLLAPSE
    const std::uintptr_t head = begin / kLargePage * kLargePage;
    if (head + kLargePage <= last)
        (void)::madvise(reinterpret_cast<void*>(head), kLargePage, kCollapse);
#endif
}

RowEntries::RowEntries(std::int32_t N, std::int64_t room)
    : N_(N), rows_(static_cast<std::size_t>(std::max(N, 0))), where_(rows_.size(), 0) {
    std::int64_t want =
        room >= 0 ? room
                  : std::min(kRoomPerRow * static_cast<std::int64_t>(rows_.size()), kMostRoom);
    want = std::min((want + kBlock - 1) / kBlock * kBlock, kMostRoom);
    // Address space only; where the system will not give so much, less (the arrays grow as
    // they need).
    for (; want >= kBlock; want /= 2) {
        if (reserve_huge(columns_, static_cast<std::size_t>(want)) &&
            reserve_huge(values_, static_cast<std::size_t>(want)))
            break;
        std::vector<std::int32_t>().swap(columns_);
    }
    room_ = std::min(columns_.capacity(), values_.capacity());
    (void)reserve_huge(next_, room_ / kBlock);
}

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
    const std::size_t end = (blocks + 1) * kBlock;
    if (end > room_) {  // more room, laid out for huge pages where the system gives it
        const std::size_t room = std::max(end, 2 * room_);
        (void)reserve_huge(columns_, room);
        (void)reserve_huge(values_, room);
        (void)reserve_huge(next_, room / kBlock);
    }
    columns_.resize(end);
    values_.resize(end);
    room_ = std::min(columns_.capacity(), values_.capacity());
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

void RowEntries::permute_blocks(std::vector<std::int32_t>& target) {
    constexpr std::size_t B = kBlock;
    std::int32_t* const columns = columns_.data();
    double* const values = values_.data();
    // Each cycle of the permutation in turn, its blocks carried along one by one.
    std::int32_t carried_columns[B];
    double carried_values[B];
    for (std::size_t b0 = 0; b0 < target.size(); ++b0) {
        auto d = static_cast<std::size_t>(target[b0]);
        if (d == b0) continue;
        std::copy_n(columns + b0 * B, B, carried_columns);
        std::copy_n(values + b0 * B, B, carried_values);
        while (d != b0) {
            std::swap_ranges(carried_columns, carried_columns + B, columns + d * B);
            std::swap_ranges(carried_values, carried_values + B, values + d * B);
            const auto next = static_cast<std::size_t>(target[d]);
            target[d] = static_cast<std::int32_t>(d);
            d = next;
        }
        std::copy_n(carried_columns, B, columns + b0 * B);
        std::copy_n(carried_values, B, values + b0 * B);
        target[b0] = static_cast<std::int32_t>(b0);
    }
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
    // The rows' blocks in row order, each row's in its chain's order: each block's link
    // gives way to its place in that order once followed.
    std::vector<std::int32_t>& target = next_;
    std::int32_t placed = 0;
    std::int32_t start = 1;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        m.IA[r] = start;
        std::int32_t left = rows_[r].count;
        for (std::int32_t b = rows_[r].first; left > 0;) {
            const std::int32_t next = next_[static_cast<std::size_t>(b)];
            target[static_cast<std::size_t>(b)] = placed++;
            left -= std::min(left, kBlock);
            b = next;
        }
        start += rows_[r].count;
    }
    m.IA[static_cast<std::size_t>(N_)] = start;
    permute_blocks(target);
    // Each row's entries, now from the start of its first block, down to their final place
    // (never beyond where they are: only the gaps of the rows before are taken out).
    std::size_t from = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto n = static_cast<std::size_t>(rows_[r].count);
        const auto to = static_cast<std::size_t>(m.IA[r] - 1);
        if (n > 0 && to != from) {
            std::memmove(&columns_[to], &columns_[from], n * sizeof(std::int32_t));
            std::memmove(&values_[to], &values_[from], n * sizeof(double));
        }
        from += (n + kBlock - 1) / kBlock * kBlock;
    }
    columns_.resize(nz);
    values_.resize(nz);
    m.JA = std::move(columns_);
    m.A = std::move(values_);
    m.building = false;
    std::vector<Row>().swap(rows_);
    std::vector<std::int32_t>().swap(next_);
    std::vector<std::uint64_t>().swap(where_);
    // The assembly's plans and runs were many small blocks of the heap, which the C library
    // keeps for later allocations; the solve that follows allocates large blocks of its own,
    // so they go back to the system (the assembly's peak need not stay resident through the
    // solve).
    ::malloc_trim(0);
}

}  // namespace eyewall::ring_solver
