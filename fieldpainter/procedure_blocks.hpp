// The fixed blocks of the procedure section, line by line (plain lines are written with one
// blank before their text, so a text that starts with blanks keeps them after that one).
#pragma once

#include <array>

#include "fieldpainter/postscript_file.hpp"

namespace eyewall::fieldpainter {

// These short aliases keep the tables below in two columns. block() writes a P line with one blank
// before its text and an E line as a bare newline, ignoring its text.
inline constexpr PsLine::Kind P = PsLine::plain;
inline constexpr PsLine::Kind E = PsLine::empty;

// ClipIt traces the rectangle from the origin to box_w by box_h with relative moves and clips to
// it. The closing newpath discards the traced path, so the next drawing starts from an empty path
// and not on top of the clip outline.
inline constexpr PsLine kClipItBlock[] = {
    {P, "% DEFINE CLIPPING PATH"},
    {P, "/ClipIt {"},
    {P, "newpath"},
    {P, "0 0 moveto"},
    {P, "box_w 0 rlineto"},
    {P, "0 box_h rlineto"},
    {P, "box_w neg 0 rlineto"},
    {P, "closepath clip newpath } def"},
};

// After the loop head "1 1 N {".
inline constexpr PsLine kDrawScaleBody[] = {
    {P, "/y exch def"},
    {P, "0 y 1 sub scale_box_h mul moveto"},
    {P, "scale_w 0 rlineto"},
    {P, "0 scale_box_h rlineto"},
    {P, "scale_w neg 0 rlineto"},
    {P, "closepath y 1 add o fill"},
    {P, "0 setgray"},
    {P, "0 y 1 sub scale_box_h mul moveto"},
    {P, "scale_w 0 rlineto"},
    {P, "0 scale_box_h rlineto"},
    {P, "scale_w neg 0 rlineto"},
    {P, "closepath stroke } for } def"},
};

// The texts here already begin with a blank, so block() writes each line with two. The first side
// uses an absolute lineto, which from the origin reaches the same point (box_w, 0) as a relative
// move would. The rest are relative, and the closed frame is stroked.
inline constexpr PsLine kBoxBlock[] = {
    {P, "% DRAW BOX"},
    {P, "/box {"},
    {P, " 0 0 moveto"},
    {P, " box_w 0 lineto"},
    {P, " 0 box_h rlineto"},
    {P, " box_w neg 0 rlineto"},
    {P, " closepath stroke } def"},
};

// arrow pops seven operands: headlength, headthickness and thickness (both halved), then tip x and
// y, then tail x and y. It translates to the tail and rotates by atan of tipy over tipx, so the
// tip is measured from the tail. It then traces a shaft and head outline along x and restores the
// saved matrix. For example, a tip of (60, 0) with headlength 9 gives arrowlength 60, angle 0 and
// base 51: the shaft runs from 0 to 51 and the head from 51 to 60. The path is left unpainted for
// the caller.
inline constexpr PsLine kArrowBlock[] = {
    {P, "% DRAW VECTORS"},
    {P, "/veclen 60 def"},
    {P, "/arrlen 9 def"},
    {P, "/vecthick 2 def"},
    {P, "/arrthick 7 def"},
    {P, "/arrowdict 14 dict def"},
    {P, "/radius 180 def"},
    {P, "arrowdict begin"},
    {P, "/mtrx matrix def"},
    {P, "end"},
    {E, ""},
    {P, "% taily tailx tipy tipx thickness headthickness headlength arrow"},
    {P, "/arrow"},
    {P, "{ arrowdict begin"},
    {P, "/headlength exch def /halfheadthickness exch 2 div def"},
    {P, "/halfthickness exch 2 div def"},
    {P, "/tipx exch def /tipy exch def"},
    {P, "/tailx exch def /taily exch def"},
    {P, "/arrowlength tipx tipx mul tipy tipy mul add sqrt def"},
    {P, "/angle tipy tipx atan def"},
    {P, "/base arrowlength headlength sub def"},
    {E, ""},
    {P, "/savematrix mtrx currentmatrix def"},
    {E, ""},
    {P, "tailx taily translate angle rotate"},
    {E, ""},
    {P, "0 halfthickness neg moveto base halfthickness neg lineto"},
    {P, "base halfheadthickness neg lineto arrowlength 0 lineto"},
    {P, "base halfheadthickness lineto base halfthickness lineto"},
    {P, "0 halfthickness lineto closepath"},
    {E, ""},
    {P, "savematrix setmatrix end } def"},
};

// text_pos pops x, y, angle, string, xcenter and ycenter. lcpbbox runs over the string one
// character at a time and gathers the glyph bounds in x1, x2, y1 and y2, while xoff collects the
// total advance. cx picks the start offset xxx; for cx 2, xxx is minus (x1 + xoff) / 2. cy picks
// yyy. A negative cx sets back and uses the absolute value. text_pos opens textdict and leaves the
// translation and rotation in place, and only text1 or text2 undo them and close the dictionary,
// so one of them must follow each text_pos. text2 pops the padding and, when back is set, paints a
// white box xoff + 2 spacex wide behind the text.
inline constexpr PsLine kTextBlock[] = {
    {P, "% TEXT-HANDLING PROCEDURE"},
    {P, "%text-handling procedure"},
    {P, "% syntex:  xloc yloc angle (text) xcenter ycenter text_pos"},
    {P, "   /textdict 25 dict def"},
    {P, "    textdict begin"},
    {P, "       /delta 2 def /graytext 0 def /grayback  1 def"},
    {P, "       /lino  false def lino { 4 setflat } if"},
    {P, "       /tcfp {true charpath flattenpath pathbbox} def"},
    {P, "       /lcpbbox  {           { strX  0  3  -1  roll put"},
    {P, "           newpath  0  0  moveto"},
    {P, "           strX tcfp"},
    {P, "             dup y2 gt { /y2 exch def } { pop } ifelse"},
    {P, "    xoff add dup x2 gt { /x2 exch def } { pop } ifelse"},
    {P, "             dup y1 lt { /y1 exch def } { pop } ifelse"},
    {P, "    xoff add dup x1 lt { /x1 exch def } { pop } ifelse"},
    {P, "           strX stringwidth pop xoff add /xoff exch def"},
    {P, "             }  forall  } def end"},
    {E, ""},
    {P, "/text_pos { textdict begin"},
    {P, "       /back  false  def"},
    {P, "/strX (x) def  /xoff  0  def"},
    {P, "/x1    0  def  /x2    0  def"},
    {P, "/y1    0  def  /y2    0  def"},
    {P, "/cy  exch def  /cx  exch def"},
    {P, "/str exch def  /ang exch def"},
    {P, "/yy  exch def  /xx  exch def"},
    {P, "cx 0 lt { /back true def  /cx cx neg def } if"},
    {P, "newpath  0 0 moveto"},
    {P, "str lcpbbox"},
    {P, "clear newpath"},
    {P, "cx 0 eq { /xxx 0  def } if"},
    {P, "cx 1 eq { /xxx x1   neg def } if"},
    {P, "cx 2 eq { /xxx x1 xoff add neg 2 div def } if"},
    {P, "cx 3 eq { /xxx x2   neg def } if"},
    {P, "cx 4 eq { /xxx xoff neg def } if"},
    {P, "cy 0 eq { /yyy y1   neg def } if"},
    {P, "cy 1 eq { /yyy 0  def } if"},
    {P, "cy 2 eq { /yyy y2 2 div neg def } if"},
    {P, "cy 3 eq { /yyy y2   neg def } if"},
    {P, "xx yy translate ang rotate } def"},
    {P, "%NORMAL TEXT"},
    {P, "/text1 {"},
    {P, "xxx yyy moveto str show  back { xxx yyy moveto } if"},
    {P, "ang neg rotate  xx neg yy neg translate  end }  def"},
    {P, "%CONTOUR TEXT"},
    {P, "%syntax: spacex spacey text2"},
    {P, "/text2 {"},
    {P, "/spacey exch def /spacex exch def"},
    {P, "/hor_side {spacex 2 mul xoff add} def"},
    {P, "/ver_side {spacey 2 mul y2 add} def"},
    {P, "back"},
    {P, "{xxx spacex sub yyy spacey sub moveto"},
    {P, "hor_side 0 rlineto 0 ver_side rlineto "},
    {P, "hor_side neg 0 rlineto closepath "},
    {P, " 1 setgray fill 0 setgray} if"},
    {P, "xxx yyy moveto str show"},
    {P, "ang neg rotate  xx neg yy neg translate  end }  def"},
};

// fill_label (string, x, y, angle): a white rectangle as wide as the string and half that
// width high, centred on the point and turned by the angle.
inline constexpr PsLine kLabelSpaceBlock[] = {
    {P, "%WHITE SPACE FOR CONTOUR LABELS"},
    {P, "/fill_label {"},
    {P, "/lang exch def /ly exch def /lx exch def /lstr exch def"},
    {P, "/lw lstr stringwidth pop def"},
    {P, "gsave lx ly translate lang rotate newpath"},
    {P, "lw 2 div neg lw 4 div neg moveto"},
    {P, "lw 0 rlineto 0 lw 2 div rlineto lw neg 0 rlineto closepath"},
    {P, "1 setgray fill grestore } def"},
    {P, "%END OF WHITE SPACE"},
};

}  // namespace eyewall::fieldpainter
