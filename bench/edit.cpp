// bench_edit: what an edit of a laid-out page costs against laying the whole
// page out again.  A local HTML page is laid out in an offscreen page window
// of the kit with real fonts (the view harness) and scrolled to a paragraph
// in its middle; then the editor's own commands run there as the keys call
// them: characters typed one at a time at the end of a word (EditTypeChar),
// Return in the middle of a long paragraph (EditNewPara) and Backspace at
// the new paragraph's start joining it back (ViewDeleteCharLeft).  The same
// typing is also timed through the edit hooks alone (the change made by
// hand between ViewBeforeEdit and ViewAfterEdit), and text a line long is
// added to another paragraph again and again through them.  Processor time
// is counted for the edits and for full layouts of the same page; the
// window's own repaint events are handled after each edit, outside the
// count.  The editor's readers of a selection are timed over the whole page
// selected (Select All): its run and its text form, on the page and on the
// page given twice, read in turn.  Last, text and a run are pasted through
// the window's Paste (--pastes times each, each taken back by Undo), and
// imported as a text file.
//
//   bench_edit [PAGE] [--width 1024] [--height 768] [--chars 1000] [--lines 100]
//              [--splits 1000] [--layouts 5] [--reads 20] [--pastes 7] [--copies 1] [--fixed-metrics]
//
// PAGE defaults to the Rust book's print.html.  --copies N edits the page
// given N times over, one copy after the other, in the first copy: what an
// edit costs should not grow with what lies after it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/cputime.h"
#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/lhtml/parser.h"
#include "shell/services.h"
#include "tests/support/htmldump.h"
#include "tests/support/pageedit.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

const char* const DEFAULT_PAGE = "/usr/share/doc/rust-doc/html/book/print.html";

// Times of a run of steps, in seconds.
struct Times {
    std::vector<double> each;
    void Add(double t) { each.push_back(t); }
    double Mean() const {
        double sum = 0;
        for (double t : each) sum += t;
        return each.empty() ? 0 : sum / double(each.size());
    }
    double Worst() const { return each.empty() ? 0 : *std::max_element(each.begin(), each.end()); }
    double Best() const { return each.empty() ? 0 : *std::min_element(each.begin(), each.end()); }
    double Median() const {
        if (each.empty()) return 0;
        std::vector<double> sorted = each;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// A paragraph of plain flowing text of at least minLines lines, nearest the
// middle of the page (of its first copy, when given several times) and none
// of those to skip; null when the page has none.
Elem* MiddleParagraph(PageView* view, int copies, int32_t minLines, const std::vector<const Elem*>& skip) {
    int32_t middle = view->docHeight / (2 * copies);
    Elem* best = nullptr;
    int32_t bestDistance = INT32_MAX;
    for (VPara* v = view->root; v;) {
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        Elem* e = v->elem;
        // Element markers (0x7F) and preformatted lines (no flowing width)
        // are left alone.
        bool plain = e && std::find(skip.begin(), skip.end(), e) == skip.end() && e->text && e->length >= 40 && v->lineCount >= minLines &&
                     v->lineWidth[0] > 0 && !std::memchr(e->text, 0x7F, size_t(e->length));
        if (int32_t distance = std::abs(v->y - middle); plain && distance < bestDistance) {
            best = e;
            bestDistance = distance;
        }
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
    return best;
}

// The offset just after the first word of the text that ends before a space.
int32_t WordEnd(const Elem* e) {
    for (int32_t i = 1; i < e->length; ++i)
        if (e->text[i] == ' ' && e->text[i - 1] != ' ') return i;
    return e->length;
}

// The bytes of the paragraph's first line, which fill one line of its width.
std::string FirstLine(const VPara* v) {
    const char *start = nullptr, *end = nullptr;
    ViewLineRange(v, 0, &start, &end);
    std::string line(start, size_t(end - start));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// The readers over the whole page: the run with its open styles (what Copy
// puts on the clipboard) and the text form with line breaks (the view's
// selection text).  Each read's processor time; the fastest of many is the
// figure, the one least disturbed by whatever else the machine runs.
struct ReaderTimes {
    Times run;
    Times text;
    size_t runBytes = 0;
    size_t textBytes = 0;
    void Read(PageView* view, const Selection& sel) {
        double t0 = CpuSeconds();
        EditSelToRun(view, &sel, 1);
        run.Add(CpuSeconds() - t0);
        runBytes = EditBufLength();
        t0 = CpuSeconds();
        EditSelToText(view, &sel, 1, 0);
        text.Add(CpuSeconds() - t0);
        textBytes = EditBufLength();
    }
};

// Pastes through the page window's Paste (ClipPaste) at a caret in the
// middle of the page: 100 KB of plain text in 2,000 lines of the page's
// own words, and a run of about 60 KB copied from the page (Copy) pasted
// back; each taken back by one Undo afterwards, the page's written bytes
// then checked against those before.  Each paste runs the given number of
// times: the fewest, median and most processor milliseconds.
void PasteFigures(testsupport::ViewHarness& harness, testsupport::ViewPage& page, Elem* at, int pastes) {
    PageView* view = page.view();
    view->lastFocus = view->viewWindow;
    std::vector<std::string> words;
    for (Elem* e : page.Elems()) {
        if (!e->text || !ElemIsPlain(e->text)) continue;
        std::string w;
        for (int32_t i = 0; i <= e->length; ++i) {
            char c = i < e->length ? e->text[i] : ' ';
            if (c == ' ' || c == '\n' || c == '\t') {
                if (!w.empty()) words.push_back(w);
                w.clear();
            } else {
                w += c;
            }
        }
    }
    if (words.empty()) words.push_back("word");
    std::string text;
    for (size_t line = 0, next = 0; line < 2000; ++line) {
        std::string l;
        while (l.size() < 48) l += (l.empty() ? "" : " ") + words[next++ % words.size()];
        text += l + "\r\n";
    }
    // In the middle of the paragraph's first word.
    const int32_t middle = std::max<int32_t>(1, WordEnd(at) / 2);
    auto caret = [&] {
        TextPos pos{};
        pos.vpara = page.ParaOf(at);
        pos.offset = middle;
        pos.flags = POS_PARA_VALID;
        ViewPositionToGeometry(view, &pos);
        Selection empty{pos, pos};
        empty.start.flags |= POS_COLLAPSED;
        view->caret = pos;
        SelSet(view, &empty);
    };
    auto steps = [&] {
        int n = 0;
        for (UndoRec* r = view->doc->undo; r; r = r->next) ++n;
        return n;
    };
    const std::string before = testsupport::PageBody(view->doc);
    auto paste = [&](const char* what, size_t bytes) {
        Times took;
        int added = 0;
        size_t paras = 0;
        bool back = true;
        const size_t parasBefore = page.Elems().size();
        for (int i = 0; i < pastes; ++i) {
            caret();
            int stepsBefore = steps();
            double t0 = CpuSeconds();
            ClipPaste(page.frame(), true);
            took.Add(CpuSeconds() - t0);
            added = std::max(added, steps() - stepsBefore);
            paras = page.Elems().size() - parasBefore;
            harness.app().run_pending();
            UndoStep(view, true);
            harness.app().run_pending();
            back = back && testsupport::PageBody(view->doc) == before;
        }
        std::printf("paste        %-12s %zu bytes, %zu paragraphs more: %8.3f ms fewest, %8.3f median, %8.3f most "
                    "of %d; %d undo step%s, %s\n",
                    what, bytes, paras, took.Best() * 1e3, took.Median() * 1e3, took.Worst() * 1e3, pastes, added,
                    added == 1 ? "" : "s", back ? "Undo gives the page back" : "UNDO GIVES ANOTHER PAGE");
    };
    kittest::clipboard_set({{"text/plain", text}});
    paste("plain text", text.size());

    // From the paragraph on, as far as a run of 60 KB reaches.
    Selection sel{};
    sel.start.vpara = page.ParaOf(at);
    sel.start.flags = POS_PARA_VALID;
    VPara* last = sel.start.vpara;
    for (VPara* v = last; v; v = ViewNextLeaf(v)) {
        Selection probe = sel;
        probe.end.vpara = v;
        probe.end.offset = v->elem ? v->elem->length : 0;
        probe.end.flags = POS_PARA_VALID;
        if (EditSelTooBig(view, &probe, 1, 60000)) break;
        last = v;
    }
    sel.end.vpara = last;
    sel.end.offset = last->elem ? last->elem->length : 0;
    sel.end.flags = POS_PARA_VALID;
    ViewPositionToGeometry(view, &sel.start);
    ViewPositionToGeometry(view, &sel.end);
    SelSet(view, &sel);
    if (!ClipCopy(page.frame())) {
        std::printf("paste        (the run could not be copied)\n");
        return;
    }
    paste("HTML run", kittest::clipboard_data("application/x-pelikit-HTML").size());

    // The same lines imported as a text file (Element > Import, without its
    // questions): no undo, so each import stays and the page grows by them.
    for (int format : {IMPORT_PARA_BREAKS, IMPORT_UNFORMATTED}) {
        Times took;
        for (int i = 0; i < pastes; ++i) {
            caret();
            double t0 = CpuSeconds();
            InsertTextBytes(view, text.data(), text.size(), format);
            took.Add(CpuSeconds() - t0);
            harness.app().run_pending();
        }
        std::printf("import       %-12s %zu bytes: %8.3f ms fewest, %8.3f median, %8.3f most of %d\n",
                    format == IMPORT_PARA_BREAKS ? "para breaks" : "unformatted", text.size(), took.Best() * 1e3,
                    took.Median() * 1e3, took.Worst() * 1e3, pastes);
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_edit [PAGE] [--width 1024] [--height 768] [--chars 1000] [--lines 100]\n"
                 "                  [--splits 1000] [--layouts 5] [--reads 20] [--pastes 7] [--copies 1]\n"
                 "                  [--fixed-metrics]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    int width = 1024, height = 768, chars = 1000, lines = 100, splits = 1000, layouts = 5, reads = 20, copies = 1,
        pastes = 7;
    bool fixed = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--width" && (v = next())) width = std::atoi(v);
        else if (a == "--height" && (v = next())) height = std::atoi(v);
        else if (a == "--chars" && (v = next())) chars = std::max(1, std::atoi(v));
        else if (a == "--lines" && (v = next())) lines = std::max(1, std::atoi(v));
        else if (a == "--splits" && (v = next())) splits = std::max(1, std::atoi(v));
        else if (a == "--layouts" && (v = next())) layouts = std::max(1, std::atoi(v));
        else if (a == "--reads" && (v = next())) reads = std::max(1, std::atoi(v));
        else if (a == "--pastes" && (v = next())) pastes = std::clamp(std::atoi(v), 1, 1000);
        else if (a == "--copies" && (v = next())) copies = std::clamp(std::atoi(v), 1, 64);
        else if (a == "--fixed-metrics") fixed = true;
        else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
        else return Usage();
    }
    if (path.empty()) path = DEFAULT_PAGE;
    if (width < 100 || height < 100 || width > 16000 || height > 16000) return Usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_edit: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string html(std::istreambuf_iterator<char>(in), {});
    std::string url = std::filesystem::absolute(path).lexically_normal().string();

    testsupport::ViewHarnessOptions options;
    options.fixedMetrics = fixed;
    testsupport::ViewHarness harness(options);
    // Pictures would arrive and lay the page out again in the middle of the
    // edits; the figures are of text.
    ImageFetchSuspended = 1;
    HtmlDoc* parsed = HtmlParseBytes(html, url.c_str());
    Doc* doc = DocCreate(url.c_str(), nullptr, nullptr, nullptr);
    DocFromHtmlDoc(doc, parsed);
    HtmlDocFree(parsed);
    if (copies > 1) {
        std::vector<Elem*> made;
        for (int i = 1; i < copies; ++i) made.push_back(DocCopyElemTree(doc->root, nullptr));
        Elem* last = doc->root;
        for (Elem* copy : made) {
            while (last && last->next) last = last->next;
            if (last) last->next = copy;
        }
        EditRenumberElems(doc);
    }
    doc->flags |= DOC_LOADED;
    testsupport::ViewPage& page = harness.Show(doc, short(width), short(height));
    PageView* view = page.view();

    Times full;
    for (int i = 0; i < layouts; ++i) {
        double t0 = CpuSeconds();
        page.Layout();
        full.Add(CpuSeconds() - t0);
        harness.app().run_pending();
    }

    // The readers, on the page and on the same page twice over in a window of
    // its own, read in turn so that both meet the same machine.
    Doc* twice = DocCreate((url + "#twice").c_str(), nullptr, nullptr, nullptr);
    twice->root = DocCopyElemTree(doc->root, nullptr);
    Elem* tail = twice->root;
    while (tail && tail->next) tail = tail->next;
    if (tail) tail->next = DocCopyElemTree(doc->root, nullptr);
    EditRenumberElems(twice);
    twice->flags |= DOC_LOADED;
    testsupport::ViewPage& twicePage = harness.Show(twice, short(width), short(height));
    twicePage.Layout();
    SelSelectAll(view);
    SelSelectAll(twicePage.view());
    Selection all = view->selection, allTwice = twicePage.view()->selection;
    ReaderTimes once, doubled;
    for (int i = 0; i < reads; ++i) {
        once.Read(view, all);
        doubled.Read(twicePage.view(), allTwice);
    }
    twicePage.Close();
    harness.app().run_pending();

    Elem* typed = MiddleParagraph(view, copies, 2, {});
    Elem* grown = MiddleParagraph(view, copies, 2, {typed});
    Elem* keyed = MiddleParagraph(view, copies, 2, {typed, grown});
    Elem* split = MiddleParagraph(view, copies, 4, {typed, grown, keyed});
    if (!typed || !grown || !keyed || !split) {
        std::fprintf(stderr, "bench_edit: %s has no paragraph of flowing text to edit\n", path.c_str());
        return 1;
    }
    std::string line = " " + FirstLine(page.ParaOf(grown));
    // Room for what is typed, as the editor keeps a block with room; then the
    // layout the edits start from.
    testsupport::ViewPage::ReserveText(typed, typed->length + chars + 64);
    testsupport::ViewPage::ReserveText(grown, grown->length + int32_t(line.size()) * lines + 64);
    page.Layout();
    VPara* typedPara = page.ParaOf(typed);
    VPara* grownPara = page.ParaOf(grown);
    view->yOrigin = std::max(0, typedPara->y - view->clientHeight / 3);
    ViewUpdateScrollBars(view);
    ViewRepaint(view);
    harness.app().run_pending();

    // Typing: the words of a sentence, a character at a time, after a word.
    const std::string sentence = " and then the quick brown fox jumps over the lazy dog";
    int32_t at = WordEnd(typed);
    Times typing, typingEvents;
    int quick = 0;
    int32_t typedLinesBefore = typedPara->lineCount;
    for (int i = 0; i < chars; ++i) {
        std::string c(1, sentence[size_t(i) % sentence.size()]);
        double t0 = CpuSeconds();
        testsupport::EditType(view, typed, at + i, c);
        typing.Add(CpuSeconds() - t0);
        quick += (view->state & VIEW_STATE_QUICK_EDIT) != 0;
        t0 = CpuSeconds();
        harness.app().run_pending();
        typingEvents.Add(CpuSeconds() - t0);
    }
    int32_t typedLinesAfter = typedPara->lineCount;

    // The same typing through the editor's command for a typed key, into a
    // block it grows itself.
    doc->flags |= DOC_EDITABLE;
    VPara* keyedPara = page.ParaOf(keyed);
    auto caretAt = [&](VPara* para, int32_t offset) {
        view->yOrigin = std::max(0, para->y - view->clientHeight / 3);
        ViewUpdateScrollBars(view);
        ViewRepaint(view);
        TextPos pos{};
        pos.vpara = para;
        pos.offset = offset;
        pos.flags = POS_PARA_VALID;
        ViewPositionToGeometry(view, &pos);
        Selection empty{pos, pos};
        empty.start.flags |= POS_COLLAPSED;
        view->caret = pos;
        SelSet(view, &empty);
        harness.app().run_pending();
    };
    caretAt(keyedPara, WordEnd(keyed));
    UndoSeal(doc);
    UndoRec* const keyedMarkerRec = doc->undo;
    const std::string keyedText(keyed->text, size_t(keyed->length));
    Times keys, keysEvents;
    int keysQuick = 0;
    int32_t keyedLinesBefore = keyedPara->lineCount;
    for (int i = 0; i < chars; ++i) {
        EVENT ev{};
        ev.type = E_CHAR;
        ev.v.chr.ch = static_cast<unsigned char>(sentence[size_t(i) % sentence.size()]);
        double t0 = CpuSeconds();
        EditTypeChar(view, &ev);
        keys.Add(CpuSeconds() - t0);
        keysQuick += (view->state & VIEW_STATE_QUICK_EDIT) != 0;
        t0 = CpuSeconds();
        harness.app().run_pending();
        keysEvents.Add(CpuSeconds() - t0);
    }
    int32_t keyedLinesAfter = keyedPara->lineCount;

    // The burst taken back by one Undo.
    int burstRecords = 0;
    for (UndoRec* r = doc->undo; r && r != keyedMarkerRec; r = r->next) ++burstRecords;
    double undoTime = CpuSeconds();
    UndoStep(view, true);
    undoTime = CpuSeconds() - undoTime;
    harness.app().run_pending();
    const bool undoneWhole = std::string(keyed->text, size_t(keyed->length)) == keyedText;

    // Return at a word's start in the middle of a long paragraph, then
    // Backspace at the new paragraph's start joining it back, again and again.
    VPara* splitPara = page.ParaOf(split);
    int32_t middle = split->length / 2;
    while (middle < split->length && split->text[middle - 1] != ' ') ++middle;
    const std::string splitText(split->text, size_t(split->length));
    caretAt(splitPara, middle);
    Times returns, backspaces, splitEvents;
    for (int i = 0; i < splits; ++i) {
        double t0 = CpuSeconds();
        EditNewPara(view);
        returns.Add(CpuSeconds() - t0);
        t0 = CpuSeconds();
        harness.app().run_pending();
        splitEvents.Add(CpuSeconds() - t0);
        t0 = CpuSeconds();
        ViewDeleteCharLeft(view->window);
        backspaces.Add(CpuSeconds() - t0);
        t0 = CpuSeconds();
        harness.app().run_pending();
        splitEvents.Add(CpuSeconds() - t0);
    }
    const bool joinedBack = std::string(split->text, size_t(split->length)) == splitText &&
                            view->caret.vpara == splitPara && view->caret.offset == middle;

    // A line added to a paragraph each time: its first line again at its end.
    view->yOrigin = std::max(0, grownPara->y - view->clientHeight / 3);
    ViewUpdateScrollBars(view);
    ViewRepaint(view);
    harness.app().run_pending();
    Times adding, addingEvents;
    int32_t grownLinesBefore = grownPara->lineCount;
    for (int i = 0; i < lines; ++i) {
        double t0 = CpuSeconds();
        testsupport::EditType(view, grown, grown->length, line);
        adding.Add(CpuSeconds() - t0);
        t0 = CpuSeconds();
        harness.app().run_pending();
        addingEvents.Add(CpuSeconds() - t0);
    }
    int32_t grownLinesAfter = grownPara->lineCount;

    // The page the edits made, laid out whole once more for comparison.
    double t0 = CpuSeconds();
    page.Layout();
    double fullAfter = CpuSeconds() - t0;

    double fullMean = full.Mean();
    std::printf("page         %s%s\n", path.c_str(), copies > 1 ? (" given " + std::to_string(copies) + " times").c_str() : "");
    std::printf("window       %d x %d, %s; page %d px high\n", view->clientWidth, view->clientHeight,
                fixed ? "fixed metrics" : "real fonts", view->docHeight);
    std::printf("full layout  %9.3f ms mean of %d (%.3f ms after the edits)\n", fullMean * 1e3, layouts,
                fullAfter * 1e3);
    auto perCommand = [&](const char* name, const Times& t) {
        std::printf("  %-10s %9.4f ms mean, %9.4f ms median, %9.4f ms worst; %.0f times cheaper than a full "
                    "layout\n",
                    name, t.Mean() * 1e3, t.Median() * 1e3, t.Worst() * 1e3, t.Mean() > 0 ? fullMean / t.Mean() : 0.0);
    };
    std::printf("typing       %d characters at a word end at y %d through the edit hooks: %d through the fast path, "
                "lines %d -> %d\n",
                chars, int32_t(typedPara->y), quick, typedLinesBefore, typedLinesAfter);
    perCommand("per char", typing);
    std::printf("  repaint    %9.4f ms mean of the window's events after each\n", typingEvents.Mean() * 1e3);
    std::printf("typed keys   %d characters at a word end at y %d by EditTypeChar: %d through the fast path, "
                "lines %d -> %d\n",
                chars, int32_t(keyedPara->y), keysQuick, keyedLinesBefore, keyedLinesAfter);
    perCommand("per char", keys);
    std::printf("  repaint    %9.4f ms mean of the window's events after each\n", keysEvents.Mean() * 1e3);
    std::printf("undo         %d undo record%s for the %d characters, taken back by one Undo in %.4f ms (%s); "
                "%.0f times cheaper than a full layout\n",
                burstRecords, burstRecords == 1 ? "" : "s", chars, undoTime * 1e3,
                undoneWhole ? "the paragraph as before" : "THE PARAGRAPH DIFFERS", fullMean / undoTime);
    std::printf("splitting    %d times Return at offset %d of a paragraph of %d lines at y %d, then Backspace; "
                "%s\n",
                splits, middle, splitPara->lineCount, int32_t(splitPara->y),
                joinedBack ? "the paragraph joined back whole" : "THE PARAGRAPH CAME BACK OTHERWISE");
    perCommand("Return", returns);
    perCommand("Backspace", backspaces);
    std::printf("  repaint    %9.4f ms mean of the window's events after each\n", splitEvents.Mean() * 1e3);
    std::printf("adding lines %d edits of %zu bytes at y %d, lines %d -> %d\n", lines, line.size(),
                int32_t(grownPara->y), grownLinesBefore, grownLinesAfter);
    std::printf("  per edit   %9.4f ms mean, %9.4f ms median, %9.4f ms worst; %.0f times cheaper than a full "
                "layout (worst %.0f)\n",
                adding.Mean() * 1e3, adding.Median() * 1e3, adding.Worst() * 1e3,
                adding.Mean() > 0 ? fullMean / adding.Mean() : 0.0,
                adding.Worst() > 0 ? fullMean / adding.Worst() : 0.0);
    std::printf("  repaint    %9.4f ms mean of the window's events after each\n", addingEvents.Mean() * 1e3);
    std::printf("readers      the whole page selected (Select All), the fastest of %d reads (median)\n", reads);
    auto reader = [](const char* name, const Times& one, size_t oneBytes, const Times& two, size_t twoBytes) {
        std::printf("  %-10s %7.3f ms (%7.3f) for %zu bytes; the page twice %7.3f ms (%7.3f) for %zu, %.2f times "
                    "as long\n",
                    name, one.Best() * 1e3, one.Median() * 1e3, oneBytes, two.Best() * 1e3, two.Median() * 1e3,
                    twoBytes, one.Best() > 0 ? two.Best() / one.Best() : 0.0);
    };
    reader("run", once.run, once.runBytes, doubled.run, doubled.runBytes);
    reader("text", once.text, once.textBytes, doubled.text, doubled.textBytes);
    doc->flags |= DOC_EDITABLE;
    PasteFigures(harness, page, split, pastes);
    return 0;
}
