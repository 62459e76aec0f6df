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

Rvp8Status IrisReader::open_rvp8_file(RayRecords& rec, const std::string& directory) {
    data_flags_.reset();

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

    list_.names.clear();
    std::string text;
    for (const auto& e : names) {
        list_.names.push_back(prefix + e.name);
        text += list_.names.back();
        text += '\n';
    }
    write_file_atomically(kSweepsListFile, text);
    list_.made = true;
    list_.next = 0;
    list_.exhausted = false;

    list_.files.open_flag = 0;
    close_iris_file(open_.file);
    sweep_.read = false;
    cut_to_report_ = false;
    rec.ray.isweep_lf = 0;
    rec.ray.isweep_ta = 0;
    set_hdr_flags(hdr_flags_, 2, 2, 1, 1, 3);

    if (list_.names.empty()) {
        list_.files.name.clear();
        list_.files.name_is_file = false;
        message("No IRIS raw files (names containing RAW) in directory " + dir);
        return Rvp8Status::empty_list;
    }
    list_.files.name = list_.names.front();
    list_.files.name_is_file = true;
    list_.next = 1;  // the next name read is the second file (never the first again)

    NameDate d;
    bool has_raw = false;
    if (!parse_name(list_.names.front(), d, has_raw)) {
        message(has_raw ? "Bad date and time in IRIS file name " + list_.names.front()
                        : "No .RAW in IRIS file name " + list_.names.front());
        return Rvp8Status::no_raw_name;
    }
    rec.ray.imonth = d.month;
    rec.ray.ihr = d.hour;
    rec.ray.imin = d.minute;
    rec.ray.isec = d.second;
    rec.ray.raytime = static_cast<float>(d.second + 3600 * d.hour + 60 * d.minute);
    list_.midnight.mjd0 = iris_units::day_number(d.year, d.month, d.day);
    return Rvp8Status::ok;
}

Rvp8Status IrisReader::rvp8_search(float t) {
    list_.files.open_flag = 0;
    close_iris_file(open_.file);
    sweep_.read = false;
    cut_to_report_ = false;
    list_.exhausted = false;
    list_.next = 0;

    auto fail = [&](Rvp8Status status, const std::string& text) {
        list_.files.name = text;
        list_.files.name_is_file = false;
        message(text);
        return status;
    };
    const std::vector<std::string>& names = list_.names;
    if (!list_.made || names.empty()) {
        return fail(Rvp8Status::list_error, "ERROR reading files list");
    }

    float start = 0;
    if (!iris_name_time(names[0], list_.midnight.mjd0, start)) {
        NameDate d;
        bool has_raw = false;
        parse_name(names[0], d, has_raw);
        return fail(has_raw ? Rvp8Status::list_error : Rvp8Status::no_raw_name,
                    "No date and time before .RAW in IRIS file name " + names[0]);
    }
    std::size_t named = 0;
    std::size_t index = 0;
    while (t > start) {
        named = index;
        ++index;
        if (index == names.size()) break;  // t lies in the last file
        if (!iris_name_time(names[index], list_.midnight.mjd0, start)) {
            return fail(Rvp8Status::list_error,
                        "ERROR reading files list: no date and time in " + names[index]);
        }
    }
    list_.files.name = names[named];
    list_.files.name_is_file = true;
    list_.next = named + 1;
    return Rvp8Status::found;
}

}  // namespace eyewall::radar_input
