/*
 * Runs Ghostscript as a child process for the page tests and parses what it produces. run_gs forks
 * and executes gs with its standard output and error sent to temporary files beside the page, then
 * reads and deletes them. check_page, render_page and ink_box differ only in the device they pass:
 * nullpage just interprets the page, ppmraw writes a raster that ppm_header and render_page turn
 * into a Raster, and bbox prints a bounding box that ink_box parses. When gs cannot be found, each
 * run reports status -1.
 */
#include "test_support/ghostscript.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace eyewall::test_support {

namespace {

// Reads the whole file in binary mode, so every byte comes back as written.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs gs with the arguments, its outputs captured in files beside the page.
GhostscriptRun run_gs(const std::vector<std::string>& args, const std::filesystem::path& beside) {
    GhostscriptRun run;
    const auto gs = ghostscript();
    // Without gs the run keeps status -1 and empty output, which is the "could not be run" value
    // that callers check.
    if (!gs) return run;
    const std::filesystem::path out = beside.string() + ".gs_out";
    const std::filesystem::path err = beside.string() + ".gs_err";
    // Everything the child needs is made before the fork: it only redirects and executes.
    std::vector<std::string> all{gs->string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The argv pointers point into the strings held by all, so all must outlive the execv call.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // O_CLOEXEC keeps these descriptors out of gs; dup2 makes copies on 1 and 2 that are not
    // close-on-exec, so only standard output and error reach the child.
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Forks only when both capture files opened; otherwise pid is -1 and the run reports failure.
    const pid_t pid = out_fd >= 0 && err_fd >= 0 ? ::fork() : -1;
    if (pid == 0) {
        // _exit, not exit, so the child never runs the parent's exit handlers or flushes its
        // buffers twice.
        if (::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (out_fd >= 0) ::close(out_fd);
    if (err_fd >= 0) ::close(err_fd);
    if (pid < 0) return run;
    int status = 0;
    // The status is set only on a normal exit; a gs killed by a signal leaves -1.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = slurp(out);
    run.err = slurp(err);
    std::error_code ec;
    // Errors while removing are ignored through ec, so cleanup never throws.
    std::filesystem::remove(out, ec);
    std::filesystem::remove(err, ec);
    return run;
}

}  // namespace

std::optional<std::filesystem::path> ghostscript() {
    const char* path = std::getenv("PATH");
    // With PATH unset, only the two listed folders are searched.
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry means the current directory, as the shell treats it.
        const std::filesystem::path gs = std::filesystem::path(dir.empty() ? "." : dir) / "gs";
        if (::access(gs.c_str(), X_OK) == 0) return gs;
    }
    return std::nullopt;
}

std::string ghostscript_skip_message() {
    return "Ghostscript (gs) is not installed: scripts/install.sh installs it";
}

GhostscriptRun check_page(const std::filesystem::path& page) {
    return run_gs({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage", page.string()},
                  page);
}

std::array<int, 3> Raster::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel outside the raster");
    // Row-major, three bytes per pixel: on a 612-pixel-wide raster, (2, 1) starts at 3 * (612 + 2)
    // = 1842.
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x));
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

namespace {

// The header of a ppmraw image: "P6", width, height, maxval, separated by white space and
// "#" comments, then one white-space byte before the pixels.  Returns the pixels' offset.
std::size_t ppm_header(const std::string& bytes, Raster& r, int& maxval) {
    std::size_t at = 0;
    // Returns the next token after skipping white space and whole "#" comment lines, in any order.
    const auto token = [&]() {
        for (;;) {
            while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at >= bytes.size() || bytes[at] != '#') break;
            while (at < bytes.size() && bytes[at] != '\n') ++at;
        }
        const std::size_t begin = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(begin, at - begin);
    };
    // 0 can never be a real pixel offset, so it signals that the magic is wrong.
    if (token() != "P6") return 0;
    // atoi yields 0 for a missing or non-numeric token, which render_page rejects as a size of 0
    // or a maxval other than 255.
    r.width = std::atoi(token().c_str());
    r.height = std::atoi(token().c_str());
    maxval = std::atoi(token().c_str());
    // Skips the single white-space byte that ends the header.
    return at + 1;
}

}  // namespace

Raster render_page(const std::filesystem::path& page, int dpi, const std::string& paper,
                   GhostscriptRun* run_out) {
    const std::filesystem::path ppm = page.string() + ".ppm";
    const GhostscriptRun run =
        run_gs({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=ppmraw", "-dFirstPage=1",
                "-dLastPage=1", "-sPAPERSIZE=" + paper, "-dFIXEDMEDIA", "-r" + std::to_string(dpi),
                "-sOutputFile=" + ppm.string(), page.string()},
               page);
    if (run_out != nullptr) *run_out = run;
    if (run.status != 0) throw std::runtime_error("gs failed: " + run.out + run.err);
    const std::string bytes = slurp(ppm);
    Raster r;
    int maxval = 0;
    const std::size_t header = ppm_header(bytes, r, maxval);
    // A maxval of 255 is needed for one byte per sample, which is what the size below counts.
    if (header == 0 || maxval != 255 || r.width <= 0 || r.height <= 0)
        throw std::runtime_error("not a ppmraw page: " + ppm.string());
    const std::size_t size =
        3 * static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
    if (bytes.size() < header + size)
        throw std::runtime_error("short ppmraw page: " + ppm.string());
    r.rgb.assign(bytes.begin() + static_cast<long>(header),
                 bytes.begin() + static_cast<long>(header + size));
    std::error_code ec;
    std::filesystem::remove(ppm, ec);
    return r;
}

std::optional<InkBox> ink_box(const std::filesystem::path& page) {
    constexpr double kMargin = 300;
    // The page moved by the margin: the line after its first ("%!PS").
    std::string text = slurp(page);
    // The translate goes after the first line so that the "%!PS" line stays first.
    const auto first = text.find('\n');
    text.insert(first == std::string::npos ? text.size() : first + 1,
                "300 300 translate\n");
    const std::filesystem::path moved = page.string() + ".moved.ps";
    {
        std::ofstream out(moved, std::ios::binary);
        out << text;
    }
    const GhostscriptRun run =
        run_gs({"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox", "-dDEVICEWIDTHPOINTS=1212",
                "-dDEVICEHEIGHTPOINTS=1392", "-dFIXEDMEDIA", moved.string()},
               moved);
    std::error_code ec;
    std::filesystem::remove(moved, ec);
    if (run.status != 0) throw std::runtime_error("gs failed: " + run.out + run.err);
    // Both streams are searched, so the box is found whichever one gs prints it on.
    const std::string all = run.out + run.err;
    const auto at = all.find("%%HiResBoundingBox:");
    if (at == std::string::npos) throw std::runtime_error("gs gave no bounding box: " + all);
    // 19 is the length of "%%HiResBoundingBox:", so parsing starts at the four numbers.
    std::istringstream in(all.substr(at + 19));
    InkBox b{};
    in >> b.x0 >> b.y0 >> b.x1 >> b.y1;
    if (!in) throw std::runtime_error("gs gave no bounding box: " + all);
    // A box with no area means that nothing was marked.
    if (b.x1 <= b.x0 || b.y1 <= b.y0) return std::nullopt;
    // Subtracting the margin undoes the translate, giving points on the letter sheet, which may be
    // negative or beyond 612 x 792.
    return InkBox{b.x0 - kMargin, b.y0 - kMargin, b.x1 - kMargin, b.y1 - kMargin};
}

}  // namespace eyewall::test_support
