// Steps of the Gaussian summation that both first passes share: the threads it may use, the
// direction cosines of a beam on a turned grid, and the sums of one grid point with the velocity
// terms that an observation adds to them.
//
// An observation of weight w, beam direction cosines a, b, c and density-weighted radial
// velocity d, offset dx, dy, dz from the point, adds
//   weight += w, SUM1 += w a b, SUM2 += w b d, SUM3 += w b b, SUM4 += w a d,
//   SUM5 += w a a, SUM6 += w a c, SUM7 += w b c, SUM8 += w c c, SUM9 += w c d,
//   SUM10 += w a, SUM11 += w b, SUM12 += w c, SUM13 += w d,
//   vels += w dx, w dy, w dz
// in single precision, each product formed left to right.  What a, b and the offsets
// mean is the pass's (earth axes in the Cartesian pass, radial and tangential about the
// storm centre in the leg pass), and so is the reflectivity sum.
#pragma once

namespace eyewall::first_pass {

// Slots of one point's sums, as accumulated.
enum SumSlot : int {
    kSlotWeight = 0,  // SUMWTSAVE, the weight of the velocity observations
    kSlotSum1 = 1,    // SUM1 .. SUM13 at 1 .. 13
    kSlotVelsX = 14,
    kSlotVelsY = 15,
    kSlotVelsZ = 16,
    kSlotDbz = 17,         // SUMDBZ
    kSlotEchoWeight = 18,  // the weight of the reflectivity observations
    kSlotCount = 20        // with one spare, for alignment
};

// Threads for the summation: the processors this run may use (its affinity, as a
// container or taskset limits it), at most 8.
unsigned summation_threads();

// Direction cosines of a beam on the grid axes.
struct GridCosines {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
};

// A beam of compass bearing (degrees clockwise from north) and elevation (degrees) on a
// grid turned by rot degrees: with h = (bearing - rot) 0.017453292 and e = elevation
// 0.017453292, a = sin h cos e, b = cos h cos e, c = sin e.
GridCosines grid_cosines(float bearing, float elevation, float rot);

// Adds the velocity terms of one observation to the sums s (kSlotCount values).
inline void add_velocity_terms(float* s, float w, const GridCosines& beam, float d, float dx,
                               float dy, float dz) {
    const float a = beam.a;
    const float b = beam.b;
    const float c = beam.c;
    const float wa = w * a;
    const float wb = w * b;
    const float wc = w * c;
    const float wd = w * d;
    s[kSlotWeight] += w;
    s[1] += wa * b;
    s[2] += wb * d;
    s[3] += wb * b;
    s[4] += wa * d;
    s[5] += wa * a;
    s[6] += wa * c;
    s[7] += wb * c;
    s[8] += wc * c;
    s[9] += wc * d;
    s[10] += wa;
    s[11] += wb;
    s[12] += wc;
    s[13] += wd;
    s[kSlotVelsX] += w * dx;
    s[kSlotVelsY] += w * dy;
    s[kSlotVelsZ] += w * dz;
}

}  // namespace eyewall::first_pass
