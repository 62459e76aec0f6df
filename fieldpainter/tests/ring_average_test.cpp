// Radius-height averaging (get_rmin, rz_average) and the gap filling of vertical-incidence
// sections (fill_plane, fill_dbz) on grids worked by hand.
#include "fieldpainter/ring_average.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace eyewall::fieldpainter {
namespace {

TEST(GetRmin, OriginAtTheGridsCentre) {
    // x from -10 to 10, y from -10 to 10: the corners are sqrt(200) away.
    const RadialExtent e = get_rmin(20, 20, 10, 10, 1, 1);
    EXPECT_EQ(e.rmin, 0.0f);
    EXPECT_FLOAT_EQ(e.rmax, std::sqrt(200.0f));
}

TEST(GetRmin, OriginLeftOfTheGridLevelWithItsMiddleRow) {
    // x from 5 to 25, y from -10 to 10: the left edge is 5 km away, its corners sqrt(125).
    const RadialExtent e = get_rmin(20, 20, -5, 10, 1, 1);
    EXPECT_FLOAT_EQ(e.rmin, std::sqrt(125.0f));
    EXPECT_FLOAT_EQ(e.rmax, std::sqrt(725.0f));
}

TEST(GetRmin, OriginOnTheGridsEdgeCountsAsInside) {
    const RadialExtent e = get_rmin(10, 10, 0, 5, 2, 1);  // x from 0 to 20
    EXPECT_EQ(e.rmin, 0.0f);
}

// A one-level grid of a row of columns along x (y = 0 after the placing j*sy - yz).
struct RowGrid {
    PointArray a;
    RingGrid g;
    RingSpec spec;

    explicit RowGrid(int imax, int nslot = 5) : a(nslot, imax, 1, 1, -900.0f) {
        g.imax = imax;
        g.jmax = 1;
        g.kmax = 1;
        g.sx = 1;
        g.sy = 1;
        g.xz = 0;  // column i at x = i
        g.yz = 1;  // row 1 at y = 0
        spec.rmin = 0;
        spec.dr = 10;
    }
    RingArray average() const { return rz_average(a, g, spec); }
};

TEST(RzAverage, ReflectivityIsAveragedInLinearUnits) {
    RowGrid r(2);  // columns at 1 and 2 km: ring 0
    r.a(4, 1, 1, 1) = 10;
    r.a(4, 2, 1, 1) = 20;
    r.a(1, 1, 1, 1) = 10;
    r.a(1, 2, 1, 1) = 20;
    const RingArray rz = r.average();
    EXPECT_NEAR(rz.mean(4, 0, 1), 10 * std::log10(55.0), 1e-5);  // 17.4 dBZ, not 15
    EXPECT_FLOAT_EQ(rz.mean(1, 0, 1), 15.0f);                    // the other slots plainly
    EXPECT_EQ(rz(2, 4, 0, 1), 2.0f);
}

TEST(RzAverage, TheMissingValueIsLeftOutAndAnythingAboveItCounts) {
    RowGrid r(2);
    r.a(1, 1, 1, 1) = -900.0f;
    r.a(1, 2, 1, 1) = 4.0f;
    r.a(2, 1, 1, 1) = -899.9f;
    r.a(2, 2, 1, 1) = 0.0f;
    r.spec.arcfrac = 0.5f;
    const RingArray rz = r.average();
    EXPECT_EQ(rz(2, 1, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(rz.mean(1, 0, 1), 4.0f);
    EXPECT_EQ(rz(2, 2, 0, 1), 2.0f);
    EXPECT_FLOAT_EQ(rz.mean(2, 0, 1), -449.95f);
}

TEST(RzAverage, ASlotWithItsOwnMissingValueCountsEverythingAboveIt) {
    // Slot 6 (a divergence) takes -99999 as missing: its -1000 counts, the -900 of the other
    // slots does not; a ring without enough values holds each slot's own missing value.
    RowGrid r(2, 6);
    r.spec.slot_bad = {-900, -900, -900, -900, -900, -99999};
    r.a(6, 1, 1, 1) = -1000.0f;
    r.a(6, 2, 1, 1) = -99999.0f;
    r.a(1, 1, 1, 1) = -1000.0f;
    r.spec.arcfrac = 0.5f;
    RingArray rz = r.average();
    EXPECT_EQ(rz(2, 6, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(rz.mean(6, 0, 1), -1000.0f);
    EXPECT_EQ(rz(2, 1, 0, 1), 0.0f);
    EXPECT_EQ(rz.mean(1, 0, 1), -900.0f);
    r.spec.arcfrac = 0.6f;
    rz = r.average();
    EXPECT_EQ(rz.mean(6, 0, 1), -99999.0f);
    EXPECT_EQ(rz.mean(6, 1, 1), -99999.0f) << "a ring without a value";
}

TEST(RzAverage, ExactlyTheArcFractionKeepsTheMean) {
    RowGrid r(4);  // four columns in ring 0, two of them with values
    r.a(1, 1, 1, 1) = 2;
    r.a(1, 3, 1, 1) = 4;
    r.spec.arcfrac = 0.5f;
    EXPECT_FLOAT_EQ(r.average().mean(1, 0, 1), 3.0f);
    r.spec.arcfrac = 0.51f;
    EXPECT_EQ(r.average().mean(1, 0, 1), -900.0f);
}

TEST(RzAverage, ColumnsUpToOneWidthBelowRminFallInRingZero) {
    RowGrid r(30);
    r.spec.rmin = 10;
    r.spec.dr = 5;
    r.spec.arcfrac = 0.1f;  // one column of ring 0's nine is enough
    r.a(1, 7, 1, 1) = 1;    // 3 km below rmin (0.6 dr): ring 0
    r.a(1, 4, 1, 1) = 50;   // 6 km below rmin: no ring
    r.a(1, 16, 1, 1) = 2;   // 6 km above rmin: ring 1
    const RingArray rz = r.average();
    EXPECT_FLOAT_EQ(rz.mean(1, 0, 1), 1.0f) << "ring 0 holds columns 6 .. 14 and no other";
    EXPECT_FLOAT_EQ(rz.mean(1, 1, 1), 2.0f);
    EXPECT_EQ(rz(2, 1, 0, 1), 1.0f);
}

TEST(RzAverage, TheShiftMovesTheRingsAndTheLastRingStaysMissing) {
    RowGrid r(20);
    r.spec.nrmax = 2;
    r.g.shift = true;
    r.g.xshift = -10;  // column 10 at the centre
    for (int i = 1; i <= 20; ++i) r.a(1, i, 1, 1) = static_cast<float>(i);
    const RingArray rz = r.average();
    // Ring 0: columns 1 .. 19 (distances 9 .. 0 .. 9), ring 1: column 20 (10 km).
    EXPECT_FLOAT_EQ(rz.mean(1, 0, 1), 10.0f);
    EXPECT_FLOAT_EQ(rz.mean(1, 1, 1), 20.0f);
    EXPECT_EQ(rz.mean(1, 2, 1), -900.0f);
    EXPECT_EQ(rz(1, 1, 0, 0), 0.0f) << "level 0 is never filled";
}

// A vertical-incidence column of rows 1..10 at 0.5 km (row j at j * 0.5 km), the aircraft at
// 2.5 km: row 5.
struct Column {
    IncidencePlane vel{1, 10, -9000.0f};
    IncidencePlane fall{1, 10, 0.0f};
    AircraftColumns ac{{2.0f}, {2500.0f}};
    float sy = 0.5f;
};

TEST(FillPlane, ValidGatesOnlyAboveTheAircraft) {
    Column c;
    c.vel(1, 8) = 5.0f;
    c.fall(1, 8) = 1.0f;  // 4 m/s once the fall speed is taken off
    c.vel(1, 9) = 6.0f;
    fill_plane(c.vel, c.fall, c.ac, c.sy);
    EXPECT_FLOAT_EQ(c.vel(1, 8), 4.0f);
    EXPECT_FLOAT_EQ(c.vel(1, 7), 4.0f + (2.0f - 4.0f) / 3);
    EXPECT_FLOAT_EQ(c.vel(1, 6), 4.0f + 2 * (2.0f - 4.0f) / 3);
    EXPECT_FLOAT_EQ(c.vel(1, 5), 2.0f) << "the aircraft row";
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(c.vel(1, j), -9990.0f) << "row " << j;
    EXPECT_EQ(c.fall(1, 8), 0.0f);
}

TEST(FillPlane, AMissingGateNextAboveTheAircraftStopsTheSearch) {
    Column c;
    c.vel(1, 6) = -9990.0f;
    c.vel(1, 9) = 6.0f;
    c.vel(1, 2) = 1.0f;
    fill_plane(c.vel, c.fall, c.ac, c.sy);
    EXPECT_EQ(c.vel(1, 7), -9990.0f) << "nothing filled above";
    EXPECT_EQ(c.vel(1, 8), -9990.0f);
    EXPECT_FLOAT_EQ(c.vel(1, 4), 2.0f + (1.0f - 2.0f) / 3) << "below: the line to row 2";
    EXPECT_FLOAT_EQ(c.vel(1, 3), 2.0f + 2 * (1.0f - 2.0f) / 3);
    EXPECT_FLOAT_EQ(c.vel(1, 5), 2.0f);
}

TEST(FillPlane, NoValidGateGivesTheAircraftRowMissingAndAColumnOffTheGridIsLeft) {
    Column c;
    fill_plane(c.vel, c.fall, c.ac, c.sy);
    EXPECT_EQ(c.vel(1, 5), -9990.0f);

    Column high;
    high.ac.hac = {6000.0f};  // row 12 of 10: left as it is, gaps still marked
    high.vel(1, 3) = 7.0f;
    high.fall(1, 3) = 1.0f;
    fill_plane(high.vel, high.fall, high.ac, high.sy);
    EXPECT_FLOAT_EQ(high.vel(1, 3), 7.0f);
    EXPECT_FLOAT_EQ(high.fall(1, 3), 1.0f);
    EXPECT_EQ(high.vel(1, 4), -9990.0f);
}

TEST(FillDbz, TheGapIsBridgedInLinearUnits) {
    IncidencePlane dbz(1, 10, -999.0f);
    dbz(1, 8) = 30.0f;
    dbz(1, 2) = 10.0f;
    fill_dbz(dbz, {2500.0f}, 0.5f, -999.0f);
    const float lu = 1000.0f, ld = 10.0f;
    for (int m = 1; m <= 5; ++m)
        EXPECT_NEAR(dbz(1, 2 + m), 10 * std::log10(ld + static_cast<float>(m) * (lu - ld) / 6),
                    1e-4)
            << "row " << 2 + m;
    EXPECT_EQ(dbz(1, 9), -999.0f);
}

TEST(FillDbz, NoValidGateBelowTheAircraftFillsNothing) {
    IncidencePlane dbz(2, 10, -999.0f);
    dbz(1, 8) = 30.0f;
    dbz(1, 1) = -850.0f;  // above bad, so the search stops there, then marked missing
    dbz(2, 8) = 30.0f;
    fill_dbz(dbz, {2500.0f, -999.0f}, 0.5f, -999.0f);
    EXPECT_EQ(dbz(1, 1), -999.0f);
    for (int j = 2; j <= 7; ++j) {
        EXPECT_NE(dbz(1, j), -999.0f) << "filled down to the -850 gate, row " << j;
        EXPECT_EQ(dbz(2, j), -999.0f) << "no altitude: nothing filled, row " << j;
    }
    IncidencePlane none(1, 10, -999.0f);
    none(1, 8) = 30.0f;
    fill_dbz(none, {2500.0f}, 0.5f, -999.0f);
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(none(1, j), -999.0f) << "row " << j;
}

TEST(AircraftRow, RoundsHalvesAwayAndStaysWithinTheGrid) {
    EXPECT_EQ(aircraft_row(1250.0f, 0.5f, 10), 3);  // 2.5 -> 3
    EXPECT_EQ(aircraft_row(200.0f, 0.5f, 10), 0);   // 0.4 -> row 0
    EXPECT_EQ(aircraft_row(5250.0f, 0.5f, 10), 0);  // 10.5 -> 11
    EXPECT_EQ(aircraft_row(-999.0f, 0.5f, 10), 0);
}

}  // namespace
}  // namespace eyewall::fieldpainter
