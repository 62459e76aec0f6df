/*
 * Reads IRIS raw files whole into memory and fills the header structures from them. IrisFile::load
 * holds the bytes, and open_iris_file turns a failed read into a fatal stop. Every structure read
 * passes through take_structure, which throws IrisFileEnded when the file is too short, so a cut
 * file can be told apart from other format errors. Records 1 and 2 are read part by part in layout
 * order and then skipped to the 6144-byte record end, so the position lands on the first data
 * record. A sweep start is read as a block header plus one ingest data header per field, with the
 * caller's word counters advanced.
 */
#include "radar_input/iris_structures.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "radar_input/iris_ray_decode.hpp"
#include "radar_input/iris_units.hpp"

namespace eyewall::radar_input {

using fortran::list_print;

void IrisFile::load(std::string name) {
    name_ = std::move(name);
    // Position and size are cleared before the read, so a throwing read leaves a file with nothing
    // remaining rather than the previous file's length.
    pos_ = 0;
    size_ = 0;
    read_file_bytes(name_, bytes_);
    size_ = bytes_.size();
}

void open_iris_file(IrisFile& file, const std::string& name, std::ostream& out) {
    // Names may come blank-padded: the padding is not part of the name.  Blanks inside
    // (a directory with blanks) are.
    std::string path = name;
    // Trailing blanks and NULs are both stripped because names may come from fixed-width,
    // NUL-padded text.
    while (!path.empty() &&
           (std::isspace(static_cast<unsigned char>(path.back())) != 0 || path.back() == '\0')) {
        path.pop_back();
    }
    try {
        file.load(path);
    } catch (const IoError& e) {
        // The failed file is closed so that name and size no longer describe any earlier file
        // before the run stops.
        file.close();
        out << "Can't open " << path << "\n";
        list_print(out, " Coild not open file. adios ");
        throw FatalStop(e.what());
    }
}

void close_iris_file(IrisFile& file) {
    file.close();
}

int check_byte_swapping(IrisFile& file) {
    std::int16_t w = 0;
    file.rewind();
    const bool ok = file.get_short(w);
    file.rewind();
    // A structure id of 1 stored big-endian reads here as 256 and so gives 1. A file shorter than
    // two bytes gives 0. The second rewind leaves the position at the start for record 1.
    return (ok && (w < 0 || w > 255)) ? 1 : 0;
}

std::int16_t swap_short(std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    // The shifts work on the unsigned value so that no sign bits spread. For example, 0x1234
    // becomes 0x3412.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

std::int32_t swap_long(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    // Each byte moves to the mirrored place, so 0x11223344 becomes 0x44332211.
    u = ((u & 0xFFu) << 24) | ((u & 0xFF00u) << 8) | ((u >> 8) & 0xFF00u) | (u >> 24);
    return static_cast<std::int32_t>(u);
}

ymds_time swap_time_str(const ymds_time& t) {
    return ymds_time{
        swap_long(t.seconds),
        static_cast<std::uint16_t>(swap_short(static_cast<std::int16_t>(t.milliseconds))),
        swap_short(t.year), swap_short(t.month), swap_short(t.day)};
}

std::span<const std::uint8_t> take_structure(IrisFile& f, std::size_t n, const char* what) {
    const std::size_t at = f.pos();
    auto b = f.take(n);
    if (b.size() != n) {
        // The offset reported is where the structure began, not where the data stopped; take has
        // already moved the position to the end.
        throw IrisFileEnded(f.name(), static_cast<std::int64_t>(at),
                            std::string("file ends inside the ") + what + " (" + std::to_string(n) +
                                " bytes wanted)");
    }
    return b;
}

void get_task_scan_info(IrisFile& f, task_scan_words& words, task_scan_mode_info& mode, bool swap,
                        std::ostream*) {
    auto b = take_structure(f, 320, "task scan information");
    words = decode_structure<task_scan_words>(b, swap);
    // The 200 scan-mode bytes follow the four 16-bit words. The last 112 of the 320 bytes are not
    // kept.
    auto m = b.subspan(8, 200);
    std::copy(m.begin(), m.end(), mode.raw.begin());
}

namespace detail {

std::string text_field(std::span<const std::uint8_t> b, std::size_t off, std::size_t n) {
    std::string s(reinterpret_cast<const char*>(b.data() + off), n);
    const auto z = s.find('\0');
    // Text stops at the first NUL but keeps any blank padding.
    if (z != std::string::npos) s.resize(z);
    return s;
}

void show_extra(fortran::ListWriter& line, Show show, std::int64_t value) {
    if (show == Show::bam16) line << iris_units::bam16_deg(static_cast<std::int16_t>(value));
    if (show == Show::bam32) line << iris_units::bam32_deg(static_cast<std::int32_t>(value));
    if (show == Show::type_name) line << iris_data_type_name(static_cast<int>(value));
}

void structure_too_short(const char* what, std::size_t have, std::size_t need) {
    throw FormatError("<" + std::string(what) + ">", static_cast<std::int64_t>(have),
                      std::to_string(need) + " bytes wanted");
}

}  // namespace detail

void read_iris_record_1(IrisFile& f, bool swap, std::ostream* print, iris_record_1& rec) {
    const std::size_t start = f.pos();
    get_struct_hdr(f, rec.hdr, swap, print);
    get_product_config(f, rec.config, swap, print);
    get_product_end(f, rec.end, swap, print);
    // The parts cover 640 bytes, so 5504 are skipped. A file ending inside them throws
    // IrisFileEnded.
    take_structure(f, kIrisRecordBytes - (f.pos() - start), "rest of record 1");
}

void read_iris_record_2(IrisFile& f, bool swap, std::ostream* print, iris_record_2& rec) {
    const std::size_t start = f.pos();
    get_struct_hdr(f, rec.hdr, swap, print);
    get_ingest_config(f, rec.ingest, swap, print);
    get_struct_hdr(f, rec.task_hdr, swap, print);
    get_task_sched_info(f, rec.sched, swap, print);
    get_task_dsp_info(f, rec.dsp, swap, print);
    get_task_calib_info(f, rec.calib, swap, print);
    get_task_range_info(f, rec.range, swap, print);
    read_structure(f, rec.scan, swap, print);
    const auto mode = take_structure(f, 200, "task scan-mode information");
    std::copy(mode.begin(), mode.end(), rec.scan_mode.raw.begin());
    take_structure(f, 112, "task scan information");
    get_task_misc_info(f, rec.misc, swap, print);
    get_task_end_info(f, rec.end, swap, print);
    take_structure(f, kIrisRecordBytes - (f.pos() - start), "rest of record 2");
}

void read_iris_sweep_start(IrisFile& f, bool swap, std::ostream* print, raw_prod_bhdr& bhdr,
                           std::span<ingest_data_hdr> headers, int num_fields, int& words_left,
                           std::int64_t& words_read) {
    // The count is checked before anything is read, so a bad count leaves the position unchanged.
    if (num_fields < 1 || num_fields > kMaxIrisFields ||
        static_cast<std::size_t>(num_fields) > headers.size()) {
        throw FormatError(f.name(), static_cast<std::int64_t>(f.pos()),
                          "sweep with " + std::to_string(num_fields) +
                              " data fields; a sweep holds 1 to " + std::to_string(kMaxIrisFields));
    }
    get_raw_prod_bhdr(f, bhdr, swap, print);
    for (int i = 0; i < num_fields; ++i) get_ingest_data_hdr(f, headers[i], swap, print);
    // With 2 fields, words_left = 3066 - 76 = 2990 and words_read grows by 6 + 76 = 82.
    words_left = kDataWordsPerRecord - kIngestDataHeaderWords * num_fields;
    words_read += kBlockHeaderWords + kIngestDataHeaderWords * num_fields;
}

bool skip_iris_words(IrisFile& f, std::int64_t count) {
    // When fewer bytes remain, take leaves the position at the end, so the next read fails too.
    if (count <= 0) return true;
    return f.take(static_cast<std::size_t>(count) * 2).size() ==
           static_cast<std::size_t>(count) * 2;
}

}  // namespace eyewall::radar_input
