// Reads the golden tables written by the Fortran programs under tests/data: each case is a
// line "@<label>" followed by the lines the Fortran statement wrote.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace eyewall::fortran::testing {

inline std::map<std::string, std::string> read_golden(const std::string& name) {
    std::string path = std::string(EYEWALL_SOURCE_DIR) + "/foundation/tests/data/" + name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open golden table " + path);
    std::map<std::string, std::string> cases;
    std::string line, label;
    bool first_line = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '@') {
            label = line.substr(1);
            cases[label];
            first_line = true;
        } else if (!label.empty()) {
            if (!first_line) cases[label] += '\n';
            cases[label] += line;
            first_line = false;
        }
    }
    return cases;
}

}  // namespace eyewall::fortran::testing
