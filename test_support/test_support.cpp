/*
 * Implements the suite's test helpers: in-process runs whose three streams are captured, a scratch
 * directory that is the working directory while it lives, an environment-variable guard,
 * whole-file reads and truncating writes that throw std::runtime_error on failure, line splitting
 * and editing, and the layout of an interrupted output-set commit. ScratchDir and
 * ScopedEnvironment put the earlier state back in their destructors, so nested guards must end in
 * reverse order of creation, as scoped objects do. replace_line and interrupt_commit are built on
 * read_text, lines_of and write_text.
 */
#include "test_support/test_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace eyewall::test_support {

RunResult run_program(RunFn run, std::vector<std::string> args, std::string input) {
    // The args vector converts to the span run takes; the captured streams are copied out only
    // after run returns.
    CapturedIo cap(std::move(input));
    int status = run(args, cap.io);
    return RunResult{status, cap.out.str(), cap.err.str()};
}

ScratchDir::ScratchDir() {
    // mkdtemp fills in the six trailing X's in place, so it needs a writable NUL-terminated
    // buffer, hence the copy into buf.
    std::string tmpl = (std::filesystem::temp_directory_path() / "eyewall-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
    // The old working directory is saved before switching, so the destructor can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    // The error_code overloads report failures into ec instead of throwing, and those failures are
    // ignored; the directory is left before it is removed.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // previous_ stays empty when the variable was unset, so the destructor unsets it again.
    if (const char* v = std::getenv(name_.c_str()); v != nullptr) previous_ = v;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

namespace {

// The whole file in one read (files of many megabytes are read in tests).
template <class Bytes>
Bytes read_whole(const std::filesystem::path& p) {
    // Seeking to the end gives the size, so the buffer is allocated once and filled by a single
    // read.
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + p.string());
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    f.seekg(0, std::ios::beg);
    // tellg returns -1 when the position cannot be read.
    if (size < 0) throw std::runtime_error("cannot read " + p.string());
    Bytes out(static_cast<std::size_t>(size), 0);
    f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    // A short read, for example from a file that shrank after it was opened, throws rather than
    // returning zero-filled bytes.
    if (f.gcount() != size) throw std::runtime_error("cannot read " + p.string());
    return out;
}

}  // namespace

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    return read_whole<std::vector<std::uint8_t>>(p);
}

std::string read_text(const std::filesystem::path& p) {
    return read_whole<std::string>(p);
}

void write_bytes(const std::filesystem::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // A file that failed to open also leaves f failed, so both failures raise the same error.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::optional<std::filesystem::path> shared_testdata() {
#ifdef EYEWALL_SHARED_DIR
    std::filesystem::path p = std::filesystem::path(EYEWALL_SHARED_DIR) / "testdata";
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) return std::filesystem::canonical(p, ec);
#endif
    return std::nullopt;
}

// "a\nb\n" and "a\nb" both give {"a","b"}; "\n" gives {""}; "" gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        if (nl == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

void replace_line(const std::filesystem::path& p, int n, const std::string& text) {
    auto lines = lines_of(read_text(p));
    if (text.empty()) {
        lines.resize(static_cast<std::size_t>(n - 1));
    } else {
        // n must lie between 1 and the file's line count.
        lines[static_cast<std::size_t>(n - 1)] = text;
    }
    std::string joined;
    for (const auto& l : lines) joined += l + "\n";
    write_text(p, joined);
}

void interrupt_commit(const std::string& journal, const std::vector<std::string>& files,
                      std::size_t placed) {
    const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
    // Journal entries are paths relative to the journal's folder, or given as they stand when the
    // journal is in the working directory.
    const auto in_journal = [&](const std::string& name) {
        return folder.empty() ? name
                              : std::filesystem::path(name).lexically_relative(folder).string();
    };
    // A count header is followed by one pair per file: its temporary name, then its final name.
    std::string text = "eyewall output set: " + std::to_string(files.size()) + " outputs\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string temp = files[i] + kJournalTemporary;
        text += in_journal(temp) + "\n" + in_journal(files[i]) + "\n";
        // With three files and placed=1, the first stays and the other two are renamed to their
        // temporaries, but the journal still lists all three.
        if (i >= placed) std::filesystem::rename(files[i], temp);
    }
    write_text(journal, text);
}

}  // namespace eyewall::test_support
