/*
 * Turns a flight id that begins with a yymmdd date, together with a clock time, into the digit
 * fields of a listing's time line. flight_date parses and validates the date. Both
 * check_flight_id, which only validates, and gettimes use it. gettimes prints the id, rolls an
 * hour past 23 into the next day, month and year, and splits each field into decimal digits.
 * time_line formats those digits for one of three line kinds, and writetime chains gettimes and
 * time_line into one written line.
 */
#include "solvers/variational/flight_time.hpp"

#include <array>
#include <ostream>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"

namespace eyewall::variational {

namespace {

// Days of each month; February has 29 in years whose yy is divisible by 4.
constexpr std::array<std::int32_t, 12> idays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

std::int32_t month_length(std::int32_t mm, std::int32_t yy) {
    // For example, yy 0 (year 2000) gives February 29 days. mm must already lie in 1..12 because
    // it indexes the table.
    if (mm == 2 && yy % 4 == 0) return 29;
    return idays[static_cast<std::size_t>(mm - 1)];
}

[[noreturn]] void bad_flight_id(std::string_view flight_id, const std::string& why) {
    throw InputError("flight id \"" + std::string(flight_id) + "\": " + why);
}

struct Date {
    std::int32_t yy, mm, dd;
};

// yy, mm, dd of the flight id, read as "(3I2)" from its first six characters.
Date flight_date(std::string_view flight_id) {
    // Taken to eight characters, so that a shorter id still gives the read a six-character prefix.
    const std::string id = fortran::fixed_text(flight_id, 8);
    std::int32_t yy = 0, mm = 0, dd = 0;
    const fortran::ReadResult r =
        fortran::read_formatted(id.substr(0, 6), "(3I2)", {&yy, &mm, &dd});
    if (!r) bad_flight_id(flight_id, "the first six characters are not a date yymmdd");
    // The month indexes the table of month lengths, and every later step relies on a real
    // calendar date: an impossible one is refused rather than carried into a file name.
    if (mm < 1 || mm > 12) {
        bad_flight_id(flight_id, "month " + std::to_string(mm) + " is not a month of the year");
    }
    if (dd < 1 || dd > month_length(mm, yy)) {
        bad_flight_id(flight_id,
                      "day " + std::to_string(dd) + " is not a day of month " + std::to_string(mm));
    }
    return {yy, mm, dd};
}

}  // namespace

void check_flight_id(std::string_view flight_id) {
    (void)flight_date(flight_id);
}

FlightDate gettimes(std::string_view flight_id, std::int32_t hours, std::int32_t minutes,
                    std::ostream& out) {
    fortran::list_print(out, "flight name is ");
    fortran::format_print(out, "(a8)", {fortran::fixed_text(flight_id, 8)});
    auto [yy, mm, dd] = flight_date(flight_id);

    // Only one day is added. For example, hours 25 on yy 3, mm 12, dd 31 becomes hour 1 on 1
    // January with yy 4.
    if (hours > 23) {
        hours -= 24;
        dd += 1;
    }
    if (dd > month_length(mm, yy)) {
        dd = 1;
        mm += 1;
    }
    if (mm == 13) {
        mm = 1;
        yy += 1;
    }

    FlightDate d;
    // Digits are split by / and % 10; for example, mm 6 gives month_tens 0 and month_units 6,
    // which the 2I1 format prints as "06".
    d.year = yy + 2000;
    d.month_tens = mm / 10;
    d.month_units = mm % 10;
    d.day_tens = dd / 10;
    d.day_units = dd % 10;
    d.hour_tens = hours / 10;
    d.hour_units = hours % 10;
    d.minute_tens = minutes / 10;
    d.minute_units = minutes % 10;
    return d;
}

std::optional<std::string> time_line(std::int32_t kind, const FlightDate& d) {
    const char* format = nullptr;
    switch (kind) {
        case kBeginTime:
            format = "(I4,X,2I1,X,2I1,X,4I1,' BEGIN TIME')";
            break;
        case kCompositeTime:
            format = "(I4,X,2I1,X,2I1,X,4I1,' COMPOSITE TIME')";
            break;
        case kEndTime:
            format = "(I4,X,2I1,X,2I1,X,4I1,' END TIME')";
            break;
        default:
            // An unknown kind produces no text, so writetime writes nothing for it.
            return std::nullopt;
    }
    return fortran::format(format, {d.year, d.month_tens, d.month_units, d.day_tens, d.day_units,
                                    d.hour_tens, d.hour_units, d.minute_tens, d.minute_units});
}

void writetime(std::int32_t kind, OutputFile& unit, std::string_view flight_id, std::int32_t hours,
               std::int32_t minutes, std::ostream& out) {
    // Runs before the kind is checked, so the "flight name is" lines and date validation happen
    // even for an unknown kind.
    const FlightDate d = gettimes(flight_id, hours, minutes, out);
    if (const std::optional<std::string> line = time_line(kind, d)) {
        unit.write(*line);
        unit.write("\n");
    }
}

}  // namespace eyewall::variational
