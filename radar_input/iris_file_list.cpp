// The file list "sweeps_list" of a directory of IRIS raw files and the time search.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "foundation/errors.hpp"
#include "foundation/fortran_format.hpp"
#include "foundation/output_file.hpp"
#include "radar_input/iris_reader.hpp"
#include "radar_input/iris_units.hpp"

namespace eyewall::radar_input {

namespace {

namespace fs = std::filesystem;

struct NameDate {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The base name of a listed path (the text after its last "/").
std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// yymmddhhmmss before the first ".RAW" of the file's name, read as six 2-digit fields
// (blanks ignored, an all-blank field is 0).  False when there is no ".RAW", fewer than
// twelve characters before it, or a character that is neither a digit nor a blank.
bool parse_name(const std::string& path, NameDate& d, bool& has_raw) {
    const std::string name = base_name(path);
    const auto dot = name.find(".RAW");
    has_raw = dot != std::string::npos;
    if (!has_raw || dot < 12) return false;
    int v[6] = {};
    for (int k = 0; k < 6; ++k) {
        int n = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = name[dot - 12 + 2 * k + j];
            if (c == ' ') continue;
            if (c < '0' || c > '9') return false;
            n = 10 * n + (c - '0');
        }
        v[k] = n;
    }
    d = NameDate{v[0] + 2000, v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool is_listed_file(const fs::directory_entry& e) {
    std::error_code ec;
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') return false;  // as a shell pattern would
    if (name.find("RAW") == std::string::npos) return false;
    return !e.is_directory(ec);
}

void message(IrisReader& r, const std::string& text) {
    fortran::list_print(*r.out, text);
}

}  // namespace

bool iris_name_time(const std::string& name, std::int32_t mjd0, float& start,
                    std::int32_t* day_number) {
    NameDate d;
    bool has_raw = false;
    if (!parse_name(name, d, has_raw)) return false;
    const std::int32_t day = iris_units::day_number(d.year, d.month, d.day);
    start = static_cast<float>(d.hour * 3600 + d.minute * 60 + d.second);
    if (day > mjd0) start += 86400.0f;
    if (day_number) *day_number = day;
    return true;
}

int open_rvp8_file(IrisReader& r, RayRecords& rec, const std::string& directory) {
    r.rvp8_data_flags.reset();

    // The directory text without trailing blanks is the prefix of every listed path.
    std::string dir = directory;
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\0')) dir.pop_back();
    std::string prefix = dir;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    const fs::path where = dir.empty() ? fs::path(".") : fs::path(dir);

    struct Entry {
        std::string name;
    };
    std::vector<Entry> names;
    std::error_code ec;
    fs::directory_iterator it(where, ec);
    if (ec) throw IoError(dir, ec.value(), "cannot list the IRIS data directory");
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (is_listed_file(*it)) names.push_back({it->path().filename().string()});
    }
    if (ec) throw IoError(dir, ec.value(), "cannot list the IRIS data directory");
    // Sorted on the name from its fourth character (date and time), then on the whole.
    std::sort(names.begin(), names.end(), [](const Entry& a, const Entry& b) {
        const std::string ka = a.name.size() > 3 ? a.name.substr(3) : std::string();
        const std::string kb = b.name.size() > 3 ? b.name.substr(3) : std::string();
        if (ka != kb) return ka < kb;
        return a.name < b.name;
    });

    r.list.clear();
    std::string text;
    for (const auto& e : names) {
        r.list.push_back(prefix + e.name);
        text += r.list.back();
        text += '\n';
    }
    write_file_atomically("sweeps_list", text);
    r.list_open = true;
    r.list_next = 0;
    r.list_exhausted = false;

    r.rvp8_files.open_flag = 0;
    close_iris_file(r.file);
    r.sweep_read = false;
    rec.ray.isweep_lf = 0;
    rec.ray.isweep_ta = 0;
    set_hdr_flags(r.hidden_hdr_flags, 2, 2, 1, 1, 3);

    if (r.list.empty()) {
        r.rvp8_files.name.clear();
        r.rvp8_files.name_is_file = false;
        message(r, "No IRIS raw files (names containing RAW) in directory " + dir);
        return kRvp8EmptyList;
    }
    r.rvp8_files.name = r.list.front();
    r.rvp8_files.name_is_file = true;
    r.list_next = 1;  // the next name read is the second file (never the first again)

    NameDate d;
    bool has_raw = false;
    if (!parse_name(r.list.front(), d, has_raw)) {
        message(r, has_raw ? "Bad date and time in IRIS file name " + r.list.front()
                           : "No .RAW in IRIS file name " + r.list.front());
        return kRvp8NoRawName;
    }
    rec.ray.imonth = d.month;
    rec.ray.ihr = d.hour;
    rec.ray.imin = d.minute;
    rec.ray.isec = d.second;
    rec.ray.raytime = static_cast<float>(d.second + 3600 * d.hour + 60 * d.minute);
    r.midnight.mjd0 = iris_units::day_number(d.year, d.month, d.day);
    return 0;
}

int rvp8_search(IrisReader& r, float t) {
    r.rvp8_files.open_flag = 0;
    close_iris_file(r.file);
    r.sweep_read = false;
    r.list_exhausted = false;
    r.list_next = 0;

    auto fail = [&](int status, const std::string& text) {
        r.rvp8_files.name = text;
        r.rvp8_files.name_is_file = false;
        message(r, text);
        return status;
    };
    if (!r.list_open || r.list.empty()) return fail(kRvp8ListError, "ERROR reading files list");

    float start = 0;
    if (!iris_name_time(r.list[0], r.midnight.mjd0, start)) {
        NameDate d;
        bool has_raw = false;
        parse_name(r.list[0], d, has_raw);
        return fail(has_raw ? kRvp8ListError : kRvp8NoRawName,
                    "No date and time before .RAW in IRIS file name " + r.list[0]);
    }
    std::size_t named = 0;
    std::size_t index = 0;
    while (t > start) {
        named = index;
        ++index;
        if (index == r.list.size()) break;  // t lies in the last file
        if (!iris_name_time(r.list[index], r.midnight.mjd0, start)) {
            return fail(kRvp8ListError,
                        "ERROR reading files list: no date and time in " + r.list[index]);
        }
    }
    r.rvp8_files.name = r.list[named];
    r.rvp8_files.name_is_file = true;
    r.list_next = named + 1;
    return kRvp8Found;
}

}  // namespace eyewall::radar_input
