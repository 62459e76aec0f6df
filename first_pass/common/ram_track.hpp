// The aircraft's track from the ram flight-level file, as the track function that the
// raster display's x_draw_ram and x_tv_flight_track draw.  It lives with the first passes,
// which read the radar stack, so that the display itself needs nothing of it.
#pragma once

#include "radar_input/ram_file.hpp"
#include "raster_display/map_overlay.hpp"

namespace eyewall::first_pass {

// The position that readramfile gives for a time of day: the record's own, or that of the
// neighbour it names.  Any other outcome (a time outside the file, the end marker, a
// record that cannot be read) gives no position, and the track shows a gap there.  The
// reader must be open (openramfile) and outlive the track; its messages go where it
// writes them.
raster_display::TrackSource ram_track(radar_input::RamReaderState& ram);

}  // namespace eyewall::first_pass
