// What the editor's tests build their cases from: pages shown through the
// view harness, positions and selections in them, runs written as the bytes
// of their records, undo records as lines, the page's body as written, and
// the Undo and Redo items of a page window's menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "lib/lhtml/elemtext.h"
#include "res/menus.h"
#include "res/resources.h"
#include "kit/menu.h"
#include "kit/test_driver.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace edittest {

using testsupport::ViewPage;

// The program's resources (its strings: question boxes show them), made
// before the harness that shows them.
struct Resources {
    Resources() { ResRegisterAll(); }
};

constexpr long MENU_UNDO = CMD_PAGE_UNDO;
constexpr long MENU_REDO = CMD_PAGE_REDO;

// A block or inline start record with its attribute text, and an end record.
inline std::string Start(int kind, const std::string& attrs = "") { return testsupport::ElemMarker(kind, attrs); }
inline std::string End(int kind) { return testsupport::ElemEndMarker(kind); }

// The Elem of the paragraph number (pre-order) of the page.
inline Elem* Nth(const ViewPage& page, int index) { return page.Elems().at(size_t(index)); }

// A position at the offset of the Elem's text in the page's view.
inline TextPos At(const ViewPage& page, const Elem* elem, int32_t offset) {
    TextPos pos{};
    pos.vpara = page.ParaOf(elem);
    pos.offset = offset;
    pos.flags = POS_PARA_VALID;
    return pos;
}
// The range from a to b; collapsed when they are the same place.
inline Selection Range(const TextPos& a, const TextPos& b) {
    Selection sel{a, b};
    if (a.vpara == b.vpara && a.offset == b.offset) sel.start.flags |= POS_COLLAPSED;
    return sel;
}
inline Selection Range(const ViewPage& page, int a, int32_t offsetA, int b, int32_t offsetB) {
    return Range(At(page, Nth(page, a), offsetA), At(page, Nth(page, b), offsetB));
}

// What the shared buffer holds, every byte of it.
inline std::string Buffer() { return EditBufString(); }

// The page's tree, and one view's VPara tree in the same form (the Elem's
// tag name, children in parentheses), so the two can be compared.
inline std::string Tree(const ViewPage& page) { return HtmlDumpTree(page.doc()->root); }
inline std::string VParaShape(const VPara* first) {
    std::string out;
    for (const VPara* v = first; v; v = v->next) {
        if (!out.empty()) out += ' ';
        const char* name = v->elem ? HtmlTagName(v->elem->code) : nullptr;
        out += name ? name : "?";
        if (v->firstChild) out += "(" + VParaShape(v->firstChild) + ")";
    }
    return out;
}
inline std::string ElemShape(const Elem* first) {
    std::string out;
    for (const Elem* e = first; e; e = e->next) {
        if (!out.empty()) out += ' ';
        const char* name = HtmlTagName(e->code);
        out += name ? name : "?";
        if (e->children) out += "(" + ElemShape(e->children) + ")";
    }
    return out;
}

// Element-marked text (a run, a paragraph's text) with its markers as tags:
// "<B>", "</B>", "<P ALIGN=left>"; a no-break space as "~".
inline std::string Readable(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at < bytes.size();) {
        const char* p = bytes.data() + at;
        size_t n = ElemItemLen(p, bytes.size() - at);
        if (!n) break;
        if (!ElemIsMarker(p)) {
            out += static_cast<unsigned char>(*p) == 0xA0 ? std::string("~") : std::string(1, *p);
        } else if (n > ELEM_MARKER_HEAD && ElemCode(p) == TAG_END) {
            const char* name = HtmlTagName(static_cast<unsigned char>(p[ELEM_MARKER_HEAD]));
            out += std::string("</") + (name ? name : "?") + ">";
        } else {
            const char* name = HtmlTagName(ElemCode(p));
            out += std::string("<") + (name ? name : "?") + std::string(p + ELEM_MARKER_HEAD, n - ELEM_MARKER_HEAD) + ">";
        }
        at += n;
    }
    return out;
}
inline std::string Readable(const Elem* elem) {
    return elem && elem->text ? Readable(std::string(elem->text, size_t(elem->length))) : std::string();
}

// A record's kind, range and data as one line: "1 0,0-0,3 \"ab\"", its run's
// markers as tags.
inline std::string UndoLine(const UndoRec* rec) {
    if (!rec) return "none";
    std::string out = std::to_string(rec->kind) + " " + std::to_string(rec->para1) + "," + std::to_string(rec->off1) +
                      "-" + std::to_string(rec->para2) + "," + std::to_string(rec->off2);
    if (rec->data) out += " \"" + Readable(std::string(rec->data, ElemTextLen(rec->data))) + "\"";
    return out;
}
// The records of a list (or of a group's members), newest first.
inline std::vector<std::string> UndoLines(const UndoRec* first) {
    std::vector<std::string> out;
    for (const UndoRec* r = first; r; r = r->next) out.push_back(UndoLine(r));
    return out;
}

using testsupport::PageBody;
// The page's body as written.
inline std::string Body(const Doc* doc) { return PageBody(doc); }

// The number (pre-order) of the first paragraph whose text holds the bytes,
// -1 when none does; and where they stand in its text.
inline int ParaWith(const ViewPage& page, const std::string& what) {
    std::vector<Elem*> elems = page.Elems();
    for (size_t i = 0; i < elems.size(); ++i)
        if (elems[i]->text && std::string(elems[i]->text, size_t(elems[i]->length)).find(what) != std::string::npos)
            return int(i);
    return -1;
}
inline int32_t OffsetIn(const ViewPage& page, const std::string& what) {
    const Elem* e = Nth(page, ParaWith(page, what));
    return int32_t(std::string(e->text, size_t(e->length)).find(what));
}

// The insertion point at the offset of the paragraph numbered index, the
// selection empty there; or the selection from one place to another, the
// caret at its end.
inline void PutCaret(const ViewPage& page, int index, int32_t offset) {
    PageView* view = page.view();
    TextPos at = At(page, Nth(page, index), offset);
    ViewPositionToGeometry(view, &at);
    Selection empty{at, at};
    empty.start.flags |= POS_COLLAPSED;
    view->caret = at;
    SelSet(view, &empty);
}
inline void PutSelection(const ViewPage& page, int a, int32_t offsetA, int b, int32_t offsetB) {
    PageView* view = page.view();
    Selection sel = Range(page, a, offsetA, b, offsetB);
    ViewPositionToGeometry(view, &sel.start);
    ViewPositionToGeometry(view, &sel.end);
    view->caret = sel.end;
    SelSet(view, &sel);
}

// Gives the page's frame an Edit menu with Undo and Redo, both greyed, as a
// page window has.
inline void GiveEditMenu(WINDOW frame) {
    static char edit[] = "&Edit", undo[] = "U&ndo   Ctrl+Z", redo[] = "&Redo   Ctrl+Y";
    MENU_ITEM items[] = {{MENU_UNDO, undo, MI_DISABLED, nullptr}, {MENU_REDO, redo, MI_DISABLED, nullptr}, {}};
    MENU_ITEM bar[] = {{0, edit, 0, items}, {}};
    xvt_menu_set_tree(frame, bar);
}
inline bool Enabled(WINDOW frame, long tag) { return kittest::menu_item(frame, tag).enabled; }

// The page shown, editable, laid out and painted, its frame with an Edit
// menu.
inline ViewPage& OpenEditable(testsupport::ViewHarness& harness, const std::string& html) {
    ViewPage& page = harness.Open(html);
    page.doc()->flags |= DOC_EDITABLE;
    page.Layout();
    ViewRepaint(page.view());
    GiveEditMenu(page.frame());
    harness.app().run_pending();
    return page;
}

}  // namespace edittest
