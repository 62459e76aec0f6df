/*
 * Picks the element of the two-word IBST or INOB parameter that IANT selects, and rejects any
 * antenna index other than 1 or 2.
 */
#include "first_pass/common/params.hpp"

#include <string>

#include "foundation/errors.hpp"

namespace eyewall::first_pass {

namespace {

std::int32_t by_antenna(const std::array<std::int32_t, 2>& words, std::int32_t iant,
                        const char* name) {
    // IANT counts from 1, so 1 picks words[0] and 2 picks words[1]. Any other value throws
    // InputError naming the field.
    if (iant < 1 || iant > 2) {
        throw InputError(std::string("antenna index IANT = ") + std::to_string(iant) +
                         " does not select an element of " + name + " (1 or 2)");
    }
    return words[static_cast<std::size_t>(iant - 1)];
}

}  // namespace

std::int32_t params::ibst_of_antenna() const {
    return by_antenna(IBST, IANT, "IBST");
}

std::int32_t params::inob_of_antenna() const {
    return by_antenna(INOB, IANT, "INOB");
}

}  // namespace eyewall::first_pass
