#include "radar_input/iris_structures.hpp"

#include <algorithm>
#include <cctype>
#include <ostream>

#include "foundation/byte_io.hpp"
#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"

namespace eyewall::radar_input {

using fortran::list_print;

void IrisFile::load(std::string name) {
    name_ = std::move(name);
    pos_ = 0;
    read_file_bytes(name_, bytes_);
}

void open_iris_file(IrisFile& file, const std::string& name, std::ostream& out) {
    // Names may come blank-padded: the padding is not part of the name.  Blanks inside
    // (a directory with blanks) are.
    std::string path = name;
    while (!path.empty() &&
           (std::isspace(static_cast<unsigned char>(path.back())) != 0 || path.back() == '\0')) {
        path.pop_back();
    }
    try {
        file.load(path);
    } catch (const IoError& e) {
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
    return (ok && (w < 0 || w > 255)) ? 1 : 0;
}

std::int16_t swap_short(std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

std::int32_t swap_long(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    u = ((u & 0xFFu) << 24) | ((u & 0xFF00u) << 8) | ((u >> 8) & 0xFF00u) | (u >> 24);
    return static_cast<std::int32_t>(u);
}

ymds_time swap_time_str(const ymds_time& t) {
    return ymds_time{
        swap_long(t.seconds),
        static_cast<std::uint16_t>(swap_short(static_cast<std::int16_t>(t.milliseconds))),
        swap_short(t.year), swap_short(t.month), swap_short(t.day)};
}

namespace {

// Decodes fields of one structure in the file's byte order or reversed.
class Fields {
  public:
    Fields(std::span<const std::uint8_t> b, bool swap) : r_(b, "<structure>"), swap_(swap) {}
    std::int16_t i16(std::size_t off) {
        r_.seek(off);
        return swap_ ? r_.i16be() : r_.i16le();
    }
    std::uint16_t u16(std::size_t off) { return static_cast<std::uint16_t>(i16(off)); }
    std::int32_t i32(std::size_t off) {
        r_.seek(off);
        return swap_ ? r_.i32be() : r_.i32le();
    }
    std::uint32_t u32(std::size_t off) { return static_cast<std::uint32_t>(i32(off)); }
    std::string text(std::size_t off, std::size_t n) {
        r_.seek(off);
        std::string s = r_.text(n);
        auto z = s.find('\0');
        if (z != std::string::npos) s.resize(z);
        return s;
    }
    std::span<const std::uint8_t> sub(std::size_t off, std::size_t n) {
        r_.seek(off);
        return r_.bytes(n);
    }

  private:
    ByteReader r_;
    bool swap_;
};

// Reads n bytes of a structure or throws a FormatError naming it.
std::span<const std::uint8_t> take_structure(IrisFile& f, std::size_t n, const char* what) {
    const std::size_t at = f.pos();
    auto b = f.take(n);
    if (b.size() != n) {
        throw IrisFileEnded(f.name(), static_cast<std::int64_t>(at),
                            std::string("file ends inside the ") + what + " (" + std::to_string(n) +
                                " bytes wanted)");
    }
    return b;
}

template <std::size_t N>
void keep(std::array<std::uint8_t, N>& raw, std::span<const std::uint8_t> b) {
    std::copy(b.begin(), b.end(), raw.begin());
}

void print_struct_header(std::ostream& os, const struct_header& h) {
    os << " Structure header words\n -----------------\n";
    list_print(os, "Structure id: ", std::int32_t(h.structure_id));
    list_print(os, "format version:", std::int32_t(h.format_version));
    list_print(os, "Number of bytes:", h.bytes_in_structure);
    list_print(os, "str_hdr%reserved", std::int32_t(h.reserved));
    list_print(os, "str_hdr%flags: ", std::int32_t(h.flags));
}

}  // namespace

struct_header decode_struct_header(std::span<const std::uint8_t> b, bool swap) {
    Fields f(b, swap);
    return struct_header{f.i16(0), f.i16(2), f.i32(4), f.i16(8), f.i16(10)};
}

ymds_time decode_time(std::span<const std::uint8_t> b, bool swap) {
    Fields f(b, swap);
    return ymds_time{f.i32(0), f.u16(4), f.i16(6), f.i16(8), f.i16(10)};
}

raw_prod_bhdr decode_raw_prod_bhdr(std::span<const std::uint8_t> b, bool swap) {
    Fields f(b, swap);
    return raw_prod_bhdr{f.i16(0), f.i16(2), f.i16(4), f.i16(6), f.u16(8), f.i16(10)};
}

ingest_data_hdr decode_ingest_data_hdr(std::span<const std::uint8_t> b, bool swap) {
    Fields f(b, swap);
    ingest_data_hdr h;
    h.hdr = decode_struct_header(f.sub(0, 12), swap);
    h.sweep_start_time = decode_time(f.sub(12, 12), swap);
    h.sweep_number = f.i16(24);
    h.rays_per_360 = f.i16(26);
    h.first_ray_index = f.i16(28);
    h.rays_expected = f.i16(30);
    h.rays_present = f.i16(32);
    h.fixed_angle = f.i16(34);
    h.bits_per_bin = f.i16(36);
    h.data_type = f.u16(38);
    return h;
}

void get_struct_hdr(IrisFile& f, struct_header& s, bool swap, std::ostream* print) {
    s = decode_struct_header(take_structure(f, 12, "structure header"), swap);
    if (print) print_struct_header(*print, s);
}

void get_product_config(IrisFile& f, product_configuration& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 320, "product configuration");
    keep(s.raw, b);
    Fields d(b, swap);
    s.hdr = decode_struct_header(d.sub(0, 12), swap);
    s.product_type_code = d.i16(12);
    s.ingest_sweep_input_time = decode_time(d.sub(32, 12), swap);
    s.maximum_range = d.i32(124);
    s.data_type_gen = d.u16(130);
    s.data_type_input = d.u16(144);
    if (print) *print << "prod cinfig dump under construction.\n";
}

void get_product_end(IrisFile& f, product_end& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 308, "product end");
    keep(s.raw, b);
    Fields d(b, swap);
    s.prod_site_name = d.text(0, 16);
    s.hardware_name = d.text(74, 16);
    s.ingest_site_name = d.text(90, 16);
    s.latitude = d.i32(108);
    s.longitude = d.i32(112);
    s.height_above_ground = d.i16(118);
    s.time_zone_name = d.text(292, 8);
    if (print) *print << "prod end dump under constructiion \n";
}

void get_ingest_config(IrisFile& f, ingest_configuration& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 480, "ingest configuration");
    keep(s.raw, b);
    Fields d(b, swap);
    s.file_name = d.text(0, 80);
    s.num_associated_files = d.i16(80);
    if (print) {
        *print << "Ingest Configuration: \n -------------------\n";
        list_print(*print, "file name: ", s.file_name);
        list_print(*print,
                   "number of associated data files: ", std::int32_t(s.num_associated_files));
    }
}

void get_task_sched_info(IrisFile& f, task_sched_info& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 120, "task scheduling information");
    keep(s.raw, b);
    Fields d(b, swap);
    s.start_sec = d.i32(0);
    s.stop_sec = d.i32(4);
    if (print) *print << "task shed info: \ndump inder construction... \n";
}

void get_task_dsp_info(IrisFile& f, task_dsp_info& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 320, "task DSP information");
    keep(s.raw, b);
    Fields d(b, swap);
    s.major_mode = d.u16(0);
    s.current_mask = d.u32(4);
    s.original_mask = d.u32(28);
    s.prf = d.i32(136);
    s.multi_prf_mode = d.u16(144);
    s.sample_size = d.i16(150);
    if (print) {
        *print << "DSP Info data type masks:\n";
        list_print(*print, static_cast<std::int64_t>(s.current_mask),
                   static_cast<std::int64_t>(s.original_mask));
    }
}

void get_task_calib_info(IrisFile& f, task_calib_info& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 320, "task calibration information");
    keep(s.raw, b);
    Fields d(b, swap);
    s.refl_slope = d.i16(0);
    s.noise_threshold = d.i16(2);
    s.sqi_threshold = d.i16(6);
    s.refl_calibration = d.i16(18);
    s.flags = d.u16(36);
    if (print) *print << " task calib info \n ... dump under construction....\n";
}

void get_task_range_info(IrisFile& f, task_range_info& s, bool swap, std::ostream* print) {
    auto b = take_structure(f, 160, "task range information");
    keep(s.raw, b);
    Fields d(b, swap);
    s.first_bin_range = d.i32(0);
    s.last_bin_range = d.i32(4);
    s.num_input_bins = d.i16(8);
    s.num_output_bins = d.i16(10);
    s.input_step = d.i32(12);
    s.output_step = d.i32(16);
    if (print) {
        *print << "first and last bin range bin ranges: " << s.first_bin_range << " "
               << s.last_bin_range << " \n";
    }
}

void get_task_scan_info(IrisFile& f, task_scan_words& words, task_scan_mode_info& mode, bool swap,
                        std::ostream*) {
    auto b = take_structure(f, 320, "task scan information");
    Fields d(b, swap);
    words = task_scan_words{d.i16(0), d.i16(2), d.i16(4), d.i16(6)};
    auto m = d.sub(8, 200);
    std::copy(m.begin(), m.end(), mode.raw.begin());
}

void get_task_misc_info(IrisFile& f, task_misc_info& s, bool swap, std::ostream*) {
    auto b = take_structure(f, 320, "task miscellaneous information");
    keep(s.raw, b);
    Fields d(b, swap);
    s.wavelength = d.i32(0);
}

void get_task_end_info(IrisFile& f, task_end_info& s, bool swap, std::ostream*) {
    auto b = take_structure(f, 320, "task end information");
    keep(s.raw, b);
    Fields d(b, swap);
    s.task_major_num = d.i16(0);
    s.task_minor_num = d.i16(2);
    s.task_name = d.text(4, 12);
}

void get_raw_prod_bhdr(IrisFile& f, raw_prod_bhdr& s, bool swap, std::ostream* print) {
    s = decode_raw_prod_bhdr(take_structure(f, 12, "raw product block header"), swap);
    if (print) {
        *print << " Raw product block header:\n ----------------------\n";
        list_print(*print, "record number: ", std::int32_t(s.record_number));
        list_print(*print, "sweep number: ", std::int32_t(s.sweep_number));
        list_print(*print, "first ray offset: ", std::int32_t(s.first_ray_offset));
        list_print(*print, "first ray number: ", std::int32_t(s.first_ray_number));
        list_print(*print, "flags: ", std::int32_t(s.flags));
    }
}

void get_ingest_data_hdr(IrisFile& f, ingest_data_hdr& s, bool swap, std::ostream* print) {
    s = decode_ingest_data_hdr(take_structure(f, 76, "ingest data header"), swap);
    if (print) {
        *print << " Ingest data header:\n --------------------\n";
        list_print(*print, "sweep number: ", std::int32_t(s.sweep_number));
        list_print(*print, "rays expected: ", std::int32_t(s.rays_expected));
        list_print(*print, "rays present: ", std::int32_t(s.rays_present));
        list_print(*print, "bits per bin: ", std::int32_t(s.bits_per_bin));
        list_print(*print, "data type: ", std::int32_t(s.data_type));
    }
}

void read_iris_record_1(IrisFile& f, bool swap, std::ostream* print, iris_record_1& rec) {
    const std::size_t start = f.pos();
    get_struct_hdr(f, rec.hdr, swap, print);
    get_product_config(f, rec.config, swap, print);
    get_product_end(f, rec.end, swap, print);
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
    {
        Fields d(take_structure(f, 8, "task scan information"), swap);
        rec.scan = task_scan_words{d.i16(0), d.i16(2), d.i16(4), d.i16(6)};
    }
    keep(rec.scan_mode.raw, take_structure(f, 200, "task scan-mode information"));
    take_structure(f, 112, "task scan information");
    get_task_misc_info(f, rec.misc, swap, print);
    get_task_end_info(f, rec.end, swap, print);
    take_structure(f, kIrisRecordBytes - (f.pos() - start), "rest of record 2");
}

void read_iris_sweep_start(IrisFile& f, bool swap, std::ostream* print, raw_prod_bhdr& bhdr,
                           std::span<ingest_data_hdr> headers, int num_fields, int& words_left,
                           std::int64_t& words_read) {
    if (num_fields < 1 || num_fields > kMaxIrisFields ||
        static_cast<std::size_t>(num_fields) > headers.size()) {
        throw FormatError(f.name(), static_cast<std::int64_t>(f.pos()),
                          "sweep with " + std::to_string(num_fields) +
                              " data fields; a sweep holds 1 to " + std::to_string(kMaxIrisFields));
    }
    get_raw_prod_bhdr(f, bhdr, swap, print);
    for (int i = 0; i < num_fields; ++i) get_ingest_data_hdr(f, headers[i], swap, print);
    words_left = kDataWordsPerRecord - kIngestDataHeaderWords * num_fields;
    words_read += kBlockHeaderWords + kIngestDataHeaderWords * num_fields;
}

bool skip_iris_words(IrisFile& f, std::int64_t count) {
    if (count <= 0) return true;
    return f.take(static_cast<std::size_t>(count) * 2).size() ==
           static_cast<std::size_t>(count) * 2;
}

}  // namespace eyewall::radar_input
