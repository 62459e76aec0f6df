/*
 * Shared plumbing for fuzz targets. start runs once before fuzzing: it makes argument paths
 * absolute, moves the process into a fresh scratch directory removed at exit, and seeds an empty
 * corpus folder. On each execution a target writes its inputs with write_input, splits its data
 * into parts at kPartSeparator, and checks the outcome of a program run or of a direct read.
 * Anything unexpected goes to finding, which prints it and aborts.
 */
#include "test_support/fuzz_harness.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall::test_support::fuzz {

namespace {

// A function-local static holds the scratch path for the atexit handler, which takes no arguments.
std::filesystem::path& scratch() {
    static std::filesystem::path p;
    return p;
}

void remove_scratch() {
    std::error_code ec;
    // Leaves the scratch directory before removing it; errors are ignored.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    if (!scratch().empty()) std::filesystem::remove_all(scratch(), ec);
}

// The corpus folder: the first argument that is not a flag, made absolute (it is named
// relative to where the fuzzer was started); empty when none.
std::filesystem::path corpus_folder(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!a.empty() && a[0] != '-') return std::filesystem::absolute(a);
    }
    return {};
}

void seed_corpus(const std::filesystem::path& dir, const SeedsFn& seeds) {
    std::error_code ec;
    // Skips when no corpus folder was named or the name is taken by something other than a folder.
    if (dir.empty() ||
        (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)))
        return;
    std::filesystem::create_directories(dir, ec);
    // Seeds only a folder that is empty or just made, so an existing corpus is kept; if is_empty
    // fails, it returns false and seeding is skipped.
    if (!std::filesystem::is_empty(dir, ec)) return;
    const std::vector<std::string> made = seeds();
    for (std::size_t s = 0; s < made.size(); ++s) {
        // Seed files are named seed_0, seed_1, ... in the corpus folder.
        std::ofstream f(dir / ("seed_" + std::to_string(s)), std::ios::binary);
        f << made[s];
    }
}

bool names_a_file(const std::string& text, const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (text.find(f) != std::string::npos) return true;
    return false;
}

[[noreturn]] void finding(const std::string& what) {
    std::cerr << "fuzz finding: " << what << std::endl;
    std::abort();
}

}  // namespace

// The arguments with every path made absolute (folders, and the paths of -artifact_prefix,
// -exact_artifact_path and -dict), since the working directory changes before libFuzzer
// reads them; the strings live as long as the process.
void absolute_paths(int argc, char** argv) {
    // Static storage keeps the rewritten strings alive, since argv now points into them; index 0
    // is left as it was.
    static std::vector<std::string> kept(static_cast<std::size_t>(argc));
    const auto absolute = [](const std::string& p) {
        return p.empty() || p[0] == '/'
                   ? p
                   : std::filesystem::absolute(p).string() + (p.back() == '/' ? "/" : "");
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!a.empty() && a[0] != '-') {
            a = absolute(a);
        } else {
            for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="})
                if (a.rfind(flag, 0) == 0) a = flag + absolute(a.substr(flag.size()));
        }
        kept[static_cast<std::size_t>(i)] = a;
        argv[i] = kept[static_cast<std::size_t>(i)].data();
    }
}

void start(int argc, char** argv, const SeedsFn& seeds) {
    // Found before argv is rewritten; either way it is made absolute from the starting directory.
    const std::filesystem::path corpus = corpus_folder(argc, argv);
    absolute_paths(argc, argv);
    // In memory where there is a tmpfs: the programs sync every output they write, which
    // on a disc would bound the executions to a few dozen a second.
    std::error_code shm;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", shm)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "eyewall_fuzz_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl then names the new directory.
    if (mkdtemp(tmpl.data()) == nullptr) finding("cannot make a scratch directory");
    scratch() = tmpl;
    std::filesystem::current_path(scratch());
    std::atexit(remove_scratch);
    // Seeds are made in a folder of their own, which is removed again.
    std::filesystem::create_directory("seeds");
    std::filesystem::current_path("seeds");
    // Runs with the seeds folder as the working directory, so any files the seed maker leaves
    // there are removed with it below.
    seed_corpus(corpus, seeds);
    std::filesystem::current_path(scratch());
    std::error_code ec;
    std::filesystem::remove_all(scratch() / "seeds", ec);
}

void write_input(const std::string& name, std::span<const std::uint8_t> bytes) {
    write_input(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void write_input(const std::string& name, std::string_view text) {
    // Straight through the system, without a stream and its buffer: a target writes its
    // inputs at every execution.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // O_TRUNC empties the file each time, so a shorter input leaves no tail of the previous one.
    if (fd < 0) finding("cannot write the input " + name);
    std::size_t done = 0;
    while (done < text.size()) {
        const ::ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write interrupted by a signal is retried, and a short write goes on from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) finding("cannot write the input " + name);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void clear_folder(const std::string& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    // Entries are gathered before removal, so the folder is not changed while being iterated; an
    // unreadable folder is left as it is.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(it->path());
    for (const std::filesystem::path& entry : entries) std::filesystem::remove_all(entry, ec);
}

std::string file_text(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split_parts(std::span<const std::uint8_t> data, std::size_t n) {
    const std::string_view all(reinterpret_cast<const char*>(data.data()), data.size());
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Splits at most at the first n - 1 separators, so the last part keeps any later ones; missing
    // parts become empty strings, e.g. n 3 with one separator gives two parts and an empty third.
    while (parts.size() + 1 < n) {
        const std::size_t at = all.find(kPartSeparator, from);
        if (at == std::string_view::npos) break;
        parts.emplace_back(all.substr(from, at - from));
        from = at + kPartSeparator.size();
    }
    parts.emplace_back(from <= all.size() ? all.substr(from) : std::string_view());
    parts.resize(n);
    return parts;
}

std::string joined_parts(const std::vector<std::string>& parts) {
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) s += kPartSeparator;
        s += parts[i];
    }
    return s;
}

void expect_typed_outcome(RunFn run, const std::vector<std::string>& args, const std::string& input,
                          const std::vector<std::string>& files, bool allow_255) {
    const RunResult r = run_program(run, args, input);
    // Accepted: exit 0 or 1, 255 when allowed, or 2 if standard error names one of the given
    // files.
    const bool fine = r.status == 0 || r.status == 1 || (allow_255 && r.status == 255) ||
                      (r.status == 2 && names_a_file(r.err, files));
    if (fine) return;
    // Only the last 2000 characters of standard output are shown.
    finding("status " + std::to_string(r.status) + "\n--- standard error:\n" + r.err +
            "--- end of standard output:\n" +
            (r.out.size() > 2000 ? r.out.substr(r.out.size() - 2000) : r.out));
}

void expect_typed_errors(const std::vector<std::string>& files, const std::function<void()>& read) {
    // Quiet and fatal stops pass, a suite error must name one of the files, and any other standard
    // exception is a finding; other thrown types are not caught.
    try {
        read();
    } catch (const QuietStop&) {
    } catch (const FatalStop&) {
    } catch (const SuiteError& e) {
        if (!names_a_file(e.what(), files))
            finding(std::string("message without the file: ") + e.what());
    } catch (const std::exception& e) {
        finding(std::string("internal error: ") + e.what());
    }
}

}  // namespace eyewall::test_support::fuzz
