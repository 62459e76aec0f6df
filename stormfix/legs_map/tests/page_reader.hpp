// Reading back what the pen layer wrote on a page: the segments of its m and d lines and
// the texts of its show and rs lines, in inches.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace eyewall::legs_map::testing {

struct Segment {
    float x1, y1, x2, y2;
};

struct Text {
    float x, y;  // the point of the move line before it (whole points, in inches)
    std::string text;
    bool right;  // rs: ends at the point
};

struct PageDrawing {
    std::vector<Segment> segments;
    std::vector<Text> texts;
    std::vector<std::string> other;  // pen changes, comments, ...
};

inline PageDrawing read_drawing(const std::vector<std::string>& lines) {
    PageDrawing d;
    float cx = 0.0f, cy = 0.0f;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        float a = 0.0f, b = 0.0f;
        std::string word;
        if (line.size() >= 2 && (line.back() == 'm' || line.back() == 'd') &&
            (in >> a >> b >> word) && (word == "m" || word == "d")) {
            if (word == "d") d.segments.push_back({cx, cy, a / 72.0f, b / 72.0f});
            cx = a / 72.0f;
            cy = b / 72.0f;
        } else if (line.rfind(" (", 0) == 0) {
            const bool right = line.size() > 3 && line.substr(line.size() - 3) == " rs";
            const std::size_t close = line.rfind(')');
            d.texts.push_back({cx, cy, line.substr(2, close - 2), right});
        } else {
            d.other.push_back(line);
        }
    }
    return d;
}

inline bool near(float a, float b, float tol = 1e-3f) {
    return std::fabs(a - b) <= tol;
}

}  // namespace eyewall::legs_map::testing
