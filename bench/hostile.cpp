// bench_hostile: the hostile pages of the hardening work, shown by the real
// program and by Dillo on one private Xvfb, each page in a fresh home:
//
//   100 GIFs of a few dozen bytes that each claim 16384 x 4096 pixels,
//   100 GIFs of 4096 x 4096 that are as large as they claim (16 MB each),
//   ten GIF bombs (flat 8192 x 8192 pictures of about 50 KB),
//   ten progressive JPEGs of 448 scans at 7600 x 7600, and ten at 5000 x 5000,
//   a page of 1,000,000 links.
//
// For each page and program: the seconds until the program has used no
// processor time for 1.5 s (the page is shown, or the program is stuck
// where it stands: capped at 120 s), its peak resident memory then, and in
// a second run how long it takes to end after SIGTERM sent one second after
// its start.  Ours runs with its budget for pictures (256 MB) and without it
// (ImageMemory: 65536); the per-picture limit of 48 megapixels holds in both.
//
//   bench_hostile [--pelicart PATH] [--pages DIR] [--only NAME] [--no-dillo]
//
// The pages are written to DIR (build/bench/hostile-pages by default) once
// and kept; the JPEGs take a minute to make.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gifwriter.h"
#include "tests/support/jpegwriter.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// --- The pages ---

std::string ProgressiveJpeg(int side) {
    testsupport::JpegSpec spec;
    spec.width = spec.height = side;
    spec.components = 1;
    spec.refinements = 6;  // 448 scans
    std::vector<uint8_t> flat(size_t(side) * size_t(side), 120);
    return testsupport::JpegEncode(spec, flat);
}

// A page of count copies of the picture, each under a name of its own so
// that no cache shares them.
void PicturePage(const fs::path& dir, const std::string& name, int count, const std::string& ext,
                 const std::function<std::string()>& make) {
    fs::path page = dir / (name + ".html");
    if (fs::exists(page)) return;
    fs::create_directories(dir / name);
    std::string bytes = make();
    std::string html = "<HTML><BODY><P>";
    for (int i = 0; i < count; ++i) {
        fs::path picture = dir / name / ("p" + std::to_string(i) + ext);
        WriteFile(picture, bytes);
        html += "<IMG SRC=\"" + picture.string() + "\"> ";
    }
    WriteFile(page, html + "</BODY></HTML>\n");
}

void LinkPage(const fs::path& dir) {
    fs::path page = dir / "links.html";
    if (fs::exists(page)) return;
    std::string html = "<HTML><BODY><P>";
    for (int i = 0; i < 1000000; ++i) {
        std::string n = std::to_string(i);
        html += "<A HREF=\"l" + n + "\">l" + n + "</A> ";
    }
    WriteFile(page, html + "</BODY></HTML>\n");
}

struct Page {
    const char* name;
    const char* what;
};

const Page PAGES[] = {
    {"gifs-claiming", "100 GIFs of 33 bytes claiming 16384x4096"},
    {"gifs-16mp", "100 GIFs of 4096x4096 (16 MB each)"},
    {"gif-bombs", "10 GIF bombs, flat 8192x8192"},
    {"jpegs-7600", "10 progressive JPEGs, 448 scans, 7600x7600"},
    {"jpegs-5000", "10 progressive JPEGs, 448 scans, 5000x5000"},
    {"links", "1,000,000 links"},
};

void MakePages(const fs::path& dir) {
    fs::create_directories(dir);
    PicturePage(dir, "gifs-claiming", 100, ".gif", [] { return testsupport::GifFlat(4, 4, 16384, 4096); });
    PicturePage(dir, "gifs-16mp", 100, ".gif", [] { return testsupport::GifFlat(4096, 4096); });
    PicturePage(dir, "gif-bombs", 10, ".gif", [] { return testsupport::GifFlat(8192, 8192); });
    PicturePage(dir, "jpegs-7600", 10, ".jpg", [] { return ProgressiveJpeg(7600); });
    PicturePage(dir, "jpegs-5000", 10, ".jpg", [] { return ProgressiveJpeg(5000); });
    LinkPage(dir);
}

// --- Running a program ---

long ReadProcTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t paren = text.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(text.substr(paren + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return utime + stime;
}

long PeakKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::set<pid_t> ProcessesNamed(const std::string& name) {
    std::set<pid_t> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string base = entry.path().filename().string();
        if (base.empty() || base.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "comm");
        std::string comm;
        std::getline(in, comm);
        if (comm == name) pids.insert(pid_t(std::atol(base.c_str())));
    }
    return pids;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Ends the process by SIGTERM: the seconds until it has gone (SIGKILL after 60).
double Terminate(pid_t pid) {
    auto start = Clock::now();
    kill(pid, SIGTERM);
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Since(start) > 60) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        Sleep(0.002);
    }
    return Since(start);
}

struct Figures {
    double shown = -1;  // seconds until idle; -1: not within the cap
    long peakKB = -1;
    double term = -1;   // seconds from SIGTERM to the end
};

// Dillo starts its plug-in daemon, which outlives it: ended here by its id.
void EndNewDaemons(const std::set<pid_t>& before) {
    for (pid_t pid : ProcessesNamed("dpid"))
        if (!before.count(pid)) kill(pid, SIGTERM);
}

Figures Measure(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool dillo) {
    Figures f;
    std::set<pid_t> daemons = ProcessesNamed("dpid");
    pid_t pid = Spawn(argv, env);
    auto start = Clock::now();
    long last = -2;
    auto still = Clock::now();
    while (Since(start) < 120) {
        Sleep(0.05);
        long ticks = ReadProcTicks(pid);
        if (ticks < 0) break;
        if (ticks != last) {
            last = ticks;
            still = Clock::now();
        } else if (Since(still) >= 1.5) {
            f.shown = std::chrono::duration<double>(still - start).count();
            break;
        }
    }
    f.peakKB = PeakKilobytes(pid);
    Terminate(pid);
    // The second run: the session ends one second in.
    pid = Spawn(argv, env);
    Sleep(1.0);
    f.term = Terminate(pid);
    if (dillo) EndNewDaemons(daemons);
    return f;
}

std::string Seconds(double s) {
    char text[32];
    if (s < 0)
        std::snprintf(text, sizeof text, "%s", "> 120 s");
    else
        std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// Xvfb on a display it picks (-displayfd); answers ":N", the pid in *pid.
std::string StartXvfb(pid_t* pid) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    *pid = fork();
    if (*pid == 0) {
        dup2(fds[1], 3);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) return "";
    return ":" + std::string(buf, strcspn(buf, "\n"));
}

int Usage() {
    std::fprintf(stderr, "usage: bench_hostile [--pelicart PATH] [--pages DIR] [--only NAME] [--no-dillo]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path self = fs::canonical("/proc/self/exe");
    std::string pelicart = (self.parent_path().parent_path() / "pelicart").string();
    fs::path pages = self.parent_path().parent_path() / "hostile-pages";
    std::string only;
    bool withDillo = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--pelicart" && (v = next())) pelicart = v;
        else if (a == "--pages" && (v = next())) pages = v;
        else if (a == "--only" && (v = next())) only = v;
        else if (a == "--no-dillo") withDillo = false;
        else return Usage();
    }
    if (!fs::exists(pelicart)) {
        std::fprintf(stderr, "bench_hostile: no program at %s\n", pelicart.c_str());
        return 1;
    }
    if (withDillo && std::system("command -v dillo > /dev/null") != 0) {
        std::fprintf(stderr, "bench_hostile: Dillo is not installed; its figures are left out\n");
        withDillo = false;
    }
    std::fprintf(stderr, "bench_hostile: making the pages in %s\n", pages.c_str());
    MakePages(pages);
    pid_t xvfb = 0;
    std::string display = StartXvfb(&xvfb);
    if (display.empty()) {
        std::fprintf(stderr, "bench_hostile: Xvfb did not start\n");
        return 1;
    }
    fs::path homes = fs::temp_directory_path() / ("bench-hostile-" + std::to_string(getpid()));
    fs::create_directories(homes);
    std::printf("%-44s %-24s %10s %10s %16s\n", "page", "program", "shown", "peak MB", "SIGTERM at 1 s");
    int run = 0;
    for (const Page& page : PAGES) {
        if (!only.empty() && only != page.name) continue;
        std::string file = (pages / (std::string(page.name) + ".html")).string();
        struct Program {
            std::string label;
            std::vector<std::string> argv;
            std::string prefs;
            bool dillo;
        };
        std::vector<Program> programs = {
            {"pelicart", {pelicart, file}, "", false},
            {"pelicart, no budget", {pelicart, file}, "1 1 0\nImageMemory: 65536\n\nCopyURLs 0\n\n", false},
        };
        if (withDillo) programs.push_back({"dillo", {"dillo", "-g", "1024x768", file}, "", true});
        bool first = true;
        for (const Program& p : programs) {
            fs::path home = homes / std::to_string(run++);
            fs::create_directories(home);
            if (!p.prefs.empty()) WriteFile(home / "Pelicart.prf", p.prefs);
            std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + home.string(),
                                            "PELICARTE_HOME=" + home.string(), "QT_QPA_PLATFORM=xcb"};
            Figures f = Measure(p.argv, env, p.dillo);
            std::printf("%-44s %-24s %10s %10.1f %16s\n", first ? page.what : "", p.label.c_str(),
                        Seconds(f.shown).c_str(), double(f.peakKB) / 1024, Seconds(f.term).c_str());
            std::fflush(stdout);
            first = false;
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    fs::remove_all(homes);
    return 0;
}
