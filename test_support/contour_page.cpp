/*
 * Reads a plotter page back line by line: each level comment opens a map entry keyed by its value,
 * and the point lines after it join the latest level. drawn_points counts one list's pen-down
 * points.
 */
#include "test_support/contour_page.hpp"

#include <regex>
#include <sstream>

namespace eyewall::test_support {

std::map<float, std::vector<ContourPoint>> contour_levels(const std::string& page) {
    static const std::regex kLevel(R"(% contour level is\s+([-0-9.E+]+))");
    static const std::regex kPoint(R"(^\s*([-0-9.]+) [xyz]km\s+([-0-9.]+) [xyz]km ([lm])$)");
    std::map<float, std::vector<ContourPoint>> levels;
    // Null until the first level comment, so point lines before it are dropped; map nodes never
    // move, so the pointer stays valid as levels are added.
    std::vector<ContourPoint>* current = nullptr;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, kLevel))
            current = &levels[std::stof(m[1])];
        else if (current != nullptr && std::regex_match(line, m, kPoint))
            current->push_back({std::stof(m[1]), std::stof(m[2]), m[3] == "l"});
    }
    return levels;
}

std::size_t drawn_points(const std::vector<ContourPoint>& points) {
    std::size_t n = 0;
    for (const ContourPoint& p : points) n += p.drawn ? 1 : 0;
    return n;
}

}  // namespace eyewall::test_support
