// What the editor's tests build their cases from: pages shown through the
// view harness, positions and selections in them, runs written as the bytes
// of their records, and the Undo and Redo items of a page window's menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/services.h"
#include "kit/menu.h"
#include "kit/test_driver.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace edittest {

using testsupport::ViewPage;

constexpr long MENU_UNDO = 32026;
constexpr long MENU_REDO = 1134;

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

// Gives the page's frame an Edit menu with Undo and Redo, both greyed, as a
// page window has.
inline void GiveEditMenu(WINDOW frame) {
    static char edit[] = "&Edit", undo[] = "U&ndo   Ctrl+Z", redo[] = "&Redo   Ctrl+Y";
    MENU_ITEM items[] = {{MENU_UNDO, undo, MI_DISABLED, nullptr}, {MENU_REDO, redo, MI_DISABLED, nullptr}, {}};
    MENU_ITEM bar[] = {{0, edit, 0, items}, {}};
    xvt_menu_set_tree(frame, bar);
}
inline bool Enabled(WINDOW frame, long tag) { return kittest::menu_item(frame, tag).enabled; }

}  // namespace edittest
