/*
 * Holds the table of page templates and looks a template up by its number, and derives the column,
 * row and single-box classes that the layout and the writers ask for.
 */
#include "fieldpainter/page_templates.hpp"

#include <array>

namespace eyewall::fieldpainter {

namespace {

// Each entry is number, panels, columns, rows, landscape, stored so that template n sits at index
// n - 1.
constexpr std::array<PageTemplate, 13> kTemplates{{
    {1, 1, 1, 1, false},
    {2, 2, 1, 2, false},
    {3, 3, 1, 3, false},
    {4, 4, 1, 4, false},
    {5, 5, 1, 5, false},
    {6, 2, 2, 1, false},
    {7, 4, 2, 2, false},
    {8, 6, 2, 3, false},
    {9, 8, 2, 4, false},
    {10, 10, 2, 5, false},
    {11, 1, 1, 1, true},
    {12, 2, 2, 1, true},
    {13, 4, 2, 2, true},
}};

}  // namespace

std::optional<PageTemplate> page_template(std::int32_t number) {
    if (number < 1 || number > static_cast<std::int32_t>(kTemplates.size())) return std::nullopt;
    return kTemplates[static_cast<std::size_t>(number - 1)];
}

bool two_columns(std::int32_t temp) {
    const auto t = page_template(temp);
    return t && t->columns == 2;
}

bool single_box(std::int32_t temp) {
    // Tested on the number directly, not through the table, so only templates 1 and 11 count as a
    // single box.
    return temp == 1 || temp == 11;
}

int rows(std::int32_t temp) {
    const auto t = page_template(temp);
    return t ? t->rows : 0;
}

}  // namespace eyewall::fieldpainter
