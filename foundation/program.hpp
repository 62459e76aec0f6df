// The standard streams of a program, the wrapper that turns the suite's exceptions into
// exit statuses, and the shape of an analysis program.  Every program's behaviour is a
// function
//   int run_<program>(std::span<const std::string> args, Io& io)
// that tests call in-process with string streams; main() only binds the real streams.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace eyewall {

struct Io {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;  // the system's own fatal condition (message printed)
inline constexpr int kExitInput = 2;  // missing, short or corrupt input; bad arguments
inline constexpr int kExitInternal = 3;

// Runs body and maps what it throws to a status:
//   QuietStop -> 0, FatalStop -> 1 (its message was printed already by the thrower),
//   FormatError / InputError / IoError -> 2 with "<program>: <what>" on io.err,
//   anything else -> 3 with the same kind of line.
int guarded_run(const std::string& program, Io& io, const std::function<int()>& body);

// The shape of an analysis program: an options record from the command line, the job (the
// job file read and echoed, with the settings the program derives from it), the run over
// the job, and the exit status:
//
//   const ProgramShape<Options, Job> shape{"xyz_solver", read_options, read_job, run};
//   int run_xyz_solver(std::span<const std::string> args, Io& io) {
//       return run_program(shape, args, io);
//   }
//
// Each step may throw the suite's exceptions; run_program turns them into the status as
// guarded_run does.  A program without options takes NoOptions.
struct NoOptions {};

template <class Options, class Job>
struct ProgramShape {
    std::string name;
    std::function<Options(std::span<const std::string> args)> options;
    std::function<Job(const Options& options, Io& io)> job;
    std::function<int(const Options& options, Job& job, Io& io)> run;
};

template <class Options, class Job>
int run_program(const ProgramShape<Options, Job>& shape, std::span<const std::string> args,
                Io& io) {
    return guarded_run(shape.name, io, [&]() {
        const Options options = shape.options(args);
        Job job = shape.job(options, io);
        return shape.run(options, job, io);
    });
}

// Binds std::cin/cout/cerr and argv[1..] to run.  A run that succeeded but whose standard
// output could not be written ends with status 2 and a line on standard error.
int program_main(int argc, char** argv, int (*run)(std::span<const std::string> args, Io& io));

// The operator pause: the reason has been printed; read one line from io.in.  "go"
// (leading and trailing blanks ignored) continues; anything else, or end of input,
// throws QuietStop.
void operator_pause(Io& io);

}  // namespace eyewall
