#include "test_support/ghostscript.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eyewall::test_support {

namespace {

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs gs with the arguments, its output and error streams caught in files beside the page.
GhostscriptRun run_gs(const std::filesystem::path& page, std::vector<std::string> args) {
    GhostscriptRun run;
    const std::string gs = find_program("gs");
    if (gs.empty()) {
        run.err = "gs is not installed";
        return run;
    }
    const std::filesystem::path out_file = page.string() + ".gs_out";
    const std::filesystem::path err_file = page.string() + ".gs_err";
    std::vector<std::string> all = {gs,
                                    "-q",
                                    "-dSAFER",
                                    "-dBATCH",
                                    "-dNOPAUSE",
                                    "-dDEVICEWIDTHPOINTS=612",
                                    "-dDEVICEHEIGHTPOINTS=792",
                                    "-dFIXEDMEDIA"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(page.string());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.err = "fork failed";
        return run;
    }
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(out_file);
    run.err = slurp(err_file);
    std::error_code ignored;
    std::filesystem::remove(out_file, ignored);
    std::filesystem::remove(err_file, ignored);
    return run;
}

// The next number of a PPM header, past blanks and "#" comment lines.
bool header_number(std::istream& in, int& v) {
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            in.get();
        } else {
            break;
        }
    }
    return static_cast<bool>(in >> v);
}

// A binary PPM ("P6", width, height, 255, one blank, the pixels).
std::optional<RenderedPage> read_ppm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic(2, ' ');
    in.read(magic.data(), 2);
    int width = 0;
    int height = 0;
    int maxval = 0;
    if (magic != "P6" || !header_number(in, width) || !header_number(in, height) ||
        !header_number(in, maxval) || width <= 0 || height <= 0 || maxval != 255)
        return std::nullopt;
    in.get();  // the one blank after the header
    RenderedPage page;
    page.width = width;
    page.height = height;
    page.rgb.resize(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    in.read(reinterpret_cast<char*>(page.rgb.data()),
            static_cast<std::streamsize>(page.rgb.size()));
    if (in.gcount() != static_cast<std::streamsize>(page.rgb.size())) return std::nullopt;
    return page;
}

}  // namespace

bool ghostscript_available() {
    return !find_program("gs").empty();
}

std::string ghostscript_skip_message() {
    return "needs Ghostscript (gs; scripts/install.sh installs it)";
}

std::array<std::uint8_t, 3> RenderedPage::at(int x, int row) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x));
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

GhostscriptRun gs_check(const std::filesystem::path& page) {
    return run_gs(page, {"-sDEVICE=nullpage"});
}

std::optional<RenderedPage> gs_render(const std::filesystem::path& page, int dpi,
                                      GhostscriptRun* run) {
    const std::filesystem::path raster = page.string() + ".ppm";
    GhostscriptRun r = run_gs(
        page, {"-sDEVICE=ppmraw", "-r" + std::to_string(dpi), "-sOutputFile=" + raster.string()});
    std::optional<RenderedPage> result;
    if (r.status == 0) result = read_ppm(slurp(raster));
    std::error_code ignored;
    std::filesystem::remove(raster, ignored);
    if (run != nullptr) *run = std::move(r);
    return result;
}

}  // namespace eyewall::test_support
