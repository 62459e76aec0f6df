/*
 * Turns what a program's run throws into exit statuses, binds the real streams and arguments for a
 * run function, and reads the operator's answer at a pause.
 */
#include "foundation/program.hpp"

#include <filesystem>
#include <iostream>
#include <vector>

#include "foundation/errors.hpp"

namespace eyewall {

int guarded_run(const std::string& program, Io& io, const std::function<int()>& body) {
    try {
        return body();
    } catch (const QuietStop&) {
        // Every branch flushes io.out so that what the program printed before the stop is written
        // before its status is returned.
        io.out.flush();
        return kExitOk;
    } catch (const FatalStop&) {
        io.out.flush();
        return kExitFatal;
    } catch (const SuiteError& e) {
        io.out.flush();
        io.err << program << ": " << e.what() << '\n';
        return kExitInput;
    } catch (const std::exception& e) {
        io.out.flush();
        io.err << program << ": internal error: " << e.what() << '\n';
        return kExitInternal;
    }
}

int program_main(int argc, char** argv, int (*run)(std::span<const std::string> args, Io& io)) {
    // The iostreams then buffer on their own, no longer kept in step with C stdio.
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    Io io{std::cin, std::cout, std::cerr};
    int status = run(args, io);
    std::cout.flush();
    // Output that could not be written (a full disk, a closed pipe) is a failure.
    if (!std::cout && status == kExitOk) {
        const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "";
        std::cerr << name << ": cannot write standard output\n";
        return kExitInput;
    }
    return status;
}

void operator_pause(Io& io) {
    io.out.flush();
    std::string line;
    if (!std::getline(io.in, line)) throw QuietStop();
    // An empty or blank line leaves b at npos and stops; a line of two spaces, go and a carriage
    // return trims to go and continues.
    auto b = line.find_first_not_of(" \t\r");
    auto e = line.find_last_not_of(" \t\r");
    if (b == std::string::npos || line.substr(b, e - b + 1) != "go") throw QuietStop();
}

}  // namespace eyewall
