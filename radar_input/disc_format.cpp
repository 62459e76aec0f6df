/*
 * Decodes the 16-bit words of disc records. It classifies each record, copies the tape header and
 * its per-antenna blocks, derives gate ranges and the Nyquist velocity from block words, walks the
 * rays of a data record, and scales header words and gate bytes to physical units. Word positions
 * are numbered from 1, so every lookup subtracts 1. decode_disc_tape_header and
 * decode_disc_data_header throw InputError on records that are too short or of the wrong kind.
 * locate_disc_ray does not throw and reports problems in its slot's check instead.
 */
#include "radar_input/disc_format.hpp"

#include <algorithm>
#include <cstdlib>

#include "foundation/errors.hpp"
#include "radar_input/angles.hpp"
#include "radar_input/disc_records.hpp"

namespace eyewall::radar_input {

DiscRecordKind disc_record_kind(std::span<const std::int16_t> words) {
    // Fewer than two words means there is no id and no length to test.
    if (words.size() < 2) return DiscRecordKind::other;
    const std::int16_t id = disc_word_at(words, disc_word::kId);
    const std::int16_t length = disc_word_at(words, disc_word::kLength);
    // Id 0 with any other length, or with fewer than 1024 words present, falls through to other
    // and never to data.
    if (id == kDiscTapeHeaderId && length == kDiscTapeHeaderBytes &&
        words.size() >= static_cast<std::size_t>(kDiscTapeHeaderWords)) {
        return DiscRecordKind::tape_header;
    }
    // The length of a data record is not checked here.
    if (id == kDiscDataRecordId) return DiscRecordKind::data;
    return DiscRecordKind::other;
}

// ---- Tape header ---------------------------------------------------------------------

std::int32_t DiscAntennaBlock::dual_prf_index() const {
    // The word is cast to unsigned before the shift so the sign bit cannot spread into bits 8-9.
    // For example, 0x0200 gives 2.
    return (static_cast<std::uint16_t>(word(block_word::kDualPrf)) >> 8) & 3;
}

float DiscAntennaBlock::word3_scaled() const {
    return static_cast<float>(word(block_word::kWord3)) / 4096.0f;
}
float DiscAntennaBlock::word4_scaled() const {
    return static_cast<float>(word(block_word::kWord4)) / 16.0f;
}
float DiscAntennaBlock::word6_scaled() const {
    return static_cast<float>(word(block_word::kWord6)) / 256.0f;
}
float DiscAntennaBlock::word7_scaled() const {
    return static_cast<float>(word(block_word::kWord7)) / 16.0f;
}
float DiscAntennaBlock::word8_scaled() const {
    return static_cast<float>(word(block_word::kWord8)) / 16.0f;
}
float DiscAntennaBlock::word92_scaled() const {
    // The word is widened to 32 bits before abs, so -32768 gives 3276.8.
    return static_cast<float>(std::abs(static_cast<std::int32_t>(word(block_word::kWord92)))) *
           0.1f;
}

float DiscAntennaBlock::wavelength_m() const {
    return static_cast<float>(word(block_word::kWavelength)) / 10000.0f;
}

float DiscAntennaBlock::range_delay_km(float correction) const {
    // With correction 0, word 41 = 2 and word 46 = 5000, the delay is 2.5 km.
    return correction + static_cast<float>(word(block_word::kRangeDelayKm)) +
           static_cast<float>(word(block_word::kRangeDelayFraction)) / 10000.0f;
}

float DiscAntennaBlock::fixed_gate_spacing_km() const {
    const std::int32_t metres = static_cast<std::int32_t>(word(block_word::kGateSpacing)) *
                                static_cast<std::int32_t>(word(block_word::kSpacingMultiplier));
    return static_cast<float>(metres) / 1000.0f;
}

float DiscAntennaBlock::nyquist_velocity() const {
    // With wavelength word 320 (0.032 m), PRF 2000 Hz and index 0, the result is 0.032 x 2000 x 1
    // / 4 = 16 m/s. Index 2 triples this to 48 m/s.
    return wavelength_m() * prf_hz() * static_cast<float>(dual_prf_factor(dual_prf_index())) / 4.0f;
}

std::int32_t dual_prf_factor(std::int32_t index) {
    // Indexes outside 0..3 fall back to factor 1. dual_prf_index masks to 0..3, so they cannot
    // come from nyquist_velocity.
    return index >= 0 && index <= 3 ? index + 1 : 1;
}

std::int32_t DiscTapeHeader::code38() const {
    switch (word(tape_word::kCode38)) {
        case 8:
            return 1;
        case 9:
            return 2;
        default:
            return 0;
    }
}

namespace {

// Characters two per word in file byte order: the low byte first.
std::string word_text(std::span<const std::int16_t> words) {
    std::string s;
    s.reserve(words.size() * 2);
    for (const std::int16_t w : words) {
        // The low byte comes first, so the word 0x4241 yields "AB".
        s.push_back(static_cast<char>(low_byte(w)));
        s.push_back(static_cast<char>(high_byte(w)));
    }
    return s;
}

}  // namespace

std::string DiscTapeHeader::flight_id() const {
    // Positions are 1-based, so the flight id (words 40-43) is the subspan starting at index 39
    // with 4 words.
    return word_text(std::span(words).subspan(tape_word::kFlightId - 1, tape_word::kFlightIdWords));
}

std::string DiscTapeHeader::text() const {
    return word_text(std::span(words).subspan(tape_word::kText - 1, tape_word::kTextWords));
}

DiscAntennaBlock DiscTapeHeader::block(DiscAntenna antenna) const {
    // The LF block starts at index 100 and the TA block at index 400, each running 300 words.
    const int first = antenna == DiscAntenna::lf ? tape_word::kLfBlock : tape_word::kTaBlock;
    DiscAntennaBlock b;
    std::copy_n(words.begin() + (first - 1), kDiscBlockWords, b.words.begin());
    return b;
}

DiscTapeHeader decode_disc_tape_header(std::span<const std::int16_t> words) {
    // The kind check guarantees at least 1024 words, which copy_n below reads without a bound of
    // its own.
    if (disc_record_kind(words) != DiscRecordKind::tape_header) {
        throw InputError("not a disc tape header (id 0, 2048 bytes)");
    }
    DiscTapeHeader h;
    std::copy_n(words.begin(), kDiscTapeHeaderWords, h.words.begin());
    return h;
}

// ---- Gate geometry -------------------------------------------------------------------

namespace {

void fill_fixed(DiscGateGeometry& g, float spacing) {
    g.GTLN1 = spacing;
    // A negative gate count gives no ranges and a count above 512 is cut to 512, but rmax uses
    // nbins as stored.
    const auto n = static_cast<std::size_t>(std::clamp(g.nbins, 0, kDiscMaxGates));
    g.ranges.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Gate i + 1 lies at RDEL + (i + 1) x spacing. With RDEL 2.5 km and spacing 0.15 km, the
        // first gate is at 2.65 km.
        g.ranges[i] = g.RDEL + static_cast<float>(i + 1) * spacing;
    }
    g.rmax = g.RDEL + static_cast<float>(g.nbins) * spacing;
}

}  // namespace

DiscGateGeometry lf_gate_geometry(const DiscAntennaBlock& block, float rdel_correction) {
    DiscGateGeometry g;
    g.RDEL = block.range_delay_km(rdel_correction);
    g.nbins = block.gate_count();
    fill_fixed(g, block.fixed_gate_spacing_km());
    return g;
}

DiscGateGeometry ta_gate_geometry(const DiscAntennaBlock& block, float rdel_correction) {
    DiscGateGeometry g;
    g.RDEL = block.range_delay_km(rdel_correction);
    g.nbins = block.gate_count();
    if (!block.variable_spacing()) {
        fill_fixed(g, block.fixed_gate_spacing_km());
        return g;
    }
    g.variable = true;
    // The variable layout uses word 43 alone, without the multiplier of word 45.
    g.GTLN1 = static_cast<float>(block.word(block_word::kGateSpacing)) / 1000.0f;
    g.GTLN2 = kDiscVariableGTLN2;
    g.GTLN3 = kDiscVariableGTLN3;
    // The variable layout always fills all 512 ranges, whatever nbins says.
    g.ranges.resize(kDiscMaxGates);
    for (int i = 1; i <= kDiscVariableFirstGates; ++i) {
        g.ranges[static_cast<std::size_t>(i - 1)] = g.RDEL + g.GTLN1 * static_cast<float>(i);
    }
    // Each segment continues from the last range of the one before. With RDEL 0 and word 43 = 75,
    // gate 256 lies at 19.2 km, gate 384 at 38.4 km and gate 512 at 76.8 km.
    const float end1 = g.ranges[kDiscVariableFirstGates - 1];
    for (int i = 1; i <= kDiscVariableSegmentGates; ++i) {
        g.ranges[static_cast<std::size_t>(kDiscVariableFirstGates + i - 1)] =
            end1 + g.GTLN2 * static_cast<float>(i);
    }
    const float end2 = g.ranges[kDiscVariableFirstGates + kDiscVariableSegmentGates - 1];
    for (int i = 1; i <= kDiscVariableSegmentGates; ++i) {
        g.ranges[static_cast<std::size_t>(kDiscVariableFirstGates + kDiscVariableSegmentGates + i -
                                          1)] = end2 + g.GTLN3 * static_cast<float>(i);
    }
    // rmax is computed in closed form rather than read from ranges[511]; the two agree up to float
    // rounding.
    g.rmax = g.RDEL + static_cast<float>(kDiscVariableFirstGates) * g.GTLN1 +
             static_cast<float>(kDiscVariableSegmentGates) * g.GTLN2 +
             static_cast<float>(kDiscVariableSegmentGates) * g.GTLN3;
    return g;
}

// ---- Data records and rays -----------------------------------------------------------

DiscDataHeader decode_disc_data_header(std::span<const std::int16_t> words) {
    // Words 1-5 must be present, since the rays begin at word 6.
    if (words.size() < static_cast<std::size_t>(kDiscDataHeaderWords)) {
        throw InputError("disc data record of " + std::to_string(words.size()) +
                         " words has no complete header");
    }
    DiscDataHeader h;
    h.length = disc_word_at(words, disc_word::kLength);
    h.sweep = disc_word_at(words, data_word::kSweep);
    h.record_number = disc_word_at(words, data_word::kRecordNumber);
    // The high byte of word 5 is the antenna, and the low byte is kept separately.
    h.antenna = high_byte(disc_word_at(words, data_word::kAntenna));
    h.word5_low = low_byte(disc_word_at(words, data_word::kAntenna));
    return h;
}

// consumed is the 0-based index of the ray's first word. A record of 100 words with consumed 5 and
// a length word of 60 gives isize 30 and words 5..34.
DiscRaySlot locate_disc_ray(std::span<const std::int16_t> record, std::size_t consumed) {
    DiscRaySlot slot;
    if (consumed >= record.size()) return slot;  // no length word: bad size
    slot.nbytes = record[consumed];
    slot.isize = slot.nbytes / 2;
    // The default check, bad_size, stays for a length of no words or one longer than the whole
    // record.
    if (slot.isize <= 0 || static_cast<std::size_t>(slot.isize) > record.size()) return slot;
    // The ray would fit the record, but not from this starting point.
    if (consumed + static_cast<std::size_t>(slot.isize) > record.size()) {
        slot.check = DiscRayCheck::beyond_record;
        return slot;
    }
    // A ray needs its 22 header words plus the end word, 23 in all.
    if (slot.isize < ray_word::kCoded) {
        slot.check = DiscRayCheck::too_short;
        return slot;
    }
    const auto ray = record.subspan(consumed, static_cast<std::size_t>(slot.isize));
    if (ray.back() != kDiscEndOfRay) {
        slot.check = DiscRayCheck::no_end_word;
        return slot;
    }
    slot.check = DiscRayCheck::good;
    slot.words = ray;
    return slot;
}

DiscRayHeader decode_disc_ray_header(std::span<const std::int16_t> ray) {
    if (ray.size() < static_cast<std::size_t>(ray_word::kHeaderWords)) {
        throw InputError("disc ray of " + std::to_string(ray.size()) +
                         " words has no complete header");
    }
    // at takes 1-based positions, as in the format tables.
    auto at = [&](int n) { return disc_word_at(ray, n); };
    DiscRayHeader h;
    h.nbytes = at(ray_word::kLength);
    h.flag = at(ray_word::kFlag);
    // The flag is made unsigned so bit 15 and the shifts see no sign extension. A flag of 0xC000
    // sets has_dbz and has_vel only.
    const auto flag = static_cast<std::uint16_t>(h.flag);
    h.has_dbz = (flag & kFlagReflectivity) != 0;
    h.has_vel = (flag & kFlagVelocity) != 0;
    h.has_width = (flag & kFlagWidth) != 0;
    h.antenna_code = (flag >> kDiscFlagAntennaShift) & 3;
    h.time_series = (flag & kDiscFlagTimeSeries) != 0;
    // Only 10 bits are stored, so the year is 0..1023.
    h.year = static_cast<std::int32_t>(flag & kDiscFlagYearMask);
    h.month = high_byte(at(ray_word::kMonthDay));
    h.day = low_byte(at(ray_word::kMonthDay));
    h.word4_high = high_byte(at(ray_word::kHour));
    h.hour = low_byte(at(ray_word::kHour));
    h.minute = at(ray_word::kMinute);
    // A value of 4512 gives second 45 and hundredths 12.
    const std::int32_t centiseconds = at(ray_word::kCentiseconds);
    h.second = centiseconds / 100;
    h.hundredths = centiseconds - 100 * h.second;
    h.latitude = disc_angle_deg(at(ray_word::kLatitude));
    h.longitude = disc_angle_deg(at(ray_word::kLongitude));
    h.altitude = static_cast<float>(at(ray_word::kAltitude));
    h.ground_east = disc_tenths(at(ray_word::kGroundEast));
    h.ground_north = disc_tenths(at(ray_word::kGroundNorth));
    h.ground_vertical = disc_tenths(at(ray_word::kGroundVertical));
    h.wind_east = disc_tenths(at(ray_word::kWindEast));
    h.wind_north = disc_tenths(at(ray_word::kWindNorth));
    h.wind_vertical = disc_tenths(at(ray_word::kWindVertical));
    h.ircu = at(ray_word::kIrcu);
    h.angle1 = disc_angle_deg(at(ray_word::kAngle1));
    h.angle2 = disc_angle_deg(at(ray_word::kAngle2));
    h.pitch = disc_angle_deg(at(ray_word::kPitch));
    h.roll = disc_angle_deg(at(ray_word::kRoll));
    h.drift = disc_angle_deg(at(ray_word::kDrift));
    h.heading = disc_angle_deg(at(ray_word::kHeading));
    return h;
}

// ---- Scalings ------------------------------------------------------------------------

float disc_angle_deg(std::int16_t word) {
    return bam16_to_deg(word);
}

float disc_tenths(std::int16_t word) {
    return 0.1f * static_cast<float>(word);
}

float disc_dbz(std::int32_t byte) {
    // Byte 64 gives 0 dBZ and byte 255 gives 95.5 dBZ; 0 is the no-data marker.
    return byte == 0 ? kDiscNoDbz : static_cast<float>(byte - 64) * 0.5f;
}

float disc_velocity(std::int32_t byte, float nyquist) {
    // With a Nyquist velocity of 16 m/s, byte 128 gives 0, byte 255 gives 15.875 and byte 1 gives
    // -15.875 m/s.
    return byte == 0 ? kDiscNoVelocity : nyquist / 128.0f * static_cast<float>(byte - 128);
}

float disc_width(std::int32_t byte, float nyquist) {
    // 0.00390625 is 1/256, so byte 128 gives half the Nyquist velocity.
    return byte == 0 ? 0.0f : nyquist * static_cast<float>(byte) * 0.00390625f;
}

}  // namespace eyewall::radar_input
