/*
 * Lets callers assemble a sparse matrix entry by entry in a linked build form, then repack it into
 * compressed rows without a second array. sbsij finds an entry through a row walk or, for long
 * rows, the BuildIndex hash; otherwise it links the entry into the next free slot taken from the
 * top of the store downward. sbgrow adds slots at the bottom and renumbers every stored slot,
 * keeping LINK, IA and the index consistent. sbend turns LINK into a destination map, permutes
 * entries into row order and drops the index. sbagn reverses this by shifting the entries up and
 * relinking them. The building flag records which form the arrays hold.
 */
#include "solvers/itpack/sparse_build.hpp"

#include <algorithm>

#include "foundation/errors.hpp"
#include "solvers/itpack/fields.hpp"

namespace eyewall::itpack {

namespace {

// Puts i in the high half and j in the low half, so (1, 2) becomes 0x100000002. Because valid rows
// start at 1, a key is never 0, and 0 can mark an empty bucket.
std::uint64_t key_of(std::int32_t i, std::int32_t j) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) << 32) |
           static_cast<std::uint32_t>(j);
}

// Masking needs a power-of-two table size, which grow keeps (1024, then doubling).
std::size_t hash_of(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

std::vector<std::string> index_details(int ier, std::int32_t I, std::int32_t J) {
    return {"    IER = " + fI(ier, 10), "    ( " + fI(I, 10) + " , " + fI(J, 10) + " )"};
}

}  // namespace

void BuildIndex::reset(std::int32_t rows) {
    keys_.clear();
    slots_.clear();
    // Negative row counts give empty per-row arrays, so active() stays false.
    tail_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
    count_of_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
    count_ = 0;
}

void BuildIndex::clear() {
    keys_.clear();
    slots_.clear();
    tail_.clear();
    count_of_.clear();
    // Releases the memory as well; active() becomes false.
    count_of_.shrink_to_fit();
    keys_.shrink_to_fit();
    slots_.shrink_to_fit();
    tail_.shrink_to_fit();
    count_ = 0;
}

std::int32_t BuildIndex::find(std::int32_t i, std::int32_t j) const {
    // A table that was never allocated holds nothing.
    if (keys_.empty()) return 0;
    const std::uint64_t key = key_of(i, j);
    const std::size_t mask = keys_.size() - 1;
    // Linear probing ends at the key or the first empty bucket. The load limit in insert always
    // leaves an empty bucket.
    for (std::size_t h = hash_of(key, mask);; h = (h + 1) & mask) {
        if (keys_[h] == key) return slots_[h];
        if (keys_[h] == 0) return 0;
    }
}

void BuildIndex::insert(std::int32_t i, std::int32_t j, std::int32_t slot) {
    // The table grows before it would become more than half full; the first insert allocates 1024
    // buckets.
    if (2 * (count_ + 1) > keys_.size()) grow();
    const std::uint64_t key = key_of(i, j);
    const std::size_t mask = keys_.size() - 1;
    std::size_t h = hash_of(key, mask);
    while (keys_[h] != 0 && keys_[h] != key) h = (h + 1) & mask;
    // Overwriting an existing key does not change the count.
    if (keys_[h] == 0) ++count_;
    keys_[h] = key;
    slots_[h] = slot;
}

void BuildIndex::grow() {
    std::vector<std::uint64_t> old_keys = std::move(keys_);
    std::vector<std::int32_t> old_slots = std::move(slots_);
    // Each old key is rehashed, because bucket positions depend on the new mask.
    const std::size_t size = std::max<std::size_t>(1024, old_keys.size() * 2);
    keys_.assign(size, 0);
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t k = 0; k < old_keys.size(); ++k) {
        if (old_keys[k] == 0) continue;
        std::size_t h = hash_of(old_keys[k], mask);
        while (keys_[h] != 0) h = (h + 1) & mask;
        keys_[h] = old_keys[k];
        slots_[h] = old_slots[k];
    }
}

void BuildIndex::shift_slots(std::int32_t d) {
    for (std::size_t k = 0; k < keys_.size(); ++k)
        if (keys_[k] != 0) slots_[k] += d;
    // A tail of 0 means the row has no entry, and it stays 0.
    for (std::int32_t& t : tail_)
        if (t > 0) t += d;
}

void sbgrow(SparseMatrix& m, std::int32_t NZ) {
    if (!m.building) throw InputError("sbgrow: the matrix is not in build form");
    if (NZ <= m.NZ) throw InputError("sbgrow: the new room is not larger");
    const std::int32_t d = NZ - m.NZ;
    const auto shift = static_cast<std::size_t>(d);
    // New zero slots go in at the front, so every stored slot number rises by d. Positive links
    // and list heads shift, while the -i end and empty markers stay. Example: NZ 10 → 15 with free
    // pointer 4 gives pointer 9, and the six entries end up in slots 10..15.
    m.JA.insert(m.JA.begin(), shift, 0);
    m.A.insert(m.A.begin(), shift, 0.0);
    m.LINK.insert(m.LINK.begin(), shift, 0);
    for (std::int32_t& l : m.LINK)
        if (l > 0) l += d;
    for (std::int32_t i = 0; i < m.N; ++i)
        if (m.IA[static_cast<std::size_t>(i)] > 0) m.IA[static_cast<std::size_t>(i)] += d;
    m.IA[static_cast<std::size_t>(m.N)] += d;
    m.index.shift_slots(d);
    m.NZ = NZ;
}

void sbini(std::int32_t N, std::int32_t NZ, SparseMatrix& m) {
    if (N < 0 || NZ < 0) throw InputError("sparse matrix build: negative order or room");
    m.N = N;
    m.NZ = NZ;
    m.IA.assign(static_cast<std::size_t>(N) + 1, 0);
    // Every row starts empty with marker -i, and IA(N+1) = NZ marks all slots as free.
    for (std::int32_t i = 1; i <= N; ++i) m.IA[static_cast<std::size_t>(i - 1)] = -i;
    m.IA[static_cast<std::size_t>(N)] = NZ;
    m.JA.assign(static_cast<std::size_t>(NZ), 0);
    m.A.assign(static_cast<std::size_t>(NZ), 0.0);
    m.LINK.assign(static_cast<std::size_t>(NZ), 0);
    m.index.reset(N);
    m.building = true;
}

namespace {

// A build form the index has not seen (filled by hand): index it once.
void sbsij_index_hand_filled(SparseMatrix& m) {
    const std::int32_t N = m.N;
    m.index.reset(N);
    // Indexes every entry and marks each non-empty row as long. Lookups then use the hash, and a
    // later append is not treated as a row just crossing the limit.
    for (std::int32_t r = 1; r <= N; ++r)
        for (std::int32_t k = m.IA[static_cast<std::size_t>(r - 1)]; k > 0;
             k = m.LINK[static_cast<std::size_t>(k - 1)]) {
            m.index.insert(r, m.JA[static_cast<std::size_t>(k - 1)], k);
            m.index.tail(r) = k;
            m.index.count(r) = BuildIndex::kShortRow + 1;
        }
}

// The slot of entry (I, J), or 0.
std::int32_t sbsij_find(SparseMatrix& m, std::int32_t I, std::int32_t J) {
    if (m.index.count(I) > BuildIndex::kShortRow) return m.index.find(I, J);
    // A short row is walked until the negative end marker.
    for (std::int32_t k = m.IA[static_cast<std::size_t>(I - 1)]; k > 0;
         k = m.LINK[static_cast<std::size_t>(k - 1)])
        if (m.JA[static_cast<std::size_t>(k - 1)] == J) return k;
    return 0;
}

// Entry (I, J) is already in slot k: kept (mode < 0), replaced (0) or added to (> 0).
int sbsij_existing(SparseMatrix& m, std::int32_t k, std::int32_t I, std::int32_t J,
                   double VALUE, int mode, int LEVEL, std::ostream& out) {
    double& a = m.A[static_cast<std::size_t>(k - 1)];
    // Every duplicate returns 700, whether it is kept, replaced or summed.
    if (mode < 0) {
        if (LEVEL >= 1) {
            auto d = index_details(700, I, J);
            d.push_back("    ENTRY ALREADY SET AND IS LEFT AS " + fD(a, 15, 8));
            warning_block(out, in_routine("SBSIJ   "), d);
        }
        return 700;
    }
    // With a = 2 and VALUE = 3, mode 0 stores 3 and mode > 0 stores 5.
    const double now = mode == 0 ? VALUE : a + VALUE;
    if (LEVEL >= 1) {
        auto d = index_details(700, I, J);
        d.push_back("    ENTRY ALREADY SET - CURRENT VALUE OF" + fD(a, 15, 8));
        warning_block(out, in_routine("SBSIJ   "), d);
        out << blanks(32) << "RESET TO" << fD(now, 15, 8) << '\n';
    }
    a = now;
    return 700;
}

// Links a new entry (I, J) into free slot `slot` at the end of row I.
void sbsij_append(SparseMatrix& m, std::int32_t slot, std::int32_t I, std::int32_t J,
                  double VALUE) {
    auto ia = [&](std::int32_t i) -> std::int32_t& {
        return m.IA[static_cast<std::size_t>(i - 1)];
    };
    std::int32_t& tail = m.index.tail(I);
    // An empty row takes the new slot as its head; otherwise the old tail links to it.
    if (ia(I) < 1 || tail < 1)
        ia(I) = slot;
    else
        m.LINK[static_cast<std::size_t>(tail - 1)] = slot;
    m.JA[static_cast<std::size_t>(slot - 1)] = J;
    m.A[static_cast<std::size_t>(slot - 1)] = VALUE;
    // The new entry ends the row.
    m.LINK[static_cast<std::size_t>(slot - 1)] = -I;
    tail = slot;
    std::int32_t& count = m.index.count(I);
    ++count;
    if (count > BuildIndex::kShortRow) {
        // The 13th entry of a row indexes the 12 before it as well as itself; every later entry is
        // inserted on its own.
        if (count == BuildIndex::kShortRow + 1) {
            // The row has grown long: index its earlier entries too.
            for (std::int32_t k = ia(I); k != slot; k = m.LINK[static_cast<std::size_t>(k - 1)])
                m.index.insert(I, m.JA[static_cast<std::size_t>(k - 1)], k);
        }
        m.index.insert(I, J, slot);
    }
    // The free pointer drops by one; once it reaches 0 the next new entry fails with 702.
    ia(m.N + 1) = slot - 1;
}

}  // namespace

int sbsij(SparseMatrix& m, std::int32_t I, std::int32_t J, double VALUE, int mode, int LEVEL,
          std::ostream& out) {
    const std::int32_t N = m.N;
    // Indices are checked before any array is touched.
    if (I < 1 || I > N || J < 1 || J > N) {
        if (LEVEL >= 0) {
            auto d = index_details(701, I, J);
            d.push_back("    IMPROPER VALUE FOR I OR J ");
            fatal_block(out, in_routine("SBSIJ   "), d);
        }
        return 701;
    }
    if (!m.building) {
        // The row starts of the final form are not list heads: an entry linked into them
        // would corrupt the matrix.
        if (LEVEL >= 0) {
            auto d = index_details(704, I, J);
            d.push_back("    MATRIX NOT IN BUILD FORM - CALL SBAGN BEFORE NEW ENTRIES");
            fatal_block(out, in_routine("SBSIJ   "), d);
        }
        return 704;
    }
    if (!m.index.active()) sbsij_index_hand_filled(m);
    if (const std::int32_t k = sbsij_find(m, I, J); k > 0)
        return sbsij_existing(m, k, I, J, VALUE, mode, LEVEL, out);
    // Slots 1 to IA(N+1) are free, and the highest one is used next.
    const std::int32_t slot = m.IA[static_cast<std::size_t>(N)];
    if (slot < 1) {
        if (LEVEL >= 0)
            fatal_block(out, in_routine("SBSIJ   "),
                        {"    IER = " + fI(702, 10), "    NZ TOO SMALL - NO ROOM FOR NEW ENTRY"});
        return 702;
    }
    sbsij_append(m, slot, I, J, VALUE);
    return 0;
}

void sbend(SparseMatrix& m) {
    if (!m.building) throw InputError("sbend: the matrix is not in build form");
    const std::int32_t N = m.N;
    const std::int32_t NZ = m.NZ;
    auto ia = [&](std::int32_t i) -> std::int32_t& {
        return m.IA[static_cast<std::size_t>(i - 1)];
    };
    auto link = [&](std::int32_t k) -> std::int32_t& {
        return m.LINK[static_cast<std::size_t>(k - 1)];
    };
    // The used slots are IA(N+1)+1..NZ, so nused entries will fill slots 1..nused.
    const std::int32_t nused = NZ - ia(N + 1);

    // 1. Walk every row in list order and replace each link by the slot its entry moves
    //    to (rows one after the other from slot 1); IA(i) holds the row's count.
    std::int32_t pos = 1;
    for (std::int32_t i = 1; i <= N; ++i) {
        std::int32_t count = 0;
        for (std::int32_t k = ia(i); k > 0;) {
            const std::int32_t next = link(k);
            link(k) = pos++;
            ++count;
            k = next;
        }
        ia(i) = count;
    }
    // 2. Move the entries along the cycles and chains of that map.  A link of 0 marks a
    //    slot that is free: never used, already emptied, or already holding its entry.
    for (std::int32_t s = 1; s <= NZ; ++s) {
        // Each chain starts from an entry that still has a destination. Its source slot is freed
        // before the carried entry is dropped at dest. The entry found there is picked up and
        // carried on until a free or already-placed slot ends the chain. Example with NZ = 10: row
        // 1 is slot 10 then slot 9, so link(9) = 2 and link(10) = 1, and each entry moves in a
        // single hop.
        if (link(s) <= 0) continue;
        std::int32_t col = m.JA[static_cast<std::size_t>(s - 1)];
        double val = m.A[static_cast<std::size_t>(s - 1)];
        std::int32_t dest = link(s);
        link(s) = 0;
        for (;;) {
            const std::size_t d = static_cast<std::size_t>(dest - 1);
            const std::int32_t onward = m.LINK[d];
            const std::int32_t c2 = m.JA[d];
            const double v2 = m.A[d];
            m.JA[d] = col;
            m.A[d] = val;
            m.LINK[d] = 0;
            if (onward <= 0) break;
            col = c2;
            val = v2;
            dest = onward;
        }
    }
    // 3. Clear the slots above the stored entries; set the row starts.
    for (std::int32_t k = nused + 1; k <= NZ; ++k) {
        m.JA[static_cast<std::size_t>(k - 1)] = 0;
        m.A[static_cast<std::size_t>(k - 1)] = 0.0;
    }
    std::int32_t start = 1;
    // Row counts become starts: counts 2, 0, 3 give IA = 1, 3, 3, 6.
    for (std::int32_t i = 1; i <= N; ++i) {
        const std::int32_t count = ia(i);
        ia(i) = start;
        start += count;
    }
    ia(N + 1) = start;
    // Dropping the index and the flag makes sbsij refuse new entries (704) until sbagn runs.
    m.index.clear();
    m.building = false;
}

int sbagn(SparseMatrix& m, int LEVEL, std::ostream& out) {
    const std::int32_t N = m.N;
    const std::int32_t NZ = m.NZ;
    auto ia = [&](std::int32_t i) -> std::int32_t& {
        return m.IA[static_cast<std::size_t>(i - 1)];
    };
    const std::int32_t nused = ia(N + 1) - 1;
    const std::int32_t nadd = NZ - nused;
    // Without a free slot, nothing is changed.
    if (nadd <= 0) {
        if (LEVEL >= 0)
            fatal_block(out, in_routine("SBAGN   "),
                        {"    IER = " + fI(703, 10), "    NZ TOO SMALL - NO ROOM FOR NEW ENTRY"});
        return 703;
    }
    // LINK is rebuilt from zero, so every free slot reads as unused.
    m.LINK.assign(static_cast<std::size_t>(NZ), 0);
    // Copying from the top down keeps the overlapping source from being overwritten before it is
    // read. For example, with NZ = 10 and 6 entries, slots 1..6 move to 5..10 and slots 1..4
    // become free.
    for (std::int32_t k = nused; k >= 1; --k) {
        m.JA[static_cast<std::size_t>(k + nadd - 1)] = m.JA[static_cast<std::size_t>(k - 1)];
        m.A[static_cast<std::size_t>(k + nadd - 1)] = m.A[static_cast<std::size_t>(k - 1)];
    }
    for (std::int32_t k = 1; k <= nadd; ++k) {
        m.JA[static_cast<std::size_t>(k - 1)] = 0;
        m.A[static_cast<std::size_t>(k - 1)] = 0.0;
    }
    m.index.reset(N);
    for (std::int32_t i = 1; i <= N; ++i) {
        // IA(i+1) still holds its final-form value here, because the loop rewrites IA(i) only
        // after reading it.
        const std::int32_t first = ia(i) + nadd;
        const std::int32_t last = ia(i + 1) + nadd - 1;
        if (last < first) {
            // An empty row keeps the empty-row marker rather than pointing at the next
            // row's entries.
            ia(i) = -i;
            continue;
        }
        // A row longer than kShortRow is indexed at once, and tail and count are set so that
        // appends carry on from its end.
        const bool long_row = last - first + 1 > BuildIndex::kShortRow;
        for (std::int32_t k = first; k <= last; ++k) {
            m.LINK[static_cast<std::size_t>(k - 1)] = k < last ? k + 1 : -i;
            if (long_row) m.index.insert(i, m.JA[static_cast<std::size_t>(k - 1)], k);
        }
        m.index.tail(i) = last;
        m.index.count(i) = last - first + 1;
        ia(i) = first;
    }
    ia(N + 1) = nadd;
    m.building = true;
    return 0;
}

}  // namespace eyewall::itpack
