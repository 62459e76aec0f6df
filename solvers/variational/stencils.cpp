/*
 * Picks and fills fourth-order five-point first-derivative stencils per direction. direction_type
 * scans nine points around an index and returns the first type in the order 0, -1, 1, -2, 2 whose
 * required points are all valid. fill_direction turns a type into variable numbers, weights and
 * positions from kRows, indexed by type + 2. bound5 applies the scan along i, j and k of a
 * validity field, valueset fills the three directions, and line_stencil_type scans a line where
 * only the bounds count.
 */
#include "solvers/variational/stencils.hpp"

#include "foundation/errors.hpp"

namespace eyewall::variational {

namespace {

using analysis_files::kGridMissing;

// Single-precision values of the fractions, carried in double precision.
constexpr double f32(double x) {
    // Rounds through float, so the table's fractions carry their single-precision values.
    return static_cast<double>(static_cast<float>(x));
}

struct TypeRow {
    std::array<std::int32_t, 5> offsets;
    std::array<double, 5> weights;
};

// Rows for types -2, -1, 0, 1, 2.
const std::array<TypeRow, 5> kRows = {{
    {{0, -1, -2, -3, -4}, {f32(25.0 / 12.0), -4.0, 3.0, -f32(4.0 / 3.0), 0.25}},
    {{1, 0, -1, -2, -3}, {0.25, f32(5.0 / 6.0), -1.5, 0.5, -f32(1.0 / 12.0)}},
    {{2, 1, 0, -1, -2}, {-f32(1.0 / 12.0), f32(2.0 / 3.0), 0.0, -f32(2.0 / 3.0), f32(1.0 / 12.0)}},
    {{3, 2, 1, 0, -1}, {f32(1.0 / 12.0), -0.5, 1.5, -f32(5.0 / 6.0), -0.25}},
    {{4, 3, 2, 1, 0}, {-0.25, f32(4.0 / 3.0), -3.0, 4.0, -f32(25.0 / 12.0)}},
}};

bool stencil_type_valid(std::int32_t t) {
    return t >= -2 && t <= 2;
}

// Type along one direction: window of offsets -4 .. +4 from index `at` (1-based) of a
// line of `length` points whose value at index l is line(l).
template <class Line>
std::int32_t direction_type(std::int32_t at, std::int32_t length, Line line) {
    // ok[o + 4] marks offset o valid when it lies in 1 .. length and its value exceeds
    // kGridMissing: at index 2 of 10 valid points, offset -2 falls on 0, types 0 and -1 fail, and
    // type 1 (-1 .. +3) wins.
    std::array<bool, 9> ok{};
    for (std::int32_t o = -4; o <= 4; ++o) {
        const std::int32_t l = at + o;
        ok[static_cast<std::size_t>(o + 4)] = l >= 1 && l <= length && line(l) > kGridMissing;
    }
    auto all = [&](std::int32_t lo, std::int32_t hi) {
        for (std::int32_t o = lo; o <= hi; ++o)
            if (!ok[static_cast<std::size_t>(o + 4)]) return false;
        return true;
    };
    if (all(-2, 2)) return 0;
    if (all(-3, 1)) return -1;
    if (all(-1, 3)) return 1;
    if (all(-4, 0)) return -2;
    if (all(0, 4)) return 2;
    return kNoStencil;
}

void fill_direction(DirectionStencil& d, std::int32_t type, std::int32_t base, std::int32_t stride,
                    double factor, bool scale, std::int32_t at) {
    // A type outside -2 .. 2, such as kNoStencil, leaves the slots as they were.
    if (!stencil_type_valid(type)) return;
    const TypeRow& row = kRows[static_cast<std::size_t>(type + 2)];
    for (std::size_t s = 0; s < 5; ++s) {
        // Type 0 at i 5 with base 100 and stride 1 gives variables 102 .. 98 and positions 7 .. 3.
        d.var[s] = base + row.offsets[s] * stride;
        d.weight[s] = scale ? row.weights[s] * factor : row.weights[s];
        d.pos[s] = at + row.offsets[s];
    }
}

}  // namespace

const std::array<std::int32_t, 5>& stencil_offsets(std::int32_t type) {
    if (!stencil_type_valid(type))
        throw InputError("stencil type " + std::to_string(type) + " has no offsets");
    return kRows[static_cast<std::size_t>(type + 2)].offsets;
}

const std::array<double, 5>& stencil_weights(std::int32_t type) {
    if (!stencil_type_valid(type))
        throw InputError("stencil type " + std::to_string(type) + " has no weights");
    return kRows[static_cast<std::size_t>(type + 2)].weights;
}

std::int32_t line_stencil_type(std::int32_t at, std::int32_t length) {
    // Every value is 0, above kGridMissing, so only the bounds 1 .. length decide.
    return direction_type(at, length, [](std::int32_t) { return 0.0f; });
}

StencilTypes bound5(std::int32_t i, std::int32_t j, std::int32_t k, const GridDims& dims,
                    std::span<const float> valid) {
    analysis_files::check_field_size(valid, dims, "bound5 validity field");
    auto at = [&](std::int32_t ii, std::int32_t jj, std::int32_t kk) {
        return valid[dims.index(ii, jj, kk)];
    };
    StencilTypes t;
    // A point off the grid keeps kNoStencil in all three directions.
    if (i < 1 || i > dims.IMAX || j < 1 || j > dims.JMAX || k < 1 || k > dims.KMAX) return t;
    t.tx = direction_type(i, dims.IMAX, [&](std::int32_t l) { return at(l, j, k); });
    t.ty = direction_type(j, dims.JMAX, [&](std::int32_t l) { return at(i, l, k); });
    t.tz = direction_type(k, dims.KMAX, [&](std::int32_t l) { return at(i, j, l); });
    return t;
}

void valueset(std::int32_t ubase, std::int32_t vbase, std::int32_t wbase, const GridDims& dims,
              const StencilTypes& types, double dx, double dy, double dz, std::int32_t i,
              std::int32_t j, std::int32_t k, PointStencils& s) {
    // The x and y weights are scaled by dz/dx and dz/dy; the z call passes scale false, so its
    // weights are the table's own.
    fill_direction(s.x, types.tx, ubase, 1, dz / dx, true, i);
    fill_direction(s.y, types.ty, vbase, dims.IMAX, dz / dy, true, j);
    fill_direction(s.z, types.tz, wbase, dims.IMAX * dims.JMAX, 1.0, false, k);
}

}  // namespace eyewall::variational
