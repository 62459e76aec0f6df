/*
 * Splits a ".so" file of super-observations into two halves along a shuffled record order.
 * split_in_halves reads every record through read_input, draws random_order over the record count,
 * writes the first size/2 entries of that order through write_half to one file and the rest to the
 * other, and then writes the two progress lines. Each output is built and handed on in pieces of
 * kPiece bytes. The order holds 0-based record indices, which are shown 1-based.
 * run_superob_halves_at runs everything inside guarded_run, so thrown input errors become the exit
 * status.
 */
#include "tools/superob/superob_halves.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "analysis_files/file_names.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/fortran_read.hpp"
#include "foundation/fortran_write.hpp"
#include "foundation/output_file.hpp"
#include "tools/superob/halves_records.hpp"

namespace eyewall::tools::superob {

using fortran::list_print;

namespace {

// Record numbers of the order shown on standard output.
constexpr std::size_t kOrderShown = 10;

std::string completion_line(const WallClock& c) {
    static const fortran::Format kLine("('PROCESSING COMPLETE AT ',3I2.2,' on ',A)");
    return fortran::format(kLine, {c.hour, c.minute, c.second, c.date});
}

// The empty check comes first, so the first and last stamps are asked only of a non-empty set.
std::string span_line(const SuperobRecords& records) {
    if (records.empty()) return "no records";
    static const fortran::Format kLine("(I4,2I2.2,1X,2I2.2,' at ',I4,2I2.2,1X,2I2.2)");
    const SuperobStamp& a = records.first_stamp();
    const SuperobStamp& b = records.last_stamp();
    return fortran::format(kLine, {a.year, a.month, a.day, a.hour, a.minute, b.year, b.month, b.day,
                                   b.hour, b.minute});
}

SuperobRecords read_input(const std::string& path) {
    std::unique_ptr<TextLines> in;
    try {
        in = std::make_unique<TextLines>(path);
    } catch (const IoError& e) {
        // The system's error text is added only when the IoError carries a nonzero error number.
        throw InputError("cannot open file: " + path +
                         (e.error_number() != 0
                              ? std::string(" (") + std::strerror(e.error_number()) + ")"
                              : std::string()));
    }
    return read_superob_records(*in);
}

// Text handed on in pieces of this size, so that the long listings and halves are laid
// out in one small buffer rather than in memory of their whole size.
constexpr std::size_t kPiece = std::size_t{1} << 16;

// "so_num = " and the next record number after each record read.
void print_record_numbers(std::ostream& out, std::size_t n) {
    fortran::ListWriter w;
    std::string text;
    for (std::size_t k = 1; k <= n; ++k) {
        w.clear();
        // After record k the number k + 1 is printed, so 3 records print 2, 3 and 4.
        w << "so_num = " << static_cast<std::int32_t>(k + 1);
        text += w.view();
        text += '\n';
        // Each full piece is handed on at once; the remainder, possibly empty, goes out after the
        // loop.
        if (text.size() >= kPiece) {
            out << text;
            text.clear();
        }
    }
    out << text;
}

void write_half(const std::string& path, const SuperobRecords& records,
                std::span<const std::int32_t> order) {
    OutputFile out(path);
    std::string text;
    // The records lie scattered in the order: fetch the lines a few steps ahead.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The bound check keeps the lookahead inside the order, so the last 16 records are not
        // prefetched.
        if (i + kAhead < order.size()) {
            __builtin_prefetch(
                records.half_line(static_cast<std::size_t>(order[i + kAhead])).data());
        }
        text += records.half_line(static_cast<std::size_t>(order[i]));
        if (text.size() >= kPiece) {
            out.write(text);
            text.clear();
        }
    }
    out.write(text);
    // The half is committed only after every piece has been written.
    out.commit();
}

int split_in_halves(const std::string& stem, Io& io, const ClockSource& clock) {
    std::ostream& out = io.out;
    list_print(out, static_cast<std::int32_t>(stem.size()));
    const std::string so = stem + std::string(file_names::kSuperobExtension);
    list_print(out, "one");
    const SuperobRecords records = read_input(so);
    print_record_numbers(out, records.size());
    list_print(out, "two");
    const std::vector<std::int32_t> order = random_order(records.size());
    list_print(out, "three");
    for (std::size_t k = 0; k < std::min(kOrderShown, order.size()); ++k)
        list_print(out, order[k] + 1);
    list_print(out, "four");

    // Integer halving puts the odd record in the second half: 7 records give 3 and 4.
    const std::size_t half = records.size() / 2;
    const std::span<const std::int32_t> all(order);
    write_half(stem + std::string(file_names::kSuperobFirstHalfExtension), records,
               all.first(half));
    write_half(stem + std::string(file_names::kSuperobSecondHalfExtension), records,
               all.subspan(half));

    // The clock is read once, after both halves are written, and the same text goes to the
    // progress file and to standard output.
    const std::string progress = completion_line(clock()) + "\n" + span_line(records) + "\n";
    write_file_atomically(std::string(file_names::kSuperobProgressFile), progress);
    out << progress;
    return kExitOk;
}

}  // namespace

int run_superob_halves_at(std::span<const std::string> args, Io& io, const ClockSource& clock) {
    return guarded_run("superob_halves", io, [&] {
        if (args.empty()) {
            list_print(io.out, "usage: superob_halves filename(0306111500_20m) ");
            return kExitInput;
        }
        // Trailing blanks of the argument are dropped before it is used as the stem.
        return split_in_halves(fortran::trim_right(args[0]), io, clock);
    });
}

int run_superob_halves(std::span<const std::string> args, Io& io) {
    return run_superob_halves_at(args, io, wall_clock_now);
}

}  // namespace eyewall::tools::superob
