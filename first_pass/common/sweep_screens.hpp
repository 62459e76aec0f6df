// Edits both sweep readers make on a closed sweep: the vertical-wind screen, and the
// neighbour test of their continuity and speckle filters.  Sweeps are gate by ray (gate
// fastest), counted from 1; `gates` and `rays` are the counts in use.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "first_pass/common/sweep.hpp"

namespace eyewall::first_pass {

// A ray whose flight-level vertical wind exceeds 100 m/s in size loses velocity gates
// 1..gates (-999.9); when the largest of the others exceeds 30 m/s or the size of their
// mean exceeds 15 m/s (999.9 when there is none), every velocity of the sweep becomes
// -888.8.  vws holds one value per ray.
void vertical_wind_screen(Sweep& vrswp, std::span<const float> vws, int gates, int rays);

// Marks (1) every gate for which `valid(i, j)` holds but that lacks two valid neighbours in
// a row along the ray (i-1 and i+1, i-2 and i-1, or i+1 and i+2, within 1..gates) or across
// the rays (the same with j, within 1..rays); every other gate gets 0.  marks holds the
// gates of ray j from (j - 1) * dim and must hold rays * dim entries.
template <class Valid>
void mark_discontinuous(int gates, int rays, int dim, std::vector<std::uint8_t>& marks,
                        Valid valid) {
    auto in_row = [](bool m2, bool m1, bool p1, bool p2) {
        return (m1 && p1) || (m2 && m1) || (p1 && p2);
    };
    auto ok = [&](int i, int j) {
        return i >= 1 && i <= gates && j >= 1 && j <= rays && valid(i, j);
    };
    for (int j = 1; j <= rays; ++j) {
        std::uint8_t* mark = marks.data() + static_cast<std::size_t>(j - 1) * dim;
        for (int i = 1; i <= gates; ++i) {
            mark[i - 1] = 0;
            if (!valid(i, j)) continue;
            const bool along = in_row(ok(i - 2, j), ok(i - 1, j), ok(i + 1, j), ok(i + 2, j));
            if (!along || !in_row(ok(i, j - 2), ok(i, j - 1), ok(i, j + 1), ok(i, j + 2))) {
                mark[i - 1] = 1;
            }
        }
    }
}

}  // namespace eyewall::first_pass
