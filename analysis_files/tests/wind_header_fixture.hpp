// Wind-file headers for the tests of the header writers (the file library's and the
// storm-centred files'): a distinct value in every number of the header.
#pragma once

#include <cstdint>

#include "analysis_files/wind_header.hpp"

namespace eyewall::analysis_files::fixture {

// IMAX .. EXTRA3 become 101 .. 110 and STIME .. EXTRA7 0.5, 1.75, 3.0, ... in the header's
// order.
inline void number_every_field(WindHeader& h) {
    std::int32_t n = 1;
    for (std::int32_t* v : {&h.IMAX, &h.JMAX, &h.KMAX, &h.KOUNT, &h.NMOSM, &h.IUNFLD, &h.IATTEN,
                            &h.FLAG, &h.EXTRA2, &h.EXTRA3}) {
        *v = 100 + n++;
    }
    float x = 0.5f;
    for (float* v :
         {&h.STIME,  &h.ETIME_, &h.OLAT, &h.OLON,   &h.SX,     &h.SY,     &h.SZ,     &h.XZ,
          &h.YZ,     &h.ZZ,     &h.ROT,  &h.RA,     &h.CO1,    &h.CO2,    &h.AZMCOR, &h.ELCOR,
          &h.THRESH, &h.POWERT, &h.BIEL, &h.AZBIEL, &h.ETIME1, &h.STIME2, &h.EXTRA6, &h.EXTRA7}) {
        *v = x;
        x += 1.25f;
    }
}

}  // namespace eyewall::analysis_files::fixture
