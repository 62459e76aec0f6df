// The "DIAGONALSETTINGS" listing of ring_solver13 on a 30 x 24 x 37 grid at NUMWAVE 4: the
// continuity term of every point built and listed (1 + 55 NT = 496 lines per point), the
// bytes written to a scratch folder per second.
#include <benchmark/benchmark.h>

#include <ostream>
#include <vector>

#include "solvers/ring/diagonal_settings.hpp"
#include "solvers/ring/ring_terms.hpp"
#include "solvers/ring/unknowns.hpp"
#include "test_support/test_support.hpp"

namespace {

using namespace eyewall;
using namespace eyewall::ring_solver;

void BM_diagonal_settings(benchmark::State& state) {
    const test_support::ScratchDir dir;
    storm_files::StormGrid g;
    g.IRMAX = 30;
    g.ITMAX = 24;
    g.KMAX = 37;
    g.dr = 1.0;
    g.dtheta = 15.0;
    g.dz = 0.5;
    g.rmin = 5.0f;
    g.z0 = 0.5f;
    const std::int32_t NUMWAVE = 4;
    std::ostream quiet(nullptr);
    // The geometry uses NUMWAVE 4, and 1.0 is its third argument. The listing below needs one
    // tally per slot and one per unknown.
    const RingGeometry geo(g, NUMWAVE, 1.0f, quiet);
    const SlotLayout layout(g.IRMAX, g.KMAX, NUMWAVE, kRingSolver13);
    // Every ring is numbered, so index2 gives each slot an unknown and the by-unknown tally is
    // always updated.
    const Unknowns u = number_unknowns(layout, every_ring(layout));
    RingTerm t;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // A new listing is made each iteration, so its tallies start at zero. Its byte count is
        // read only after close writes the last block.
        DiagonalSettings listing(kDiagonalSettingsFile, static_cast<std::size_t>(layout.slots()),
                                 static_cast<std::size_t>(u.N), 1.0f);
        std::int32_t ix = 0;
        std::int32_t iz = 0;
        for (std::int32_t k = 1; k <= g.KMAX; ++k)
            for (std::int32_t i = 1; i <= g.IRMAX; ++i) {
                // This uses the same traversal and stencil carrying as add_continuity, with levels
                // outermost.
                ix = ring_stencil(i, g.IRMAX, ix);
                iz = ring_stencil(k, g.KMAX, iz);
                for (std::int32_t j = 1; j <= g.ITMAX; ++j) {
                    continuity_term(geo, layout, i, j, k, ix, iz, t);
                    // FACTOR 1.0 adds each coefficient's square to both the slot tally and the
                    // unknown tally.
                    listing.showsums(t.slots, t.coef, t.count(), u.index2, 1.0f, i, j, k);
                }
            }
        listing.close();
        bytes += listing.bytes_written();
    }
    // The throughput is the bytes of both iterations' listings.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_diagonal_settings)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace
