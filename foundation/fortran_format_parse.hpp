// The parsed form of a Fortran format such as "(1X,'N =',I3,2(F8.2,2X))".
//
// Accepted: Iw Iw.m Fw.d Ew.d Ew.dEe Dw.d Gw.d Gw.dEe Lw A Aw (data descriptors, each with an
// optional repeat count), nX, Tn, TLn, TRn, '/' (with an optional count), ':', kP, the
// blank modes BN and BZ, S and SS (no effect: no plus signs are written), 'text' and "text" (a
// doubled quote stands for one), nHtext, and parenthesised groups with repeat counts.  Commas
// between items may be left out where the meaning is clear ("(1X'N='I3)").  Anything else
// throws InputError naming the format and the column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eyewall::fortran {

struct FormatItem {
    enum class Kind {
        data,      // code: I F E D G L A
        literal,   // text
        skip,      // nX / TRn: count
        tab,       // Tn: count (column, 1-based)
        tab_left,  // TLn: count
        slash,     // count records
        colon,
        scale,       // kP: count = k
        blank_mode,  // BN (count 0) or BZ (count 1): blanks in numeric input fields
        group,       // repeat, children
    };
    Kind kind = Kind::data;
    char code = 0;
    int repeat = 1;
    int w = -1;  // -1: A without width
    int d = -1;
    int m = -1;  // Iw.m
    int e = 0;   // Ew.dEe (0: not given)
    int count = 0;
    std::string text;
    std::vector<FormatItem> children;
};

struct FormatSpec {
    std::string source;
    std::vector<FormatItem> items;  // the top level, without the outer parentheses
    // Index in items where a format that runs out with items left starts again: the last
    // top-level group (with its repeat count), or 0 when there is none.
    std::size_t reversion = 0;
    bool has_data = false;
};

FormatSpec parse_format(std::string_view format);

// The column (from 0) after a positioning item: nX and TRn move n columns on, Tn goes to
// column n (from 1), TLn goes n columns back but not before the record's first; any other
// item leaves the column.  Both the reader and the writer position their records this way.
std::size_t column_after(const FormatItem& item, std::size_t column);

}  // namespace eyewall::fortran
