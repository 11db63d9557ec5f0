// The text area palette (window 295).
#include "editor/areapalette.h"

#include <cctype>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "editor/tagbinding.h"
#include "kit/attr.h"
#include "kit/dm.h"
#include "kit/dwin.h"
#include "kit/screen.h"
#include "kit/scroll.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/writer.h"
#include "res/strings.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

constexpr long AREA_PALETTE = 295;
// An editable text edit.
constexpr unsigned long AREA_EDIT_BITS = 0x100c;

WINDOW Ctl(WINDOW win, long id) { return xvt_win_get_ctl(win, id); }
std::string Text(WINDOW win, long id) { return ControlTextGet(Ctl(win, id)); }
void SetText(WINDOW win, long id, const std::string& text) {
    if (WINDOW c = Ctl(win, id)) xvt_vobj_set_title(c, text.c_str());
}
void Enable(WINDOW win, long id, bool on) {
    if (WINDOW c = Ctl(win, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}

std::string ToLatin1(std::string s) {
    HtmlHostToLatin1(s.data());
    return s;
}
std::string ToHost(std::string s) {
    HtmlLatin1ToHost(s.data());
    return s;
}

bool AllDigits(const std::string& s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

WINDOW EditWindow(WINDOW win) {
    WINDOW bar = Ctl(win, AREA_PAL_HBAR);
    return bar ? reinterpret_cast<WINDOW>(xvt_vobj_get_data(bar)) : NULL_WIN;
}

void RefreshSelectOnly(WINDOW win, PageView* view) {
    const InsertDlgBinding& b = InsertDlgBindingOf(win);
    Enable(win, AREA_PAL_SELECT_ONLY, view && b.para >= 0 && !InsertDlgSelIsBound(view, b));
}

VPara* SelPara(PageView* view) {
    VPara* vpara = view->selection.start.vpara;
    if ((view->selection.start.flags & POS_COLLAPSED) && view->caret.vpara) vpara = view->caret.vpara;
    return vpara;
}

// The palette of a text edit: the parent of the child window that holds it.
WINDOW PaletteOf(TXEDIT tx) {
    WINDOW child = tx ? xvt_tx_get_win(tx) : NULL_WIN;
    return child ? xvt_vobj_get_parent(child) : NULL_WIN;
}

void PutStart(std::string& run, TagCode code, const std::string& attrs) {
    run += char(ELEM_MARK);
    run += char((attrs.size() >> 8) & 0xFF);
    run += char(attrs.size() & 0xFF);
    run += char(code);
    run += attrs;
}
void PutEnd(std::string& run, TagCode code) {
    run += char(ELEM_MARK);
    run += '\0';
    run += '\1';
    run += char(TAG_END);
    run += char(code);
}

}  // namespace

long FormPalAreaRun(const FormPalAreaFields& f, std::string& run) {
    std::string attrs;
    std::string name = ToLatin1(f.name);
    TagAppendAttr(attrs, "NAME", name.c_str());
    if (f.rows != "2") {
        if (!AllDigits(f.rows)) return STR_ILLEGAL_ROWS;
        if (!f.rows.empty()) TagAppendAttr(attrs, "ROWS", f.rows.c_str());
    }
    if (f.columns != "20") {
        if (!AllDigits(f.columns)) return STR_ILLEGAL_COLUMNS;
        if (!f.columns.empty()) TagAppendAttr(attrs, "COLS", f.columns.c_str());
    }
    if (attrs.size() > EDIT_RECORD_PAYLOAD_MAX) return -1;
    run.clear();
    PutStart(run, TAG_TEXTAREA, attrs);
    for (const std::string& line : f.lines) {
        std::string text = ToLatin1(line);
        // The content is plain text up to the end record: a mark byte
        // would start a marker.
        for (char& c : text)
            if (static_cast<unsigned char>(c) == ELEM_MARK) c = ' ';
        run += text;
        run += '\n';
    }
    PutEnd(run, TAG_TEXTAREA);
    return 0;
}

WINDOW FormPalOpenTextArea(WINDOW pageWin) {
    PageView* view = PageWinViewOf(pageWin);
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools) return NULL_WIN;
    PageWinTools* tools = view->tools;
    if (!tools->textAreaPalette) {
        WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
        WINDOW win = WinCreate(AREA_PALETTE, task, 0, TextAreaWinEventHandler, InsertDlgOwnerData(pageWin));
        if (!win) {
            xvt_dm_post_error("Can't open dialog");
            return NULL_WIN;
        }
        tools->textAreaPalette = win;
    }
    PlatShowWindow(tools->textAreaPalette);
    return tools->textAreaPalette;
}

void FormPalAreaInit(WINDOW win) {
    WINDOW vbar = Ctl(win, AREA_PAL_VBAR);
    WINDOW hbar = Ctl(win, AREA_PAL_HBAR);
    InsertDlgBindingOf(win) = InsertDlgBinding{};
    if (!vbar || !hbar) return;
    RCT v{}, h{};
    xvt_vobj_get_outer_rect(vbar, &v);
    xvt_vobj_get_outer_rect(hbar, &h);
    RCT r{short(v.top + 2), short(h.left + 2), h.top, v.left};
    WINDOW child = xvt_win_create(WIN_PLAIN, &r, "", 0, win, 0, 0, FormPalAreaEditHandler,
                                  xvt_vobj_get_data(win));
    if (!child) return;
    xvt_vobj_set_data(hbar, reinterpret_cast<long>(child));
    RCT client{};
    xvt_vobj_get_client_rect(child, &client);
    WIN_DEF def{CTL_TEXTEDIT, client, nullptr, AREA_PAL_TEXT, long(AREA_EDIT_BITS), 0};
    def.margin = client.right;
    TXEDIT tx = xvt_tx_create_def(&def, child, xvt_vobj_get_data(win));
    if (!tx) return;
    xvt_tx_set_colors(tx, SysTextColor, SysTextColor, SysBackColor);
    xvt_dwin_set_back_color(child, SysBackColor);
    PageView* view = InsertDlgView(win);
    char* marker = nullptr;
    char* end = nullptr;
    if (!view || !EditFindSelElem(view, TAG_TEXTAREA, nullptr, &marker, &end)) marker = end = nullptr;
    if (view)
        FormPalAreaFill(view, win, marker, end);
    else
        FormPalAreaFill(nullptr, win, nullptr, nullptr);
    xvt_tx_set_scroll_callback(tx, FormPalAreaScrolled);
}

TXEDIT FormPalAreaEdit(WINDOW win) {
    WINDOW child = EditWindow(win);
    return child ? xvt_win_get_tx(child, 1) : nullptr;
}

void FormPalAreaFill(PageView* view, WINDOW win, char* marker, char* end) {
    if (!win) return;
    InsertDlgBinding& b = InsertDlgBindingOf(win);
    VPara* vpara = view ? SelPara(view) : nullptr;
    if (!vpara || !vpara->elem) marker = end = nullptr;
    InsertDlgBinding fresh{};
    InsertDlgBind(fresh, vpara, marker, end);
    if (fresh.para == b.para && fresh.start == b.start && fresh.marker == b.marker && b.para >= 0) {
        RefreshSelectOnly(win, view);
        return;
    }
    if (marker) SelSnapToTag(view, vpara, marker, end);
    TXEDIT tx = FormPalAreaEdit(win);
    if (!marker) {
        SetText(win, AREA_PAL_NAME, "");
        Enable(win, AREA_PAL_OK, false);
        if (tx) xvt_tx_clear(tx);
        SetText(win, AREA_PAL_ROWS, "1");
        SetText(win, AREA_PAL_COLS, "18");
    } else {
        const size_t limit = size_t(vpara->elem->text + vpara->elem->length - marker);
        SetText(win, AREA_PAL_NAME, ToHost(EditMarkerAttr(marker, "NAME", limit)));
        SetText(win, AREA_PAL_ROWS, EditMarkerAttr(marker, "ROWS", limit));
        SetText(win, AREA_PAL_COLS, EditMarkerAttr(marker, "COLS", limit));
        if (tx) FormCtlFillTextArea(tx, marker, limit);
        FormPalAreaEnableOK(win);
    }
    b = fresh;
    RefreshSelectOnly(win, view);
    FormPalAreaSetScroll(win);
}

void FormPalAreaEnableOK(WINDOW win) { Enable(win, AREA_PAL_OK, !Text(win, AREA_PAL_NAME).empty()); }

void FormPalAreaOK(WINDOW win) {
    PageView* view = InsertDlgView(win);
    if (!view || PageWinEditRefused(view)) return;
    view = InsertDlgView(win);
    if (!view) return;
    FormPalAreaFields f;
    f.name = Text(win, AREA_PAL_NAME);
    f.rows = Text(win, AREA_PAL_ROWS);
    f.columns = Text(win, AREA_PAL_COLS);
    if (TXEDIT tx = FormPalAreaEdit(win)) {
        long pars = xvt_tx_get_num_pars(tx);
        for (long par = 0; par < pars; ++par) {
            // Lines never wrap in the edit: each paragraph is one line.
            long len = 0;
            char* line = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &len);
            f.lines.emplace_back(line ? std::string(line, size_t(len)) : std::string());
        }
    }
    if (!FormPalCheckName(view, 0, ToLatin1(f.name).c_str(), nullptr)) return;
    std::string run;
    if (long refused = FormPalAreaRun(f, run)) {
        if (refused > 0)
            MsgError(refused);
        else
            xvt_scr_beep();
        return;
    }
    WINDOW pageWin = InsertDlgPageWin(win);
    if (!EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0)) return;
    if (PageView* now = PageWinViewOf(pageWin)) EditNoteSelChange(now);
    xvt_vobj_destroy(win);
}

void FormPalAreaSelectOnly(WINDOW win) {
    if (PageView* view = InsertDlgView(win)) InsertDlgSelectBound(win, AREA_PAL_SELECT_ONLY, view);
}

int FormPalAreaKey(WINDOW win, EVENT* ev) {
    int ch = ev->v.chr.ch;
    if (ch == 27) {
        xvt_vobj_destroy(win);
        return 1;
    }
    WINDOW focus = xvt_scr_get_focus_vobj();
    if (focus == win) return 0;
    if (ch == 13) {
        FormPalAreaOK(win);
        return 1;
    }
    const long ring[] = {AREA_PAL_NAME, AREA_PAL_ROWS, AREA_PAL_COLS};
    for (size_t i = 0; i < 3; ++i) {
        if (focus && focus == Ctl(win, ring[i])) {
            if (WINDOW next = Ctl(win, ring[(i + 1) % 3])) xvt_scr_set_focus_vobj(next);
            return 1;
        }
    }
    xvt_scr_beep();
    return 1;
}

long FormPalAreaEditHandler(WINDOW child, EVENT* ev) {
    TXEDIT tx = xvt_win_get_tx(child, 1);
    if (ev->type == E_CHAR) {
        int ch = ev->v.chr.ch;
        if (ch == K_PASTE || ch == 22) {
            ClipPasteTextEdit(child, tx);
        } else if (ch == K_COPY || ch == 3) {
            ClipCopyTextEdit(child, tx);
        } else if (ch == K_CUT || ch == 24) {
            if (ClipCopyTextEdit(child, tx)) ClipClearTextEdit(child, tx);
        } else if (tx) {
            xvt_tx_process_event(tx, ev);
        }
        FormPalAreaSetScroll(xvt_vobj_get_parent(child));
        return 0;
    }
    if (ev->type == E_UPDATE) xvt_dwin_clear(child, SysBackColor);
    if (tx) xvt_tx_process_event(tx, ev);
    return 0;
}

void FormPalAreaVScroll(WINDOW win, EVENT* ev) {
    WINDOW child = EditWindow(win);
    SourceVScroll(child, FormPalAreaEdit(win), ev->v.ctl.ci.v.scroll.what, ev->v.ctl.ci.v.scroll.pos);
}

void FormPalAreaHScroll(WINDOW win, EVENT* ev) {
    WINDOW child = EditWindow(win);
    SourceHScroll(child, FormPalAreaEdit(win), ev->v.ctl.ci.v.scroll.what, ev->v.ctl.ci.v.scroll.pos);
}

void FormPalAreaScrolled(TXEDIT tx, long firstLine, long lineCount, long hOrigin) {
    WINDOW win = PaletteOf(tx);
    if (!win) return;
    FormCtlSyncTextScroll(tx, firstLine, lineCount, hOrigin, Ctl(win, AREA_PAL_HBAR), Ctl(win, AREA_PAL_VBAR));
}

void FormPalAreaSetScroll(WINDOW win) {
    WINDOW child = EditWindow(win);
    TXEDIT tx = FormPalAreaEdit(win);
    if (!child || !tx) return;
    FormCtlSetTextScrollRange(child, tx, Ctl(win, AREA_PAL_HBAR), Ctl(win, AREA_PAL_VBAR));
}

void FormPalAreaClosed(WINDOW win) {
    InsertDlgBindingForget(win);
    PageView* view = PageWinViewOf(InsertDlgPageWin(win));
    if (view && view->tag == PAGEVIEW_TAG && view->tools && view->tools->textAreaPalette == win)
        view->tools->textAreaPalette = NULL_WIN;
}
