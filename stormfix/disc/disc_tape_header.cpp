// Tape headers: the recording's identity, the two antennas' gate geometry and Nyquist
// velocities, and the reset of the reader's sweep bookkeeping.
#include <algorithm>
#include <ostream>

#include "foundation/fortran_format.hpp"
#include "radar_input/disc_format.hpp"
#include "stormfix/disc/disc_reader.hpp"

namespace eyewall::stormfix::disc {

namespace rin = radar_input;
using fortran::format_print;

namespace {

// Nyquist-velocity factor by dual-PRF index (0 single PRF, 1 and 2 the ratios 3:2 and 4:3).
constexpr std::array<std::int32_t, 3> kIprf = {1, 2, 3};

// The header's antennas with their index in the paired words (0 LF, 1 TA).
struct AntennaBlock {
    // The antenna number as the reader counts it; tape_header_words subtracts 1 from it to get the
    // paired-array index.
    std::int32_t antenna;
    rin::DiscAntennaBlock block;
};

// LF always comes first and TA second, so loops over the two blocks report and store LF's values
// before TA's.
std::array<AntennaBlock, 2> blocks(const rin::DiscTapeHeader& h) {
    return {AntennaBlock{kLfAntenna, h.block(rin::DiscAntenna::lf)},
            AntennaBlock{kTaAntenna, h.block(rin::DiscAntenna::ta)}};
}

// Only as many entries as the geometry holds are written; any entries of the array past them keep
// their earlier values.
void copy_ranges(const rin::DiscGateGeometry& g, GateArray& ranges) {
    std::copy(g.ranges.begin(), g.ranges.end(), ranges.begin());
}

}  // namespace

// A header whose gate counts or dual-PRF indices the tables cannot take is reported and
// skipped whole: the geometry of the header before stays.
bool DiscReader::tape_header_usable(const rin::DiscTapeHeader& h) {
    // Both antennas are checked before the result is returned, so every bad value in the header is
    // reported, not only the first one.
    bool usable = true;
    const std::string where = fortran::format("(' in the tape header of ',3i2.2,' skipped')",
                                              {h.hour(), h.minute(), h.second()});
    for (const AntennaBlock& b : blocks(h)) {
        const std::int32_t gates = b.block.gate_count();
        // A gate count outside 0 to kGates would not fit the reader's per-gate tables.
        if (gates < 0 || gates > kGates) {
            corrupted_value(b.antenna, "gate count", gates, where);
            usable = false;
        }
        const std::int32_t dual = b.block.dual_prf_index();
        // decode_tape_header uses this index to pick an entry of kIprf, so a value of 3 or more
        // has no factor.
        if (dual >= static_cast<std::int32_t>(kIprf.size())) {
            corrupted_value(b.antenna, "dual-PRF index", dual, where);
            usable = false;
        }
    }
    return usable;
}

// Clearing the sweep state lets the next data record, counted as nrec 1 in savesweep_disc, start a
// new index with its sweep as the first one after this header. Setting itime to -1 puts it below
// any time of day, so a time search made right after a header does not rewind.
void DiscReader::decode_tape_header(const rin::DiscTapeHeader& h, std::int32_t header_copy) {
    format_print(*out_, "(' tape header record read at ',3i2.2,/,1x,a8,1x,'tape# ',i4)",
                 {h.hour(), h.minute(), h.second(), h.flight_id(), h.tape_number()});
    tsearch_.thdrtime = 3600 * h.hour() + 60 * h.minute() + h.second();
    tsearch_.nrec = 0;
    tsearch_.isweep1 = {0, 0};
    tsearch_.itime = {-1, -1};
    tsearch_.isweep = {0, 0};
    tsearch_.isweep_done = {0, 0};
    // The raw header words are kept only when a copy of the header is asked for (header_copy 1).
    if (header_copy == 1) tapeheader_.rawhdr = h.words;
    tape_header_words(h);

    lamda_lf_ = h.block(rin::DiscAntenna::lf).wavelength_m();
    lamda_ta_ = h.block(rin::DiscAntenna::ta).wavelength_m();
    tapeheader& t = tapeheader_;
    t.prf_lf = h.block(rin::DiscAntenna::lf).prf_hz();
    t.prf_ta = h.block(rin::DiscAntenna::ta).prf_hz();
    t.idual_lf = h.block(rin::DiscAntenna::lf).dual_prf_index();
    t.idual_ta = h.block(rin::DiscAntenna::ta).dual_prf_index();
    const auto factor = [](std::int32_t dual) {
        return static_cast<float>(kIprf[static_cast<std::size_t>(dual)]);
    };
    // The Nyquist velocity is wavelength times PRF times factor, divided by 4. For example, 0.032
    // m and 1600 Hz with a single PRF (factor 1) give 12.8 m/s, and dual index 1 (factor 2) gives
    // 25.6 m/s.
    t.vnyq_lf = lamda_lf_ * t.prf_lf * factor(t.idual_lf) / 4.0f;
    t.vnyq_ta = lamda_ta_ * t.prf_ta * factor(t.idual_ta) / 4.0f;
    // A Nyquist velocity of 12.8 m/s gives 0.1 m/s per velocity count.
    velconv_ta_ = t.vnyq_ta / 128.0f;
    gate_geometry(h);
}

// Words 0-32 of `tapeheader`.
void DiscReader::tape_header_words(const rin::DiscTapeHeader& h) {
    tapeheader& t = tapeheader_;
    t.nbytes_hdr = h.word(rin::disc_word::kLength);
    t.itape = h.tape_number();
    t.word4 = h.word(rin::tape_word::kWord4);
    t.thh = h.hour();
    t.tmm = h.minute();
    t.tss = h.second();
    t.word37 = h.word(rin::tape_word::kWord37);
    // A zero code38 leaves the value from the header before in place.
    if (h.code38() != 0) t.code38 = h.code38();
    t.NAIRCRAFT = h.aircraft();
    const std::string id = h.flight_id();
    // Exactly as many characters as the field holds are copied from the decoded string.
    std::copy_n(id.begin(), t.flight_id.size(), t.flight_id.begin());
    const std::string text = h.text();
    std::copy_n(text.begin(), t.text.size(), t.text.begin());
    for (const AntennaBlock& b : blocks(h)) {
        const auto i = static_cast<std::size_t>(b.antenna - 1);
        t.block_word1[i] = b.block.word(rin::block_word::kWord1);
        t.block_word3[i] = b.block.word3_scaled();
        t.block_word4[i] = b.block.word4_scaled();
        t.block_word6[i] = b.block.word6_scaled();
        t.block_word7[i] = b.block.word7_scaled();
        t.block_word8[i] = b.block.word8_scaled();
        t.block_word15[i] = b.block.word(rin::block_word::kWord15);
        t.block_word59[i] = b.block.word(rin::block_word::kWord59);
        t.block_word92[i] = b.block.word92_scaled();
    }
}

// Range delays, gate spacings, gate ranges, gate counts and maximum ranges of both
// antennas, and their report.
void DiscReader::gate_geometry(const rin::DiscTapeHeader& h) {
    tapeheader& t = tapeheader_;
    const rin::DiscAntennaBlock lf_block = h.block(rin::DiscAntenna::lf);
    const rin::DiscAntennaBlock ta_block = h.block(rin::DiscAntenna::ta);
    // Each antenna's geometry is derived from its own block together with its stored range-delay
    // correction.
    const rin::DiscGateGeometry lf = rin::lf_gate_geometry(lf_block, t.rdelcor_lf);
    const rin::DiscGateGeometry ta = rin::ta_gate_geometry(ta_block, t.RDELCORTA);
    // The range delays are paired LF then TA, which is the order the two reports below print them
    // in.
    t.RDEL = {lf.RDEL, ta.RDEL};

    // LF has one gate length, while TA has three (GTLN1 to GTLN3).
    t.GTLN = lf.GTLN1;
    copy_ranges(lf, t.ranges_lf);
    t.ivar_lf = lf_block.word(rin::block_word::kVariableSpacing);
    // The LF variable-spacing flag is only reported; the LF ranges above are copied whatever its
    // value.
    if (t.ivar_lf == 1)
        *out_ << " Flag for LF variable bin spacing is on,**VAR. RANGES ARE UNDEFINED AT THE "
                 "MOMENT**\n";

    t.ivar_ta = ta_block.word(rin::block_word::kVariableSpacing);
    if (t.ivar_ta == 1) *out_ << " Flag for TA variable bin spacing is on.\n";
    t.GTLN1 = ta.GTLN1;
    t.GTLN2 = ta.GTLN2;
    t.GTLN3 = ta.GTLN3;
    copy_ranges(ta, t.ranges_ta);

    t.nbins_lf = lf.nbins;
    t.nbins_ta = ta.nbins;
    t.rmax_lf = lf.rmax;
    t.rmax_ta = ta.rmax;

    format_print(*out_,
                 "(' maximum range of the LF radar= ',f6.2,1x,/,' GTLN= ',f7.3,' RDEL= ',f6.2,"
                 "' # bins= ',i3)",
                 {t.rmax_lf, t.GTLN, t.RDEL[0], t.nbins_lf});
    format_print(*out_,
                 "(' maximum range of the TA radar= ',f6.2,1x,/,' GTLN1= ',f7.3,' GTLN2= ',f7.3,"
                 "' GTLN3= ',f7.3,' RDEL= ',f6.2,' # bins= ',i3)",
                 {t.rmax_ta, t.GTLN1, t.GTLN2, t.GTLN3, t.RDEL[1], t.nbins_ta});
}

}  // namespace eyewall::stormfix::disc
