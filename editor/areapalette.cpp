// The text area palette (window 295).
#include "editor/areapalette.h"

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/formpalettes.h"
#include "editor/runbuffer.h"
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

// Whatever goes from the palette to its text edit passes through this lookup, so the bar's data
// must not be used for anything else.
WINDOW EditWindow(WINDOW win) {
    WINDOW bar = Ctl(win, AREA_PAL_HBAR);
    return bar ? reinterpret_cast<WINDOW>(xvt_vobj_get_data(bar)) : NULL_WIN;
}

// The palette of a text edit: the parent of the child window that holds it.
WINDOW PaletteOf(TXEDIT tx) {
    WINDOW child = tx ? xvt_tx_get_win(tx) : NULL_WIN;
    return child ? xvt_vobj_get_parent(child) : NULL_WIN;
}

}  // namespace

// On a refusal attributes may already hold NAME or ROWS, so the caller must drop both strings
// unless the result is 0. NAME itself is not judged here; FormPalAreaOK checks it first.
long FormPalAreaRun(const FormPalAreaFields& f, std::string& attributes, std::string& content) {
    attributes.clear();
    content.clear();
    std::string name = FormPalToLatin1(f.name);
    TagAppendAttr(attributes, "NAME", name.c_str());
    if (f.rows != "2") {
        if (!FormPalAllDigits(f.rows)) return STR_BAD_ROWS;
        // An empty field that passes the digit test adds no attribute, just like the default.
        if (!f.rows.empty()) TagAppendAttr(attributes, "ROWS", f.rows.c_str());
    }
    if (f.columns != "20") {
        if (!FormPalAllDigits(f.columns)) return STR_BAD_COLUMNS;
        if (!f.columns.empty()) TagAppendAttr(attributes, "COLS", f.columns.c_str());
    }
    for (const std::string& line : f.lines) {
        std::string text = FormPalToLatin1(line);
        // The content is plain text up to the end record: a mark byte
        // would start a marker.
        for (char& c : text)
            if (static_cast<unsigned char>(c) == ELEM_MARK) c = ' ';
        content += text;
        content += '\n';
    }
    // Comes after the loop so that the end record's own bytes are not subject to the replacement
    // of mark bytes.
    EditRunAppendEnd(content, TAG_TEXTAREA);
    return 0;
}

WINDOW FormPalOpenTextArea(WINDOW pageWin) {
    PageView* view = PageWinViewOf(pageWin);
    if (!view || view->tag != PAGEVIEW_TAG || !view->tools) return NULL_WIN;
    PageWinTools* tools = view->tools;
    // A page window has one text area palette at a time: a filled slot is shown again, not created
    // anew. FormPalAreaClosed empties the slot when the palette goes.
    if (!tools->textAreaPalette) {
        WINDOW task = reinterpret_cast<WINDOW>(xvt_vobj_get_attr(NULL_WIN, ATTR_TASK_WINDOW));
        WINDOW win = WinCreate(AREA_PALETTE, task, 0, TextAreaWinEventHandler, InsertDlgOwnerData(pageWin));
        if (!win) {
            xvt_dm_post_error("Can't open dialog");
            return NULL_WIN;
        }
        // Stored only on success, so a later call can try again after a failed creation.
        tools->textAreaPalette = win;
    }
    PlatShowWindow(tools->textAreaPalette);
    return tools->textAreaPalette;
}

void FormPalAreaInit(WINDOW win) {
    WINDOW vbar = Ctl(win, AREA_PAL_VBAR);
    WINDOW hbar = Ctl(win, AREA_PAL_HBAR);
    // The binding is reset before the first early return, so a palette that gets no text edit
    // still starts out unbound.
    InsertDlgBindingOf(win) = InsertDlgBinding{};
    if (!vbar || !hbar) return;
    RCT v{}, h{};
    xvt_vobj_get_outer_rect(vbar, &v);
    xvt_vobj_get_outer_rect(hbar, &h);
    // The child fills the corner between the bars. With the vertical bar at top 40, left 300 and
    // the horizontal bar at top 200, left 10, it runs from (12, 42) to (300, 200), given as x, y.
    RCT r{short(v.top + 2), short(h.left + 2), h.top, v.left};
    WINDOW child = xvt_win_create(WIN_PLAIN, &r, "", 0, win, 0, 0, FormPalAreaEditHandler,
                                  xvt_vobj_get_data(win));
    if (!child) return;
    // Has to precede FormPalAreaFill, which reaches the text edit through this value.
    xvt_vobj_set_data(hbar, reinterpret_cast<long>(child));
    RCT client{};
    xvt_vobj_get_client_rect(child, &client);
    WIN_DEF def{CTL_TEXTEDIT, client, nullptr, AREA_PAL_TEXT, long(AREA_EDIT_BITS), 0};
    def.margin = client.right;
    TXEDIT tx = xvt_tx_create_def(&def, child, xvt_vobj_get_data(win));
    if (!tx) return;
    xvt_tx_set_colors(tx, SysTextColor, SysTextColor, SysBackColor);
    xvt_dwin_set_back_color(child, SysBackColor);
    PageView* view = FormPalView(win);
    char* marker = nullptr;
    char* end = nullptr;
    FormPalFindField(view, TAG_TEXTAREA, nullptr, &marker, &end);
    FormPalAreaFill(view, win, marker, end);
    // Set after the fill, so filling the text does not call FormPalAreaScrolled; FormPalAreaFill
    // sets the bars' ranges itself as its last step.
    xvt_tx_set_scroll_callback(tx, FormPalAreaScrolled);
}

TXEDIT FormPalAreaEdit(WINDOW win) {
    WINDOW child = EditWindow(win);
    return child ? xvt_win_get_tx(child, 1) : nullptr;
}

void FormPalAreaFill(PageView* view, WINDOW win, char* marker, char* end) {
    FormPalFill fill;
    if (!FormPalBindBegin(view, win, marker, end, AREA_PAL_SELECT_ONLY, &fill)) return;
    TXEDIT tx = FormPalAreaEdit(win);
    // With no TEXTAREA bound, the fields are reset and OK is off until FormPalAreaEnableOK sees a
    // name.
    if (!fill.marker) {
        FormPalSetText(win, AREA_PAL_NAME, "");
        FormPalEnable(win, AREA_PAL_OK, false);
        if (tx) xvt_tx_clear(tx);
        // Neither "1" nor "18" is a default that FormPalAreaRun leaves out, so if the user keeps
        // them they are written as ROWS and COLS.
        FormPalSetText(win, AREA_PAL_ROWS, "1");
        FormPalSetText(win, AREA_PAL_COLS, "18");
    } else {
        // The reverse of the conversion FormPalAreaRun makes when the name is written back.
        FormPalSetText(win, AREA_PAL_NAME, FormPalToHost(EditMarkerAttr(fill.marker, "NAME", fill.limit)));
        FormPalSetText(win, AREA_PAL_ROWS, EditMarkerAttr(fill.marker, "ROWS", fill.limit));
        FormPalSetText(win, AREA_PAL_COLS, EditMarkerAttr(fill.marker, "COLS", fill.limit));
        if (tx) FormCtlFillTextArea(tx, fill.marker, fill.limit);
        // Reads the NAME control, so it must follow the line that fills it.
        FormPalAreaEnableOK(win);
    }
    FormPalBindEnd(view, win, fill, AREA_PAL_SELECT_ONLY);
    // The new text can have another number of lines, so the ranges are computed again.
    FormPalAreaSetScroll(win);
}

void FormPalAreaEnableOK(WINDOW win) { FormPalEnable(win, AREA_PAL_OK, !FormPalText(win, AREA_PAL_NAME).empty()); }

void FormPalAreaOK(WINDOW win) {
    PageView* view = FormPalOKBegin(win);
    if (!view) return;
    FormPalAreaFields f;
    f.name = FormPalText(win, AREA_PAL_NAME);
    f.rows = FormPalText(win, AREA_PAL_ROWS);
    f.columns = FormPalText(win, AREA_PAL_COLS);
    // Without a text edit the lines stay empty, and the content is then the end record alone.
    if (TXEDIT tx = FormPalAreaEdit(win)) {
        long pars = xvt_tx_get_num_pars(tx);
        for (long par = 0; par < pars; ++par) {
            // Lines never wrap in the edit: each paragraph is one line.
            long len = 0;
            char* line = xvt_tx_get_line(tx, par, 0, TX_LINE_GET, &len);
            // A null line still adds an empty entry, so later lines keep their places. The length
            // comes from len, not from a terminator.
            f.lines.emplace_back(line ? std::string(line, size_t(len)) : std::string());
        }
    }
    // The name is checked in the character set it will be written in. This return and the refusal
    // below both come before FormPalWriteField, so the page is untouched.
    if (!FormPalCheckName(view, 0, FormPalToLatin1(f.name).c_str(), nullptr)) return;
    std::string attributes, content;
    if (long refused = FormPalAreaRun(f, attributes, content)) {
        MsgError(refused);
        return;
    }
    FormPalWriteField(win, view, TAG_TEXTAREA, attributes, content);
}

void FormPalAreaSelectOnly(WINDOW win) { FormPalSelectOnly(win, AREA_PAL_SELECT_ONLY); }

int FormPalAreaKey(WINDOW win, EVENT* ev) {
    int ch = ev->v.chr.ch;
    if (ch == 27) {
        // The window is gone after this, so win must not be used again; Return likewise leaves at
        // once after FormPalAreaOK.
        xvt_vobj_destroy(win);
        return 1;
    }
    WINDOW focus = xvt_scr_get_focus_vobj();
    // When the palette window itself has the focus the key is reported as not taken, Return
    // included; Esc has been handled by then.
    if (focus == win) return 0;
    if (ch == 13) {
        FormPalAreaOK(win);
        return 1;
    }
    const long ring[] = {AREA_PAL_NAME, AREA_PAL_ROWS, AREA_PAL_COLS};
    for (size_t i = 0; i < 3; ++i) {
        if (focus && focus == Ctl(win, ring[i])) {
            // The remainder closes the ring: from columns, index 2, (2 + 1) % 3 is 0, which is
            // NAME.
            if (WINDOW next = Ctl(win, ring[(i + 1) % 3])) xvt_scr_set_focus_vobj(next);
            return 1;
        }
    }
    // The focus is on none of the three fields, so the key is used up with a beep.
    xvt_scr_beep();
    return 1;
}

long FormPalAreaEditHandler(WINDOW child, EVENT* ev) {
    TXEDIT tx = xvt_win_get_tx(child, 1);
    if (ev->type == E_CHAR) {
        int ch = ev->v.chr.ch;
        // Each command comes either as a key code or as its control character: 22 is Ctrl+V, 3 is
        // Ctrl+C and 24 is Ctrl+X.
        if (ch == K_PASTE || ch == 22) {
            ClipPasteTextEdit(child, tx);
        } else if (ch == K_COPY || ch == 3) {
            ClipCopyTextEdit(child, tx);
        } else if (ch == K_CUT || ch == 24) {
            // The text is cleared only if the copy succeeded, so a failed copy loses nothing.
            if (ClipCopyTextEdit(child, tx)) ClipClearTextEdit(child, tx);
        } else if (tx) {
            xvt_tx_process_event(tx, ev);
        }
        // A key may have added or removed lines or widened one, so the ranges are renewed after
        // each character.
        FormPalAreaSetScroll(xvt_vobj_get_parent(child));
        return 0;
    }
    // The background is cleared before the text edit handles the same event; the other way round
    // would wipe out what it drew.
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

// The callback is given just the text edit, so the palette is found from it through the child's
// parent.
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
    // Looked up first, so that finding the page does not depend on what FormPalForget leaves
    // behind.
    PageView* view = PageWinViewOf(InsertDlgPageWin(win));
    FormPalForget(win);
    // The slot is emptied only if it still names this window. A stale handle there would make
    // FormPalOpenTextArea show a destroyed window instead of creating one.
    if (view && view->tag == PAGEVIEW_TAG && view->tools && view->tools->textAreaPalette == win)
        view->tools->textAreaPalette = NULL_WIN;
}
