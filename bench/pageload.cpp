// The cost of a page load: the Rust book's print.html fetched from nginx
// through SubmitURL into an offscreen page window, beside the same file read
// straight into a page window as the render tool reads it (parsed into a
// Doc and shown), each in a process of its own so that their peak memories
// are their own.  Prints the CPU time and the peak memory of each, the best
// of the rounds, and what the load adds.  Usage: bench_pageload [page] [rounds]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/crudtask.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/nginx.h"
#include "view/services.h"

namespace {

struct Cost {
    double cpu = 0;   // seconds, user and system
    long peakKb = 0;  // largest resident set
    bool ok = false;
};

// Runs the body in a child process and answers what it cost.
template <typename Body>
Cost InChild(Body body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Cost cost;
    cost.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    cost.peakKb = usage.ru_maxrss;
    cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// The page window the program opens for a page, on a blank page first.
PageView* OpenWindow() {
    Doc* blank = DocCreateEmpty("blank.htm", "", nullptr, nullptr);
    blank->flags |= DOC_LOADED;
    return PageWinViewOf(PageWinOpen(blank));
}

bool Render(const std::string& bytes, const char* url) {
    kittest::App app;
    ResRegisterAll();
    StyleInit(nullptr);
    PageView* view = OpenWindow();
    HtmlMemory memory{bytes.data(), bytes.data() + bytes.size()};
    auto* parsed = static_cast<HtmlDoc*>(myalloc(sizeof(HtmlDoc)));
    parsed->url = StrDup(url);
    HtmlParse(parsed, HtmlGetcMemory, &memory);
    Doc* doc = DocCreate(url, "", nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    LoadShowDoc(view, doc, nullptr, 0, nullptr);
    app.run_pending();
    return doc->root != nullptr;
}

bool Load(const std::string& url) {
    kittest::App app;
    ResRegisterAll();
    StyleInit(nullptr);
    PageView* view = OpenWindow();
    if (!SubmitURL(url.c_str(), view, 0, 0, 0, "bench")) return false;
    RunTasks();
    app.run_pending();
    PageView* shown = PageWinViewOf(view->window);
    return shown && shown->doc && shown->doc->root && !(shown->doc->flags & DOC_FAILED);
}

}  // namespace

int main(int argc, char** argv) {
    std::string page = argc > 1 ? argv[1] : "/usr/share/doc/rust-doc/html/book/print.html";
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::ifstream in(page, std::ios::binary);
    if (!in) {
        std::printf("skipped: %s cannot be read (Debian's rust-doc)\n", page.c_str());
        return 0;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::NginxServer nginx;
    if (!nginx.running()) {
        std::printf("nginx did not start:\n%s\n", nginx.Log().c_str());
        return 1;
    }
    nginx.Put("print.html", bytes);
    std::string url = nginx.Url("/print.html");
    Cost render, load;
    for (int r = 0; r < rounds; ++r) {
        Cost a = InChild([&] { return Render(bytes, url.c_str()); });
        Cost b = InChild([&] { return Load(url); });
        if (!a.ok || !b.ok) {
            std::printf("round %d failed (render %d, load %d)\n", r, a.ok, b.ok);
            return 1;
        }
        if (r == 0 || a.cpu < render.cpu) render.cpu = a.cpu;
        if (r == 0 || a.peakKb < render.peakKb) render.peakKb = a.peakKb;
        if (r == 0 || b.cpu < load.cpu) load.cpu = b.cpu;
        if (r == 0 || b.peakKb < load.peakKb) load.peakKb = b.peakKb;
    }
    std::printf("page %s, %zu bytes, best of %d\n", page.c_str(), bytes.size(), rounds);
    std::printf("read into a window: %.3f s CPU, %ld KB peak\n", render.cpu, render.peakKb);
    std::printf("loaded from nginx:  %.3f s CPU, %ld KB peak\n", load.cpu, load.peakKb);
    std::printf("the load adds %+.1f %% CPU, %+.1f %% memory (at most +20 %% each)\n",
                100.0 * (load.cpu / render.cpu - 1.0), 100.0 * (double(load.peakKb) / double(render.peakKb) - 1.0));
    return 0;
}
