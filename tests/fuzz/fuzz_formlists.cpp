// The selection list and text area palettes over any page.  The input is
// the page's source, shown and editable; every SELECT and TEXTAREA of it
// in turn is selected and its palette opened, bound to it.  Properties:
// - the palette shows the field whole: the NAME, the options with their
//   SELECTED marks and the text read from the page, nothing read past
//   (the sanitizers);
// - OK without a change, where it asks no question, either leaves the page
//   as it was and the palette open (a refusal: the form guard, a taken
//   name, a size or rows not digits) or puts one whole field in the
//   selection's place that reads back as the palette showed it: the same
//   NAME, options and marks, or the same lines each ended by a line feed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/slist.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/writer.h"
#include "res/resources.h"
#include "shell/msgbox.h"
#include "tests/fuzz/fuzzpage.h"
#include "tests/support/viewharness.h"
#include "view/services.h"

namespace {

using fuzzpage::Check;

testsupport::ViewHarness* g_harness = nullptr;

struct Field {
    int para;  // the Elem's index
    int32_t start, end;
};

// The fields of the code in document order, each from its start record to
// after its end record.
std::vector<Field> Fields(testsupport::ViewPage& page, int code) {
    std::vector<Field> out;
    for (Elem* e : page.Elems()) {
        if (!e->text) continue;
        const size_t limit = ElemTextLimit(e);
        for (size_t at = 0; at < limit;) {
            const char* p = e->text + at;
            size_t n = ElemItemSpan(p, limit - at);
            if (!n) break;
            if (ElemIsMarker(p) && ElemCode(p) == code) out.push_back({e->index, int32_t(at), int32_t(at + n)});
            at += n;
        }
    }
    return out;
}

void Select(testsupport::ViewPage& page, const Field& f) {
    Elem* e = page.Elems().at(size_t(f.para));
    TextPos a{}, b{};
    a.vpara = b.vpara = page.ParaOf(e);
    a.offset = f.start;
    b.offset = f.end;
    a.flags = b.flags = POS_PARA_VALID;
    ViewPositionToGeometry(page.view(), &a);
    ViewPositionToGeometry(page.view(), &b);
    Selection sel{a, b};
    page.view()->caret = b;
    SelSet(page.view(), &sel);
}

const char* MarkerAt(testsupport::ViewPage& page, const Field& f, size_t* limit) {
    Elem* e = page.Elems().at(size_t(f.para));
    *limit = ElemTextLimit(e) - size_t(f.start);
    return e->text + f.start;
}

// A value TagAppendAttr writes so that it reads back as it is.
bool ReadsBack(const std::string& value) { return value.find_first_of("\"> \t\r\n&") == std::string::npos; }

std::vector<std::string> Rows(WINDOW list) {
    std::vector<std::string> out;
    for (int i = 0, n = xvt_list_count_all(list); i < n; ++i) {
        std::string row(256, '\0');
        while (xvt_list_get_elt(list, i, row.data(), long(row.size())) && std::strlen(row.c_str()) + 1 >= row.size())
            row.assign(row.size() * 4, '\0');
        out.emplace_back(row.c_str());
    }
    return out;
}

void CheckList(testsupport::ViewPage& page, size_t nth) {
    std::vector<Field> fields = Fields(page, TAG_SELECT);
    if (nth >= fields.size()) return;
    Select(page, fields[nth]);
    WINDOW dlg = FormPalOpenList(page.frame());
    Check(dlg != NULL_WIN, "the palette opens");
    const std::string name = ControlTextGet(xvt_win_get_ctl(dlg, LIST_PAL_NAME));
    const bool multiple = xvt_ctl_is_checked(xvt_win_get_ctl(dlg, LIST_PAL_MULTIPLE));
    const std::vector<std::string> rows = Rows(xvt_win_get_ctl(dlg, LIST_PAL_LIST));
    const std::vector<uint8_t> flags = FormPalListFlags(dlg);
    Check(flags.size() == rows.size(), "a mark for every option");
    int marked = 0;
    for (uint8_t m : flags) marked += m;
    // Without a question: one mark in a single-choice list, or none to ask about.
    if (!multiple && !rows.empty() && marked != 1) {
        xvt_vobj_destroy(dlg);
        return;
    }
    const std::string before = fuzzpage::Written(page.doc());
    FormPalListOK(dlg);
    if (page.view()->tools->selectListPalette) {
        Check(fuzzpage::Written(page.doc()) == before, "a refused OK leaves the page as it was");
        xvt_vobj_destroy(dlg);
        return;
    }
    std::vector<Field> now = Fields(page, TAG_SELECT);
    Check(now.size() == fields.size(), "one list took the list's place");
    size_t limit = 0;
    const char* marker = MarkerAt(page, now[nth], &limit);
    std::string latin = name;
    HtmlHostToLatin1(latin.data());
    if (ReadsBack(latin)) Check(EditMarkerAttr(marker, "NAME", limit) == latin, "the NAME reads back");
    bool hasMultiple = false;
    EditMarkerAttr(marker, "MULTIPLE", limit, &hasMultiple);
    Check(hasMultiple == multiple, "MULTIPLE reads back");
    SLIST options = FormCtlOptionList(marker, nullptr, limit);
    std::vector<std::string> readRows;
    std::vector<uint8_t> readFlags;
    for (SLIST_ELT e = options ? xvt_slist_get_first(options) : nullptr; e; e = xvt_slist_get_next(options, e)) {
        long selected = 0;
        readRows.emplace_back(xvt_slist_get(options, e, &selected));
        readFlags.push_back(selected ? 1 : 0);
    }
    if (options) xvt_slist_destroy(options);
    Check(readRows == rows, "every option is written as shown");
    Check(readFlags == flags, "every mark is written with its option");
}

void CheckArea(testsupport::ViewPage& page, size_t nth) {
    std::vector<Field> fields = Fields(page, TAG_TEXTAREA);
    if (nth >= fields.size()) return;
    Select(page, fields[nth]);
    WINDOW win = FormPalOpenTextArea(page.frame());
    Check(win != NULL_WIN, "the palette opens");
    const std::string name = ControlTextGet(xvt_win_get_ctl(win, AREA_PAL_NAME));
    std::string text;
    if (TXEDIT tx = FormPalAreaEdit(win))
        for (long par = 0, n = xvt_tx_get_num_pars(tx); par < n; ++par) {
            long len = 0;
            char* line = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &len);
            text += std::string(line ? line : "", line ? size_t(len) : 0) + "\n";
        }
    HtmlHostToLatin1(text.data());
    const std::string before = fuzzpage::Written(page.doc());
    FormPalAreaOK(win);
    if (page.view()->tools->textAreaPalette) {
        Check(fuzzpage::Written(page.doc()) == before, "a refused OK leaves the page as it was");
        xvt_vobj_destroy(win);
        return;
    }
    std::vector<Field> now = Fields(page, TAG_TEXTAREA);
    Check(now.size() == fields.size(), "one area took the area's place");
    size_t limit = 0;
    const char* marker = MarkerAt(page, now[nth], &limit);
    std::string latin = name;
    HtmlHostToLatin1(latin.data());
    if (ReadsBack(latin)) Check(EditMarkerAttr(marker, "NAME", limit) == latin, "the NAME reads back");
    for (char& c : text)
        if (static_cast<unsigned char>(c) == ELEM_MARK) c = ' ';
    Check(FormCtlTextAreaText(marker, limit) == text, "the text reads back, each line ended by a line feed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The palettes are made from the program's resources.
    ResRegisterAll();
    g_harness = new testsupport::ViewHarness();
    KitSetBoxPresenter(fuzzpage::QuietBoxes);
    MsgUnattended = true;
    NestingQuiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string html(reinterpret_cast<const char*>(data) + 1, size - 1);
    testsupport::ViewPage& page = g_harness->Open(html, "http://test/fuzz.html", 300, 200);
    page.doc()->flags |= DOC_EDITABLE;
    page.Layout();
    const size_t nth = data[0] % 4;
    if (data[0] & 0x80)
        CheckArea(page, nth);
    else
        CheckList(page, nth);
    g_harness->Close(page);
    return 0;
}
