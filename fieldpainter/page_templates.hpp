// The page templates: the number typed at the start fixes how many panels the page holds,
// how they stand in columns and rows, and the page's orientation.
//
//   template  panels  columns x rows  orientation
//   1         1       1 x 1           portrait
//   2 .. 5    2 .. 5  1 x 2 .. 1 x 5  portrait
//   6         2       2 x 1           portrait
//   7         4       2 x 2           portrait
//   8         6       2 x 3           portrait
//   9         8       2 x 4           portrait
//   10        10      2 x 5           portrait
//   11        1       1 x 1           landscape
//   12        2       2 x 1           landscape
//   13        4       2 x 2           landscape
#pragma once

#include <cstdint>
#include <optional>

namespace eyewall::fieldpainter {

inline constexpr int kMaxPanels = 10;

struct PageTemplate {
    int number;
    int panels;
    int columns;
    int rows;
    bool landscape;
};

// The template of that number, or nothing for a number outside 1 .. 13.
std::optional<PageTemplate> page_template(std::int32_t number);

// Template classes of the layout and the writers (for a number outside 1 .. 13 all are
// false and rows() is 0).
bool two_columns(std::int32_t temp);  // 6 .. 10, 12, 13
bool single_box(std::int32_t temp);   // 1, 11
int rows(std::int32_t temp);

}  // namespace eyewall::fieldpainter
