/*
 * Turns an open ram reader into a track function that gives, for each time, the position
 * readramfile returns, or nothing.
 */
#include "first_pass/common/ram_track.hpp"

namespace eyewall::first_pass {

raster_display::TrackSource ram_track(radar_input::RamReaderState& ram) {
    // The reader is captured by reference, so every call reads through the caller's reader.
    return [&ram](float t) -> std::optional<raster_display::LatLon> {
        radar_input::RamValues values;
        const std::int32_t status = radar_input::readramfile(ram, t, values);
        if (status != radar_input::kRamGood && status != radar_input::kRamNeighbour)
            return std::nullopt;
        return raster_display::LatLon{values.latitude, values.longitude};
    };
}

}  // namespace eyewall::first_pass
