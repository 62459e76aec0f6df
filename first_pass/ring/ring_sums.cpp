#include "first_pass/ring/ring_sums.hpp"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis_files/sum_file.hpp"
#include "first_pass/ring/weight_exp.hpp"
#include "foundation/errors.hpp"

namespace eyewall::first_pass::ring {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kDensityScale = -0.10437052f;
constexpr float kVelocityMissing = -800.0f;  // a velocity at or below it is not summed
constexpr float kEchoMissing = -100.0f;      // a reflectivity at or below it is not summed

// nint: the nearest integer, halves away from zero.
std::int32_t nint(float x) {
    return static_cast<std::int32_t>(std::lround(x));
}

// The azimuthal offset folded once into -180 .. 180.
float fold_degrees(float d) {
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Half-width of a radius of influence on a grid step: int(radius / step) + 1.
std::int32_t half_width(float radius, float step) {
    return static_cast<std::int32_t>(radius / step) + 1;
}

void check_settings(const StormGrid& g, const RingInfluence& in) {
    if (g.IRMAX < 1 || g.ITMAX < 1 || g.KMAX < 1) {
        throw InputError("the ring summation needs at least one point in each direction");
    }
    if (!(g.radius_step() > 0.0f && g.azimuth_step() > 0.0f && g.level_step() > 0.0f)) {
        throw InputError("the ring summation needs grid spacings greater than 0");
    }
    if (!(in.radial_radius > 0.0f && in.azimuthal_radius > 0.0f && in.vertical_radius > 0.0f &&
          in.radial_efold > 0.0f && in.azimuthal_efold > 0.0f && in.vertical_efold > 0.0f)) {
        throw InputError(
            "the ring summation needs radii of influence and e-folding distances greater than 0");
    }
    if (half_width(in.azimuthal_radius, g.azimuth_step()) >= g.ITMAX) {
        throw InputError("the ring summation's azimuthal half-width " +
                         std::to_string(half_width(in.azimuthal_radius, g.azimuth_step())) +
                         " is not smaller than the " + std::to_string(g.ITMAX) + " azimuths");
    }
}

}  // namespace

std::int32_t sum_file_words(SumSet set) {
    return set == SumSet::sums24 ? analysis_files::kRingSumValues : analysis_files::kSumValues;
}

float ring_level_density(const StormGrid& grid, std::int32_t k) {
    return std::exp(kDensityScale * grid.z_of(k));
}

RingBeam ring_beam(float bearing, float elevation, float rot) {
    const float h = (bearing - rot) * kDegToRad;
    const float e = elevation * kDegToRad;
    RingBeam b;
    b.s = std::sin(h);
    b.m = std::cos(h);
    const float ce = std::cos(e);
    b.bx = b.s * ce;
    b.by = b.m * ce;
    b.c = std::sin(e);
    return b;
}

RingSums::RingSums(const StormGrid& grid, const RingInfluence& influence, SumSet set,
                   unsigned threads, std::size_t min_gates_per_thread)
    : grid_(grid),
      influence_(influence),
      set_(set),
      stride_(set == SumSet::sums24 ? kRingSlotCount : kSlotCount),
      threads_(std::max(1u, threads)),
      min_gates_per_thread_(std::max<std::size_t>(1, min_gates_per_thread)) {
    check_settings(grid_, influence_);
    influence_.level_min = std::max(influence_.level_min, 1);
    influence_.level_max = std::min(influence_.level_max, grid_.KMAX);
    er2_ = influence_.radial_efold * influence_.radial_efold;
    et2_ = influence_.azimuthal_efold * influence_.azimuthal_efold;
    ez2_ = influence_.vertical_efold * influence_.vertical_efold;
    ni_ = half_width(influence_.radial_radius, grid_.radius_step());
    nj_ = half_width(influence_.azimuthal_radius, grid_.azimuth_step());
    nk_ = half_width(influence_.vertical_radius, grid_.level_step());
    for (std::int32_t i = 1; i <= grid_.IRMAX; ++i) radius_.push_back(grid_.r_of(i));
    for (std::int32_t k = 1; k <= grid_.KMAX; ++k) {
        level_z_.push_back(grid_.z_of(k));
        density_.push_back(ring_level_density(grid_, k));
    }
    sums_.assign(grid_.points() * 2 * static_cast<std::size_t>(stride_), 0.0f);
    counters_.resize(threads_);
    use_rows(RowForm::sixteen);
    if (threads_ > 1) workers_ = std::make_unique<SummationWorkers>(threads_);
}

bool RingSums::place(const StormObservation& obs, const RingBeam& beam, std::int32_t beam_index,
                     RingGate& gate) const {
    const StormGrid& g = grid_;
    const float r = obs.radius;
    if (!(r > 0.0f)) return false;  // at the centre: no radial direction
    const std::int32_t i0 = nint((r - g.rmin) / g.radius_step() + 1.0f);
    const std::int32_t j0 = nint((obs.azimuth - g.azmin) / g.azimuth_step() + 1.0f);
    const std::int32_t k0 = nint((obs.height - g.z0) / g.level_step() + 1.0f);
    const std::int32_t kmin = influence_.level_min;
    const std::int32_t kmax = influence_.level_max;
    if (i0 - ni_ > g.IRMAX || i0 + ni_ < 1 || k0 - nk_ > kmax || k0 + nk_ < kmin) return false;
    gate.ilo = std::max(i0 - ni_, 1);
    gate.ihi = std::min(i0 + ni_, g.IRMAX);
    gate.klo = std::max(k0 - nk_, kmin);
    gate.khi = std::min(k0 + nk_, kmax);
    gate.jlo = j0 - nj_;
    gate.jhi = j0 + nj_;
    gate.radius = r;
    gate.azimuth = obs.azimuth;
    gate.height = obs.height;
    gate.v = obs.v;
    gate.velocity = obs.v > kVelocityMissing;
    gate.reflectivity = obs.dbz > kEchoMissing;
    gate.echo = gate.reflectivity ? std::pow(10.0f, obs.dbz * influence_.dbz_factor / 10.0f) : 0.0f;
    gate.a = (beam.bx * obs.x + beam.by * obs.y) / r;
    gate.b = (beam.by * obs.x - beam.bx * obs.y) / r;
    gate.c = beam.c;
    gate.s = beam.s;
    gate.m = beam.m;
    gate.beam = beam_index;
    return true;
}

void RingSums::use_rows(RowForm widest) {
    rows_ = RowForm::four;
    if (widest >= RowForm::eight && __builtin_cpu_supports("avx")) rows_ = RowForm::eight;
    if (widest >= RowForm::sixteen && __builtin_cpu_supports("avx512f")) rows_ = RowForm::sixteen;
}

void RingSums::clear() {
    std::fill(sums_.begin(), sums_.end(), 0.0f);
}

void RingSums::add(std::span<const RingGate> gates) {
    if (gates.empty()) return;
    const std::int32_t levels = influence_.level_max - influence_.level_min + 1;
    if (levels < 1) return;
    const auto threads = static_cast<unsigned>(
        std::clamp<std::size_t>(gates.size() / min_gates_per_thread_, 1,
                                std::min<std::size_t>(threads_, static_cast<std::size_t>(levels))));
    const std::int32_t kmin = influence_.level_min;
    if (threads == 1) {
        add_levels(gates, kmin, influence_.level_max, counters_[0]);
        return;
    }
    // Thread t takes levels first(t) .. first(t + 1) - 1.
    auto first = [kmin, levels, threads](unsigned t) {
        return kmin + static_cast<std::int32_t>(static_cast<std::int64_t>(levels) * t / threads);
    };
    workers_->run(threads, [this, gates, first](unsigned t) {
        add_levels(gates, first(t), first(t + 1) - 1, counters_[t]);
    });
}

// Per-index tables of one gate, of the indices within its radii of influence only: its
// levels with their vertical offsets, weight terms and density-weighted velocities, its radii
// with their offsets and weight terms, and its columns within the azimuthal radius (the
// weight terms also apart, side by side).
struct RingSums::GateTables {
    struct Column {
        std::int32_t jj;  // wrapped
        float d, t;       // azimuthal offset and its weight term
    };
    std::vector<std::int32_t> levels;
    std::vector<float> dk, tk, dd;  // by place in levels
    std::vector<std::int32_t> radii;
    std::vector<float> di, ti;      // by place in radii
    std::vector<Column> columns;    // in box order
    std::vector<float> tc;          // columns[q].t
    std::size_t nlev = 0, nrad = 0, ncol = 0;
};

void RingSums::fill_tables(const RingGate& gate, std::int32_t klo, std::int32_t khi,
                           GateTables& t) const {
    // Every index of the box is written at the next free place and kept (the place taken)
    // only when its offset lies within the radius: no branch on the offsets, whose tests
    // come out differently from gate to gate.  The terms are the same divisions as ever.
    std::size_t n = 0;
    for (std::int32_t k = klo; k <= khi; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        const float dk = gate.height - level_z_[uk - 1];
        t.levels[n] = k;
        t.dk[n] = dk;
        t.tk[n] = dk * dk / ez2_;
        t.dd[n] = density_[uk - 1] * gate.v;
        n += std::fabs(dk) > influence_.vertical_radius ? 0 : 1;
    }
    t.nlev = n;
    n = 0;
    for (std::int32_t i = gate.ilo; i <= gate.ihi; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const float di = gate.radius - radius_[ui - 1];
        t.radii[n] = i;
        t.di[n] = di;
        t.ti[n] = di * di / er2_;
        n += std::fabs(di) > influence_.radial_radius ? 0 : 1;
    }
    t.nrad = n;
    n = 0;
    const std::int32_t jmax = grid_.ITMAX;
    for (std::int32_t j = gate.jlo; j <= gate.jhi; ++j) {
        const std::int32_t jj = j <= 0 ? j + jmax : (j > jmax ? j - jmax : j);
        const float d = fold_degrees(
            gate.azimuth - (grid_.azmin + static_cast<float>(j - 1) * grid_.azimuth_step()));
        const float term = d * d / et2_;
        t.columns[n] = GateTables::Column{jj, d, term};
        t.tc[n] = term;
        n += (jj < 1 || jj > jmax || std::fabs(d) > influence_.azimuthal_radius) ? 0 : 1;
    }
    t.ncol = n;
}

namespace {

// One observation's additions to a point, slot by slot, as s(q) += (w A(q)) B(q): every sum
// of add_velocity_terms, add_bearing_terms and the echo sums has that form (w a b, w b d,
// ... ; a single factor has B 1, the weight itself A and B 1), so one product of vectors
// gives them all, each slot's value the same float operations as the sums written out one
// by one.  A slot a gate does not add to (its velocity or its echo missing, the spare
// slots) has A 0 and receives +0 or -0, which leaves every sum as it is (a sum is never
// -0: it starts at +0).
struct SlotFactors {
    static constexpr std::size_t kVectors = kRingSlotCount / 4;
    alignas(16) float a[kRingSlotCount];  // 0 where not set (the constructor's first step)
    alignas(16) float b[kRingSlotCount];  // 1 where not set

    void set(int slot, float fa, float fb) {
        a[slot] = fa;
        b[slot] = fb;
    }

    // The factors of a gate that do not change across its box.
    SlotFactors(const RingGate& g, bool bearing_sums) {
        // Vector stores: a compiler may otherwise clear the arrays with a string store, slow
        // to start for a gate's few hundred bytes.
        for (std::size_t v = 0; v < kVectors; ++v) {
            _mm_store_ps(a + 4 * v, _mm_setzero_ps());
            _mm_store_ps(b + 4 * v, _mm_set1_ps(1.0f));
        }
        if (g.velocity) {
            set(kSlotWeight, 1.0f, 1.0f);
            set(1, g.a, g.b);
            set(2, g.b, 0.0f);  // d: the level's
            set(3, g.b, g.b);
            set(4, g.a, 0.0f);  // d
            set(5, g.a, g.a);
            set(6, g.a, g.c);
            set(7, g.b, g.c);
            set(8, g.c, g.c);
            set(9, g.c, 0.0f);  // d
            set(10, g.a, 1.0f);
            set(11, g.b, 1.0f);
            set(12, g.c, 1.0f);
            // 13 (d), kSlotVelsX .. kSlotVelsZ (dx, dy, dz): the level's, radius's, column's
            if (bearing_sums) {
                set(kSlotSum14, g.s, g.a);
                set(kSlotSum14 + 1, g.s, g.s);
                set(kSlotSum14 + 2, g.s, g.m);
                set(kSlotSum14 + 3, g.s, g.b);
                set(kSlotSum14 + 4, g.s, g.c);
                set(kSlotSum14 + 5, g.m, g.a);
                set(kSlotSum14 + 6, g.m, g.b);
                set(kSlotSum14 + 7, g.m, g.m);
                set(kSlotSum14 + 8, g.m, g.c);
                set(kSlotSum14 + 9, g.s, 0.0f);   // d
                set(kSlotSum14 + 10, g.m, 0.0f);  // d
            }
        }
        if (g.reflectivity) {
            set(kSlotDbz, g.echo, 1.0f);
            set(kSlotEchoWeight, 1.0f, 1.0f);
        }
    }

    // The level's density-weighted velocity d and vertical offset dz.
    void level(const RingGate& g, float d, float dz) {
        if (!g.velocity) return;
        b[2] = b[4] = b[9] = d;
        a[13] = d;
        a[kSlotVelsZ] = dz;
        b[kSlotSum14 + 9] = b[kSlotSum14 + 10] = d;
    }
};

// The additions of one radius's row of columns with eight slots a vector: the same float
// multiplications and additions, slot by slot, as the four-slot loop of add_levels (no
// fused multiply-add: the target is AVX alone).  Slot kSlotVelsY (lane 7 of the second
// vector) takes the column's offset when dy_used.
template <typename Column>
__attribute__((target("avx"))) void add_row_avx(float* row, const Column* columns,
                                                const float* weights, std::size_t ncol,
                                                std::int32_t stride, const SlotFactors& f,
                                                bool dy_used) {
    const auto n = static_cast<std::size_t>(stride);
    const std::size_t wide = n / 8;  // 4 of 32 slots, 2 of 20
    const bool tail = n % 8 != 0;    // slots 16 .. 19 of 20
    __m256 fa[kRingSlotCount / 8];
    __m256 fb[kRingSlotCount / 8];
    for (std::size_t v = 0; v < wide; ++v) {
        fa[v] = _mm256_loadu_ps(f.a + 8 * v);
        fb[v] = _mm256_loadu_ps(f.b + 8 * v);
    }
    const __m128 ta = tail ? _mm_load_ps(f.a + 8 * wide) : _mm_setzero_ps();
    const __m128 tb = tail ? _mm_load_ps(f.b + 8 * wide) : _mm_setzero_ps();
    const __m256 dy_lane = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, -1));
    for (std::size_t q = 0; q < ncol; ++q) {
        float* p = row + static_cast<std::size_t>(columns[q].jj - 1) * n;
        const __m256 w = _mm256_set1_ps(weights[q]);
        if (dy_used)
            fa[1] = _mm256_blendv_ps(fa[1], _mm256_set1_ps(columns[q].d), dy_lane);
        for (std::size_t v = 0; v < wide; ++v) {
            const __m256 add = _mm256_mul_ps(_mm256_mul_ps(w, fa[v]), fb[v]);
            _mm256_storeu_ps(p + 8 * v, _mm256_add_ps(_mm256_loadu_ps(p + 8 * v), add));
        }
        if (tail) {
            const __m128 add = _mm_mul_ps(_mm_mul_ps(_mm256_castps256_ps128(w), ta), tb);
            _mm_storeu_ps(p + 8 * wide, _mm_add_ps(_mm_loadu_ps(p + 8 * wide), add));
        }
    }
}

// The additions of one level's rows (radii radii[0 .. nrad - 1], each a row of the same
// columns, weights nrad rows of ncol, di their radial offsets) with sixteen slots a vector: the same float
// multiplications and additions, slot by slot, as the four-slot loop of add_levels (no fused
// multiply-add: contraction is off).  With a velocity, slot kSlotVelsX (lane 14 of the first
// vector) takes the radius's offset di and slot kSlotVelsY (lane 15) the column's offset.
// The 13-sum set's slots 16 .. 19 go four at a time.
template <typename Column>
__attribute__((target("avx512f"))) void add_level_avx512(
    float* level, std::size_t row_step, const std::int32_t* radii, const float* di,
    std::size_t nrad, const Column* columns, const float* weights, std::size_t ncol,
    std::int32_t stride, const SlotFactors& f, bool velocity) {
    const auto n = static_cast<std::size_t>(stride);
    const bool second = n == 32;  // slots 16 .. 31 in a second vector, else 16 .. 19 alone
    __m512 fa0 = _mm512_loadu_ps(f.a);
    const __m512 fb0 = _mm512_loadu_ps(f.b);
    const __m512 fa1 = second ? _mm512_loadu_ps(f.a + 16) : _mm512_setzero_ps();
    const __m512 fb1 = second ? _mm512_loadu_ps(f.b + 16) : _mm512_setzero_ps();
    const __m128 ta = _mm_load_ps(f.a + 16);
    const __m128 tb = _mm_load_ps(f.b + 16);
    constexpr __mmask16 kDx = 1u << kSlotVelsX;
    constexpr __mmask16 kDy = 1u << kSlotVelsY;
    for (std::size_t r = 0; r < nrad; ++r) {
        const std::int32_t i = radii[r];
        float* row = level + static_cast<std::size_t>(i - 1) * row_step;
        const float* w = weights + r * ncol;
        if (velocity) fa0 = _mm512_mask_mov_ps(fa0, kDx, _mm512_set1_ps(di[r]));
        for (std::size_t q = 0; q < ncol; ++q) {
            float* p = row + static_cast<std::size_t>(columns[q].jj - 1) * n;
            const __m512 wq = _mm512_set1_ps(w[q]);
            if (velocity) fa0 = _mm512_mask_mov_ps(fa0, kDy, _mm512_set1_ps(columns[q].d));
            const __m512 add0 = _mm512_mul_ps(_mm512_mul_ps(wq, fa0), fb0);
            _mm512_storeu_ps(p, _mm512_add_ps(_mm512_loadu_ps(p), add0));
            if (second) {
                const __m512 add1 = _mm512_mul_ps(_mm512_mul_ps(wq, fa1), fb1);
                _mm512_storeu_ps(p + 16, _mm512_add_ps(_mm512_loadu_ps(p + 16), add1));
            } else {
                const __m128 add = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(w[q]), ta), tb);
                _mm_storeu_ps(p + 16, _mm_add_ps(_mm_loadu_ps(p + 16), add));
            }
        }
    }
}

// One gate's side of add_level_pair_avx512: its radial offsets (by place in the radii), its
// columns (for their azimuthal offsets), its weights (rows of the box's columns) and factors.
template <typename Column>
struct PairSide {
    const float* di;
    const Column* columns;
    const float* weights;
    const SlotFactors* f;
    bool velocity;
};

// The additions of two gates whose boxes keep the same levels, radii and columns, on one
// level: each point read and written once, the first gate's addition made first and the
// second's added to its result, each the same float operations as add_level_avx512 makes
// for the gate alone, so the sums are those of the two gates added one after the other.
template <typename Column>
__attribute__((target("avx512f"))) void add_level_pair_avx512(
    float* level, std::size_t row_step, const std::int32_t* radii, std::size_t nrad,
    std::size_t ncol, std::int32_t stride, const PairSide<Column>& a,
    const PairSide<Column>& b) {
    const auto n = static_cast<std::size_t>(stride);
    const bool second = n == 32;  // slots 16 .. 31 in a second vector, else 16 .. 19 alone
    __m512 fa0 = _mm512_loadu_ps(a.f->a);
    const __m512 fb0 = _mm512_loadu_ps(a.f->b);
    const __m512 fa1 = second ? _mm512_loadu_ps(a.f->a + 16) : _mm512_setzero_ps();
    const __m512 fb1 = second ? _mm512_loadu_ps(a.f->b + 16) : _mm512_setzero_ps();
    const __m128 ta = _mm_load_ps(a.f->a + 16);
    const __m128 tb = _mm_load_ps(a.f->b + 16);
    __m512 ga0 = _mm512_loadu_ps(b.f->a);
    const __m512 gb0 = _mm512_loadu_ps(b.f->b);
    const __m512 ga1 = second ? _mm512_loadu_ps(b.f->a + 16) : _mm512_setzero_ps();
    const __m512 gb1 = second ? _mm512_loadu_ps(b.f->b + 16) : _mm512_setzero_ps();
    const __m128 ua = _mm_load_ps(b.f->a + 16);
    const __m128 ub = _mm_load_ps(b.f->b + 16);
    constexpr __mmask16 kDx = 1u << kSlotVelsX;
    constexpr __mmask16 kDy = 1u << kSlotVelsY;
    for (std::size_t r = 0; r < nrad; ++r) {
        float* row = level + static_cast<std::size_t>(radii[r] - 1) * row_step;
        const float* wa = a.weights + r * ncol;
        const float* wb = b.weights + r * ncol;
        if (a.velocity) fa0 = _mm512_mask_mov_ps(fa0, kDx, _mm512_set1_ps(a.di[r]));
        if (b.velocity) ga0 = _mm512_mask_mov_ps(ga0, kDx, _mm512_set1_ps(b.di[r]));
        for (std::size_t q = 0; q < ncol; ++q) {
            float* p = row + static_cast<std::size_t>(a.columns[q].jj - 1) * n;
            const __m512 wqa = _mm512_set1_ps(wa[q]);
            const __m512 wqb = _mm512_set1_ps(wb[q]);
            if (a.velocity) fa0 = _mm512_mask_mov_ps(fa0, kDy, _mm512_set1_ps(a.columns[q].d));
            if (b.velocity) ga0 = _mm512_mask_mov_ps(ga0, kDy, _mm512_set1_ps(b.columns[q].d));
            const __m512 add0a = _mm512_mul_ps(_mm512_mul_ps(wqa, fa0), fb0);
            const __m512 add0b = _mm512_mul_ps(_mm512_mul_ps(wqb, ga0), gb0);
            _mm512_storeu_ps(p, _mm512_add_ps(_mm512_add_ps(_mm512_loadu_ps(p), add0a), add0b));
            if (second) {
                const __m512 add1a = _mm512_mul_ps(_mm512_mul_ps(wqa, fa1), fb1);
                const __m512 add1b = _mm512_mul_ps(_mm512_mul_ps(wqb, ga1), gb1);
                _mm512_storeu_ps(p + 16, _mm512_add_ps(_mm512_add_ps(_mm512_loadu_ps(p + 16), add1a),
                                                       add1b));
            } else {
                const __m128 adda = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(wa[q]), ta), tb);
                const __m128 addb = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(wb[q]), ua), ub);
                _mm_storeu_ps(p + 16, _mm_add_ps(_mm_add_ps(_mm_loadu_ps(p + 16), adda), addb));
            }
        }
    }
}

// The additions of one radius's row of columns with four slots a vector (vectors of them a
// point); lane 15 of the fourth vector (slot kSlotVelsY) takes the column's dy when dy_used.
template <typename Column>
inline void add_row_sse(float* row, const Column* columns, const float* weights,
                        std::size_t ncol, std::size_t vectors, __m128* fa, const __m128* fb,
                        bool dy_used) {
    const __m128 dy_lane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    for (std::size_t q = 0; q < ncol; ++q) {
        const Column& col = columns[q];
        float* p = row + static_cast<std::size_t>(col.jj - 1) * vectors * 4;
        const __m128 w = _mm_set1_ps(weights[q]);
        if (dy_used)
            fa[3] = _mm_or_ps(_mm_andnot_ps(dy_lane, fa[3]),
                              _mm_and_ps(dy_lane, _mm_set1_ps(col.d)));
        for (std::size_t v = 0; v < vectors; ++v) {
            const __m128 add = _mm_mul_ps(_mm_mul_ps(w, fa[v]), fb[v]);
            _mm_storeu_ps(p + 4 * v, _mm_add_ps(_mm_loadu_ps(p + 4 * v), add));
        }
    }
}

// The additions of one level's rows (level: the sums of its first point of the beam) in the
// row form asked for: radii radii[0 .. nrad - 1] with their offsets di[0 .. nrad - 1], each
// a row of the same ncol columns, weights nrad rows of ncol.
template <typename Column>
void add_level_rows(RingSums::RowForm form, float* level, std::size_t row_step,
                    const std::int32_t* radii, std::size_t nrad, const float* di,
                    const Column* columns, std::size_t ncol, const float* weights,
                    std::int32_t stride, SlotFactors& f, bool velocity) {
    if (form == RingSums::RowForm::sixteen) {
        add_level_avx512(level, row_step, radii, di, nrad, columns, weights, ncol, stride, f,
                         velocity);
        return;
    }
    // Vectors of four slots a point: 8 of the 32 slots, or 5 of the 20.
    const std::size_t vectors = static_cast<std::size_t>(stride) / 4;
    for (std::size_t r = 0; r < nrad; ++r) {
        const std::int32_t i = radii[r];
        if (velocity) f.a[kSlotVelsX] = di[r];
        float* row = level + static_cast<std::size_t>(i - 1) * row_step;
        const float* w = weights + r * ncol;
        if (form == RingSums::RowForm::eight) {
            add_row_avx(row, columns, w, ncol, stride, f, velocity);
            continue;
        }
        __m128 fa[SlotFactors::kVectors];
        __m128 fb[SlotFactors::kVectors];
        for (std::size_t v = 0; v < vectors; ++v) {
            fa[v] = _mm_load_ps(f.a + 4 * v);
            fb[v] = _mm_load_ps(f.b + 4 * v);
        }
        add_row_sse(row, columns, w, ncol, vectors, fa, fb, velocity);
    }
}

}  // namespace

// A gate made ready for its additions: its tables and the weights of its box.
struct RingSums::PreparedGate {
    GateTables t;
    std::vector<float> exponents;
    std::vector<float> weights;
    const RingGate* gate = nullptr;
};

bool RingSums::prepare(const RingGate& gate, std::int32_t first, std::int32_t last,
                       PreparedGate& p, Counters& counters) const {
    GateTables& t = p.t;
    const std::int32_t klo = std::max(gate.klo, first);
    const std::int32_t khi = std::min(gate.khi, last);
    if (klo > khi) return false;
    counters.visits += static_cast<std::uint64_t>(khi - klo + 1) *
                       static_cast<std::uint64_t>(gate.ihi - gate.ilo + 1) *
                       static_cast<std::uint64_t>(gate.jhi - gate.jlo + 1);
    fill_tables(gate, klo, khi, t);
    const std::size_t nlev = t.nlev;
    const std::size_t nrad = t.nrad;
    const std::size_t ncol = t.ncol;
    const std::size_t nw = nrad * ncol;
    if (nlev * nw == 0) return false;
    // The weights of all the box's levels first, in one run of exp, then the additions
    // level by level, so that the calls of exp do not come between the additions.
    float* __restrict e = p.exponents.data();
    const float* __restrict tc = t.tc.data();
    for (std::size_t l = 0; l < nlev; ++l) {
        const float tk = t.tk[l];
        for (std::size_t r = 0; r < nrad; ++r) {
            const float ti = t.ti[r];
            for (std::size_t q = 0; q < ncol; ++q) e[q] = -((ti + tc[q]) + tk);
            e += ncol;
        }
    }
    exp_floats(p.exponents.data(), p.weights.data(), nlev * nw);
    counters.pairs += nlev * nw;
    p.gate = &gate;
    return true;
}

namespace {

// Whether two prepared gates of one beam keep the same levels, radii and columns.
template <typename Tables>
bool same_box(const Tables& a, const Tables& b) {
    if (a.nlev != b.nlev || a.nrad != b.nrad || a.ncol != b.ncol) return false;
    if (!std::equal(a.levels.begin(), a.levels.begin() + static_cast<std::ptrdiff_t>(a.nlev),
                    b.levels.begin()))
        return false;
    if (!std::equal(a.radii.begin(), a.radii.begin() + static_cast<std::ptrdiff_t>(a.nrad),
                    b.radii.begin()))
        return false;
    for (std::size_t q = 0; q < a.ncol; ++q)
        if (a.columns[q].jj != b.columns[q].jj) return false;
    return true;
}

}  // namespace

void RingSums::add_prepared(const PreparedGate& p, bool bearing_sums) {
    const GateTables& t = p.t;
    const RingGate& gate = *p.gate;
    const std::size_t nw = t.nrad * t.ncol;
    const std::size_t row_step =
        static_cast<std::size_t>(grid_.ITMAX) * static_cast<std::size_t>(stride_);
    SlotFactors f(gate, bearing_sums);
    for (std::size_t l = 0; l < t.nlev; ++l) {
        f.level(gate, t.dd[l], t.dk[l]);
        add_level_rows(rows_, sums_.data() + slot(1, 1, t.levels[l], gate.beam), row_step,
                       t.radii.data(), t.nrad, t.di.data(), t.columns.data(), t.ncol,
                       p.weights.data() + l * nw, stride_, f, gate.velocity);
    }
}

void RingSums::add_prepared_pair(const PreparedGate& p, const PreparedGate& q,
                                 bool bearing_sums) {
    const GateTables& t = p.t;
    const GateTables& u = q.t;
    const std::size_t nw = t.nrad * t.ncol;
    const std::size_t row_step =
        static_cast<std::size_t>(grid_.ITMAX) * static_cast<std::size_t>(stride_);
    SlotFactors f(*p.gate, bearing_sums);
    SlotFactors g(*q.gate, bearing_sums);
    using Column = GateTables::Column;
    for (std::size_t l = 0; l < t.nlev; ++l) {
        f.level(*p.gate, t.dd[l], t.dk[l]);
        g.level(*q.gate, u.dd[l], u.dk[l]);
        const PairSide<Column> a{t.di.data(), t.columns.data(), p.weights.data() + l * nw, &f,
                                 p.gate->velocity};
        const PairSide<Column> b{u.di.data(), u.columns.data(), q.weights.data() + l * nw, &g,
                                 q.gate->velocity};
        add_level_pair_avx512(sums_.data() + slot(1, 1, t.levels[l], p.gate->beam), row_step,
                              t.radii.data(), t.nrad, t.ncol, stride_, a, b);
    }
}

// Tried and not kept (ring_gridder24_p3 on the leg's flight, no faster or slower): the
// offsets and terms of fill_tables four at a time before the kept indices are moved down,
// or with a squared e-folding distance that is a power of two multiplied by its reciprocal;
// the exponents of a box in rows of sixteen under a mask, or from the sums ti + tc formed
// once for all levels; a table of each thread holding std::pow's results for the echo by
// the argument's bits (its lookups miss the cache the sums have filled, and cost more than
// the calls they save).  Adding two gates of one box together saves a read and a write of
// each point but none of its products: it took the sixteen-slot additions from about a
// quarter of the run's processor time to about a fifth.
void RingSums::add_levels(std::span<const RingGate> gates, std::int32_t first, std::int32_t last,
                          Counters& counters) {
    const bool bearing_sums = set_ == SumSet::sums24;
    // Sixteen slots a vector: a gate whose box keeps the same levels, radii and columns as
    // the gate before it (most neighbours along a ray) is added together with it, each
    // point read and written once for both (the gate before's addition first, as ever).
    const bool pairs = rows_ == RowForm::sixteen;
    const auto nk = static_cast<std::size_t>(2 * nk_ + 1);
    const auto ni = static_cast<std::size_t>(2 * ni_ + 1);
    const auto nj = static_cast<std::size_t>(2 * nj_ + 1);
    PreparedGate ready[2];
    for (PreparedGate& p : ready) {
        GateTables& t = p.t;
        t.levels.resize(nk);
        t.dk.resize(nk);
        t.tk.resize(nk);
        t.dd.resize(nk);
        t.radii.resize(ni);
        t.di.resize(ni);
        t.ti.resize(ni);
        t.columns.resize(nj);
        t.tc.resize(nj);
        // The weights' exponents -((ti + tc) + tk) of all the box's levels, radii and columns.
        p.exponents.resize(nk * ni * nj);
        p.weights.resize(nk * ni * nj);
    }
    // ready[held] holds the gate prepared and not yet added, when there is one.
    std::size_t held = 0;
    bool holding = false;
    for (const RingGate& gate : gates) {
        const std::size_t next = holding ? 1 - held : held;
        if (!prepare(gate, first, last, ready[next], counters)) continue;
        if (!holding) {
            holding = pairs;
            if (!pairs) add_prepared(ready[next], bearing_sums);
            continue;
        }
        const PreparedGate& before = ready[held];
        if (before.gate->beam == gate.beam && same_box(before.t, ready[next].t)) {
            add_prepared_pair(before, ready[next], bearing_sums);
            holding = false;
        } else {
            add_prepared(before, bearing_sums);
            held = next;
        }
    }
    if (holding) add_prepared(ready[held], bearing_sums);
}

namespace {

// The means of one point's sums p into element n of the sum-file words (nsums sums, then
// SUMDBZ and the three offsets), as RingSums::normalise describes.
void normalise_point(std::span<const float> p, std::size_t n,
                     const std::vector<std::vector<float>*>& words, std::size_t nsums) {
    const float ws = p[kSlotWeight];
    const float wz = p[kSlotEchoWeight];
    const bool means = ws > 0.0f && wz > 0.0f;
    for (std::size_t v = 0; v < nsums; ++v) {
        const std::size_t at = v < 13 ? static_cast<std::size_t>(kSlotSum1) + v
                                      : static_cast<std::size_t>(kSlotSum14) + v - 13;
        (*words[v])[n] = means ? p[at] / ws : 0.0f;
    }
    (*words[nsums])[n] =
        wz > 0.0f ? 10.0f * std::log10(p[kSlotDbz] / wz) : analysis_files::kGridMissing;
    for (std::size_t v = 0; v < 3; ++v) {
        const float sum = p[static_cast<std::size_t>(kSlotVelsX) + v];
        (*words[nsums + 1 + v])[n] = means ? sum / ws : sum;
    }
}

}  // namespace

void RingSums::normalise(analysis_files::SumGrids& grids, std::vector<float>& weights) const {
    const StormGrid& g = grid_;
    const std::vector<std::vector<float>*> words = grids.file_fields();
    const std::size_t nsums = words.size() - 4;  // 24 or 13; then SUMDBZ and the offsets
    weights.resize(grids.SUM1.size(), 0.0f);
    for (std::int32_t beam = 1; beam <= 2; ++beam) {
        for (std::int32_t k = influence_.level_min; k <= influence_.level_max; ++k) {
            for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
                for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                    const std::span<const float> p = point(i, j, k, beam);
                    const std::size_t n = grids.index(i, j, k, beam);
                    weights[n] = p[kSlotWeight];
                    normalise_point(p, n, words, nsums);
                }
            }
        }
    }
}

std::uint64_t RingSums::visits() const {
    std::uint64_t n = 0;
    for (const Counters& c : counters_) n += c.visits;
    return n;
}

std::uint64_t RingSums::pairs() const {
    std::uint64_t n = 0;
    for (const Counters& c : counters_) n += c.pairs;
    return n;
}

}  // namespace eyewall::first_pass::ring
