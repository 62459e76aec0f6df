// The body loaders of the analysis-file reader and the steps they share (the operator's
// answers, the plane copy by fixed axis, the radius-height section).  Used by
// analysis_reader's storedatazav; the tests call the steps directly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "fieldpainter/analysis_reader.hpp"
#include "fieldpainter/ring_average.hpp"

namespace eyewall::fieldpainter {

// The operator's storm motion and centre shift, asked anew for every panel.
struct StormSettings {
    bool motion = false;
    float u = 0, v = 0;  // storm motion, m/s
    bool shift = false;
    float xshift = 0, yshift = 0;  // km
};

// Prints the question and reads one character: true for y or Y.  The end of standard input
// (or a line that cannot be read) throws InputError naming the question.
bool ask_yes(ReaderIo& io, std::string_view question);
// Prints the prompt and reads the numbers list-directed (over as many lines as they take).
void ask_numbers(ReaderIo& io, std::string_view prompt, std::initializer_list<float*> values);

// " Do you want storm-relative winds?" and " Do you want to shift center?", with their numbers.
StormSettings ask_storm_settings(ReaderIo& io);

// The missing value of a volume's slot, which is also the mark of a plane that shows it:
// kNoDivergenceMark for the divergence's slot of a WIND volume, kMissingMark for every other.
float slot_missing_mark(int slot);

// The plotted plane of slot s of the volume into plane f, by the fixed axis and the plane
// index n: Z (i, j) of level n; Y (i, k) of row n; X (j, k) of column n; any other axis
// copies nothing.  A copied plane takes the slot's missing mark.
void copy_plane(const PointArray& a, int s, char axis, int n, DataPlanes& data, int f);

// One plotted field of a radius-height section: slot s of the volume into plane f.
struct SectionField {
    int slot;
    int plane;
};

// The radius-height section of a WIND or TA3D volume: the radial extent and the ring width
// (with the operator's changes; a width of 0 or less is asked again), the arc fraction,
// the rings, then the ring means of levels 1..KMAX into plane columns 1..nrbins, the
// description's x words, and the fixed axis turned into Y.  On a cell-centred grid the
// rings start at rmin and column i shows ring i - 1, drawn at its middle radius
// rmin + (i - 0.5) dr; on the others column i shows ring i (ring 0 not plotted) and the
// section is drawn from rmin.  zslot is the slot averaged in linear units; each slot's
// missing values (slot_missing_mark) are left out of its means, and a ring without a mean
// holds that value.  Refused when no ring
// lies between the radial extent's ends; rings beyond the ring array's 200 are not plotted.
void radius_height_section(const PointArray& a, const ZavGrid& g, const StormSettings& s, int zslot,
                           const std::vector<SectionField>& fields, PlotState& st, VolumeId& id,
                           ReaderIo& io);

// The loaders, each from the first plane record on.
void load_wind(RecordReader& unit, const ZavGrid& g, const StormSettings& s, PlotState& st,
               VolumeId& id, ReaderIo& io);
void load_ta3d(RecordReader& unit, const ZavGrid& g, const StormSettings& s, PlotState& st,
               VolumeId& id, ReaderIo& io);
void load_cmp(RecordReader& unit, const ZavGrid& g, PlotState& st, ReaderIo& io);
void load_cross_section(RecordReader& unit, const ZavGrid& g, PlotState& st, ReaderIo& io);

// Which slot each field of a WIND panel shows (0 for none) and what the loader must compute:
// the wind components, their split into tangential and radial winds about the origin, and
// the divergence's slot.
inline constexpr int kDivergenceSlot = 6;
struct WindSlots {
    int slot[4] = {0, 0, 0, 0};
    bool components = false;
    bool split = false;
    bool divergence = false;
};
WindSlots wind_slots(const PlotState& st);

// Refuses (PanelRefused, naming the key and the letters a wind file has) a field that the
// panel's plot type draws and whose name gives no slot.
void check_wind_fields(const PlotState& st);

// The six slot values of one WIND point (words as stored) at x, y km from the (shifted)
// origin: u or the tangential wind or the direction, v or the radial wind or the speed, w,
// reflectivity, speed, divergence (the word, 1e-5 per second; kNoDivergenceMark for 32767).
struct WindPointValues {
    float v[6];
};
WindPointValues wind_point(const std::int16_t (&words)[5], const WindSlots& w,
                           const StormSettings& s, float x, float y);

}  // namespace eyewall::fieldpainter
