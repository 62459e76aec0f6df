/*
 * Runs a program as a child process and measures it. run_process builds the argument vector and
 * forks. In the child, become changes directory, takes standard input from /dev/null, sends
 * standard output and error to the output file, and execs. The parent waits with wait4 for the
 * exit status and resource usage, times the run on the steady clock and reads the output file
 * back.
 */
#include "test_support/process_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "foundation/errors.hpp"
#include "test_support/test_support.hpp"

namespace eyewall::test_support {

namespace {

// In the child: the working directory, the streams, then the program; exits 127 when any
// step fails (only async-signal-safe calls after fork).
[[noreturn]] void become(const std::string& program, std::vector<char*>& argv, const char* cwd,
                         const char* output) {
    if (::chdir(cwd) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(127);
    // Descriptors 1 and 2 share one open file and its offset, so the two streams interleave in the
    // file instead of overwriting each other.
    if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

ProcessRun run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const std::filesystem::path& output_file) {
    // Made absolute before the fork because the child changes directory before execv, and a
    // relative program path would then be resolved from cwd.
    const std::string prog = std::filesystem::absolute(program).string();
    const std::string dir = cwd.string();
    const std::string output = output_file.string();
    std::vector<std::string> words{prog};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which stay unchanged from here on, so the pointers
    // remain valid when the child calls execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw IoError(prog, errno, "cannot start");
    if (pid == 0) become(prog, argv, dir.c_str(), output.c_str());
    int wstatus = 0;
    rusage usage{};
    // Retried when a signal interrupts the wait; any other failure throws.
    while (::wait4(pid, &wstatus, 0, &usage) < 0)
        if (errno != EINTR) throw IoError(prog, errno, "cannot wait for");
    ProcessRun r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux: kilobytes
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    r.user_seconds = seconds(usage.ru_utime);
    r.system_seconds = seconds(usage.ru_stime);
    // A process killed by a signal reports 128 plus its number, e.g. 137 for SIGKILL (9).
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // A relative output path is resolved against cwd, where the child opened it.
    r.out = read_text(output_file.is_absolute() ? output_file : cwd / output_file);
    return r;
}

}  // namespace eyewall::test_support
