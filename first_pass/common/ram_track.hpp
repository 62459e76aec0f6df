// The aircraft's track from the ram flight-level file, as the track function that
// x_draw_ram and x_tv_flight_track draw.
#pragma once

#include "radar_input/ram_file.hpp"
#include "raster_display/map_overlay.hpp"

namespace eyewall::raster_display {

// The position that readramfile gives for a time of day: the record's own, or that of the
// neighbour it names.  Any other outcome (a time outside the file, the end marker, a
// record that cannot be read) gives no position, and the track shows a gap there.  The
// reader must be open (openramfile) and outlive the track; its messages go where it
// writes them.
TrackSource ram_track(radar_input::RamReaderState& ram);

}  // namespace eyewall::raster_display
