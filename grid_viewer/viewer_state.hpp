// The grid viewer's state: the loaded grid (its header and the store of raw 16-bit words),
// the quantity, orientation and level being shown, the corrections and scales the dialogs
// set, the picture frame and the overlay settings.  One `chitra` is owned by the program
// and handed to every callback; there is no global instance.
//
// Positions in the viewer are km from the grid's lower-left corner; the storm centre is the
// header's (XZ, YZ), moved to (XZ - x shift, YZ - y shift) while the centre shift is on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis_files/wind_header.hpp"

namespace eyewall::grid_viewer {

// The store's limits: points per row, rows per level, levels, words per point.
inline constexpr std::int32_t kMaxPoints = 240;
inline constexpr std::int32_t kMaxRows = 240;
inline constexpr std::int32_t kMaxLevels = 200;
inline constexpr std::int32_t kSlots = 5;
// The row buffer holds the widest row the store takes: 240 WIND points of five words.
inline constexpr std::int32_t kRowBufferWords = kMaxPoints * kSlots;

// What a store word holds before a file fills it, and what is read beyond the loaded grid:
// the WIND files' own missing word, which every decoding takes as missing (direction
// -3200 degrees, -3200 dBZ, w -320 m/s).
inline constexpr std::int16_t kMissingWord = -32000;
// CMP and TA3D files: the wind slots, and slot 3 where the file has no echo.
inline constexpr std::int16_t kNoDataWord = -9999;

// Store slots of a point.
enum Slot : std::int32_t {
    kDirectionSlot = 0,     // WIND: direction x 10 (degrees, where the wind blows from)
    kSpeedSlot = 1,         // WIND: speed x 10 (m/s)
    kVerticalSlot = 2,      // WIND: w x 100 (m/s)
    kReflectivitySlot = 3,  // dBZ x 10
    kDivergenceSlot = 4,    // WIND: divergence x 100000 (1/s)
};

// Quantity codes (`var_type`).
enum Quantity : std::int32_t {
    kReflectivity = 1,
    kWindSpeed = 2,
    kVerticalWind = 3,
    kTangentialWind = 4,
    kRadialWind = 5,
    kUComponent = 6,
    kVComponent = 7,
};
inline constexpr std::int32_t kQuantityCount = 7;

// Orientation codes (`orientation`).
enum Orientation : std::int32_t {
    kXY = 1,
    kXZ = 2,
    kYZ = 3,
    kRZ = 4,
    kAZZ = 5,
    kARB = 6,
};

// The header as the viewer keeps it: the wind-file header record of the file library
// (KEYWORD normalised on reading; CMP and TA3D files share the layout).
using hdr = analysis_files::WindHeader;

// Memory for the store's words: mapped pages (huge pages where the kernel offers them, as
// touching a full store page by page is most of a load's time), released when dropped.
class StoreWords {
  public:
    StoreWords() = default;
    explicit StoreWords(std::size_t count);  // words undefined until written
    StoreWords(const StoreWords& other);
    StoreWords& operator=(const StoreWords& other);
    StoreWords(StoreWords&& other) noexcept;
    StoreWords& operator=(StoreWords&& other) noexcept;
    ~StoreWords();

    std::int16_t* data() { return words_; }
    const std::int16_t* data() const { return words_; }
    std::size_t size() const { return count_; }

  private:
    void release();
    std::int16_t* words_ = nullptr;
    std::size_t count_ = 0;
};

// The grid store: words [k][j][i][slot] of the loaded grid, sized to it.  k, j, i count
// from 0; row j = 0 is the bottom row.  A word asked for outside the grid is kMissingWord,
// so a painter whose slice lies beyond a smaller grid reads missing values, never memory
// outside the store.
class GridStore {
  public:
    GridStore() = default;
    // Sizes the store to idim x jdim x kdim points (each within the limits above, checked
    // by the reader) with every word set to fill.
    GridStore(std::int32_t idim, std::int32_t jdim, std::int32_t kdim,
              std::int16_t fill = kMissingWord);

    std::int32_t idim() const { return idim_; }
    std::int32_t jdim() const { return jdim_; }
    std::int32_t kdim() const { return kdim_; }
    bool contains(std::int32_t k, std::int32_t j, std::int32_t i) const {
        return k >= 0 && k < kdim_ && j >= 0 && j < jdim_ && i >= 0 && i < idim_;
    }

    std::int16_t word(std::int32_t k, std::int32_t j, std::int32_t i, std::int32_t slot) const {
        if (!contains(k, j, i) || slot < 0 || slot >= kSlots) return kMissingWord;
        return words_.data()[offset(k, j, i) + static_cast<std::size_t>(slot)];
    }
    // The five words of a point inside the grid (a row's points follow one another).
    std::int16_t* point(std::int32_t k, std::int32_t j, std::int32_t i) {
        return words_.data() + offset(k, j, i);
    }
    const std::int16_t* point(std::int32_t k, std::int32_t j, std::int32_t i) const {
        return words_.data() + offset(k, j, i);
    }
    // Every word, in store order.
    std::span<const std::int16_t> words() const { return {words_.data(), words_.size()}; }

    friend bool operator==(const GridStore& a, const GridStore& b);

  private:
    std::size_t offset(std::int32_t k, std::int32_t j, std::int32_t i) const {
        return ((static_cast<std::size_t>(k) * static_cast<std::size_t>(jdim_) +
                 static_cast<std::size_t>(j)) *
                    static_cast<std::size_t>(idim_) +
                static_cast<std::size_t>(i)) *
               kSlots;
    }

    std::int32_t idim_ = 0, jdim_ = 0, kdim_ = 0;
    StoreWords words_;
};

// Colour-scale minimum and maximum of a quantity code at start-up (row 0 belongs to none).
using ScaleTable = std::array<std::array<float, 2>, 8>;
inline constexpr ScaleTable kDefaultScales = {{
    {0.0f, 0.0f},
    {0.0f, 64.0f},    // reflectivity, dBZ
    {0.0f, 75.0f},    // wind speed
    {-15.0f, 15.0f},  // vertical wind
    {0.0f, 75.0f},    // tangential wind
    {-20.0f, 20.0f},  // radial wind
    {-30.0f, 30.0f},  // U
    {-30.0f, 30.0f},  // V
}};

// The viewer state.  The default values are the start-up values.  The toolkit handles
// (picture image, label font, drawing area) live in the window layer beside it.
struct chitra {
    // Loaded grid.
    std::int32_t idim = 0, jdim = 0, kdim = 0;
    GridStore data;
    hdr head{};
    bool loaded = false;  // a grid file has been read

    // What is shown.
    std::int32_t var_type = kReflectivity;
    std::int32_t level = 0;  // k (XY), j (XZ), i (YZ) from 0; a radius in whole km (AZ-Z)
    std::int32_t orientation = kXY;

    // Corrections.
    std::int32_t shift_center = 0;
    std::array<float, 2> cen_shift{0.0f, 0.0f};  // km
    std::int32_t remove_motion = 0;
    std::array<float, 2> storm_uv{0.0f, 0.0f};  // m/s

    // Overlay.
    std::int32_t xy_arrows = 1;
    float w_exag = 1.0f;
    float arc_min_frac = 0.33f;
    std::int32_t arrow_shaft_width = 0;
    std::int32_t arrow_shaft_length = 50;
    std::int32_t arrow_interval = 2;

    // Scales and ranges.
    ScaleTable var_scale = kDefaultScales;
    float rad_min = 0.0f, rad_max = 0.0f;  // km
    float az_min = 0.0f, az_max = 0.0f;    // radians counter-clockwise from east
    std::array<std::int32_t, 2> iw{0, 0}, jw{0, 0}, kw{0, 0};  // array window, min and max

    // Picture, in pixels; pic_bottom is measured up from the bottom edge.
    std::int32_t width = 0, height = 0;
    std::int32_t pic_wid = 0, pic_ht = 0, pic_left = 0, pic_bottom = 0;
    std::int32_t nzx = 0, nzy = 0;  // pixels per grid cell, set by the painters

    // End points of the arbitrary slice, grid-index units.
    float x_beg = 0.0f, y_beg = 0.0f, x_end = 0.0f, y_end = 0.0f;
};

// Sets the start-up values of what is shown, the corrections, scales, ring fraction and
// overlay settings; the loaded grid, its ranges and the ARB end points stay.
void set_startup_values(chitra& flic);

}  // namespace eyewall::grid_viewer
