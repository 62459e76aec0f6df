// The hydrometeor fall-speed law that the first pass and the solvers share: rain and ice
// laws in reflectivity, blended between the all-ice and all-rain reflectivities and across
// the melting band, scaled by the air density at the height.
#pragma once

namespace eyewall::analysis_files {

// Fall speed (m/s, negative: downward) of hydrometeors of reflectivity dbz (dBZ) at
// height z (km).  htbb and dbb are the melting band's centre and depth (km); flag <= 0
// selects the rain law -2.6 Z^0.107, flag > 0 the second rain law; below dbz_ice the
// fall speed is all ice, above dbz_rain all rain.  A melting band of zero depth has no
// blend across it: rain below its height, the reflectivity blend from it up.
float vterm_new(float dbz, float z, float htbb, float dbb, int flag, float dbz_ice, float dbz_rain);

}  // namespace eyewall::analysis_files
