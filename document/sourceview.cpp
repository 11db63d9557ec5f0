/*
 * Writes a page's element tree and head fields out as lines of HTML in a read-only text edit, then
 * handles the scrolling, resizing, copying and saving of that text. SourceCreate drives the
 * making: it adds the head lines, lets SourceWriteTree walk the tree, and passes the next free
 * line number from writer to writer. The page's selection travels with that walk: each end is
 * mapped to a line and column when its leaf is written, and turned into a display line once the
 * text is complete. Later events find the text edit by its id in the window, and the scroll
 * callback keeps the bars in step with it.
 */
#include "document/sourceview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "document/doc.h"
#include "editor/services.h"
#include "kit/clipboard.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/font.h"
#include "kit/fsys.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/scroll.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/xlocal/filespec.h"
#include "lib/xlocal/names.h"
#include "plat/replace.h"
#include "shell/services.h"
#include "view/services.h"

// Works on a font handle got from the text edit and destroyed here once its metrics are read. The
// font is mapped to the window first, so the metrics are those of the font as shown there. Leading
// 2, ascent 11 and descent 3 give 16, so a client area 400 high pages by 25 lines.
int32_t SourceLineHeight(TXEDIT tx) {
    FONT_OBJ font = xvt_tx_get_font(tx);
    if (!font) return 1;
    if (WINDOW win = xvt_tx_get_win(tx)) xvt_font_map(font, win);
    int leading = 0, ascent = 0, descent = 0;
    xvt_font_get_metrics(font, &leading, &ascent, &descent);
    xvt_font_destroy(font);
    int32_t height = leading + ascent + descent;
    // Divided by: a font that claims no height scrolls a line at a time.
    return height > 0 ? height : 1;
}

namespace {

RCT Client(WINDOW win) {
    RCT client;
    xvt_vobj_get_client_rect(win, &client);
    return client;
}

int32_t ClientHeight(WINDOW win) { return Client(win).bottom - Client(win).top; }
int32_t ClientWidth(WINDOW win) { return Client(win).right - Client(win).left; }

constexpr unsigned long SOURCE_TEXT_ATTRS = 0x0F06;  // read-only
constexpr int SOURCE_MARGIN = 6;  // the right margin, in from the client's right edge
constexpr long SOURCE_MEMO_COLUMNS = 256;
constexpr size_t SOURCE_TITLE_SIZE = 400;
constexpr long SOURCE_PROMPT_SIZE = 100;
constexpr long SAVE_PROMPT_STRING = 445;      // "Save as file..."
constexpr long NO_WRITE_ACCESS_STRING = 425;  // "No write access to %.100s"

// Each display line from line l1 of paragraph p1 to line l2 of paragraph
// p2, with its text.
void ForEachLine(TXEDIT tx, long p1, long l1, long p2, long l2,
                 const std::function<void(long par, long line, const char* text, long length)>& take) {
    // Without a text edit nothing is taken, so SourceCopy may hand on a failed lookup.
    if (!tx) return;
    for (long par = p1; par <= p2; ++par) {
        long lines = xvt_tx_get_num_par_lines(tx, par);
        long from = par == p1 ? l1 : 0;
        long to = par == p2 ? std::min(l2, lines - 1) : lines - 1;
        for (long l = std::max(from, 0L); l <= to; ++l) {
            long length = 0;
            // The text is handed over between the begin and end calls, so take must use or copy it
            // before it returns.
            xvt_tx_get_line(tx, par, l, TX_LINE_BEGIN, nullptr);
            const char* text = xvt_tx_get_line(tx, par, l, TX_LINE_GET, &length);
            take(par, l, text ? text : "", text ? length : 0);
            xvt_tx_get_line(tx, par, l, TX_LINE_END, nullptr);
        }
    }
}

// The width of the longest line (by its bytes) in the window's font, with
// the text edit's margins.
long WidestLine(WINDOW win, TXEDIT tx) {
    // Stays -1 when no line has a character, since a line must beat 0 to be chosen; the width is
    // then 0.
    long widestPar = -1, widestLine = 0, most = 0;
    for (long par = 0, pars = xvt_tx_get_num_pars(tx); par < pars; ++par)
        for (long l = 0, lines = xvt_tx_get_num_par_lines(tx, par); l < lines; ++l)
            if (long n = xvt_tx_get_num_chars(tx, par, l); n > most) most = n, widestPar = par, widestLine = l;
    if (widestPar < 0) return 0;
    long length = 0;
    const char* text = xvt_tx_get_line(tx, widestPar, widestLine, TX_LINE_GET, &length);
    // Only this one line is measured, in the font the window has now, which is why
    // SourceSetScrollRange sets the text edit's font on the window first.
    return text ? xvt_dwin_get_text_width(win, text, int(length)) + 2 * SOURCE_MARGIN : 0;
}

}  // namespace

// Turns the scroll code into a signed number of lines: positive moves back towards the start of
// the text, negative towards its end. The bar is not moved here; in the source window
// SourceScrollCallback does that.
void SourceVScroll(WINDOW win, TXEDIT tx, int code, int pos) {
    if (!tx) return;
    long lines = 0;
    switch (code) {
        case SC_LINE_UP: lines = 1; break;
        case SC_LINE_DOWN: lines = -1; break;
        case SC_PAGE_UP: lines = ClientHeight(win) / SourceLineHeight(tx); break;
        case SC_PAGE_DOWN: lines = -(ClientHeight(win) / SourceLineHeight(tx)); break;
        case SC_THUMB:
        case SC_THUMBTRACK: {
            long first = 0, h = 0;
            xvt_tx_get_origin(tx, &first, &h);
            lines = first - pos;
            break;
        }
        default: return;
    }
    xvt_tx_scroll_vert(tx, lines);
}

// Has the signs of SourceVScroll, but counts in pixels, the unit in which the horizontal bar's
// range is set.
void SourceHScroll(WINDOW win, TXEDIT tx, int code, int pos) {
    if (!tx) return;
    long pixels = 0;
    switch (code) {
        case SC_LINE_UP: pixels = xvt_dwin_get_text_width(win, " ", 1); break;
        case SC_LINE_DOWN: pixels = -xvt_dwin_get_text_width(win, " ", 1); break;
        case SC_PAGE_UP: pixels = ClientWidth(win); break;
        case SC_PAGE_DOWN: pixels = -ClientWidth(win); break;
        case SC_THUMB:
        case SC_THUMBTRACK: {
            long first = 0, h = 0;
            xvt_tx_get_origin(tx, &first, &h);
            // Here the second value of the origin counts, the horizontal one: origin 30 and thumb
            // at 50 give -20, a move to the right.
            pixels = h - pos;
            break;
        }
        default: return;
    }
    xvt_tx_scroll_hor(tx, pixels);
}

namespace {

// A source line is one paragraph of the text edit: a line break in it
// would make two.
std::string OneLine(std::string text) {
    // Each break character becomes one blank, so the text keeps its length and the columns counted
    // for it still fit.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The line number is the paragraph's index in the text edit. Callers must go on with the number
// returned, or lines and mapped positions drift apart.
int32_t AddLine(TXEDIT tx, int32_t line, const std::string& text) {
    xvt_tx_add_par(tx, line, OneLine(text).c_str());
    return line + 1;
}

const char* NameOf(int code) {
    // A code without a name gives an empty text, because adding a null pointer to a string is
    // undefined.
    const char* name = HtmlTagName(code);
    return name ? name : "";
}

bool HasAttrs(const Elem* node) { return node->attributes && *node->attributes; }

// A P that shows as an empty line, its text standing alone: a line of
// preformatted text, or the first paragraph of an item, quote or heading
// that has no P tag of its own.
bool ShowsNoStartTag(const Elem* node) {
    if (node->code != TAG_P || !node->parent) return false;
    int parent = node->parent->code;
    // An implied P in PRE is hidden even when it has attributes; the rule below asks for none.
    if ((node->flags & ELEM_IMPLICIT_P) && parent == TAG_PRE) return true;
    // The range test relies on the order of the tag codes: a code added between TAG_BLOCKQUOTE and
    // TAG_H7 would join the parents whose first P is hidden.
    return !HasAttrs(node) && node->parent->children == node && parent >= TAG_BLOCKQUOTE && parent <= TAG_H7;
}

// The length of this text is also the column where a leaf's own text begins: IMG with the
// attributes SRC=a.gif gives "<IMG SRC=a.gif>", 15 characters. A hidden start tag gives an empty
// text and so column 0.
std::string StartLine(const Elem* node) {
    if (ShowsNoStartTag(node)) return std::string();
    std::string line = "<";
    line += NameOf(node->code);
    if (HasAttrs(node)) {
        line += ' ';
        line += node->attributes;
    }
    line += '>';
    return line;
}

int32_t AddEndLine(TXEDIT tx, int32_t line, const Elem* node) {
    if (node->code == TAG_P || !HtmlIsContainer(node->code)) return line;
    return AddLine(tx, line, std::string("</") + NameOf(node->code) + ">");
}

bool IsIndexForm(const Elem* node) { return node->code == TAG_FORM && (node->flags & ELEM_ISINDEX_FORM); }

// The node's whole text as HTML, as the editor renders a selection of it
// with its tags.
std::string RenderText(const Elem* node) {
    if (!node->text || node->length <= 0) return std::string();
    VPara para{};
    // The editor renders selections, so a temporary paragraph and a selection from offset 0 to the
    // text's limit stand in for the whole node. Both live on the stack and last only for this
    // call.
    para.elem = const_cast<Elem*>(node);
    Selection sel{};
    sel.start.vpara = sel.end.vpara = &para;
    sel.start.flags = sel.end.flags = POS_PARA_VALID;
    sel.start.offset = 0;
    sel.end.offset = int32_t(ElemTextLimit(node));
    return EditSelToText(nullptr, &sel, 0, 1);
}

// Called once for each leaf just written. An end is matched by its paragraph's element, and the
// two ends are tested separately, as they may lie in different leaves. A selection end without a
// paragraph takes the first leaf that comes by, with no base added.
void MapLeafEnds(SourceMappedSel* sel, int32_t line, int32_t base, const Elem* node) {
    if (!sel) return;
    SourceMappedEnd& start = sel->start;
    if (!start.mapped && start.pos.vpara && start.pos.vpara->elem == node) SourceMapPos(line, base, node, &start);
    SourceMappedEnd& end = sel->end;
    if (end.mapped) return;
    if (!end.pos.vpara)
        SourceMapPos(line, 0, node, &end);
    else if (end.pos.vpara->elem == node)
        SourceMapPos(line, base, node, &end);
}

}  // namespace

int32_t SourcePutComments(TXEDIT tx, int32_t line, char* const* comments) {
    // The string brings its own dashes: "-- a --" comes out as "<!-- a -->".
    for (; comments && *comments; ++comments) line = AddLine(tx, line, std::string("<!") + *comments + ">");
    return line;
}

int32_t SourcePutLink(TXEDIT tx, int32_t line, const char* href, const char* rel, const char* title) {
    if (!href) return line;
    // A null rel leaves "REL=" with nothing after it.
    std::string text = std::string("<LINK HREF=") + href + " REL=" + (rel ? rel : "");
    if (title) text += std::string(" TITLE=") + title;
    return AddLine(tx, line, text + ">");
}

// Walks the tree without recursion, down by children, along by next and up by parent. Pass a node
// at the top level: the climb goes on until a parent is null, so starting deeper would also write
// what follows its ancestors.
int32_t SourceWriteTree(TXEDIT tx, int32_t line, const Elem* first, SourceMappedSel* sel, bool headIsIndex) {
    // A start without a paragraph means the beginning of the tree, so it is mapped before any line
    // is written.
    if (sel && !sel->start.mapped && !sel->start.pos.vpara) {
        sel->start.line = line;
        sel->start.column = 0;
        sel->start.mapped = true;
    }
    const Elem* node = first;
    while (node) {
        // Whether the node reached gets its own end tag when it is left.
        bool closes = true;
        if (IsIndexForm(node)) {
            // The form made for the head's ISINDEX stands last in the body;
            // the head shows it.
            if (!(headIsIndex && !node->next && !node->parent)) line = AddLine(tx, line, "<ISINDEX>");
            // No start tag was written and the form's children are not visited, so no end tag may
            // follow.
            closes = false;
        } else {
            // Goes down to the first leaf, writing a start line for each element passed on the
            // way.
            for (;;) {
                std::string start = StartLine(node);
                if (node->children) {
                    line = AddLine(tx, line, start);
                    node = node->children;
                    continue;
                }
                int32_t base = int32_t(start.size());
                line = AddLine(tx, line, start + RenderText(node));
                // AddLine has already moved on, so the leaf's line is one before the next free
                // one.
                MapLeafEnds(sel, line - 1, base, node);
                break;
            }
        }
        // A last sibling ends its parent too. A quote holding one plain P "Hi" gives
        // "<BLOCKQUOTE>", "Hi" and, on the way up, "</BLOCKQUOTE>".
        while (!node->next) {
            if (closes) line = AddEndLine(tx, line, node);
            // The nodes reached by climbing wrote a start line, so they close even when the node
            // left was an ISINDEX form.
            closes = true;
            node = node->parent;
            if (!node) return line;
        }
        if (closes) line = AddEndLine(tx, line, node);
        node = node->next;
    }
    return line;
}

// Walks whole items, so an offset inside an item counts that item in full. Two characters and an
// end marker for B make 2 + 1 + 3 = 6, the length of "ab</B>".
int32_t SourceTextColumn(const char* text, size_t limit, int32_t offset) {
    int32_t column = 0;
    if (!text || offset <= 0) return 0;
    for (size_t pos = 0; pos < limit && pos < size_t(offset);) {
        const char* p = text + pos;
        size_t n = ElemItemSpan(p, limit - pos);
        // A span of 0 would never advance, so it ends the count.
        if (!n) break;
        if (!ElemIsMarker(p)) {
            column += 1;
        } else if (n >= ELEM_MARKER_HEAD) {
            TagCode code = ElemCode(p);
            if (code == TAG_END) {
                // The byte naming the closed tag follows the marker's head and is read only when
                // the span reaches past it.
                const char* name = n > ELEM_MARKER_HEAD ? HtmlTagName(static_cast<unsigned char>(p[ELEM_MARKER_HEAD])) : nullptr;
                if (name) column += int32_t(std::strlen(name)) + 3;
            } else if (ElemIsRawTextMarker(p, n)) {
                column += int32_t(n - ELEM_MARKER_HEAD) - 1;
            } else if (code != TAG_UNKNOWN && code != TAG_ERROR) {
                column += int32_t(std::strlen(NameOf(code)) + n) - 2;
            }
        }
        pos += n;
    }
    return column;
}

void SourceMapPos(int32_t line, int32_t base, const Elem* node, SourceMappedEnd* end) {
    // The first mapping stands; later leaves cannot move it.
    if (end->mapped) return;
    end->line = line;
    end->column = base + (node ? SourceTextColumn(node->text, ElemTextLimit(node), end->pos.offset) : 0);
    end->mapped = true;
}

int32_t SourceParLine(TXEDIT tx, SourceMappedEnd* end) {
    long lines = xvt_tx_get_num_par_lines(tx, end->line);
    long before = 0;
    for (long l = 0; l < lines; ++l) {
        long length = xvt_tx_get_num_chars(tx, end->line, l);
        if (before + length > end->column) {
            end->column -= int32_t(before);
            return int32_t(l);
        }
        if (l == lines - 1) break;
        before += length;
    }
    end->column -= int32_t(before);
    return int32_t(lines > 0 ? lines - 1 : 0);
}

// Call it once, after all lines are in: SourceParLine overwrites the columns, and a second pass
// would take them for paragraph columns.
void SourceSetSelection(TXEDIT tx, SourceMappedSel* sel) {
    if (!sel || !sel->start.mapped || !sel->end.mapped) return;
    int32_t startLine = SourceParLine(tx, &sel->start);
    int32_t endLine = SourceParLine(tx, &sel->end);
    xvt_tx_set_sel(tx, sel->start.line, startLine, sel->start.column, sel->end.line, endLine, sel->end.column);
}

void SourceCreate(WINDOW win) {
    auto* view = reinterpret_cast<PageView*>(xvt_vobj_get_data(win));
    // The window's data counts as a page view only when its tag matches. Without a document the
    // window gets just the trailing empty lines.
    Doc* doc = view && view->tag == PAGEVIEW_TAG ? view->doc : nullptr;
    if (doc && doc->url) xvt_vobj_set_title(win, NameLast(doc->url));
    RCT client = Client(win);
    FONT_OBJ font = xvt_font_create();
    WIN_DEF def{CTL_TEXTEDIT, client, nullptr, SOURCE_TEXT_EDIT, SOURCE_TEXT_ATTRS, 0};
    def.font = font;
    def.margin = short(client.right - SOURCE_MARGIN);
    TXEDIT tx = xvt_tx_create_def(&def, win, 0);
    xvt_font_destroy(font);
    if (!tx) return;
    xvt_tx_set_colors(tx, SysTextColor, SysTextColor, SysBackColor);
    // Updating is held while the lines go in; any way out added below must still reach
    // xvt_tx_resume.
    xvt_tx_suspend(tx);
    xvt_tx_clear(tx);
    int32_t line = 0;
    SourceMappedSel sel{};
    if (doc) {
        line = SourcePutComments(tx, line, doc->headComments);
        line = AddLine(tx, line, "<HTML>");
        bool isIndex = doc->flags & DOC_IS_INDEX;
        bool links = doc->links && doc->links[0];
        if (doc->styleHref || doc->title || links || doc->upHref || doc->baseHref || isIndex) {
            line = AddLine(tx, line, "<HEAD>");
            if (doc->title) line = AddLine(tx, line, std::string("<TITLE>") + doc->title + "</TITLE>");
            line = SourcePutLink(tx, line, doc->styleHref, "STYLE", nullptr);
            line = SourcePutLink(tx, line, doc->upHref, "UP", doc->upTitle);
            for (char** l = doc->links; l && *l; ++l) line = AddLine(tx, line, std::string("<LINK ") + *l + ">");
            // A script's or style's raw text (after its '>') stands as it is.
            for (char** u = doc->headUnknown; u && *u; ++u)
                line = AddLine(tx, line, **u == '>' ? std::string(*u + 1) : std::string("<") + *u + ">");
            if (doc->baseHref) line = AddLine(tx, line, std::string("<BASE HREF=") + doc->baseHref + ">");
            if (isIndex) line = AddLine(tx, line, "<ISINDEX>");
            line = AddLine(tx, line, "</HEAD>");
        }
        line = AddLine(tx, line, std::string("<BODY") + (doc->bodyAttrs ? doc->bodyAttrs : "") + ">");
        // A collapsed selection is shown by the caret, which then serves as both ends.
        if (view->selection.start.flags & POS_COLLAPSED) {
            sel.start.pos = sel.end.pos = view->caret;
        } else {
            sel.start.pos = view->selection.start;
            sel.end.pos = view->selection.end;
        }
        line = SourceWriteTree(tx, line, doc->root, &sel, isIndex);
        line = AddLine(tx, line, "</BODY></HTML>");
        line = SourcePutComments(tx, line, doc->tailComments);
    }
    for (int32_t i = 0; i < SOURCE_TRAILING_LINES; ++i) line = AddLine(tx, line, std::string());
    SourceSetScrollRange(win);
    // Installed before the selection is set, so that the scrolling this causes can reach the bars.
    xvt_tx_set_scroll_callback(tx, SourceScrollCallback);
    SourceSetSelection(tx, &sel);
    // The text edit scrolled to the selection before the window has shown
    // it at its size: a selection the first page of lines holds shows with
    // the text from its top.
    if (sel.start.mapped && sel.start.line < ClientHeight(win) / SourceLineHeight(tx)) {
        long first = 0;
        xvt_tx_get_origin(tx, &first, nullptr);
        xvt_tx_scroll_vert(tx, first);
    }
    xvt_tx_resume(tx);
}

void SourceVScrollEvent(WINDOW win, EVENT* ev) {
    SourceVScroll(win, xvt_win_get_tx(win, SOURCE_TEXT_EDIT), ev->v.scroll.what, ev->v.scroll.pos);
}

void SourceHScrollEvent(WINDOW win, EVENT* ev) {
    SourceHScroll(win, xvt_win_get_tx(win, SOURCE_TEXT_EDIT), ev->v.scroll.what, ev->v.scroll.pos);
}

void SourceSetScrollRange(WINDOW win) {
    TXEDIT tx = xvt_win_get_tx(win, SOURCE_TEXT_EDIT);
    if (!tx) return;
    FONT_OBJ font = xvt_tx_get_font(tx);
    // Both WidestLine and the blank's width in SourceHScroll are measured in the window's font, so
    // it must match the text edit's.
    xvt_dwin_set_font(win, font);
    xvt_font_destroy(font);
    long visible = ClientHeight(win) / SourceLineHeight(tx);
    // The range is never smaller than the visible part: 10 lines in a window of 25 give 0 to 25,
    // equal to the proportion, which leaves nothing to scroll.
    xvt_sbar_set_range(win, VSCROLL, 0, std::max(xvt_tx_get_num_lines(tx), visible));
    xvt_sbar_set_proportion(win, VSCROLL, visible);
    // The text edit scrolls sideways by pixels: the bar spans the widest line.
    long width = ClientWidth(win);
    xvt_sbar_set_range(win, HSCROLL, 0, std::max(WidestLine(win, tx), width));
    xvt_sbar_set_proportion(win, HSCROLL, width);
}

void SourceScrollCallback(TXEDIT tx, long first, long count, long column) {
    WINDOW win = xvt_tx_get_win(tx);
    if (!win) return;
    // The last position told, used for whichever part comes as -1 this time.
    long memo = xvt_tx_get_data(tx);
    if (count != -1) {
        // The visible count is read back from the bar, where SourceSetScrollRange put it.
        long visible = xvt_sbar_get_proportion(win, VSCROLL);
        xvt_sbar_set_range(win, VSCROLL, 0, std::max(count, visible));
    }
    if (first != -1)
        xvt_sbar_set_pos(win, VSCROLL, first);
    else
        first = memo / SOURCE_MEMO_COLUMNS;
    if (column != -1)
        xvt_sbar_set_pos(win, HSCROLL, column);
    else
        column = memo % SOURCE_MEMO_COLUMNS;
    // The bar already has the full column; only the kept one is capped, since 256 or more would
    // spill into the line number.
    column = std::min(column, SOURCE_MEMO_COLUMNS - 1);
    xvt_tx_set_data(tx, first * SOURCE_MEMO_COLUMNS + column);
}

void SourceResize(WINDOW win) {
    TXEDIT tx = xvt_win_get_tx(win, SOURCE_TEXT_EDIT);
    if (!tx) return;
    // The old rectangle must be read before the text edit moves, as the strips lie along its old
    // right and bottom edges.
    RCT r;
    xvt_tx_get_rect(tx, &r);
    // The edges the text edit leaves behind when the window shrinks.
    const RCT strips[] = {{1, short(r.right - 1), r.bottom, r.right}, {short(r.bottom - 1), 1, r.bottom, r.right}};
    for (const RCT& strip : strips) {
        xvt_dwin_set_clip(win, &strip);
        xvt_dwin_clear(win, SysBackColor);
    }
    // The clip is lifted again, or later drawing would stay inside the last strip.
    xvt_dwin_set_clip(win, nullptr);
    RCT client = Client(win);
    xvt_tx_set_margin(tx, short(client.right - SOURCE_MARGIN));
    xvt_tx_move(tx, &client);
    // Comes last, because the new margin can change the number of display lines and the new size
    // changes how many are visible.
    SourceSetScrollRange(win);
}

void SourceChar(WINDOW win, EVENT* ev) {
    if (ev && ev->v.chr.ch == K_COPY)
        SourceCopy(win);
    else
        xvt_scr_beep();
}

void SourceClose(WINDOW win) {
    // Told while the window still exists.
    PlatViewDetached(win);
    xvt_vobj_destroy(win);
}

void SourceCopy(WINDOW win) {
    TXEDIT tx = xvt_win_get_tx(win, SOURCE_TEXT_EDIT);
    long p1 = 0, l1 = 0, c1 = 0, p2 = 0, l2 = 0, c2 = 0;
    if (tx) xvt_tx_get_sel(tx, &p1, &l1, &c1, &p2, &l2, &c2);
    std::string text;
    bool first = true;
    ForEachLine(tx, p1, l1, p2, l2, [&](long par, long l, const char* s, long len) {
        // The columns cut only the first and last lines. The end is clamped to no less than the
        // start, so the length cannot go negative: columns 3 to 8 of one line give 5 bytes.
        long from = par == p1 && l == l1 ? std::clamp(c1, 0L, len) : 0;
        long to = par == p2 && l == l2 ? std::clamp(c2, from, len) : len;
        if (!first) text += "\r\n";
        first = false;
        text.append(s + from, size_t(to - from));
    });
    // The text is complete before the clipboard is opened, so the clipboard is held only for the
    // transfer.
    if (!xvt_cb_open(TRUE)) {
        xvt_scr_beep();
        return;
    }
    bool put = false;
    // The block has one byte more than the text, for the closing null, and the size put counts it
    // too.
    if (char* block = xvt_cb_alloc(long(text.size() + 1))) {
        std::memcpy(block, text.c_str(), text.size() + 1);
        put = xvt_cb_put_data(CB_TEXT, nullptr, long(text.size() + 1), block);
    }
    xvt_cb_free_data();
    xvt_cb_close();
    if (!put) xvt_scr_beep();
}

std::string SourceSaveName(const char* title) {
    // "index.old.html" gives "index.txt", as the cut is at the first dot, and "readme" gives
    // "readme.txt". A null title counts as empty.
    std::string name = NameLast(title ? title : "");
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + ".txt";
}

void SourceSaveAs(WINDOW win) {
    char title[SOURCE_TITLE_SIZE] = "";
    xvt_vobj_get_title(win, title, sizeof title);
    FILE_SPEC spec{};
    std::string name = SourceSaveName(title);
    // A name too long for the field is cut to fit.
    std::snprintf(spec.name, sizeof spec.name, "%s", name.c_str());
    xvt_fsys_get_default_dir(&spec.dir);
    char prompt[SOURCE_PROMPT_SIZE];
    xvt_res_get_str(SAVE_PROMPT_STRING, prompt, sizeof prompt);
    // Any answer but FL_OK, such as a cancel, leaves without writing or a message.
    if (xvt_dm_post_file_save(&spec, prompt) != FL_OK) return;
    std::string path(KIT_PATH_MAX + KIT_NAME_MAX + 2, '\0');
    if (!NameFromFileSpec(&spec, path.data(), ptrdiff_t(path.size()))) return;
    // Cuts off the unused zeros, so the string's length is that of the path.
    path.resize(std::strlen(path.c_str()));
    PlatReplacement replacement;
    bool ok = PlatReplaceBegin(&replacement, path.c_str(), 0666);
    if (ok) {
        TXEDIT tx = xvt_win_get_tx(win, SOURCE_TEXT_EDIT);
        long pars = tx ? xvt_tx_get_num_pars(tx) : 0;
        long lastLines = pars > 0 ? xvt_tx_get_num_par_lines(tx, pars - 1) : 0;
        ForEachLine(tx, 0, 0, pars - 1, lastLines - 1, [&](long, long, const char* s, long len) {
            // After the first failed write ok stays false and the remaining lines are passed over
            // without writing.
            if (ok && (std::fwrite(s, 1, size_t(len), replacement.file) != size_t(len) ||
                       std::fputc('\n', replacement.file) == EOF))
                ok = false;
        });
        // The target is replaced only after every line was written.
        ok = ok && PlatReplaceCommit(&replacement);
    }
    if (!ok) {
        // Reached after a failed begin, write or commit, so the abandon call has to cope with all
        // three.
        PlatReplaceAbandon(&replacement);
        MsgError(NO_WRITE_ACCESS_STRING, path.c_str());
    }
}
