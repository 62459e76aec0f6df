// The CEDRIC reader's error reporters (cederx, tapmes) and its small helpers.
#include <array>
#include <map>

#include "fieldpainter/cedric_reader.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::fieldpainter {

namespace {

// The one-line texts, printed as " +++  " + text + "  +++".
const std::map<std::int32_t, std::string_view>& one_line_texts() {
    // Codes 501 to 570 each map to one line of text. The static map is built on the first call and
    // reused on every later call.
    static const std::map<std::int32_t, std::string_view> texts{
        {501, "INVALID OR NON-EXISTANT INPUT FIELD"},
        {502, "(X,Y,Z) LOCATION OUT OF RANGE"},
        {503, "IMPROPER AXIS SPECIFICATIONS"},
        {504, "UNRECOGNIZABLE COMMAND"},
        {505, "MAXIMUM EDIT FIELD COUNT EXCEEDED"},
        {506, "INVALID FILTERING METHOD"},
        {507, "INVALID OR NON-EXISTENT DISPLAY FIELD NAME"},
        {508, "NON-EXISTANT CONSTANT PLANE SPECIFIED"},
        {509, "INVALID PATCHER FUNCTION"},
        {510, "INVALID UNFOLDING METHOD"},
        {511, "UNABLE TO LOCATE AUXILIARY INPUT FIELD"},
        {512, "COORDINATE SYSTEMS ARE INCOMPATIBLE"},
        {513, "INSUFFICIENT PARAMETERIZATION FOR VECTOR PLOTTING"},
        {514, "INSUFFICIENT PARAMETERIZATION FOR SCATTER PLOTTING"},
        {515, "INVALID FUNCTION SPECIFIED"},
        {516, "MAXIMUM NUMBER OF CONSTANT PLANE FIELDS EXCEEDED"},
        {517, "AN EXISTING FIELD CANNOT BE INITIALIZED AS A CONSTANT PLANE FIELD"},
        {518, "INSUFFICIENT STORAGE FOR MANIPULATION OF ADDITIONAL INFORMATION"},
        {519, "MAXIMUM NUMBER OF FUNCTIONS PERMITTED IN THE STACK EXCEEDED"},
        {520, "INVALID OR MISSING OUTPUT FIELD NAME"},
        {521, "LOGICAL UNIT NUMBER OF TAPE MUST BE SPECIFIED"},
        {522, "UNABLE TO LOCATE REQUESTED INPUT TAPE VOLUME"},
        {523, "(X,Y) SPACING MUST BE IDENTICAL FOR CONVERGENCE CALCULATIONS"},
        {524, "METHOD OF INITIALIZATION NOT SPECIFIED"},
        {525, "INVALID OR NON-EXISTANT INITIALIZATION FIELD"},
        {526, "NUMBER OF RADARS TO BE SYNTHESIZED MUST BE IN THE RANGE 2-6"},
        {527, "MAXIMUM OF 5 FIELDS MAY BE TRANSFERRED FROM A SINGLE RADAR"},
        {528, "UNEXPECTED FIELD TRANSFER CARD ENCOUNTERED"},
        {529, "IMPROPERLY FORMATTED CEDRIC INPUT VOLUME"},
        {530, "INVALID OR NON-EXISTANT VELOCITY FIELD"},
        {531, "SAME RADAR USED MORE THAN ONCE IN SYNTHESIS PROCEDURE"},
        {532, "DUPLICATE EDIT FIELD NAME ENCOUNTERED"},
        {533, "INCOMPATIBLE INPUT VOLUMES ENCOUNTERED WHILE INITIALIZING SYNTHESIS PROCEDURE"},
        {534, "INVALID OUTPUT TAPE POSITIONING CODE"},
        {535, "ERROR WRITING RECORD TO OUTPUT TAPE"},
        {536, "INPUT UNITS MUST BE UNIQUE IN SYNTHESIS PROCEDURE"},
        {537, "INVALID OR NON-EXISTANT WEIGHT FIELD"},
        {538, "INVALID OR NON-EXISTANT TIME FIELD"},
        {539, "NO FIELDS ARE ACTIVATED FOR DISPLAY"},
        {540, "INVALID OR NON-EXISTANT PLOT TYPE"},
        {541, "MAXIMUM NUMBER OF PLOTS EXCEEDED FOR REQUESTED PLOT TYPE"},
        {542, "NUMBER OF CONTOUR LEVELS EXCEEDED  ( 31-CONTOUR, 15-HAFTONE )"},
        {543, "NO PLOTTED DISPLAYS HAVE BEEN PROPERLY DEFINED"},
        {544, "UNABLE TO TRANSFER REQUESTED DATA FROM INPUT TAPE"},
        {545, "ERROR SKIPPING INFORMATION ON DATA TAPE"},
        {546, "NUMBER OF DEFINE BLOCKS MUST NOT EXCEED 25"},
        {547, "NUMBER OF DEFINE CARDS MUST NOT EXCEED 500"},
        {548, "IMPROPER NESTING OF DEFINE BLOCKS"},
        {549, "NESTING OF EXPANDS EXCEED LIMIT (15)"},
        {550, "ATTEMP TO EXPAND UNKNOWN DEFINE BLOCK"},
        {551, "NUMBER OF SUBSTITUTIONS MUST NOT EXCEED 100"},
        {552, "INVALID SUBSTITUTION COMMAND"},
        {553, "ATTEMP TO DELETE A NON-EXISTANT SUBSTITUTION ENTRY"},
        {554, "NO EDIT FILE EXISTS AT PRESENT -- COMMAND CANNOT BE PROCESSED"},
        {555, "DEFINE BLOCK NAME ALREADY EXISTS AND CANNOT BE REDEFINED"},
        {556, "VARIABLE NAME MAY NOT BE SET TO BLANK IN SUBSTITITUION LIST"},
        {557, "SYNTHESIS STACK MUST BE TERMINATED BY AN  END  COMMAND"},
        {558, "X-AXIS ORIENTATION MUST BE IN THE RANGE 0-180 DEGREES"},
        {559, "NO OVERLAP BETWEEN OLD AND NEW COORDINATE SYSTEMS"},
        {560, "COORDINATE SYSTEM HAS BEEN ROTATED--  CALCULATIONS MAY BE INCORRECT"},
        {561, "EYE POSITION MUST BE OUTSIDE OF THE  (X,Y,Z) COORDINATE SYSTEM"},
        {562, "MISSING AZIMUTH/ELEVATION FIELD(S) FOR AIRBORNE DOPPLER"},
        {563, "CONTOUR RANGE MUST BE POSITIVE AND INCLUDE ZERO HEIGHT VALUE"},
        {564, "EYE POSITION MUST BE OUTSIDE THE (X,Y) DATA SPACE"},
        {565, "PLOTTING RANGE IS TOO SMALL  -RESET THE DISPLAY WINDOW"},
        {566, "LAPLACIAN SOLUTION FAILED TO CONVERGE FOR THIS LEVEL"},
        {567, "IMPROPER SYNTAX IN THE  ( X, Y, OR Z ) LIMITS"},
        {568, "ALPHA MUST BE IN THE RANGE 0 TO 1"},
        {569,
         "LAT,LON OF ORIGIN MISSING FROM ID HEADER (WRDS 33-38)  --MAP BACKGROUND CANNOT BE "
         "GENERATED"},
        {570, "AT LEAST 2 LEVELS MUST BE PRESENT IN ORDER TO PERFORM THIS COMPUTATION"},
    };
    return texts;
}

// Codes 571 to 579 carry their own lines; a continuation line begins with 19 blanks.
std::vector<std::string> own_lines(std::int32_t code) {
    const std::string in(19, ' ');
    // Each case returns its lines already framed with the +++ marks. A code outside 571-579 gives
    // an empty list.
    switch (code) {
        case 571:
            return {" +++  WARNING...  THE ORIGINAL (U,V) FIELDS MUST BE",
                    in + " RETAINED IN ORDER TO PERFORM THIS COMPUTATION MORE",
                    in + " THAN ONCE ON THE SAME DATASET", " +++"};
        case 572:
            return {" +++ ERROR: THE STRUCTURE OF YOUR CEDRIC FILE IS",
                    in + " INVALID. ERROR WAS FOUND WHEN ATTEMPTING TO POSITION",
                    in + " FILE FOR OUTPUT. +++"};
        case 573:
            return {" +++ ERROR: VOLUME TRANSFERRED IN DOES NOT HAVE THE",
                    in + " SAME TYPE OF COORD. SYSTEM AS THE VOLUME CURRENTLY ", in + "IN. +++"};
        case 574:
            return {" +++ ERROR: RADAR INPUT VOLUMES ARE NOT IN SAME",
                    in + " COORDINATE SYSTEM. +++"};
        case 575:
            return {" +++ XXXXXXXX", in + "+++"};
        case 576:
            return {" +++ ERROR: DATA IS NOT IN CARTESIAN SPACE +++"};
        case 577:
            return {" +++ ERROR: SOME GRID POINTS ON WRONG SIDE OF BASELINE +++"};
        case 578:
            return {" +++ ERROR: 2ND REMAP PARAMETER MUST BE \"CART\" OR  \"COPLANE\" +++"};
        case 579:
            return {
                " +++ ERROR: CANNOT HAVE MORE THAN 2 RADAR INPUTS WITH COPLANE COORDINATE SYSTEM "
                "+++"};
        default:
            return {};
    }
}

}  // namespace

std::vector<std::string> cederx_lines(std::int32_t code) {
    // Every code from 571 up goes to own_lines, so a code above 579 also yields no lines. Lower
    // codes are looked up in the map, and a code missing from it yields an empty list.
    if (code >= 571) return own_lines(code);
    const auto& texts = one_line_texts();
    const auto it = texts.find(code);
    if (it == texts.end()) return {};
    // Code 563 opens with one blank after the marks instead of two; for example, 501 prints " +++
    // INVALID OR NON-EXISTANT INPUT FIELD  +++".
    const std::string open = code == 563 ? " +++ " : " +++  ";
    return {open + std::string(it->second) + "  +++"};
}

void cederx(std::int32_t code, std::int32_t fatal, CedricIo& io) {
    const std::vector<std::string> lines = cederx_lines(code);
    // An empty list, from any code without text, is treated as a normal end: the closing banner
    // goes to the error stream, the two graphics calls run, and QuietStop unwinds the run.
    if (lines.empty()) {
        io.err << "\n\n          ---  NORMAL TERMINATION  ---\n\n\n1\n";
        gclwk();
        clsgks();
        throw QuietStop();
    }
    // The message lines go to io.err after a blank line.
    io.err << '\n';
    for (const auto& line : lines) io.err << line << '\n';
    // Codes below 566 get a blank line after the text; 566 and above do not.
    if (code < 566) io.err << '\n';
    // The message is flushed before a possible stop so that it is written out first.
    io.err.flush();
    // Only fatal == 1 stops the run; any other value returns to the caller after printing.
    if (fatal == 1) throw FatalStop("CEDRIC error " + std::to_string(code));
}

void tapmes(std::ostream& out, int unit, std::int32_t status) {
    static constexpr std::array<std::string_view, 5> kTexts{
        "END OF FILE ENCOUNTERED", "PARITY ERROR DETECTED", "END OF TAPE ENCOUNTERED",
        "UNEXPECTED RECORD ORDER", "ACTUAL RECORD LENGTH DIFFERS FROM EXPECTED LENGTH"};
    // The status text is padded to 80 characters and cut into ten 8-character pieces for the 10A8
    // edit descriptor. A status outside 1-5 prints blanks.
    const std::string text = fortran::fixed_text(
        status >= 1 && status <= 5 ? kTexts[static_cast<std::size_t>(status - 1)] : "", 80);
    std::vector<fortran::Value> items{unit, status};
    for (std::size_t k = 0; k < 10; ++k) items.emplace_back(text.substr(8 * k, 8));
    fortran::format_print(out, fortran::Format("(///1X,'UNIT NO. ',I2,5X,'STATUS= ',I2,5X,10A8)"),
                          items);
}

// Converts unsigned 16-bit items to signed: values 32768 to 65535 drop by 65536, so 65535 becomes
// -1 and 32768 becomes -32768. n must not exceed the length of either span.
void alter(std::span<const std::int32_t> in, std::span<std::int32_t> out, std::int32_t n) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        out[i] = in[i] - 32768 >= 0 ? in[i] - 65536 : in[i];
}

// Moves each item into the high half of a 32-bit word; for example, 1 becomes 65536.
void asdpmd(std::span<const std::int32_t> in, std::span<std::int32_t> out, std::int32_t n) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) out[i] = lshift(in[i], 16);
}

// The shift is done on an unsigned value so a right shift fills with zeros. A positive n shifts
// left and a negative n shifts right by -n. A count of 32 or more either way gives 0 rather than a
// shift the language leaves undefined.
std::int32_t lshift(std::int32_t word, std::int32_t n) {
    const auto w = static_cast<std::uint32_t>(word);
    if (n >= 32 || n <= -32) return 0;
    return static_cast<std::int32_t>(n >= 0 ? w << n : w >> -n);
}

// Performs the same shift as lshift, with a positive n going left and a negative n going right,
// but returns the result as a float.
float rshift(std::int32_t word, std::int32_t n) {
    return static_cast<float>(lshift(word, n));
}

// cvmgp picks a when c >= 0, cvmgz when c == 0, cvmgn when c != 0 and cvmgt when c is true;
// otherwise each returns b.
std::int32_t cvmgp(std::int32_t a, std::int32_t b, std::int32_t c) {
    return c >= 0 ? a : b;
}
std::int32_t cvmgz(std::int32_t a, std::int32_t b, std::int32_t c) {
    return c == 0 ? a : b;
}
std::int32_t cvmgn(std::int32_t a, std::int32_t b, std::int32_t c) {
    return c != 0 ? a : b;
}
float cvmgt(float a, float b, bool c) {
    return c ? a : b;
}

// Shifts each word left by 16 in place, through rshift's float result truncated back to int; for
// example, 3 becomes 196608.
void shirbl(std::span<std::int32_t> words, std::int32_t n) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        words[i] = static_cast<std::int32_t>(rshift(words[i], 16));
}

std::string date() {
    const std::array<std::int32_t, 3> ymd{};  // nothing fills it
    // Each field prints as two digits padded with zeros, separated by slashes.
    return fortran::format("(I2.2,'/',I2.2,'/',I2.2)", {ymd[0], ymd[1], ymd[2]});
}

std::string clock() {
    std::array<std::int32_t, 3> hms{};
    itime_(hms);
    // Pads with blanks rather than zeros, unlike date, and takes its three values from itime_.
    return fortran::format("(I2,'/',I2,'/',I2)", {hms[0], hms[1], hms[2]});
}

void itime_(std::span<std::int32_t, 3> /*hms*/) {}
void gclwk() {}
void clsgks() {}

}  // namespace eyewall::fieldpainter
