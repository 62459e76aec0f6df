// Turns the two IRIS header records into words of `rayheader` and `tapeheader`, splits
// IRIS times, and lets an operator choose which data types fill the three gate arrays.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "radar_input/iris_structures.hpp"
#include "radar_input/ray_records.hpp"

namespace eyewall::radar_input {

struct SplitTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Splits an IRIS time; with `print` writes "hh:mm:ss.hh mm-dd-yyyy" on it.
SplitTime read_time_structure(std::ostream* print, const ymds_time& t);

// Splits an IRIS time (as read_time_structure) into the date and time words of `ray` and
// sets `raytime` to its seconds of the day with the hundredths.
void read_ray_time(std::ostream* print, const ymds_time& t, rayheader& ray);

// Date, time and radar position from the product header; `print` gets the dump.
void read_product_hdr(std::ostream* print, const iris_record_1& rec, rayheader& ray);

// PRF, calibration words and the gate ranges from the task structures.
void read_task_hdr(std::ostream* print, const iris_record_2& rec, tapeheader& tape);

// Interactive choice of the data types for the dbz, velocity and width arrays among the
// sweep's types.  Returns 1, or -1 when the sweep's field count is not 1..10.  End of
// input throws QuietStop; a non-numeric answer throws InputError.
int set_data_flags(rvp8_data_flags& flags, std::istream& in, std::ostream& out);
// Lists the sweep's types on out and the chosen ones on unit.  Returns 1 or -1.
int show_data_flags(const rvp8_data_flags& flags, std::ostream& unit, std::ostream& out);
// "(i2.2, 1x, a)": the code and its 72-character description; other codes "out or range".
void show_dsp_db_type(std::ostream& unit, int data_type);

}  // namespace eyewall::radar_input
