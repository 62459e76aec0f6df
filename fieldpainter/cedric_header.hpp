// The volume header of a CEDRIC file as the panel's volume description `id`, and its
// printed summary.
//
// The header's 510 items become the 510 words of `id` (item n, word n):
//   text items (1-20, 43-58, 62, 66, 71-94, 101-104, 151, the field names, the landmark
//     names): two characters in the upper half of the word (bits 24-31 the first); in a
//     file with a non-zero byte-order word the item's two bytes are exchanged first;
//   numbers (21-42, 60-61, 63-65, 67-69, 95-100, 106-150, 152-175, the field scales,
//     302-305, the landmark positions, 400-425): 16-bit two's complement;
//   item 301 (points per field) unsigned, 0 read as 65536; words 451-453 set to 0.
// The items the header does not define (59, 70, 105, 396-399, 426-450, 454-510) are 0.
// Words used by the plotter: 16-17 coordinate system ("AI","R " airborne, "CO","PL"
// coplane, "CR","T " Cartesian), 33-38 origin, 40-42 x-axis angle and origin, 67-69 bad
// value and scales SF, CF, 116-127 dates and times, 160-164 / 165-169 x and y axes
// (minimum and maximum x SF km, points, spacing in metres, order code), 170-174 z axis
// (minimum and maximum in metres, levels, spacing in metres, order code), 175 the number
// of fields, 176-300 the fields (four name words, the scale factor).
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "fieldpainter/cedric_stream.hpp"
#include "fieldpainter/plot_state.hpp"

namespace eyewall::fieldpainter {

// The 510 unpacked items (0 .. 65535) converted into the description.
void convert_volume_header(std::span<const std::int32_t> items, bool swapped, VolumeId& id);

// crthin: reads the next volume header of unit (the file "fort." and the unit's two digits,
// opened on first use) and converts it into id.  work receives the 510 unpacked items.
void crthin(CedricFiles& files, int unit, VolumeId& id, std::int32_t& status,
            std::span<std::int32_t> work, std::int32_t& reposition);

// imhsum: the header summary.
void imhsum(std::ostream& out, const VolumeId& id);

// The four name words of field entry j (from 1) of the description, as 8 characters.
std::string field_name_of(const VolumeId& id, int j);

}  // namespace eyewall::fieldpainter
