#include "stormfix/legs_map.hpp"

namespace eyewall::stormfix {

void fltlvl_map_sub(const LegsMapRequest&, const LegsMapSettings&, Io&) {}

}  // namespace eyewall::stormfix
