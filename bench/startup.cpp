// bench_startup: how soon a program started on a fresh X display shows its
// first painted window, and how soon what it shows settles, for the
// program (an empty start, then a small page), a bare Qt program with the
// same windows (this program itself, run with --bare: a 1024 x 768 main
// window with an MDI area, a menu bar, a tool bar and one empty MDI child)
// and Dillo (Debian's dillo) on the same small page, in rounds that take
// the four in turn on one private Xvfb.  Prints min/median/max of each, the
// peak memory of each, and the ratios to the bare Qt program and to Dillo.
//
//   bench_startup [--rounds N] [--program PATH]
//
// The screen is read as eight rows of pixels across its width every
// millisecond: the first paint is the first moment any of them changes, and
// the window has settled at its last change before a second of stillness.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Xlib's macros (Bool, Status, CursorShape) must come after Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>

namespace {

using Clock = std::chrono::steady_clock;

// The bare Qt program: the program's frame of windows with nothing of its own.
int BareQt(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow main;
    main.setGeometry(0, 0, 1024, 768);
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    const char* menus[] = {"&File", "&Edit", "&View", "&Navigate", "&Hotlist", "&Windows", "&Help"};
    for (const char* name : menus) {
        QMenu* menu = main.menuBar()->addMenu(name);
        for (int i = 0; i < 8; ++i) menu->addAction(QString("Item %1").arg(i));
    }
    QToolBar* bar = main.addToolBar("tools");
    for (int i = 0; i < 12; ++i) bar->addAction(QString("T%1").arg(i));
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    QMdiSubWindow* sub = area->addSubWindow(page);
    sub->setWindowTitle("Untitled");
    sub->resize(640, 480);
    main.show();
    sub->show();
    return app.exec();
}

struct Run {
    double first = -1;    // seconds to the first change on the screen
    double settled = -1;  // seconds to the last change before a still second
    long peakKb = 0;
};

struct ScreenRows {
    Display* display = nullptr;
    int width = 0, height = 0;
    std::vector<int> rows;

    bool Open(const std::string& name) {
        display = XOpenDisplay(name.c_str());
        if (!display) return false;
        width = DisplayWidth(display, DefaultScreen(display));
        height = DisplayHeight(display, DefaultScreen(display));
        for (int i = 0; i < 8; ++i) rows.push_back(12 + i * (std::min(height, 800) - 24) / 7);
        return true;
    }

    // The sampled rows' pixels.
    std::vector<unsigned long> Sample() const {
        std::vector<unsigned long> out;
        out.reserve(rows.size() * size_t(width));
        Window root = DefaultRootWindow(display);
        for (int y : rows) {
            XImage* image = XGetImage(display, root, 0, y, unsigned(width), 1, AllPlanes, ZPixmap);
            if (!image) continue;
            for (int x = 0; x < width; ++x) out.push_back(XGetPixel(image, x, 0));
            XDestroyImage(image);
        }
        return out;
    }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Starts the command with the display and home, watches the screen, ends
// the command and answers what it showed when.
Run Watch(const ScreenRows& screen, const std::string& display, const std::vector<std::string>& command,
          const std::string& home) {
    std::vector<unsigned long> blank = screen.Sample();
    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setsid();
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Run run;
    std::vector<unsigned long> last = blank;
    Clock::time_point changed = start;
    for (;;) {
        usleep(1000);
        Clock::time_point now = Clock::now();
        std::vector<unsigned long> seen = screen.Sample();
        if (seen != last) {
            if (run.first < 0) run.first = Seconds(now - start);
            changed = now;
            last = std::move(seen);
        }
        if (run.first >= 0 && now - changed > std::chrono::seconds(1)) break;
        if (now - start > std::chrono::seconds(15)) break;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    run.settled = run.first < 0 ? -1 : Seconds(changed - start);
    if (pid > 0) {
        kill(-pid, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.peakKb = usage.ru_maxrss;
        kill(-pid, SIGKILL);  // what it started (Dillo's plug-in daemon)
    }
    // The screen goes back to its blank state before the next program.
    for (int i = 0; i < 2000 && screen.Sample() != blank; ++i) usleep(1000);
    return run;
}

struct Figures {
    std::vector<double> first, settled, peak;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(const char* name, const Figures& f) {
    auto mm = [](const std::vector<double>& v, double scale, const char* unit) {
        auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        std::printf(" %.3f/%.3f/%.3f %s", *lo * scale, Median(v) * scale, *hi * scale, unit);
    };
    std::printf("%-28s first paint", name);
    mm(f.first, 1, "s,");
    std::printf(" settled");
    mm(f.settled, 1, "s,");
    std::printf(" peak");
    mm(f.peak, 1.0 / 1024, "MB\n");
}

void Ratio(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        if (theirs[i] > 0) r.push_back(ours[i] / theirs[i]);
    if (r.empty()) return;
    auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    std::printf("%-52s %.2fx / %.2fx / %.2fx (min/median/max of the rounds)\n", what, *lo, Median(r), *hi);
}

std::string StartXvfb(pid_t* server) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    *server = fork();
    if (*server == 0) {
        close(fds[0]);
        dup2(fds[1], 3);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) return "";
    buf[n] = 0;
    return ":" + std::to_string(std::atoi(buf));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return BareQt(argc, argv);
    int rounds = 5;
    std::string program;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--program") == 0) program = argv[++i];
    }
    namespace fs = std::filesystem;
    if (program.empty()) program = (fs::path(argv[0]).parent_path() / ".." / "pelicart").string();
    if (!fs::exists(program)) {
        std::printf("no program at %s: build the pelicart target (or give --program)\n", program.c_str());
        return 2;
    }
    bool dillo = std::system("command -v dillo > /dev/null") == 0;
    if (!dillo) std::printf("Dillo is not installed: its figures are left out (scripts/packages.sh bench)\n");

    fs::path tmp = fs::temp_directory_path() / ("bench_startup." + std::to_string(getpid()));
    fs::create_directories(tmp);
    std::string page = (tmp / "small.html").string();
    std::ofstream(page) << "<HTML><HEAD><TITLE>A small page</TITLE></HEAD><BODY>\n<H1>A small page</H1>\n"
                           "<P>One paragraph of text, with a <A HREF=\"other.html\">link</A> in it, as the\n"
                           "smallest page a browser shows.</P>\n</BODY></HTML>\n";
    pid_t server = -1;
    std::string display = StartXvfb(&server);
    ScreenRows screen;
    if (display.empty() || !screen.Open(display)) {
        std::printf("Xvfb did not start\n");
        if (server > 0) kill(server, SIGTERM);
        return 1;
    }
    std::string self = fs::canonical("/proc/self/exe").string();
    struct Subject {
        const char* name;
        std::vector<std::string> command;
        Figures figures;
    };
    std::vector<Subject> subjects = {
        {"bare Qt (MDI, menus, tools)", {self, "--bare"}, {}},
        {"pelicart, empty", {program}, {}},
        {"pelicart, small page", {program, page}, {}},
    };
    if (dillo) subjects.push_back({"dillo 3, small page", {"dillo", "-f", "-l", "-g", "1024x768+0+0", page}, {}});
    for (int r = 0; r < rounds; ++r) {
        for (Subject& s : subjects) {
            fs::path home = tmp / ("home" + std::to_string(r) + "-" + std::to_string(&s - subjects.data()));
            fs::create_directories(home);
            Run run = Watch(screen, display, s.command, home.string());
            if (run.first < 0) {
                std::printf("%s showed nothing in round %d\n", s.name, r);
                continue;
            }
            s.figures.first.push_back(run.first);
            s.figures.settled.push_back(run.settled);
            s.figures.peak.push_back(double(run.peakKb));
        }
    }
    XCloseDisplay(screen.display);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    fs::remove_all(tmp);

    std::printf("%d rounds on %s (1280x1024x24), min/median/max\n", rounds, display.c_str());
    for (const Subject& s : subjects)
        if (!s.figures.first.empty()) Report(s.name, s.figures);
    Ratio("first paint, pelicart empty / bare Qt (target 1.1x)", subjects[1].figures.first,
          subjects[0].figures.first);
    if (dillo)
        Ratio("small page settled, pelicart / Dillo (target 1.3x)", subjects[2].figures.settled,
              subjects[3].figures.settled);
    return 0;
}
