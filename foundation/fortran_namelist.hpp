// Namelist input ("READ(u, NML=group)"): groups of key = value assignments.
//
//   &so_time start_year = 2009, start_month=8
//            START_DAY = 23   ! a comment
//   /
//
// A group opens with an ampersand and its name and closes with a slash (or "&end");
// between them assignments separated by blanks, commas or line ends, in any order, keys
// in any case; a key given twice keeps its last value.  Groups are read in the order of the
// statements: each read looks for its group from where the previous one ended, skipping
// whatever lies before it, so a group that comes too late is not found.
//
// Unlike the run-time library, the reader here wants every key it is given, and nothing
// else: a missing group or key, a key the group does not have, a key without "=" or a value,
// a value that does not convert (list-directed forms, fortran_read.hpp) or more values than
// one for a key is an InputError naming the file, the group and the key (and the line).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "foundation/fortran_read.hpp"

namespace eyewall::fortran {

// One key of a group and the variable its value goes to.
struct NamelistItem {
    std::string_view key;
    Target target;
};

class NamelistReader {
  public:
    // Reads the file; IoError naming it when it cannot be read.
    explicit NamelistReader(const std::filesystem::path& file);
    // A text; name is used in messages.
    NamelistReader(std::string text, std::string name);

    // Reads the next group of this name into the items' targets.
    void read(std::string_view group, std::span<const NamelistItem> items);
    void read(std::string_view group, std::initializer_list<NamelistItem> items) {
        read(group, std::span<const NamelistItem>(items.begin(), items.size()));
    }

    const std::string& name() const { return name_; }

  private:
    [[noreturn]] void fail(std::size_t at, const std::string& what) const;
    long line_at(std::size_t at) const;
    bool find_group(std::string_view group);
    void skip_separators();
    std::string_view take_word();

    std::string name_;
    std::string text_;
    std::size_t pos_ = 0;
};

}  // namespace eyewall::fortran
