#include "tests/support/wordplaces.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "view/geometry.h"
#include "view/hotspot.h"
#include "view/inlinetag.h"
#include "view/linestate.h"
#include "view/listmarker.h"
#include "view/pageview.h"
#include "view/paint.h"
#include "view/paraformat.h"
#include "view/position.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/textpos.h"
#include "view/vpara.h"

namespace testsupport {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A word of a line, as the text gives it.
struct Word {
    int32_t offset;
    std::string text;
    bool inLink;
    bool atAreaStart;  // only markers without room since the link's start or the line's
};

// Markers that may take room on a line: the objects.
bool TakesRoom(int code) { return code == TAG_IMG || code == TAG_INPUT || code == TAG_SELECT || code == TAG_TEXTAREA; }

// The words of the leaf's lines; link keeps whether a link is open between
// lines.
std::vector<std::vector<Word>> LineWords(const VPara* v) {
    const Elem* e = v->elem;
    const char* text = e->text;
    const char* limit = text + ElemTextLimit(e);
    std::vector<std::vector<Word>> lines(size_t(v->lineCount));
    bool link = false;
    const char* p = text;
    for (int32_t i = 0; i < v->lineCount; ++i) {
        const char* start;
        const char* end;
        ViewLineRange(v, i, &start, &end);
        // Before the first line: blanks, and markers that change no link.
        for (; p < start && p < limit; p += std::max<size_t>(1, ElemItemSpan(p, size_t(limit - p)))) {
            if (!ElemIsMarker(p)) continue;
            size_t len = ElemItemLen(p, size_t(limit - p));
            if (len < ELEM_MARKER_HEAD) break;
            std::string href;
            if (ElemCode(p) == TAG_A && ViewMarkerAttr(p, size_t(limit - p), "HREF", href) && !href.empty()) link = true;
            if (ElemCode(p) == TAG_END && len > ELEM_MARKER_HEAD && static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) == TAG_A)
                link = false;
        }
        bool areaStart = true;
        // The words of the open link on this line: a link that another
        // starts inside loses them, as placing drops its area then.
        size_t linkFrom = 0;
        p = start;
        while (p < end && p < limit && *p) {
            if (ElemIsMarker(p)) {
                size_t len = ElemItemLen(p, size_t(limit - p));
                size_t span = ElemItemSpan(p, size_t(limit - p));
                if (len < ELEM_MARKER_HEAD || span == 0) break;
                int code = ElemCode(p);
                std::string href;
                if (code == TAG_A && ViewMarkerAttr(p, size_t(limit - p), "HREF", href) && !href.empty()) {
                    for (size_t k = linkFrom; k < lines[size_t(i)].size(); ++k) lines[size_t(i)][k].inLink = false;
                    linkFrom = lines[size_t(i)].size();
                    link = true;
                    areaStart = true;
                } else if (code == TAG_END && len > ELEM_MARKER_HEAD &&
                           static_cast<unsigned char>(p[ELEM_MARKER_HEAD]) == TAG_A) {
                    link = false;
                    linkFrom = lines[size_t(i)].size();
                } else if (TakesRoom(code) || code == TAG_HR) {
                    areaStart = false;
                }
                p += span;
            } else if (Blank(*p)) {
                areaStart = false;
                ++p;
            } else {
                const char* q = p;
                while (q < end && q < limit && *q && !ElemIsMarker(q) && !Blank(*q)) ++q;
                lines[size_t(i)].push_back({int32_t(p - text), std::string(p, q), link, areaStart});
                areaStart = false;
                p = q;
            }
        }
    }
    return lines;
}

// The texts drawn while the routine runs, in order.
template <typename Paint>
std::vector<kittest::DrawCall> Drawn(kittest::App& app, PageView* view, Paint paint) {
    app.record_draws(view->outputWindow);
    app.clear_draws();
    paint();
    std::vector<kittest::DrawCall> texts;
    for (const kittest::DrawCall& d : app.draws())
        if (d.call == "draw_text") texts.push_back(d);
    app.record_draws(nullptr);
    app.clear_draws();
    return texts;
}

// The runs of one line painted on its own, with the stacks standing as
// painting the page sets them: the sheet's Normal style, the styles of the
// paragraphs from the top down, then the tags before the line; the window's
// origin at the line.  A list item's number, which the line's painting
// draws too, is left out.
std::vector<kittest::DrawCall> PaintLine(kittest::App& app, PageView* view, VPara* v, int32_t line) {
    int32_t fonts = view->fontDepth, emphases = view->emphDepth;
    int32_t yOrigin = view->yOrigin;
    view->yOrigin = ViewAddClamped(v->y, v->lineY[line]);
    const ParaStyle& normal = view->styleSheet->para[STYLE_PARA_NORMAL];
    ViewPushFont(view, normal.font);
    if (normal.color) ViewPushEmphasis(view, 0, normal.color, 0, 1);
    std::vector<VPara*> chain;
    for (VPara* a = v; a; a = a->parent) chain.insert(chain.begin(), a);
    for (VPara* a : chain) ViewPushParaStyle(view, a);
    view->centerDepth = 0;
    ViewRestoreLineState(view, v, line);
    std::vector<kittest::DrawCall> marker;
    if (line == 0) marker = Drawn(app, view, [&] { ViewDrawListMarker(view, v, 0, view->yOrigin); });
    std::vector<kittest::DrawCall> runs = Drawn(app, view, [&] { ViewPaintLines(view, v, line); });
    for (const kittest::DrawCall& m : marker)
        for (auto it = runs.begin(); it != runs.end(); ++it)
            if (it->text == m.text && it->args == m.args) {
                runs.erase(it);
                break;
            }
    ViewUnwindStacks(view, fonts, emphases, false);
    view->yOrigin = yOrigin;
    return runs;
}

std::string Where(const VPara* v, int32_t line, const Word& w) {
    return "line " + std::to_string(line) + " of Elem " + std::to_string(v->elem->index) + ", word \"" + w.text +
           "\" at " + std::to_string(w.offset);
}

}  // namespace

std::vector<std::string> WordPlaceFaults(kittest::App& app, PageView* view) {
    std::vector<std::string> faults;
    if (!view || !view->styleSheet) return faults;
    for (VPara* v = view->root; v;) {
        if (v->firstChild) {
            v = v->firstChild;
            continue;
        }
        if (v->elem && v->elem->text && v->lineStart && v->lineCount > 0) {
            std::vector<std::vector<Word>> words = LineWords(v);
            for (int32_t i = 0; i < v->lineCount; ++i) {
                const std::vector<Word>& line = words[size_t(i)];
                // At the 32-bit document's end y values saturate and lines
                // lie on each other: no point tells them apart.
                int64_t extent = int64_t(v->y) + v->lineY[i] + v->lineAscent[i] + v->lineDescent[i];
                if (line.empty() || extent >= INT32_MAX) continue;
                std::vector<kittest::DrawCall> runs = PaintLine(app, view, v, i);
                if (runs.size() > line.size()) faults.push_back(Where(v, i, line[0]) + ": more runs drawn than words");
                int32_t top = ViewAddClamped(v->y, v->lineY[i]);
                for (size_t j = 0; j < line.size(); ++j) {
                    const Word& w = line[j];
                    if (j >= runs.size()) {
                        // Words are drawn from the left, none right of the kit's
                        // coordinates, which no window shows.
                        TextPos at{};
                        at.vpara = v;
                        at.offset = w.offset;
                        at.flags = POS_PARA_VALID;
                        ViewPositionToGeometry(view, &at);
                        if (int64_t(at.x) - view->xOrigin <= VIEW_KIT_COORD_LIMIT)
                            faults.push_back(Where(v, i, w) + ": not drawn");
                        continue;
                    }
                    if (runs[j].text != w.text) {
                        faults.push_back(Where(v, i, w) + ": drawn as \"" + runs[j].text + "\"");
                        continue;
                    }
                    int64_t x = int64_t(runs[j].args[0]) + view->xOrigin;
                    // A point in the page's top band lies before everything: a
                    // line reaching below it is clicked there.
                    int64_t bottom = int64_t(top) + v->lineAscent[i] + v->lineDescent[i];
                    int64_t y = std::max<int64_t>((int64_t(top) + bottom) / 2, VIEW_TOP_BAND);
                    TextPos pos{};
                    pos.x = ViewClamp32(x + 1);
                    pos.y = ViewClamp32(y);
                    if (y < bottom) ViewPointToPosition(view, &pos, false);
                    if (y < bottom && (pos.vpara != v || pos.offset != w.offset || pos.x != x))
                        faults.push_back(Where(v, i, w) + ": drawn at x " + std::to_string(x) + ", a click finds " +
                                         (pos.vpara == v ? "offset " + std::to_string(pos.offset) : "another paragraph") +
                                         " at x " + std::to_string(pos.x));
                    if (!w.inLink) continue;
                    bool inside = false, atLeft = false;
                    for (int32_t h = 0; h < view->hotspotCount; ++h) {
                        const Hotspot& area = view->hotspots[h];
                        if (area.elem != v->elem || area.top != top || (area.flags & HOTSPOT_IMAGE)) continue;
                        if (area.left <= x && x < area.right) inside = true;
                        if (area.left == x) atLeft = true;
                    }
                    if (!inside)
                        faults.push_back(Where(v, i, w) + ": drawn at x " + std::to_string(x) +
                                         ", outside its link's areas");
                    else if (w.atAreaStart && !atLeft)
                        faults.push_back(Where(v, i, w) + ": its link's area does not start at x " + std::to_string(x));
                }
            }
        }
        while (v && !v->next) v = v->parent;
        if (v) v = v->next;
    }
    return faults;
}

}  // namespace testsupport
