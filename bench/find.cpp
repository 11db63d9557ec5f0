// bench_find: what a search and a Replace All of a long laid-out page cost.
// A local HTML page is laid out once in an offscreen page window of the kit
// with real fonts (the view harness); then a word the page lacks is looked
// for from the top and back from the end (FindDoSearch, as the Find button
// and Find Next run it), with Whole Words off and on, and every "Listing"
// (case ignored) is replaced through Replace All.  Processor time is counted
// for the searches, for Replace All and for full layouts of the same page;
// one Undo must give back the bytes the page wrote before.
//
//   bench_find [PAGE] [--width 1024] [--height 768] [--searches 21] [--layouts 5]
//              [--text Listing] [--with Exhibit]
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
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/parser.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const DEFAULT_PAGE = "/usr/share/doc/rust-doc/html/book/print.html";
const char* const ABSENT_WORD = "zqxjvw";

double Median(std::vector<double> each) {
    if (each.empty()) return 0;
    std::sort(each.begin(), each.end());
    return each[each.size() / 2];
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_find [PAGE] [--width 1024] [--height 768] [--searches 21] [--layouts 5]\n"
                 "                  [--text Listing] [--with Exhibit]\n");
    return 2;
}

// The searches of the absent word, each from the page's other end (the
// wrap a miss arms), in milliseconds.
double SearchMedian(testsupport::ViewHarness& harness, PageView* view, bool forward, bool wholeWords, int runs) {
    FindSetSearchText(ABSENT_WORD);
    FindSetDirection(forward);
    FindSetWordStart(wholeWords);
    FindSetWordEnd(wholeWords);
    std::vector<double> each;
    for (int i = 0; i < runs; ++i) {
        view->flags |= VIEW_FIND_WRAP;
        double t0 = CpuSeconds();
        int found = FindDoSearch(view);
        each.push_back((CpuSeconds() - t0) * 1000);
        harness.app().run_pending();
        if (found) std::printf("  (the absent word was found)\n");
    }
    return Median(each);
}

}  // namespace

int main(int argc, char** argv) {
    std::string path, text = "Listing", with = "Exhibit";
    int width = 1024, height = 768, searches = 21, layouts = 5;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--width" && (v = next())) width = std::atoi(v);
        else if (a == "--height" && (v = next())) height = std::atoi(v);
        else if (a == "--searches" && (v = next())) searches = std::max(1, std::atoi(v));
        else if (a == "--layouts" && (v = next())) layouts = std::max(1, std::atoi(v));
        else if (a == "--text" && (v = next()) && *v) text = v;
        else if (a == "--with" && (v = next())) with = v;
        else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
        else return Usage();
    }
    if (path.empty()) path = DEFAULT_PAGE;
    if (width < 100 || height < 100 || width > 16000 || height > 16000) return Usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_find: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string html(std::istreambuf_iterator<char>(in), {});
    std::string url = std::filesystem::absolute(path).lexically_normal().string();

    testsupport::ViewHarness harness;
    // Pictures would arrive and lay the page out again between the steps.
    ImageFetchSuspended = 1;
    HtmlDoc* parsed = HtmlParseBytes(html, url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED | DOC_EDITABLE;
    testsupport::ViewPage& page = harness.Show(doc, short(width), short(height));
    PageView* view = page.view();

    std::vector<double> full;
    for (int i = 0; i < layouts; ++i) {
        double t0 = CpuSeconds();
        page.Layout();
        full.push_back(CpuSeconds() - t0);
        harness.app().run_pending();
    }
    const double layout = Median(full);
    std::printf("page %s: %zu bytes, laid out in %.1f ms (median of %d)\n", path.c_str(), html.size(),
                layout * 1000, layouts);

    const double forward = SearchMedian(harness, view, true, false, searches);
    const double backward = SearchMedian(harness, view, false, false, searches);
    const double forwardWords = SearchMedian(harness, view, true, true, searches);
    const double backwardWords = SearchMedian(harness, view, false, true, searches);
    std::printf("absent word, median of %d: from the top %.2f ms, back from the end %.2f ms\n", searches, forward,
                backward);
    std::printf("  Whole Words: from the top %.2f ms, back from the end %.2f ms\n", forwardWords, backwardWords);

    const std::string before = testsupport::PageBody(doc);
    FindSetSearchText(text);
    FindSetReplaceText(with);
    FindSetIgnoreCase(1);
    FindSetWordStart(0);
    FindSetWordEnd(0);
    FindSetDirection(1);
    double t0 = CpuSeconds();
    const int32_t replaced = FindReplaceAllInView(view);
    const double replaceAll = CpuSeconds() - t0;
    harness.app().run_pending();
    int32_t steps = 0;
    for (UndoRec* r = doc->undo; r; r = r->next) ++steps;
    std::printf("Replace All of \"%s\" by \"%s\", case ignored: %d hits in %.1f ms, %.2f of one full layout, "
                "%d undo step(s)\n",
                text.c_str(), with.c_str(), replaced, replaceAll * 1000, layout > 0 ? replaceAll / layout : 0.0,
                steps);
    t0 = CpuSeconds();
    UndoStep(view, true);
    const double undo = CpuSeconds() - t0;
    harness.app().run_pending();
    const bool same = testsupport::PageBody(doc) == before;
    std::printf("one Undo: %.1f ms, %s\n", undo * 1000, same ? "the page writes its bytes again" : "THE PAGE DIFFERS");
    bool ok = same && forward < 20 && backward < 20 && forwardWords < 20 && backwardWords < 20 &&
              replaceAll < 2 * layout;
    std::printf("%s\n", ok ? "within the limits" : "OUTSIDE THE LIMITS");
    return ok ? 0 : 1;
}
