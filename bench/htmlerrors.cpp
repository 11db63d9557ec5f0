// bench_htmlerrors: what the HTML error list and the source view of a large
// page cost.  A local HTML page is read into an offscreen page window of the
// kit with real fonts (the view harness) and laid out; then its HTML Error
// dialog is made again and again (the errors collected and the first one
// shown, with the page's caret put at it), the collection is run again on
// the open dialog, Next steps through the list, and the page's source window
// is made (the whole source written into its text edit).  Each step's
// processor time is counted; the window's own events are handled after each,
// outside the count.
//
//   bench_htmlerrors [PAGE] [--width 1024] [--height 768] [--repeat 20] [--steps 500]
//
// PAGE defaults to the Rust book's print.html.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/cputime.h"
#include "document/services.h"
#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "lib/lhtml/parser.h"
#include "res/resources.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const DEFAULT_PAGE = "/usr/share/doc/rust-doc/html/book/print.html";

struct Times {
    std::vector<double> each;
    void Add(double t) { each.push_back(t); }
    double Best() const { return each.empty() ? 0 : *std::min_element(each.begin(), each.end()); }
    double Worst() const { return each.empty() ? 0 : *std::max_element(each.begin(), each.end()); }
    double Mean() const {
        double sum = 0;
        for (double t : each) sum += t;
        return each.empty() ? 0 : sum / double(each.size());
    }
    double Median() const {
        if (each.empty()) return 0;
        std::vector<double> sorted = each;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    void Print(const char* name) const {
        std::printf("%-14s %9.3f ms best, %9.3f ms median, %9.3f ms mean, %9.3f ms worst of %zu\n", name,
                    Best() * 1e3, Median() * 1e3, Mean() * 1e3, Worst() * 1e3, each.size());
    }
};

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_htmlerrors [PAGE] [--width 1024] [--height 768] [--repeat 20] [--steps 500]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    int width = 1024, height = 768, repeat = 20, steps = 500;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--width" && (v = next())) width = std::atoi(v);
        else if (a == "--height" && (v = next())) height = std::atoi(v);
        else if (a == "--repeat" && (v = next())) repeat = std::max(1, std::atoi(v));
        else if (a == "--steps" && (v = next())) steps = std::max(1, std::atoi(v));
        else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
        else return Usage();
    }
    if (path.empty()) path = DEFAULT_PAGE;
    if (width < 100 || height < 100 || width > 16000 || height > 16000) return Usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_htmlerrors: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string html(std::istreambuf_iterator<char>(in), {});
    std::string url = std::filesystem::absolute(path).lexically_normal().string();

    testsupport::ViewHarnessOptions options;
    options.fixedMetrics = false;
    testsupport::ViewHarness harness(options);
    kittest::App& app = harness.app();
    ResRegisterAll();
    // Pictures would arrive and lay the page out again between the steps.
    ImageFetchSuspended = 1;
    HtmlDoc* parsed = HtmlParseBytes(html, url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    testsupport::ViewPage& page = harness.Show(doc, short(width), short(height));
    double t0 = CpuSeconds();
    page.Layout();
    double layout = CpuSeconds() - t0;
    app.run_pending();
    PageWinTools* tools = page.view()->tools;

    // The dialog made: its errors collected, the first one shown.
    Times made;
    for (int i = 0; i < repeat; ++i) {
        t0 = CpuSeconds();
        WinShowHtmlErrors(page.frame());
        made.Add(CpuSeconds() - t0);
        app.run_pending();
        if (i + 1 < repeat) {
            xvt_vobj_destroy(tools->htmlErrorDialog);
            app.run_pending();
        }
    }
    WINDOW dlg = tools->htmlErrorDialog;
    if (!dlg) {
        std::fprintf(stderr, "bench_htmlerrors: the dialog cannot be made\n");
        return 1;
    }
    DocErrState* state = DocErrStateOf(dlg);
    Times collected;
    for (int i = 0; i < repeat; ++i) {
        state->current = 0;
        t0 = CpuSeconds();
        DocErrCollect(dlg, state);
        collected.Add(CpuSeconds() - t0);
        app.run_pending();
    }
    int32_t total = state->headCount + state->markCount + state->tailCount;

    // Next, over the list from its start.
    Times stepped;
    for (int i = 0; i < steps && state->current < total - 1; ++i) {
        t0 = CpuSeconds();
        DocErrNext(dlg);
        stepped.Add(CpuSeconds() - t0);
        app.run_pending();
    }

    // The source window made: the page's whole source written.
    Times source;
    long lines = 0;
    for (int i = 0; i < std::max(1, repeat / 4); ++i) {
        t0 = CpuSeconds();
        WinShowSourceWindow(page.frame());
        source.Add(CpuSeconds() - t0);
        app.run_pending();
        lines = xvt_tx_get_num_pars(xvt_win_get_tx(tools->sourceWindow, SOURCE_TEXT_EDIT));
        xvt_vobj_destroy(tools->sourceWindow);
        app.run_pending();
    }

    std::printf("page           %s, %zu bytes\n", path.c_str(), html.size());
    std::printf("window         %d x %d, real fonts; page %d px high, laid out in %.3f ms\n", page.view()->clientWidth,
                page.view()->clientHeight, page.view()->docHeight, layout * 1e3);
    std::printf("errors         %d: %d before the body, %d in the text, %d after it\n", total, state->headCount,
                state->markCount, state->tailCount);
    made.Print("dialog made");
    collected.Print("collected");
    stepped.Print("one Next");
    source.Print("source made");
    std::printf("source lines   %ld\n", lines);
    return 0;
}
