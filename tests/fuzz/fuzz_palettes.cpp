// The field palettes over fields from outside: any bytes as the text of a
// paragraph inside a FORM (its whole items, as the page reader and the
// editor make paragraph texts: no marker cut off by the end, no plain NUL),
// laid out in a page window of the kit.  Each
// INPUT of a kind a palette edits (radio button, check box, text or
// password field, submit and reset button) is selected from its marker, its
// palette opened on it and OK'd with the fields as it filled them:
// - Nothing is read past the paragraph's text (the sanitizers).
// - A palette that writes puts one whole INPUT marker where the field stood,
//   the text after the field as it was, and the marker reads back with the
//   TYPE of its kind and the NAME and VALUE the palette showed.
// - A palette that refuses (a taken name, a size that is not digits) leaves
//   the paragraph's text as it was.
// A radio button shown as a set's default would ask its question first:
// its palette is closed unused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/test_driver.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "res/resources.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/formctl.h"
#include "view/services.h"

namespace {

testsupport::ViewPage* g_page = nullptr;
Elem* g_elem = nullptr;  // the paragraph inside the FORM, whose text each input replaces

using fuzzpage::Check;

struct PaletteKind {
    WINDOW (*open)(WINDOW);
    void (*ok)(WINDOW);
    WINDOW PageWinTools::*slot;
    const char* type;  // as written
    long name, value, okId;  // controls; 0: none
};

const PaletteKind RADIO = {FormPalOpenRadio, FormPalCheckOK, &PageWinTools::radioPalette, "radio",
                           CHECK_PAL_NAME, CHECK_PAL_VALUE, CHECK_PAL_OK};
const PaletteKind CHECKBOX = {FormPalOpenCheckbox, FormPalCheckOK, &PageWinTools::checkboxPalette, "checkbox",
                              CHECK_PAL_NAME, CHECK_PAL_VALUE, CHECK_PAL_OK};
const PaletteKind TEXT = {FormPalOpenTextField, FormPalTextOK, &PageWinTools::textFieldPalette, "text",
                          TEXT_PAL_NAME, TEXT_PAL_INITIAL, TEXT_PAL_OK};
const PaletteKind SUBMIT = {FormPalOpenSubmit, FormPalButtonOK, &PageWinTools::submitPalette, "submit", 0,
                            BUTTON_PAL_LABEL, BUTTON_PAL_OK};
const PaletteKind RESET = {FormPalOpenReset, FormPalButtonOK, &PageWinTools::resetPalette, "reset", 0,
                           BUTTON_PAL_LABEL, BUTTON_PAL_OK};

const PaletteKind* KindOf(int objectKind) {
    switch (objectKind) {
        case OBJ_RADIO: return &RADIO;
        case OBJ_CHECKBOX: return &CHECKBOX;
        case OBJ_TEXT:
        case OBJ_PASSWORD: return &TEXT;
        case OBJ_SUBMIT: return &SUBMIT;
        case OBJ_RESET: return &RESET;
        default: return nullptr;
    }
}

std::string Shown(WINDOW pal, long id) { return id ? ControlTextGet(xvt_win_get_ctl(pal, id)) : std::string(); }

bool SameNoCase(const std::string& a, const char* b) {
    std::string lower;
    for (char c : a) lower += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return lower == b;
}

// Runs of blanks as one: the page reader never leaves two in a row, and an
// edit squeezes those of raw text it touches.
std::string Squeezed(std::string text) {
    for (size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// A value written with its '"' and '>' spelled out reads back spelled.
std::string Unspelled(std::string text) {
    for (const auto& [spelled, plain] : {std::pair<std::string, std::string>{"&#34;", "\""}, {"&gt;", ">"}})
        for (size_t at; (at = text.find(spelled)) != std::string::npos;) text.replace(at, spelled.size(), plain);
    return text;
}

// The text up to its first item cut off by the end, or a plain NUL.
size_t WholeItems(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const char* p = text.data() + at;
        if (*p == '\0') break;
        size_t n = 1;
        if (ElemIsMarker(p)) {
            if (text.size() - at < ELEM_MARKER_HEAD) break;
            n = ELEM_MARKER_HEAD + ElemPayloadLen(p);
            if (n > text.size() - at) break;
        }
        at += n;
    }
    return at;
}

void Relaid(const std::string& text) {
    testsupport::ViewPage::SetText(g_elem, text);
    g_page->MirrorParas();
    g_page->Layout();
}

// The field at the offset selected from its marker to the end of its item,
// its palette opened on it, and OK'd as filled.
void TryField(const std::string& text, int32_t offset, size_t span, const PaletteKind& kind) {
    Relaid(text);
    PageView* view = g_page->view();
    VPara* vpara = g_page->ParaOf(g_elem);
    Selection sel{};
    sel.start.vpara = sel.end.vpara = vpara;
    sel.start.offset = offset;
    sel.end.offset = offset + int32_t(span);
    sel.start.flags = sel.end.flags = POS_PARA_VALID;
    ViewPositionToGeometry(view, &sel.start);
    ViewPositionToGeometry(view, &sel.end);
    view->caret = sel.end;
    SelSet(view, &sel);
    WINDOW pal = kind.open(g_page->frame());
    fuzzpage::harness->app().run_pending();
    if (!pal || !xvt_vobj_is_valid(pal)) return;
    const InsertDlgBinding bound = InsertDlgBindingOf(pal);
    const std::string name = Shown(pal, kind.name), value = Shown(pal, kind.value);
    const bool skip = bound.para < 0 || !xvt_vobj_is_enabled(xvt_win_get_ctl(pal, kind.okId)) ||
                      (&kind == &RADIO && xvt_ctl_is_checked(xvt_win_get_ctl(pal, CHECK_PAL_DEFAULT)));
    const std::string label = &kind == &RADIO || &kind == &CHECKBOX ? Shown(pal, CHECK_PAL_LABEL) : "";
    const bool password = &kind == &TEXT && xvt_ctl_is_checked(xvt_win_get_ctl(pal, TEXT_PAL_PASSWORD));
    if (skip) {
        xvt_vobj_destroy(pal);
        fuzzpage::harness->app().run_pending();
        return;
    }
    const std::string before(g_elem->text, size_t(g_elem->length));
    kind.ok(pal);
    fuzzpage::harness->app().run_pending();
    if (g_page->view()->tools->*kind.slot == pal) {
        Check(std::string(g_elem->text, size_t(g_elem->length)) == before, "a refused OK leaves the text as it was");
        xvt_vobj_destroy(pal);
        fuzzpage::harness->app().run_pending();
        return;
    }
    const std::string after(g_elem->text, size_t(g_elem->length));
    Check(size_t(bound.start) <= before.size() && size_t(bound.end) <= before.size(), "the binding lay in the text");
    const std::string tail = label + before.substr(size_t(bound.end));
    // Where the field's marker now starts: the text before it may have lost
    // doubled blanks.
    const std::string head = Squeezed(before.substr(0, size_t(bound.start)));
    size_t start = std::min(head.size(), after.size());
    while (start < after.size() && Squeezed(after.substr(0, start)) != head) ++start;
    Check(Squeezed(after.substr(0, start)) == head, "the text before stands");
    const char* marker = after.data() + start;
    const size_t rest = after.size() - start;
    Check(rest > 0 && ElemIsMarker(marker) && ElemCode(marker) == TAG_INPUT, "an INPUT marker where the field stood");
    const size_t written = ElemItemSpan(marker, rest);
    Check(written > 0 && Squeezed(after.substr(start + written)) == Squeezed(tail), "the text after the field stands");
    Check(SameNoCase(EditMarkerAttr(marker, "TYPE", rest), password ? "password" : kind.type), "the TYPE of its kind");
    if (kind.name)
        Check(EditMarkerAttr(marker, "NAME", rest) == FormPalToLatin1(name), "the NAME it showed");
    bool valued = false;
    const std::string readValue = EditMarkerAttr(marker, "VALUE", rest, &valued);
    const std::string shownValue = FormPalToLatin1(value);
    if (&kind == &SUBMIT || &kind == &RESET) {
        const bool standard = shownValue == (&kind == &SUBMIT ? "Submit" : "Reset");
        Check(standard ? !valued : Unspelled(readValue) == shownValue || readValue == shownValue,
              "the button's label as its VALUE");
    } else {
        Check(readValue == shownValue || Unspelled(readValue) == shownValue, "the VALUE it showed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The palettes are dialogs of the program's resources.
    ResRegisterAll();
    fuzzpage::Page shown = fuzzpage::Open("<FORM><P>x</FORM><P>after");
    g_page = shown.page;
    g_elem = shown.elem;
    g_page->doc()->flags |= DOC_EDITABLE;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(WholeItems(text));
    Relaid(text);
    VPara* form = FormCtlFormOf(g_page->ParaOf(g_elem));
    Check(form != nullptr, "the paragraph lies in its FORM");
    // The fields, found in the text as it is given; each is tried on the
    // text afresh.
    int tried = 0;
    for (size_t at = 0; at < text.size() && tried < 8;) {
        const size_t n = ElemItemSpan(text.data() + at, text.size() - at);
        if (!n) break;
        if (ElemIsMarker(text.data() + at) && n >= ELEM_MARKER_HEAD && ElemCode(text.data() + at) == TAG_INPUT) {
            if (const PaletteKind* kind = KindOf(FormCtlInputType(text.data() + at, text.size() - at))) {
                TryField(text, int32_t(at), n, *kind);
                ++tried;
            }
        }
        at += n;
    }
    return 0;
}
