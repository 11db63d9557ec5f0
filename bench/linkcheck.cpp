// The link checker over a served folder: each page opened in an offscreen
// page window of the program, Tools > Check Links... chosen, Next clicked at
// each broken link until the walk is done, then Done and the window closed.
// Prints one line for every A target the walk tried, in its order:
//   tried PAGE-URL ANSWER TARGET
// ANSWER is "found", "broken" or "passed" (mailto:, which the checker passes
// over); TARGET is the HREF resolved against the page, fragment dropped.
// Then the pages, the targets, the broken stops, the wall time and the peak
// resident memory.
// Usage: bench_linkcheck BASE-URL FOLDER
//   BASE-URL serves FOLDER at its root (http://127.0.0.1:PORT/); the pages
//   are every .html file under FOLDER.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/pages.h"
#include "document/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/url.h"
#include "res/menus.h"
#include "shell/services.h"
#include "tests/shell/programrun.h"

namespace {

const char kPrefs[] = "1 1 0\nStartup type: 0\n\nCopyURLs 0\n\n";

// One A element with an HREF, where the walk meets it.
struct Link {
    int32_t element;
    int32_t offset;
    std::string href;
};

const Elem* PreorderNext(const Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

// The links the checker walks over, in its order: every A start marker that
// has an HREF (read to the checker's own length).
std::vector<Link> PageLinks(const Doc* doc) {
    std::vector<Link> links;
    for (const Elem* e = doc->root; e; e = PreorderNext(e)) {
        size_t pos = 0;
        const size_t limit = ElemTextLimit(e);
        while (pos < limit) {
            const char* p = e->text + pos;
            const size_t n = ElemItemSpan(p, limit - pos);
            if (!n) break;
            char href[401] = "";
            if (ElemIsMarker(p) && n > ELEM_MARKER_HEAD && ElemCode(p) == TAG_A &&
                ElemGetAttr(p, href, sizeof href, "HREF", limit - pos))
                links.push_back({e->index, int32_t(pos), href});
            pos += n;
        }
    }
    return links;
}

std::string Resolved(const Doc* doc, const std::string& href) {
    char resolved[500] = "";
    char frag[100] = "";
    if (!UrlResolve(href.c_str(), doc->url, doc->baseHref, resolved, sizeof resolved, frag, sizeof frag) ||
        !*resolved)
        return href.substr(0, href.find('#'));
    return resolved;
}

PageView* ViewOf(WINDOW win) { return win ? PageWinViewOf(win) : nullptr; }

bool Shown(WINDOW win) {
    PageView* view = ViewOf(win);
    return view && view->doc && (view->doc->flags & DOC_LOADED) && !(view->doc->flags & DOC_LOCKED);
}

// The page window other than the one given, once it shows its page.
WINDOW OtherWindow(WINDOW old) {
    int count = 0;
    WINDOW* wins = WinGetPageWins(&count);
    for (int i = 0; i < count; ++i)
        if (wins[i] != old) return wins[i];
    return NULL_WIN;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_linkcheck BASE-URL FOLDER\n");
        return 2;
    }
    std::string base = argv[1];
    if (base.empty() || base.back() != '/') base += '/';
    std::string folder = argv[2];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::vector<std::string> urls;
    for (const std::string& path : BenchPagePaths({folder})) urls.push_back(base + path.substr(folder.size() + 1));
    if (urls.empty()) {
        std::fprintf(stderr, "bench_linkcheck: no pages under %s\n", folder.c_str());
        return 1;
    }

    auto start = std::chrono::steady_clock::now();
    // The desktop's own fonts, as the program shows pages outside the tests.
    kittest::Options options;
    options.fixed_metrics = false;
    options.args = {urls[0]};
    shelltest::ProgramRun run(kPrefs, options);
    // The program's trace is the tests' switch; a user's program runs without.
    TraceEnabled = 0;
    WINDOW win = run.TickUntilPageShown();
    size_t targets = 0, broken = 0, failedPages = 0;
    for (size_t i = 0; i < urls.size(); ++i) {
        if (i > 0) {
            // The next page in a window of its own, then the last one closed
            // and its page let go (the program would keep it for Back).
            WINDOW old = win;
            PageWinOpenURL(urls[i].c_str());
            win = NULL_WIN;
            run.TickUntil([&] {
                win = OtherWindow(old);
                return Shown(win);
            });
            Doc* oldDoc = ViewOf(old) ? ViewOf(old)->doc : nullptr;
            PageWinClose(old);
            run.app().run_pending();
            if (oldDoc && DocFindById(oldDoc->id) == oldDoc && !oldDoc->views) DocClose(oldDoc);
        }
        if (!Shown(win)) {
            std::printf("page %s not shown\n", urls[i].c_str());
            ++failedPages;
            if (!win) return 1;
            continue;
        }
        Doc* doc = ViewOf(win)->doc;
        const std::vector<Link> links = PageLinks(doc);
        std::vector<char> answers(links.size(), 'f');

        if (!kittest::choose(CMD_PAGE_CHECK_LINKS)) {
            std::printf("page %s: Check Links could not be chosen\n", urls[i].c_str());
            return 1;
        }
        PageView* view = ViewOf(win);
        WINDOW dlg = view->tools ? view->tools->checkLinkDialog : NULL_WIN;
        auto stopped = [&] {
            const LinkCheckState* s = LinkCheckStateOf(dlg);
            return s && !s->timer && !(s->flags & LINK_CHECK_TESTING);
        };
        for (;;) {
            if (!run.TickUntil(stopped)) {
                std::printf("page %s: the walk did not stop\n", urls[i].c_str());
                return 1;
            }
            const LinkCheckState* s = LinkCheckStateOf(dlg);
            if (s->flags & LINK_CHECK_DONE) break;
            for (size_t k = 0; k < links.size(); ++k)
                if (links[k].element == s->element && links[k].offset == s->savedStart) answers[k] = 'b';
            kittest::click(xvt_win_get_ctl(dlg, CHECK_LINK_NEXT));
            run.app().run_pending();
        }
        kittest::click(xvt_win_get_ctl(dlg, CHECK_LINK_DONE));
        run.app().run_pending();

        for (size_t k = 0; k < links.size(); ++k) {
            const bool mail = links[k].href.compare(0, 7, "mailto:") == 0;
            const char* answer = mail ? "passed" : answers[k] == 'b' ? "broken" : "found";
            if (answers[k] == 'b') ++broken;
            ++targets;
            std::printf("tried %s %s %s\n", urls[i].c_str(), answer, Resolved(doc, links[k].href).c_str());
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("linkcheck %s: %zu pages (%zu not shown), %zu targets tried, %zu broken\n", folder.c_str(),
                urls.size(), failedPages, targets, broken);
    std::printf("wall %.3f s, peak RSS %ld KB\n", seconds, usage.ru_maxrss);
    return 0;
}
