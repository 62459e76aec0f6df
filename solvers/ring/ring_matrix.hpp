// The normal equations of the Fourier wind solvers while they are assembled: the solver
// package's entry-by-entry build (sbsij, MODE 1: add to an entry, creating it when absent;
// the smaller unknown is the row), the right-hand side and the `looker` marks.
//
// looker(s) (one flag per slot, from 1) is 1 from the numbering on until the unknown of
// slot s receives a diagonal entry: a positive diagonal product of a term, or any diagonal
// entry added directly (the radial-velocity fit), whatever its value.
//
// The entry store is sized from the system and grows before a term could overflow it, so
// no entry is ever lost for want of room.
//
// Speed.  The assemblies add the same shapes over and over: the continuity term of every
// azimuth of a ring has the same slots (only the coefficients change with the azimuth),
// likewise each smoothing, boundary and tie term, and the radial-velocity fit of every
// point of a ring adds to the same entries in the same order.  So the entries live in a
// row store of their own (row_entries.hpp), the first term of a slot list is walked pair
// by pair with its entries looked up row by row, and their places are kept (a plan); a
// later term with the same slot list adds straight to those places, one multiplication and
// one addition per pair.  The fit's entries are kept likewise per run (begin_run /
// end_run, one run per ring).  Terms are added in the same order, each entry receives its
// additions in the same order and every row keeps its entries in the order they first
// arrived, so the matrix (values, and the order of the entries in each row) is bit for bit
// the one the plain walk through the solver package's sbsij gives, and so are the solver's
// iterates.
//
// Tried and not kept: a series's visits eight at a time, a term's eight products side by
// side for vector sums (no faster: forming the products is the larger part); local_of's
// found case inline beside a separate path for entries not yet held (no faster: most of
// the lookups of a group's plans find entries not yet held).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solvers/itpack/sparse_build.hpp"
#include "solvers/ring/row_entries.hpp"
#include "solvers/ring/unknowns.hpp"

namespace eyewall::ring_solver {

class RingMatrix {
  public:
    // An empty system of the unknowns; looker 1 at every slot with an unknown.  plans false:
    // every pair through sbsij's lookup (the reference the plans are tested against).
    RingMatrix(const Unknowns& unknowns, std::ostream& out, bool plans = true);

    // matrixsum of a term: slots and coefficients (count entries, sorted here in place by
    // decreasing slot) with weight; slots without an unknown are skipped.
    void add_term(std::span<std::int32_t> slots, std::span<double> coef, std::int32_t count,
                  float weight);
    // Between begin_series() and end_series(), add_term calls whose slot list and weight are
    // those of the call before are kept and added together when the list or weight changes
    // or the series ends (nothing else may be added meanwhile): every pair's entry receives
    // the terms' additions one after another, in the order of the calls, as add_term by add_term
    // gives; a term is checked when it is given.  The slot and coefficient lists are not
    // sorted in place within a series.  Without plans the terms are added at once.
    void begin_series();
    void end_series();
    // Between begin_group() and end_group(), terms, entries and runs are added as outside,
    // and the entries they reach are held apart in a small array of their own (the entries
    // of a level's smoothing terms or of its points' fits, which every azimuth reaches
    // again): the additions find them close together rather than spread over the store.
    // end_group(), begin_series() and finish() put them back.  Without plans nothing
    // changes.
    void begin_group();
    void end_group();
    // One entry by slots, the smaller unknown the row; a diagonal entry clears looker.
    void add_entry(std::int32_t slot_a, std::int32_t slot_b, double value) {
        // The next entry of a kept run, as most are: straight to its place (a kept run holds
        // only entries of two unknowns, whose diagonal ones cleared their marks when kept).
        if (run_ != nullptr && run_->complete && run_at_ < run_->count && series_terms_ == 0) {
            const RunEntry& e = run_entries_[run_->first + run_at_];
            if (e.slot_a == slot_a && e.slot_b == slot_b) {
                if (!group_open_) {
                    rows_.add_at(e.at, value);
                    ++run_at_;
                    return;
                }
                if (run_->held_in == group_) {
                    local_[static_cast<std::size_t>(run_held_[run_->held + run_at_])] += value;
                    ++run_at_;
                    return;
                }
            }
        }
        add_any_entry(slot_a, slot_b, value);
    }
    // The add_entry calls between begin_run(key) and end_run() form the run of key: the
    // first time they are looked up and their places kept, later runs of the same key add
    // at those places (a call that differs from the kept run is looked up as usual).
    void begin_run(std::int64_t key);
    void end_run();
    // The right-hand side of the unknown of a slot.
    double& rhs_of_slot(std::int32_t slot);

    std::span<std::int32_t> looker() { return looker_; }
    std::span<const std::int32_t> looker() const { return looker_; }
    std::vector<double>& rhs() { return rhs_; }
    itpack::SparseMatrix& matrix() { return m_; }
    const Unknowns& unknowns() const { return u_; }

    // sbend: the matrix leaves in compressed rows.
    void finish();
    // The matrix and right-hand side, moved out (after finish()).
    itpack::SparseMatrix take_matrix() { return std::move(m_); }
    std::vector<double> take_rhs() { return std::move(rhs_); }

  private:
    // A pair of a planned term: the entry's row (negative for a pair of one slot, whose
    // positive product clears looker) and place, and the pair's positions in the sorted list.
    struct PairVisit {
        std::int32_t row;
        std::int32_t at;
        std::int16_t i;
        std::int16_t j;
    };
    // Visits one after another with one position j and positions i, i + 1, ...: their
    // products are formed together, then added one by one.
    struct PairRun {
        std::int16_t i;
        std::int16_t j;
        std::int32_t count;
    };
    struct TermPlan {
        std::vector<std::int32_t> key;    // the slot list as given
        std::vector<std::int32_t> order;  // sorted position -> given position
        std::vector<double> scale;        // norm of each sorted position's unknown
        std::vector<PairVisit> visits;    // in the walk's order
        std::vector<PairRun> runs;        // the visits in runs
        std::vector<std::int32_t> at;     // the visits' places
        std::vector<PairRun> one_slot;    // the visits of one slot (count unused)
        bool distinct = false;            // no two visits at one entry
        void clear();                     // empty, the arrays' room kept
    };
    struct RunEntry {
        std::int32_t slot_a;
        std::int32_t slot_b;
        std::int32_t at;  // the entry's place in the store
    };
    // A kept run: its entries in run_entries_ and, within the group held_in, their
    // positions in local_ in run_held_.
    struct EntryRun {
        std::size_t first = 0;
        std::size_t count = 0;
        bool complete = false;
        std::size_t held = 0;
        std::uint64_t held_in = 0;
    };
    // An entry's place in the store and where its additions go (the same outside a group).
    struct Added {
        std::int32_t at;
        std::int32_t held;
    };

    void add_any_entry(std::int32_t slot_a, std::int32_t slot_b, double value);
    void ensure_room(std::int64_t entries);
    void drop_plans();
    // Forgets the plans, keeping their arrays' room for the plans made next.
    void spare(std::unordered_map<std::uint64_t, TermPlan>& plans);
    void sort_by(const TermPlan& plan, std::span<std::int32_t> slots, std::span<double> coef);
    void build_plan(TermPlan& plan, std::span<std::int32_t> slots, std::span<double> coef,
                    float weight);
    // build_plan's steps, one after another.
    void sort_plan(TermPlan& plan, std::span<std::int32_t> slots, std::span<double> coef);
    void find_unknowns(TermPlan& plan, std::span<const std::int32_t> slots);
    void order_rows(std::span<const std::int32_t> slots);
    void make_visits(TermPlan& plan, std::span<const std::int32_t> slots,
                     std::span<const double> coef, float weight);
    static void make_runs(TermPlan& plan);
    void apply_plan(const TermPlan& plan, std::span<const double> coef, float weight);
    void add_planned(std::span<std::int32_t> slots, std::span<double> coef, std::int32_t count,
                     float weight);
    void flush_series();
    void apply_series(const TermPlan& plan, std::size_t first, float weight);
    // Adds v to entry (row, col), created with v when absent (held apart within a group).
    Added add_value(std::int32_t row, std::int32_t col, double v);
    // Finds the positions in local_ of a kept run's entries.
    void hold_run(EntryRun& r);
    // The position in local_ of the entry at store position at (found or added, with the
    // store's value).
    std::int32_t local_of(std::int32_t at);
    // Puts a group's entries back into the store and forgets its plans.
    void put_back();

    const Unknowns& u_;
    std::ostream& out_;
    bool plans_on_;
    itpack::SparseMatrix m_;  // the plain walk's build form; the final form of both
    RowEntries rows_;         // the planned walk's entries
    std::vector<double> rhs_;
    std::vector<std::int32_t> looker_;
    std::unordered_map<std::uint64_t, TermPlan> plans_;
    std::size_t planned_visits_ = 0;
    std::unordered_map<std::int64_t, EntryRun> runs_;
    std::vector<RunEntry> run_entries_;   // the runs' entries, run after run
    std::vector<std::int32_t> run_held_;  // the open group's runs' held positions
    EntryRun* run_ = nullptr;
    std::int64_t run_key_ = 0;
    std::size_t run_at_ = 0;
    std::vector<std::int32_t> sorted_slots_;
    std::vector<double> sorted_coef_;
    // The open series: its slot list and weight, and the coefficients of its terms, one list
    // after another.
    bool series_open_ = false;
    std::vector<std::int32_t> series_slots_;
    float series_weight_ = 0.0f;
    std::vector<double> series_coef_;
    std::size_t series_terms_ = 0;
    std::vector<double> series_by_pair_;  // sorted position by term
    TermPlan series_plan_;                // made for a series, not kept
    // The open group: its plans (their places are positions in local_), the values of the
    // entries it reached and where they belong in the store.  An entry's position in local_
    // is found through its block of the store: block_dir_ (by block, 0 for none) names the
    // block's row of dir_ (from 1), which holds the positions of the block's entries (-1
    // for none); dir_block_ lists the blocks named.
    bool group_open_ = false;
    std::uint64_t group_ = 1;  // counts the groups' put-backs
    std::unordered_map<std::uint64_t, TermPlan> group_plans_;
    std::size_t group_visits_ = 0;
    std::vector<double> local_;
    std::vector<std::int32_t> local_at_;
    std::vector<std::int32_t> block_dir_;
    std::vector<std::int32_t> dir_;
    std::vector<std::int32_t> dir_block_;
    std::vector<std::int32_t> series_slots_sorted_;
    std::vector<double> series_coef_sorted_;
    std::vector<double> products_;  // a run's products, or a series's four visits' products
    // Plans dropped, emptied, their arrays' room kept; build_plan's working lists.
    std::vector<TermPlan> spare_plans_;
    std::vector<std::int32_t> plan_sorted_;
    std::vector<double> plan_from_;
    std::vector<std::int32_t> plan_unknown_;
    std::vector<std::int32_t> plan_rows_at_;
    std::vector<std::int32_t> plan_rows_;
};

// An assembled system, ready for the solve.
struct RingSystem {
    SlotLayout layout;
    Unknowns unknowns;
    itpack::SparseMatrix matrix;       // compressed rows, upper triangle
    std::vector<double> rhs;           // by unknown
    std::vector<std::int32_t> looker;  // by slot: 1 where an unknown got no diagonal entry
};

// Prints "Reforming w vector" and, for every slot whose looker is still 1, "LOOKER NE 0 AT "
// with the slot and then "LOOKER NE 0 AT " with t, i' and k' (L = 3 NT IMAX, k' = s div L +
// 1, q = s - (k' - 1) L, i' = (q + 3 NT - 1) div 3 NT, t = q mod 3 NT).
void report_looker(const RingMatrix& m, const SlotLayout& layout, std::ostream& out);

}  // namespace eyewall::ring_solver
