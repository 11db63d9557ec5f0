// bench_render: one local HTML page parsed, made a Doc, laid out in an
// offscreen page window of the kit with real fonts (the view harness) and
// painted at an origin, with the processor time of each step and the peak
// memory of the whole run.
//
//   bench_render PAGE [--width 1024] [--height 768] [--y Y | --end] [--times N]
//                [--png OUT] [--fixed-metrics] [--no-images]
//
// --times N repeats the page's body N times in one BODY (the synthetic page
// of the growth figures).  --no-images asks for no picture (as a browser
// started without images).  Local pictures are decoded as the page's image
// cache gets them.
#include <sys/resource.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/cputime.h"
#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/parser.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

// The kernel's high-water mark for the process, in kilobytes on Linux. It never falls, so memory
// freed before the call still counts, and so does what the test harness used.
long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Returns npos when nothing matches. from is cut to the length of s so that the start iterator
// stays in range. The casts in the comparison matter because tolower is undefined for negative
// char values, which bytes above 127 can be.
size_t FindNoCase(const std::string& s, const std::string& what, size_t from = 0) {
    auto it = std::search(s.begin() + long(std::min(from, s.size())), s.end(), what.begin(), what.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    return it == s.end() ? std::string::npos : size_t(it - s.begin());
}

// The page with its body's content written times times in the one BODY.
std::string Repeated(const std::string& page, int times) {
    // A count of one leaves the page byte for byte as read, with no search for tags.
    if (times <= 1) return page;
    size_t open = FindNoCase(page, "<body");
    size_t start = open == std::string::npos ? 0 : page.find('>', open);
    // Content starts just after the '>' of the opening tag. Without a complete body tag it starts
    // at 0, so everything before the closing tag, or the whole page, is repeated.
    start = start == std::string::npos ? 0 : (open == std::string::npos ? 0 : start + 1);
    size_t end = FindNoCase(page, "</body", start);
    if (end == std::string::npos) end = page.size();
    std::string body = page.substr(start, end - start);
    std::string out = page.substr(0, start);
    // For "<body>ab</body>" three times, start is 6 and end 8: 15 + 2 * 2 = 19 bytes, the exact
    // length of "<body>ababab</body>".
    out.reserve(page.size() + body.size() * size_t(times - 1));
    for (int i = 0; i < times; ++i) out += body;
    out += page.substr(end);
    return out;
}

struct Counts {
    long paragraphs = 0;
    long lines = 0;
};

// Walks the tree in document order through the parent links, without recursion, so deep nesting
// costs no stack. Containers count as paragraphs too, and a null root gives zeros.
Counts Count(const VPara* root) {
    Counts c;
    const VPara* v = root;
    while (v) {
        ++c.paragraphs;
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        // Lines are summed from childless nodes alone. After such a node the walk climbs to the
        // nearest one with a next sibling, and running out of parents ends it.
        c.lines += v->lineCount;
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
    return c;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_render PAGE [--width 1024] [--height 768] [--y Y | --end] [--times N] [--png OUT]\n"
                 "                    [--fixed-metrics] [--no-images]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path, png;
    int width = 1024, height = 768, times = 1;
    long y = 0;
    bool end = false, fixed = false, images = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the option's value. At the end of the list it gives
        // null, the option's branch fails, and the chain falls through to the usage text.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--width" && (v = next())) width = std::atoi(v);
        else if (a == "--height" && (v = next())) height = std::atoi(v);
        else if (a == "--y" && (v = next())) y = std::atol(v);
        else if (a == "--end") end = true;
        else if (a == "--times" && (v = next())) times = std::max(1, std::atoi(v));
        else if (a == "--png" && (v = next())) png = v;
        else if (a == "--fixed-metrics") fixed = true;
        else if (a == "--no-images") images = false;
        else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
        else return Usage();
    }
    // The upper bound also keeps both sizes within a short, to which they are cast for Show. A
    // size that is not a number reads as 0 and is refused here.
    if (path.empty() || width < 1 || height < 1 || width > 16000 || height > 16000) return Usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_render: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string page = Repeated(std::string(std::istreambuf_iterator<char>(in), {}), times);
    std::string url = std::filesystem::absolute(path).lexically_normal().string();

    testsupport::ViewHarnessOptions options;
    options.fixedMetrics = fixed;
    testsupport::ViewHarness harness(options);
    ImageFetchSuspended = images ? 0 : 1;

    double t0 = CpuSeconds();
    HtmlDoc* parsed = HtmlParseBytes(page, url.c_str());
    double t1 = CpuSeconds();
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    // Freed inside the timed span, so the convert figure includes releasing the parse tree.
    HtmlDocFree(parsed);
    doc->flags |= DOC_LOADED;
    double t2 = CpuSeconds();
    // Swapping with an empty string gives the buffer back, which clear() need not do. It falls
    // between the timed steps.
    std::string().swap(page);
    testsupport::ViewPage& shown = harness.Show(doc, short(width), short(height));
    PageView* view = shown.view();
    double t3 = CpuSeconds();
    shown.Layout();
    double t4 = CpuSeconds();
    // The y given is clamped before it is narrowed to 32 bits. With --end, which overrides --y,
    // this value is provisional.
    view->yOrigin = end ? view->docHeight : int32_t(std::clamp<long>(y, 0, INT32_MAX));
    ViewUpdateScrollBars(view);
    // Uses the client height as it stands after the scroll bar update: 3000 high in a 700 window
    // gives 2300, and a page shorter than the window gives 0.
    if (end) view->yOrigin = std::max(0, view->docHeight - view->clientHeight);
    double t5 = CpuSeconds();
    ViewRepaint(view);
    double t6 = CpuSeconds();

    Counts counts = Count(view->root);
    std::printf("page      %s (x%d)\n", path.c_str(), times);
    std::printf("window    %d x %d at y %d, %s\n", view->clientWidth, view->clientHeight, view->yOrigin,
                fixed ? "fixed metrics" : "real fonts");
    std::printf("parse     %8.3f s\n", t1 - t0);
    std::printf("convert   %8.3f s\n", t2 - t1);
    // Starts at t3, so the cost of Show is in none of the printed times.
    std::printf("layout    %8.3f s\n", t4 - t3);
    std::printf("paint     %8.3f s\n", t6 - t5);
    // Read before the picture is grabbed, so --png does not raise the figure.
    std::printf("peak      %8ld KB\n", PeakKilobytes());
    std::printf("height    %8d px (width %d)\n", view->docHeight, view->docWidth);
    std::printf("counts    %ld paragraphs, %ld lines, %d hotspots\n", counts.paragraphs, counts.lines,
                view->hotspotCount);
    if (!png.empty()) {
        QImage shot = kittest::grab(shown.drawing());
        if (!shot.save(QString::fromLocal8Bit(png.c_str()))) {
            std::fprintf(stderr, "bench_render: cannot write %s\n", png.c_str());
            return 1;
        }
    }
    return 0;
}
