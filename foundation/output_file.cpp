#include "foundation/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall {

namespace {

namespace fs = std::filesystem;

// The size of every write to the file.  Writing a large output costs the kernel least in
// writes of 32 to 128 KiB: on a busy 8-core machine 256 MiB took 0.06 s of kernel time in
// writes of 64 KiB, 0.07 s in writes of 32 or 128 KiB, 0.10 s in writes of 16 KiB and 0.2
// to 0.5 s in writes of 256 KiB or 1 MiB (foundation_bench, BM_WriteBySize).
constexpr std::size_t kBufferSize = std::size_t{1} << 16;
constexpr std::size_t kTempChars = 6;  // what mkstemp puts after ".tmp"
constexpr std::string_view kJournalHeading = "eyewall output set: ";

// What this process holds: the temporaries of its open outputs and of its sets, which no
// removal of stale temporaries may touch, and the open sets.
struct Registry {
    std::mutex mutex;
    std::set<std::string> live;  // by key_of
    std::vector<OutputSet*> sets;
};

Registry& registry() {
    static Registry r;
    return r;
}

// A path made absolute and normal, so that two names of one file match.
std::string key_of(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    return p.lexically_normal().string();
}

void note_live(const std::string& temp) {
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    r.live.insert(key_of(temp));
}

void forget_live(const std::string& temp) {
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    r.live.erase(key_of(temp));
}

bool is_live(const std::string& temp) {
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    return r.live.contains(key_of(temp));
}

bool is_temporary_of(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + kTempChars || !name.starts_with(stem)) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool is_journal_name(std::string_view name) {
    return name.size() > kOutputSetJournalSuffix.size() && name.ends_with(kOutputSetJournalSuffix);
}

// The journals of a directory, and the temporaries of stem (empty: none) in it.
struct DirectoryScan {
    std::vector<fs::path> journals;
    std::vector<fs::path> temporaries;
};

DirectoryScan scan_directory(const fs::path& dir, const std::string& stem) {
    DirectoryScan found;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        const bool journal = is_journal_name(name);
        const bool temporary = !stem.empty() && is_temporary_of(name, stem);
        if (!journal && !temporary) continue;
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        (journal ? found.journals : found.temporaries).push_back(it->path());
    }
    return found;
}

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {
    remove_stale_temporaries(path_);
    std::vector<char> name(path_.begin(), path_.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // includes the terminator
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw IoError(path_, errno, "cannot create output");
    temp_.assign(name.data());
    note_live(temp_);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        int e = errno;
        ::close(fd);
        ::unlink(temp_.c_str());
        forget_live(temp_);
        throw IoError(path_, e, "cannot create output");
    }
    // mkstemp creates the file with mode 0600; outputs are ordinary files of the flight
    // directory, readable as the user's umask allows.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    // The buffer is ours: given none, the C library keeps to one of the file system's block
    // size (4 KiB), and writes of a few kilobytes each cost the kernel more than writes of
    // 64 KiB do (kBufferSize).
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      buffer_(std::move(other.buffer_)),
      file_(other.file_),
      committed_(other.committed_),
      written_(other.written_) {
    other.file_ = nullptr;
    other.committed_ = true;
    other.temp_.clear();
}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!committed_ && !temp_.empty()) {
        ::unlink(temp_.c_str());
        forget_live(temp_);
        temp_.clear();
    }
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (file_ == nullptr) throw IoError(path_, 0, "write after the output was closed");
    // In pieces of at most the buffer's size: the C library writes a larger piece straight
    // to the file in one write, whatever its size.
    for (std::size_t at = 0; at < bytes.size(); at += kBufferSize) {
        const std::size_t n = std::min(kBufferSize, bytes.size() - at);
        if (std::fwrite(bytes.data() + at, 1, n, file_) != n) {
            int e = errno;
            discard();
            throw IoError(path_, e, "write failed");
        }
    }
    written_ += static_cast<std::int64_t>(bytes.size());
}

void OutputFile::write(std::string_view text) {
    write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                        text.size()));
}

namespace {

// fsync, where the file system supports it for the descriptor.
int sync_descriptor(int fd) {
    if (::fsync(fd) == 0) return 0;
    return errno == EINVAL || errno == ENOTSUP ? 0 : errno;
}

// A directory, so that a rename in it survives a power loss.
int sync_folder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int e = sync_descriptor(fd);
    ::close(fd);
    return e;
}

// The directory that holds path.
int sync_directory_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return sync_folder(slash == std::string::npos ? std::string(".")
                                                  : path.substr(0, slash == 0 ? 1 : slash));
}

// Puts the complete file temp in place of path without syncing (true, or false with errno
// set).  Where path is a regular file already, the two are exchanged and the old file, now
// under temp's name, is removed: the name passes from the old whole file to the new whole
// file at one moment, as with a rename, but without the write-out of the new file that
// ext4 starts at once when a rename replaces a file (0.2 ms a time, each sweep's progress
// file).  Anything else (no file yet, a file system without the exchange) is a rename.
bool replace_unsynced(const std::string& temp, const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());  // one left behind is a stale temporary, removed in time
        return true;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

void OutputFile::commit() {
    complete(true);
}

void OutputFile::commit_unsynced() {
    complete(false);
}

void OutputFile::complete(bool sync) {
    if (file_ == nullptr) throw IoError(path_, 0, "output already closed");
    int e = 0;
    // The bytes reach the disc before the name does: a power loss leaves the earlier file
    // or the whole new one, never an empty or partial file under the good name.
    if (std::fflush(file_) != 0) e = errno;
    if (e == 0 && sync) e = sync_descriptor(::fileno(file_));
    if (std::fclose(file_) != 0 && e == 0) e = errno;
    file_ = nullptr;
    if (e != 0) {
        discard();
        throw IoError(path_, e, "cannot complete output");
    }
    {
        Registry& r = registry();
        const std::scoped_lock lock(r.mutex);
        for (OutputSet* set : r.sets) {
            if (set->hold(path_, temp_)) {
                committed_ = true;
                temp_.clear();
                return;
            }
        }
    }
    if (!(sync ? std::rename(temp_.c_str(), path_.c_str()) == 0
               : replace_unsynced(temp_, path_))) {
        e = errno;
        discard();
        throw IoError(path_, e, "cannot rename output into place");
    }
    committed_ = true;
    forget_live(temp_);
    temp_.clear();
    if (!sync) return;
    e = sync_directory_of(path_);
    if (e != 0) throw IoError(path_, e, "written, but its directory could not be synced to disc");
}

void remove_stale_temporaries(const std::string& path) {
    const fs::path target(path);
    const DirectoryScan found = scan_directory(folder_of(target), target.filename().string() + ".tmp");
    for (const fs::path& journal : found.journals) complete_output_set(journal.string());
    for (const fs::path& temp : found.temporaries) {
        if (is_live(temp.string())) continue;
        std::error_code remove_ec;
        fs::remove(temp, remove_ec);
    }
}

namespace {

struct Placement {
    fs::path temp;
    fs::path target;
};

// Renames every temporary onto its target in order (one already renamed, by an earlier
// attempt or another process, is passed over), then syncs the targets' folders.
void place_all(const std::vector<Placement>& placements, const std::string& journal,
               const std::function<void(std::size_t)>& after_each) {
    std::set<std::string> folders;
    std::size_t placed = 0;
    for (const Placement& p : placements) {
        if (std::rename(p.temp.c_str(), p.target.c_str()) != 0) {
            const int e = errno;
            if (e != ENOENT)
                throw IoError(p.target.string(), e, "cannot put in place the output set of " + journal);
        }
        forget_live(p.temp.string());
        folders.insert(folder_of(p.target).string());
        if (after_each) after_each(++placed);
    }
    for (const std::string& folder : folders) {
        const int e = sync_folder(folder);
        if (e != 0) throw IoError(folder, e, "cannot sync the folder of an output set to disc");
    }
}

void remove_journal(const std::string& journal) {
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
        throw IoError(journal, errno, "cannot remove the journal of an output set");
    const int e = sync_directory_of(journal);
    if (e != 0) throw IoError(journal, e, "removed, but its folder could not be synced to disc");
}

// The journal's lines as placements, resolved against its folder.  Empty when the file is
// missing or is no journal.
std::vector<Placement> read_journal(const std::string& journal) {
    errno = 0;
    std::ifstream in(journal);
    std::vector<Placement> placements;
    std::string line;
    // Gone (completed by another process meanwhile) is nothing to do; a journal that is
    // there but cannot be read leaves the earlier files, which must not be read as the set.
    if (!in && errno != ENOENT)
        throw IoError(journal, errno, "cannot read the journal of an output set");
    if (!in || !std::getline(in, line) || !line.starts_with(kJournalHeading)) return placements;
    const std::string count = line.substr(kJournalHeading.size());
    const std::size_t digits = count.find_first_not_of("0123456789");
    if (digits == 0 || digits > 6 || count.substr(digits == std::string::npos ? count.size() : digits) != " outputs")
        throw FormatError(journal, 0, "the heading of an output-set journal is malformed");
    const std::size_t n = std::stoul(count.substr(0, digits));
    const fs::path base = fs::path(journal).parent_path();
    std::string temp;
    while (placements.size() < n && std::getline(in, temp) && std::getline(in, line)) {
        // Only a temporary of the target's own name beside it is put in place: a journal
        // moves no other file.
        const fs::path t(temp), target(line);
        if (t.parent_path() != target.parent_path() ||
            !is_temporary_of(t.filename().string(), target.filename().string() + ".tmp"))
            throw FormatError(journal, 0,
                              "an output-set journal names \"" + temp + "\", which is no temporary of \"" +
                                  line + "\"");
        placements.push_back({base / t, base / target});
    }
    if (placements.size() != n)
        throw FormatError(journal, 0,
                          "an output-set journal that names " + std::to_string(placements.size()) +
                              " of its " + std::to_string(n) + " outputs");
    return placements;
}

}  // namespace

void complete_output_set(const std::string& journal) {
    const std::vector<Placement> placements = read_journal(journal);
    if (placements.empty()) return;
    place_all(placements, journal, {});
    remove_journal(journal);
}

void complete_output_sets(const std::string& dir) {
    for (const fs::path& journal : scan_directory(dir.empty() ? fs::path(".") : fs::path(dir), "").journals)
        complete_output_set(journal.string());
}

void complete_output_sets_before_reading(const std::string& path) {
    complete_output_sets(folder_of(fs::path(path)).string());
}

OutputSet::OutputSet(std::string journal, std::vector<std::string> names)
    : journal_(std::move(journal)) {
    for (std::string& name : names) {
        const std::string key = key_of(name);
        const bool seen = std::any_of(entries_.begin(), entries_.end(),
                                      [&](const Entry& e) { return e.key == key; });
        if (!seen) entries_.push_back({std::move(name), key, {}});
    }
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    r.sets.push_back(this);
}

OutputSet::~OutputSet() {
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    std::erase(r.sets, this);
    if (!done_) release_all();
}

void OutputSet::release_all() noexcept {
    Registry& r = registry();
    for (Entry& e : entries_) {
        if (e.temp.empty()) continue;
        ::unlink(e.temp.c_str());
        r.live.erase(key_of(e.temp));
        e.temp.clear();
    }
}

bool OutputSet::hold(const std::string& path, const std::string& temp) {
    if (done_) return false;
    const std::string key = key_of(path);
    for (Entry& e : entries_) {
        if (e.key != key) continue;
        if (!e.temp.empty()) {
            ::unlink(e.temp.c_str());
            registry().live.erase(key_of(e.temp));
        }
        e.temp = temp;
        return true;
    }
    return false;
}

std::size_t OutputSet::held() const {
    Registry& r = registry();
    const std::scoped_lock lock(r.mutex);
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [](const Entry& e) { return !e.temp.empty(); }));
}

void OutputSet::check_targets() const {
    const std::string journal = key_of(journal_);
    for (const Entry& e : entries_) {
        if (e.key == journal)
            throw InputError(e.target +
                             ": is the journal through which the run puts its files in place, "
                             "not a file of the run; nothing was written");
        struct stat st {};
        if (::lstat(e.target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            throw InputError(e.target +
                             ": is a directory, not a file the run can replace; nothing was "
                             "written");
    }
}

void OutputSet::commit(const std::function<void(std::size_t)>& after_each) {
    std::vector<Placement> placements;
    {
        Registry& r = registry();
        const std::scoped_lock lock(r.mutex);
        if (done_) throw std::logic_error("an output set committed twice");
        done_ = true;  // from here the temporaries are the journal's
        for (const Entry& e : entries_)
            if (!e.temp.empty()) placements.push_back({e.temp, e.target});
    }
    if (placements.empty()) return;
    const fs::path base = fs::absolute(folder_of(journal_));
    std::string text = std::string(kJournalHeading) + std::to_string(placements.size()) + " outputs\n";
    for (const Placement& p : placements) {
        for (const fs::path& name : {p.temp, p.target})
            text += fs::absolute(name).lexically_normal().lexically_relative(base).string() + '\n';
    }
    try {
        write_file_atomically(journal_, text);
    } catch (...) {
        // Nothing renamed: the earlier files stay, and the set's temporaries go.
        const std::scoped_lock lock(registry().mutex);
        release_all();
        throw;
    }
    place_all(placements, journal_, after_each);
    remove_journal(journal_);
}

void write_file_atomically(const std::string& path, std::string_view content) {
    OutputFile f(path);
    f.write(content);
    f.commit();
}

void replace_file(const std::string& path, std::string_view content) {
    OutputFile f(path);
    f.write(content);
    f.commit_unsynced();
}

void check_output_name(const std::string& name, const std::string& job_file) {
    if (name.empty()) throw InputError(job_file + ", line 22: no output wind file named");
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw IoError(name, errno, "cannot examine the output wind file named on line 22");
        // Created by the run, in a folder that must be there.
        const std::filesystem::path folder = std::filesystem::path(name).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            throw InputError(job_file + ", line 22: the folder of the output wind file \"" + name +
                             "\" does not exist");
        return;
    }
    if (!S_ISREG(st.st_mode))
        throw InputError(job_file + ", line 22: the output wind file \"" + name +
                         "\" exists and is not a regular file (a directory, device or link); "
                         "only a regular file is created or replaced");
}

}  // namespace eyewall
