#include "solvers/ring/ring_matrix.hpp"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "solvers/variational/normal_matrix.hpp"

namespace eyewall::ring_solver {

namespace {

// Room to start with in the plain walk: a ring unknown meets a few hundred others at
// NUMWAVE 6; the store grows when a term could overflow it.
constexpr std::int64_t kStartEntriesPerUnknown = 64;
// The plans kept at most, in pairs and in plans; beyond, they are dropped and made anew.
// The assemblies reuse a plan only while they walk one ring or one level (a ring's
// continuity terms, a level's smoothing terms: some ten thousand pairs at NUMWAVE 6), so
// a million pairs (12 MB) keeps every plan that is used again.
constexpr std::size_t kPlannedVisits = std::size_t{1} << 20;
constexpr std::size_t kPlans = 400000;

std::uint64_t hash_of(std::span<const std::int32_t> slots) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::int32_t s : slots) {
        h ^= static_cast<std::uint32_t>(s);
        h *= 1099511628211ull;
    }
    return h ^ slots.size();
}

void refuse(std::int32_t count, std::span<const std::int32_t> slots, std::size_t space) {
    if (count > variational::kLongTermSlots)
        throw InputError("matrixsum: term of " + std::to_string(count) + " slots is longer than " +
                         std::to_string(variational::kLongTermSlots));
    for (std::int32_t q = 0; q < count; ++q) {
        const std::int32_t s = slots[static_cast<std::size_t>(q)];
        if (static_cast<std::size_t>(std::max(s, 0)) > space)
            throw InputError("matrixsum: variable " + std::to_string(s) +
                             " lies beyond the variable space of " + std::to_string(space));
    }
}

}  // namespace

RingMatrix::RingMatrix(const Unknowns& unknowns, std::ostream& out, bool plans)
    : u_(unknowns), out_(out), plans_on_(plans), rows_(plans ? unknowns.N : 0) {
    if (!plans_on_) {
        const std::int64_t start =
            std::min<std::int64_t>(std::max<std::int64_t>(1024, kStartEntriesPerUnknown * u_.N),
                                   std::numeric_limits<std::int32_t>::max() / 2);
        itpack::sbini(u_.N, static_cast<std::int32_t>(start), m_);
    }
    rhs_.assign(static_cast<std::size_t>(u_.N), 0.0);
    looker_.assign(u_.index2.size(), 0);
    for (std::size_t s = 0; s < u_.index2.size(); ++s) looker_[s] = u_.index2[s] > 0 ? 1 : 0;
}

void RingMatrix::ensure_room(std::int64_t entries) {
    const std::int32_t free_slots = m_.IA[static_cast<std::size_t>(m_.N)];
    if (free_slots >= entries) return;
    const std::int64_t want = std::max<std::int64_t>(m_.NZ + entries, m_.NZ + m_.NZ / 2);
    if (want > std::numeric_limits<std::int32_t>::max()) {
        throw InputError("the ring system needs more than " +
                         std::to_string(std::numeric_limits<std::int32_t>::max()) +
                         " matrix entries");
    }
    itpack::sbgrow(m_, static_cast<std::int32_t>(want));
}

void RingMatrix::drop_plans() {
    spare(plans_);
    planned_visits_ = 0;
}

void RingMatrix::spare(std::unordered_map<std::uint64_t, TermPlan>& plans) {
    for (auto& kept : plans) {
        kept.second.clear();
        spare_plans_.push_back(std::move(kept.second));
    }
    plans.clear();
}

void RingMatrix::TermPlan::clear() {
    key.clear();
    order.clear();
    scale.clear();
    visits.clear();
    runs.clear();
    at.clear();
    one_slot.clear();
    distinct = false;
}

void RingMatrix::sort_by(const TermPlan& plan, std::span<std::int32_t> slots,
                         std::span<double> coef) {
    const std::size_t n = plan.order.size();
    sorted_slots_.resize(n);
    sorted_coef_.resize(n);
    for (std::size_t q = 0; q < n; ++q) {
        const auto from = static_cast<std::size_t>(plan.order[q]);
        sorted_slots_[q] = slots[from];
        sorted_coef_[q] = coef[from];
    }
    std::copy(sorted_slots_.begin(), sorted_slots_.end(), slots.begin());
    std::copy(sorted_coef_.begin(), sorted_coef_.end(), coef.begin());
}

// The walk of matrixsum (variational/normal_matrix.cpp), its places kept: the list sorted
// by sorter's own exchanges, then every ordered pair (i outer, j inner) of slots v_i >= v_j
// that both have unknowns, value c_i c_j norm_i norm_j w added to (unknown of v_j, unknown
// of v_i), a positive product of one slot clearing its looker.  The entries are looked up
// row after row (pairs of one row in the walk's order), which gives each row's new entries
// in the walk's order, as the plain walk creates them; the plan keeps the pairs in that
// order, in which every entry still receives its additions in the walk's order.
void RingMatrix::build_plan(TermPlan& plan, std::span<std::int32_t> slots, std::span<double> coef,
                            float weight) {
    sort_plan(plan, slots, coef);
    find_unknowns(plan, slots);
    order_rows(slots);
    make_visits(plan, slots, coef, weight);
    // Two visits meet at one entry only where two positions have one unknown (a slot given
    // twice, or two slots of one unknown).
    std::vector<std::int32_t>& rows = plan_rows_;
    rows.resize(plan_rows_at_.size());
    for (std::size_t q = 0; q < rows.size(); ++q)
        rows[q] = plan_unknown_[static_cast<std::size_t>(plan_rows_at_[q])];
    plan.distinct = std::adjacent_find(rows.begin(), rows.end()) == rows.end();
    make_runs(plan);
}

// The order sorter's exchanges give the plan's key (plan.order), and slots and coef in it.
void RingMatrix::sort_plan(TermPlan& plan, std::span<std::int32_t> slots,
                           std::span<double> coef) {
    const auto n = plan.key.size();
    // The working lists are the matrix's own, their room kept from plan to plan.
    std::vector<std::int32_t>& sorted = plan_sorted_;
    std::vector<double>& from = plan_from_;
    sorted.assign(plan.key.begin(), plan.key.end());
    from.resize(n);
    for (std::size_t q = 0; q < n; ++q) from[q] = static_cast<double>(q);
    variational::sorter(sorted, from, static_cast<std::int32_t>(n));
    plan.order.resize(n);
    for (std::size_t q = 0; q < n; ++q) plan.order[q] = static_cast<std::int32_t>(from[q]);
    sort_by(plan, slots, coef);
}

// Each sorted position's unknown (plan_unknown_, 0 for none) and its norm (plan.scale).
void RingMatrix::find_unknowns(TermPlan& plan, std::span<const std::int32_t> slots) {
    const auto n = plan.key.size();
    std::vector<std::int32_t>& unknown = plan_unknown_;
    unknown.assign(n, 0);
    plan.scale.assign(n, 0.0);
    for (std::size_t q = 0; q < n; ++q) {
        const std::int32_t s = slots[q];
        unknown[q] = s > 0 ? u_.index2[static_cast<std::size_t>(s - 1)] : 0;
        if (unknown[q] > 0) plan.scale[q] = u_.norm[static_cast<std::size_t>(unknown[q] - 1)];
    }
}

// The positions with an unknown, by (row, position): plan_rows_at_.
void RingMatrix::order_rows(std::span<const std::int32_t> slots) {
    const std::vector<std::int32_t>& unknown = plan_unknown_;
    std::vector<std::int32_t>& rows_at = plan_rows_at_;
    rows_at.clear();
    for (std::size_t q = 0; q < unknown.size(); ++q)
        if (slots[q] > 0 && unknown[q] > 0) rows_at.push_back(static_cast<std::int32_t>(q));
    std::stable_sort(rows_at.begin(), rows_at.end(), [&](std::int32_t x, std::int32_t y) {
        return unknown[static_cast<std::size_t>(x)] < unknown[static_cast<std::size_t>(y)];
    });
}

// The pairs row after row (rows increasing), each row's pairs in the walk's order: what
// the walk's pairs stably sorted by row give, made in that order.  A row's pairs have the
// positions j of its slot (sorted positions, so one run); the walk reaches them from every
// position i whose slot is not smaller, i outer and j inner.  The visits are counted first
// and stored without slack.
void RingMatrix::make_visits(TermPlan& plan, std::span<const std::int32_t> slots,
                             std::span<const double> coef, float weight) {
    const std::size_t n = plan.key.size();
    const std::vector<std::int32_t>& unknown = plan_unknown_;
    const std::vector<std::int32_t>& rows_at = plan_rows_at_;
    auto each_pair = [&](auto&& visit) {
        for (std::size_t g = 0; g < rows_at.size();) {
            std::size_t end = g + 1;
            const std::int32_t row = unknown[static_cast<std::size_t>(rows_at[g])];
            std::int32_t lowest = slots[static_cast<std::size_t>(rows_at[g])];
            while (end < rows_at.size() && unknown[static_cast<std::size_t>(rows_at[end])] == row)
                lowest = std::min(lowest, slots[static_cast<std::size_t>(rows_at[end++])]);
            // The slots decrease along the list: past the row's lowest slot no pair is left.
            for (std::size_t i = 0; i < n && slots[i] >= lowest; ++i) {
                const std::int32_t vi = slots[i];
                if (unknown[i] <= 0) continue;
                for (std::size_t q = g; q < end; ++q) {
                    const auto j = static_cast<std::size_t>(rows_at[q]);
                    if (vi >= slots[j]) visit(i, j);
                }
            }
            g = end;
        }
    };
    std::size_t pairs = 0;
    each_pair([&](std::size_t, std::size_t) { ++pairs; });
    plan.visits.reserve(pairs);
    const auto w = static_cast<double>(weight);
    each_pair([&](std::size_t i, std::size_t j) {
        const double v = coef[i] * coef[j] * plan.scale[i] * plan.scale[j] * w;
        const bool one_slot = slots[i] == slots[j];
        if (v > 0.0 && one_slot) looker_[static_cast<std::size_t>(slots[i] - 1)] = 0;
        const std::int32_t row = unknown[j];
        const std::int32_t at = add_value(row, unknown[i], v).held;
        plan.visits.push_back({one_slot ? -row : row, at, static_cast<std::int16_t>(i),
                               static_cast<std::int16_t>(j)});
    });
}

// The visits' places (plan.at), those of one slot (plan.one_slot) and the visits in runs.
void RingMatrix::make_runs(TermPlan& plan) {
    plan.at.resize(plan.visits.size());
    for (std::size_t q = 0; q < plan.visits.size(); ++q) {
        const PairVisit& p = plan.visits[q];
        plan.at[q] = p.at;
        if (p.row < 0) plan.one_slot.push_back({p.i, p.j, 1});
        if (!plan.runs.empty()) {
            PairRun& r = plan.runs.back();
            if (r.j == p.j && r.i + r.count == p.i) {
                ++r.count;
                continue;
            }
        }
        plan.runs.push_back({p.i, p.j, 1});
    }
}

RingMatrix::Added RingMatrix::add_value(std::int32_t row, std::int32_t col, double v) {
    if (!group_open_) {
        const std::int32_t at = rows_.add(row, col, v).at;
        return {at, at};
    }
    bool created = false;
    const std::int32_t at = rows_.place(row, col, created);
    if (created) {
        rows_.value_of(at) = v;  // a new entry: no other value to hold apart yet
        return {at, local_of(at)};
    }
    const std::int32_t l = local_of(at);
    local_[static_cast<std::size_t>(l)] += v;
    return {at, l};
}

void RingMatrix::hold_run(EntryRun& r) {
    r.held = run_held_.size();
    for (std::size_t q = 0; q < r.count; ++q)
        run_held_.push_back(local_of(run_entries_[r.first + q].at));
    r.held_in = group_;
}

std::int32_t RingMatrix::local_of(std::int32_t at) {
    constexpr std::int32_t B = RowEntries::kBlock;
    const auto b = static_cast<std::size_t>(at / B);
    if (b >= block_dir_.size()) block_dir_.resize(std::max(b + 1, 2 * block_dir_.size()), 0);
    std::int32_t& d = block_dir_[b];
    if (d == 0) {
        dir_block_.push_back(static_cast<std::int32_t>(b));
        dir_.resize(dir_.size() + B, -1);
        d = static_cast<std::int32_t>(dir_block_.size());
    }
    std::int32_t& l = dir_[static_cast<std::size_t>(d - 1) * B + static_cast<std::size_t>(at % B)];
    if (l < 0) {
        l = static_cast<std::int32_t>(local_.size());
        local_.push_back(rows_.value_of(at));
        local_at_.push_back(at);
    }
    return l;
}

void RingMatrix::put_back() {
    if (group_plans_.empty() && local_.empty()) return;
    ++group_;  // the runs' held places go with the entries
    run_held_.clear();
    for (std::size_t l = 0; l < local_.size(); ++l) rows_.value_of(local_at_[l]) = local_[l];
    for (const std::int32_t b : dir_block_) block_dir_[static_cast<std::size_t>(b)] = 0;
    dir_block_.clear();
    dir_.clear();
    local_.clear();
    local_at_.clear();
    spare(group_plans_);
    group_visits_ = 0;
}

void RingMatrix::begin_group() {
    end_series();
    put_back();
    group_open_ = plans_on_;
    if (group_open_ && block_dir_.capacity() == 0) {
        // Address space for what the groups hold (a group reaches a few levels' rows, a
        // fraction of the store), so that the arrays need not move and copy as they grow.
        const std::size_t room = rows_.room();
        (void)reserve_huge(block_dir_, room / RowEntries::kBlock);
        (void)reserve_huge(dir_, room / 4);
        (void)reserve_huge(local_, room / 4);
        (void)reserve_huge(local_at_, room / 4);
    }
}

void RingMatrix::end_group() {
    put_back();
    group_open_ = false;
}

void RingMatrix::apply_plan(const TermPlan& plan, std::span<const double> coef, float weight) {
    const auto w = static_cast<double>(weight);
    const double* const c = coef.data();
    const double* const s = plan.scale.data();
    // A run's products side by side (each the walk's c_i c_j norm_i norm_j w), then added to
    // their entries in the walk's order.
    products_.resize(plan.order.size());
    double* const v = products_.data();
    auto walk = [&](auto&& add) {
        const std::int32_t* at = plan.at.data();
        for (const PairRun& r : plan.runs) {
            const auto i = static_cast<std::size_t>(r.i);
            const auto j = static_cast<std::size_t>(r.j);
            const double cj = c[j];
            const double sj = s[j];
            const auto count = static_cast<std::size_t>(r.count);
            for (std::size_t q = 0; q < count; ++q) v[q] = c[i + q] * cj * s[i + q] * sj * w;
            for (std::size_t q = 0; q < count; ++q) add(at[q], v[q]);
            at += count;
        }
    };
    if (group_open_) {
        double* const local = local_.data();
        walk([local](std::int32_t at, double x) { local[at] += x; });
    } else {
        walk([this](std::int32_t at, double x) { rows_.add_at(at, x); });
    }
    // A positive product of one slot clears its looker (a mark cleared stays so).
    for (const PairRun& p : plan.one_slot) {
        const auto i = static_cast<std::size_t>(p.i);
        const auto j = static_cast<std::size_t>(p.j);
        std::int32_t& mark = looker_[static_cast<std::size_t>(sorted_slots_[i] - 1)];
        if (mark != 0 && c[i] * c[j] * s[i] * s[j] * w > 0.0) mark = 0;
    }
}

void RingMatrix::add_planned(std::span<std::int32_t> slots, std::span<double> coef,
                             std::int32_t count, float weight) {
    refuse(count, slots, u_.index2.size());
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    if (weight == 0.0f) {
        variational::sorter(slots, coef, count);
        return;
    }
    const std::span<const std::int32_t> key = slots.first(n);
    const std::uint64_t h = hash_of(key);
    // A group keeps plans of its own, whose places are positions of its held entries.
    std::unordered_map<std::uint64_t, TermPlan>& plans = group_open_ ? group_plans_ : plans_;
    if (const auto it = plans.find(h);
        it != plans.end() &&
        std::equal(key.begin(), key.end(), it->second.key.begin(), it->second.key.end())) {
        sort_by(it->second, slots, coef);
        apply_plan(it->second, coef, weight);
        return;
    }
    std::size_t& visits = group_open_ ? group_visits_ : planned_visits_;
    if (visits > kPlannedVisits || plans.size() > kPlans) {
        if (group_open_)
            put_back();  // the held entries go back with the plans that name them
        else
            drop_plans();
    }
    TermPlan plan;
    if (!spare_plans_.empty()) {  // a dropped plan's room
        plan = std::move(spare_plans_.back());
        spare_plans_.pop_back();
    }
    plan.key.assign(key.begin(), key.end());
    build_plan(plan, slots.first(n), coef.first(n), weight);
    visits += plan.visits.size();
    plans.insert_or_assign(h, std::move(plan));
}

// The terms of the open series after the first `first` (whose additions the plan's build
// made): entry by entry, each entry's additions term after term.  A plan with two visits at
// one entry is applied term by term.
void RingMatrix::apply_series(const TermPlan& plan, std::size_t first, float weight) {
    const std::size_t n = plan.order.size();
    const std::size_t terms = series_terms_;
    if (first >= terms) return;
    sorted_slots_.resize(n);
    for (std::size_t q = 0; q < n; ++q)
        sorted_slots_[q] = series_slots_[static_cast<std::size_t>(plan.order[q])];
    if (!plan.distinct) {
        sorted_coef_.resize(n);
        for (std::size_t t = first; t < terms; ++t) {
            for (std::size_t q = 0; q < n; ++q)
                sorted_coef_[q] = series_coef_[t * n + static_cast<std::size_t>(plan.order[q])];
            apply_plan(plan, sorted_coef_, weight);
        }
        return;
    }
    // The coefficients by sorted position, the terms of a position side by side.
    const std::size_t A = terms - first;
    series_by_pair_.resize(n * A);
    for (std::size_t q = 0; q < n; ++q) {
        const auto from = static_cast<std::size_t>(plan.order[q]);
        for (std::size_t a = 0; a < A; ++a)
            series_by_pair_[q * A + a] = series_coef_[(first + a) * n + from];
    }
    const auto w = static_cast<double>(weight);
    const double* c = series_by_pair_.data();
    const double* scale = plan.scale.data();
    // Four visits at a time (four entries, so four sums that do not wait on each other):
    // each visit's products of the terms side by side, then the four sums term by term.
    constexpr std::size_t kLanes = 4;
    products_.resize(kLanes * A);
    double* const product = products_.data();
    const std::size_t visits = plan.visits.size();
    for (std::size_t v0 = 0; v0 < visits; v0 += kLanes) {
        const std::size_t lanes = std::min(kLanes, visits - v0);
        double sum[kLanes];
        for (std::size_t l = 0; l < kLanes; ++l) {
            // A missing lane repeats the first visit's factors and is not stored.
            const PairVisit& p = plan.visits[v0 + (l < lanes ? l : 0)];
            const auto i = static_cast<std::size_t>(p.i);
            const auto j = static_cast<std::size_t>(p.j);
            const double* const ci = c + i * A;
            const double* const cj = c + j * A;
            const double si = scale[i];
            const double sj = scale[j];
            double* const out = product + l * A;
            for (std::size_t a = 0; a < A; ++a) out[a] = ci[a] * cj[a] * si * sj * w;
            sum[l] = rows_.value_of(p.at);
        }
        for (std::size_t a = 0; a < A; ++a)
            for (std::size_t l = 0; l < kLanes; ++l) sum[l] += product[l * A + a];
        for (std::size_t l = 0; l < lanes; ++l) {
            const PairVisit& p = plan.visits[v0 + l];
            rows_.value_of(p.at) = sum[l];
            if (p.row >= 0) continue;
            // A positive product of one slot clears its looker.
            std::int32_t& mark =
                looker_[static_cast<std::size_t>(sorted_slots_[static_cast<std::size_t>(p.i)] - 1)];
            const double* const out = product + l * A;
            if (mark != 0 && std::any_of(out, out + A, [](double x) { return x > 0.0; })) mark = 0;
        }
    }
}

void RingMatrix::flush_series() {
    const std::size_t terms = series_terms_;
    if (terms == 0) return;
    if (series_weight_ != 0.0f) {
        const std::size_t n = series_slots_.size();
        const std::uint64_t h = hash_of(series_slots_);
        const TermPlan* plan = nullptr;
        std::size_t first = 0;
        if (const auto it = plans_.find(h);
            it != plans_.end() && std::equal(series_slots_.begin(), series_slots_.end(),
                                             it->second.key.begin(), it->second.key.end())) {
            plan = &it->second;
        } else {
            // A series's own plan: its slot list comes again only in another series, if at
            // all (a ring's continuity terms), so it is not kept.
            TermPlan& fresh = series_plan_;
            fresh.clear();
            fresh.key = series_slots_;
            series_slots_sorted_.assign(series_slots_.begin(), series_slots_.end());
            series_coef_sorted_.assign(series_coef_.begin(),
                                       series_coef_.begin() + static_cast<std::ptrdiff_t>(n));
            build_plan(fresh, series_slots_sorted_, series_coef_sorted_, series_weight_);
            plan = &fresh;
            first = 1;
        }
        apply_series(*plan, first, series_weight_);
    }
    series_terms_ = 0;
    series_coef_.clear();
}

void RingMatrix::begin_series() {
    end_group();
    flush_series();
    series_open_ = plans_on_;
}

void RingMatrix::end_series() {
    flush_series();
    series_open_ = false;
}

void RingMatrix::add_term(std::span<std::int32_t> slots, std::span<double> coef, std::int32_t count,
                          float weight) {
    if (plans_on_ && series_open_) {
        refuse(count, slots, u_.index2.size());
        if (static_cast<std::size_t>(count) > coef.size())
            throw InputError("sorter: term of " + std::to_string(count) + " slots in lists of " +
                             std::to_string(slots.size()) + " variables and " +
                             std::to_string(coef.size()) + " coefficients");
        const std::span<const std::int32_t> key = slots.first(static_cast<std::size_t>(count));
        if (series_terms_ > 0 &&
            (weight != series_weight_ ||
             !std::equal(key.begin(), key.end(), series_slots_.begin(), series_slots_.end())))
            flush_series();
        if (series_terms_ == 0) {
            series_slots_.assign(key.begin(), key.end());
            series_weight_ = weight;
        }
        series_coef_.insert(series_coef_.end(), coef.begin(), coef.begin() + count);
        ++series_terms_;
        return;
    }
    if (plans_on_) {
        flush_series();
        add_planned(slots, coef, count, weight);
        return;
    }
    // A term of count entries adds at most count (count + 1) / 2 new entries.
    ensure_room(static_cast<std::int64_t>(count) * (count + 1) / 2);
    (void)variational::matrixsum(slots, u_.index2, coef, count, weight, u_.norm, looker_, m_, out_);
}

void RingMatrix::add_any_entry(std::int32_t slot_a, std::int32_t slot_b, double value) {
    const std::int32_t a = u_.index2[static_cast<std::size_t>(slot_a - 1)];
    const std::int32_t b = u_.index2[static_cast<std::size_t>(slot_b - 1)];
    if (a <= 0 || b <= 0) return;
    if (series_terms_ != 0) flush_series();
    if (slot_a == slot_b) looker_[static_cast<std::size_t>(slot_a - 1)] = 0;
    if (!plans_on_) {
        ensure_room(1);
        (void)itpack::sbsij(m_, std::min(a, b), std::max(a, b), value, 1, 0, out_);
        return;
    }
    if (run_ != nullptr && run_->complete) {
        if (run_at_ < run_->count) {
            const RunEntry& e = run_entries_[run_->first + run_at_];
            if (e.slot_a == slot_a && e.slot_b == slot_b) {
                if (group_open_) {
                    if (run_->held_in != group_) hold_run(*run_);
                    local_[static_cast<std::size_t>(run_held_[run_->held + run_at_])] += value;
                } else {
                    rows_.add_at(e.at, value);
                }
                ++run_at_;
                return;
            }
        }
        runs_.erase(run_key_);  // another sequence than the kept one: look it up
        run_ = nullptr;
    }
    const std::int32_t row = std::min(a, b);
    const Added added = add_value(row, std::max(a, b), value);
    if (run_ != nullptr) {
        run_entries_.push_back({slot_a, slot_b, added.at});
        ++run_->count;
    }
}

void RingMatrix::begin_run(std::int64_t key) {
    if (series_terms_ != 0) flush_series();
    run_ = nullptr;
    if (!plans_on_) return;
    run_key_ = key;
    run_at_ = 0;
    // The runs' entries side by side in one array (the assemblies keep a run for every
    // ring), with address space for them from the start.
    if (run_entries_.capacity() == 0) (void)reserve_huge(run_entries_, rows_.room() / 8);
    EntryRun& r = runs_[key];
    if (!r.complete) {  // recorded afresh at the end of the array
        r.first = run_entries_.size();
        r.count = 0;
    }
    run_ = &r;
}

void RingMatrix::end_run() {
    if (run_ != nullptr) {
        if (!run_->complete)
            run_->complete = true;
        else if (run_at_ != run_->count)
            runs_.erase(run_key_);  // a shorter sequence than the kept one
    }
    run_ = nullptr;
}

double& RingMatrix::rhs_of_slot(std::int32_t slot) {
    const std::int32_t p = u_.index2[static_cast<std::size_t>(slot - 1)];
    if (p <= 0)
        throw InputError("right-hand side of slot " + std::to_string(slot) +
                         ", which has no unknown");
    return rhs_[static_cast<std::size_t>(p - 1)];
}

void RingMatrix::finish() {
    end_series();
    end_group();
    drop_plans();
    std::vector<TermPlan>().swap(spare_plans_);
    series_plan_ = TermPlan{};
    runs_.clear();
    std::vector<RunEntry>().swap(run_entries_);
    std::vector<std::int32_t>().swap(run_held_);
    run_ = nullptr;
    if (plans_on_)
        rows_.move_to(m_);
    else
        itpack::sbend(m_);
}

void report_looker(const RingMatrix& m, const SlotLayout& layout, std::ostream& out) {
    fortran::list_print(out, "Reforming w vector");
    const std::int32_t per_ring = 3 * layout.NT();
    const std::int32_t L = per_ring * layout.IMAX();
    const std::span<const std::int32_t> looker = m.looker();
    for (std::size_t at = 0; at < looker.size(); ++at) {
        if (looker[at] != 1) continue;
        const auto s = static_cast<std::int32_t>(at + 1);
        const std::int32_t kk = s / L + 1;
        const std::int32_t q = s - (kk - 1) * L;
        const std::int32_t ii = (q + per_ring - 1) / per_ring;
        const std::int32_t t = q % per_ring;
        fortran::list_print(out, "LOOKER NE 0 AT ", s);
        fortran::list_print(out, "LOOKER NE 0 AT ", t, ii, kk);
    }
}

}  // namespace eyewall::ring_solver
