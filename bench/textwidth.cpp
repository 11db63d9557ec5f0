// Text measuring benchmark: every word of a page (the runs between blanks and
// tags, as line breaking measures them) measured one by one in a window's
// font, Times 12 with real fonts, on one core.  Two ways in the same run:
//   shaped  the way the kit measured before its width tables: the face found
//           in a map keyed by its family string, the bytes converted to a
//           QString, QFontMetrics::horizontalAdvance shaping them (kept here
//           only, to compare against);
//   kit     xvt_dwin_get_text_width.
// Prints nanoseconds of processor time a word for each (best of the passes),
// their ratio, the words whose widths differ between the two (kerning and
// shaping are off in the kit) and what making a face costs.
//
//   bench_textwidth [--passes N] [PAGE]
//
// PAGE defaults to the Rust book of Debian's rust-doc:
//   /usr/share/doc/rust-doc/html/book/print.html
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/pages.h"
#include "kit/dm.h"
#include "kit/text.h"
#include "kit/xvt.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/tags.h"

namespace {

const char kDefaultPage[] = "/usr/share/doc/rust-doc/html/book/print.html";

struct Word {
    const char* text;
    int len;
};

std::string g_page_path = kDefaultPage;
int g_passes = 5;
int g_status = 0;

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The runs of a text between blanks and markers.
void CollectWords(const char* text, size_t limit, std::vector<Word>& words) {
    const char* p = text;
    const char* end = text + limit;
    while (p < end && *p) {
        if (ElemIsMarker(p)) {
            size_t n = ElemItemLen(p, static_cast<size_t>(end - p));
            p += n ? n : 1;
            continue;
        }
        if (HtmlIsSpace(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        const char* start = p;
        while (p < end && *p && !ElemIsMarker(p) && !HtmlIsSpace(static_cast<unsigned char>(*p))) ++p;
        words.push_back(Word{start, static_cast<int>(p - start)});
    }
}

void CollectTree(const Elem* node, std::vector<Word>& words) {
    // Depth first without recursion: a page may nest deeply.
    std::vector<const Elem*> stack;
    for (; node; node = node->next) stack.push_back(node);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const Elem* e = stack.back();
        stack.pop_back();
        if (e->text) CollectWords(e->text, ElemTextLimit(e), words);
        std::vector<const Elem*> children;
        for (const Elem* c = e->children; c; c = c->next) children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

// The kit's measuring before its width tables, as it stood.
struct ShapedFace {
    QFont font;
    QFontMetrics metrics;
};
std::map<std::tuple<std::string, int, unsigned long>, ShapedFace> g_shaped;

int ShapedWidth(const std::string& family, long points, unsigned long style, int ppi, const char* text, size_t len) {
    int pixels = static_cast<int>(std::clamp(points * ppi / 72, 1L, 4000L));
    auto key = std::make_tuple(family, pixels, style & 3);
    auto it = g_shaped.find(key);
    if (it == g_shaped.end()) {
        QFont f(KitTextToQt(family.c_str()));
        f.setPixelSize(pixels);
        f.setBold(style & 1);
        f.setItalic(style & 2);
        f.setStyleStrategy(QFont::NoAntialias);
        it = g_shaped.emplace(key, ShapedFace{f, QFontMetrics(f)}).first;
    }
    return it->second.metrics.horizontalAdvance(KitTextToQt(text, len));
}

struct Pass {
    double seconds;
    long long total;
};

template <typename Measure>
Pass Best(const std::vector<Word>& words, Measure measure) {
    Pass best{1e30, 0};
    for (int pass = 0; pass < g_passes; ++pass) {
        long long total = 0;
        double start = ThreadSeconds();
        for (const Word& w : words) total += measure(w);
        double seconds = ThreadSeconds() - start;
        if (seconds < best.seconds) best = Pass{seconds, total};
    }
    return best;
}

void Run(WINDOW win, const std::vector<Word>& words) {
    const std::string family = "Times";
    const long points = 12;
    xvt_dwin_set_font_family(win, family.c_str());
    xvt_dwin_set_font_size(win, points);
    xvt_dwin_set_font_style(win, 0);
    int ppi = static_cast<int>(xvt_vobj_get_attr(NULL_WIN, ATTR_PPI_X));

    Pass shaped = Best(words, [&](const Word& w) {
        return ShapedWidth(family, points, 0, ppi, w.text, static_cast<size_t>(w.len));
    });
    Pass kit = Best(words, [&](const Word& w) { return xvt_dwin_get_text_width(win, w.text, w.len); });

    long differ = 0;
    for (const Word& w : words)
        differ += ShapedWidth(family, points, 0, ppi, w.text, static_cast<size_t>(w.len)) !=
                  xvt_dwin_get_text_width(win, w.text, w.len);

    // A face is made on the first measure after a change of font: the
    // program's families and styles at sizes not measured so far.
    int faces = 0;
    double start = ThreadSeconds();
    for (const char* f : {"Times", "Helvetica", "Courier"})
        for (unsigned long style = 0; style < 4; ++style)
            for (long size = 7; size < 23; size += 2) {
                xvt_dwin_set_font_family(win, f);
                xvt_dwin_set_font_style(win, style);
                xvt_dwin_set_font_size(win, size);
                xvt_dwin_get_text_width(win, "x", 1);
                ++faces;
            }
    double face_seconds = (ThreadSeconds() - start) / faces;

    double n = static_cast<double>(words.size());
    std::printf("words: %zu, passes: %d, Times %ld at %d pixels per inch\n", words.size(), g_passes, points, ppi);
    std::printf("shaped: %8.1f ns a word  (widths summed: %lld)\n", shaped.seconds * 1e9 / n, shaped.total);
    std::printf("kit:    %8.1f ns a word  (widths summed: %lld)\n", kit.seconds * 1e9 / n, kit.total);
    std::printf("shaped / kit: %.1f; words of another width: %ld\n", shaped.seconds / kit.seconds, differ);
    std::printf("a new face: %.0f us\n", face_seconds * 1e6);
}

std::vector<Word> g_words;
long TaskHandler(WINDOW task, EVENT* ev) {
    if (ev->type != E_CREATE) return 0;
    RCT r{0, 0, 200, 400};
    WINDOW win = xvt_win_create(WIN_DOC, &r, "measure", 0, task, 0, 0, [](WINDOW, EVENT*) -> long { return 0; }, 0);
    if (!win) {
        std::fprintf(stderr, "bench_textwidth: no window\n");
        g_status = 1;
    } else {
        Run(win, g_words);
    }
    g_shaped.clear();  // Qt's fonts go before the application
    xvt_app_destroy();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            g_passes = std::max(1, std::atoi(argv[++i]));
        else
            g_page_path = argv[i];
    }
    std::string page = BenchReadPage(g_page_path);
    if (page.empty()) {
        std::fprintf(stderr, "bench_textwidth: cannot read %s (Debian's rust-doc has the default page)\n",
                     g_page_path.c_str());
        return 1;
    }
    KitSetBoxPresenter([](KitBoxKind, const char*) {});
    HtmlInitTables();
    HtmlMemory memory{page.data(), page.data() + page.size()};
    HtmlDoc* doc = HtmlParse(nullptr, HtmlGetcMemory, &memory);
    CollectTree(doc->tree, g_words);
    std::printf("%s\n", g_page_path.c_str());

    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char name[] = "bench_textwidth";
    char* qt_argv[] = {name, nullptr};
    const KIT_CONFIG config = {0, 0, "bench", "bench_textwidth", "bench_textwidth"};
    xvt_app_create(1, qt_argv, 0, TaskHandler, &config);
    HtmlDocFree(doc);
    return g_status;
}
