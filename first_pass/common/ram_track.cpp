#include "raster_display/ram_track.hpp"

namespace eyewall::raster_display {

TrackSource ram_track(radar_input::RamReaderState& ram) {
    return [&ram](float t) -> std::optional<LatLon> {
        radar_input::RamValues values;
        const std::int32_t status = radar_input::readramfile(ram, t, values);
        if (status != radar_input::kRamGood && status != radar_input::kRamNeighbour)
            return std::nullopt;
        return LatLon{values.latitude, values.longitude};
    };
}

}  // namespace eyewall::raster_display
