// The Sitebox graph: a Sitebox made from a fixed seed (1,000 member pages in
// Up trees three to six deep, 10,000 links, one in ten inside a list, one in
// twenty to pictures, some linking back) shown in a 1024 x 768 graph on the
// driver's offscreen application.  Prints the medians of 20 full layouts in
// each kind and of 20 repaints of the whole graph at divisor 1 (scrolled to
// the home page) and 16, and the process's peak resident memory.
// Usage: bench_graph
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "kit/test_driver.h"
#include "kit/xvt.h"
#include "res/resources.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "tests/support/sitegraph.h"

namespace {

constexpr int PAGES = 1000;
constexpr int LINKS = 10000;
constexpr int RUNS = 20;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

template <typename F>
double MedianMs(F&& step) {
    std::vector<double> times;
    for (int i = 0; i < RUNS; ++i) {
        auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(times);
}

Sitebox* MakeSitebox(const std::string& base) {
    std::mt19937 random(60);
    Sitebox* box = SiteboxNew(base.c_str());
    std::vector<SiteboxPage*> pages;
    std::vector<int> depth;
    for (int i = 0; i < PAGES; ++i) {
        bool picture = i % 20 == 19;
        std::string name = "page" + std::to_string(i) + (picture ? ".gif" : ".html");
        pages.push_back(testsupport::GraphPage(box, name.c_str(), SITEBOX_PAGE_MEMBER, picture ? "image/gif" : "text/html"));
        depth.push_back(0);
        if (i == 0) continue;
        // An Up page among the earlier pages, so that trees stay three to
        // six deep.
        int maxDepth = 3 + int(random() % 4);
        for (int tries = 0; tries < 8; ++tries) {
            int up = int(random() % uint32_t(i));
            if (depth[size_t(up)] + 1 <= maxDepth && !picture) {
                testsupport::GraphUp(pages.back(), pages[size_t(up)]);
                depth.back() = depth[size_t(up)] + 1;
                break;
            }
        }
    }
    for (int l = 0; l < LINKS; ++l) {
        SiteboxPage* from = pages[random() % PAGES];
        SiteboxPage* to;
        uint16_t kinds = 0;
        if (l % 20 == 0) {
            to = pages[(random() % (PAGES / 20)) * 20 + 19];
            kinds = SITEBOX_LINK_SOURCE;
        } else {
            to = pages[random() % PAGES];
            if (l % 10 == 1) kinds = SITEBOX_LINK_IN_LIST;
        }
        if (l % 7 == 0 && !(kinds & SITEBOX_LINK_SOURCE)) {
            testsupport::GraphLink(from, to, kinds | SITEBOX_LINK_BACK);
            testsupport::GraphLink(to, from, SITEBOX_LINK_BACK);
        } else {
            testsupport::GraphLink(from, to, kinds);
        }
    }
    return box;
}

}  // namespace

int main() {
    kittest::App app;
    ResRegisterAll();
    GraphLoadIcons();
    Sitebox* box = MakeSitebox("/tmp/bench_graph_site");
    WINDOW win = SiteboxOpenWindow(box, NULL_WIN);
    app.run_pending();
    SiteboxWin* record = box->window;
    if (!win || !record) {
        std::fprintf(stderr, "bench_graph: no window\n");
        return 1;
    }
    // Grow the window until its graph is 1024 x 768.
    for (int i = 0; i < 3; ++i) {
        RCT outer{};
        xvt_vobj_get_outer_rect(win, &outer);
        outer.right = short(outer.right + (1024 - record->graphWidth));
        outer.bottom = short(outer.bottom + (768 - record->graphHeight));
        xvt_vobj_move(win, &outer);
        app.run_pending();
    }
    std::printf("graph %d x %d, %d pages, %d links\n", record->graphWidth, record->graphHeight, PAGES, LINKS);
    for (int16_t kind : {SITEBOX_GRAPH_TREE, SITEBOX_GRAPH_RADIAL}) {
        double ms = MedianMs([&] { GraphLayout(record, kind); });
        std::printf("full layout, %s: median %.2f ms (target 100), extent %d x %d\n",
                    kind == SITEBOX_GRAPH_TREE ? "tree" : "radial", ms, record->contentWidth, record->contentHeight);
    }
    for (int16_t kind : {SITEBOX_GRAPH_TREE, SITEBOX_GRAPH_RADIAL}) {
        GraphLayout(record, kind);
        for (int zoom : {1, 16}) {
            record->zoom = zoom;
            GraphSetScrollBars(record);
            record->originX = record->originY = 0;
            GraphScrollToPage(record, box->firstPage);
            double ms = MedianMs([&] {
                xvt_dwin_invalidate_rect(record->graph, nullptr);
                xvt_dwin_update(record->graph);
            });
            std::printf("repaint, %s, divisor %d: median %.2f ms (target 16)\n",
                        kind == SITEBOX_GRAPH_TREE ? "tree" : "radial", zoom, ms);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld KB\n", usage.ru_maxrss);
    SiteboxFreeAll();
    GraphFreeIcons();
    return 0;
}
