/*
 * Builds a form's multi-line text field as a child window with one text edit inside, and keeps its
 * scroll bars in step with the text. Creation sizes the window twice, first from guessed cell
 * sizes and then from the measured font, because the font can only be measured once a window
 * exists. The edit is then filled, the bars are fitted and the scroll callback is set, in that
 * order. Afterwards a scroll reaches the bars through the callback, and a key press through a
 * refit in the event handler. Clipboard work, line height and bar scrolling are asked of the
 * ViewHost table.
 */
#include "view/textarea.h"

#include <algorithm>
#include <string>

#include "kit/dwin.h"
#include "kit/font.h"
#include "kit/scroll.h"
#include "kit/textedit.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/writer.h"
#include "view/formcontrol.h"
#include "view/formctl.h"
#include "view/geometry.h"
#include "view/pageview.h"
#include "view/viewhost.h"

namespace {

// What the window's room around the text and its first line count take.
constexpr int32_t FIRST_GUESS_ROOM = 14;
constexpr int32_t FIRST_GUESS_LINE = 13;
constexpr int32_t TEXT_ROOM = 4;
// The text edit's attribute bits of an editable text.
constexpr unsigned long AREA_TEXT_BITS = 0x100c;
// Used when the caller passes no document to take page colours from.
constexpr COLOR AREA_DEFAULT_BACK = 0xFFFFFF;
constexpr COLOR AREA_DEFAULT_TEXT = 0x000000;

RCT EditRect(TXEDIT tx) {
    RCT r;
    xvt_tx_get_rect(tx, &r);
    return r;
}

int32_t EditWidth(TXEDIT tx) { return EditRect(tx).right - EditRect(tx).left; }
int32_t EditHeight(TXEDIT tx) { return EditRect(tx).bottom - EditRect(tx).top; }

// The largest count of units of size that keeps a side of room + count x
// size under the box limit.
int32_t MostUnits(int32_t room, int32_t size) {
    // The floor of 1 wins even when the room alone uses up the limit, so a box keeps at least one
    // row and column. A size of 0 or less counts as 1, which keeps the division valid.
    return std::max(int32_t(1), (FORM_BOX_LIMIT - 1 - 6 - room) / std::max(int32_t(1), size));
}

}  // namespace

WINDOW FormCtlCreateTextArea(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t rows,
                             int32_t columns, const char* text, int32_t length, const Doc* doc) {
    (void)id;  // the window is found by its handle; it has no control id
    const FormCtlMetrics& m = FormCtlGetMetrics();
    rows = std::max(rows, int32_t(1));
    columns = std::max(columns, int32_t(4));
    // The kit's child rectangles hold the window's own scroll bars, so they
    // are added to the room the text takes.
    int32_t bars = m.scrollBarWidth;
    int32_t cw = std::max(m.charWidth, int32_t(1));
    // The guess is cut to the limit before it is multiplied. 4 rows guess a height of 4 x 13 + 4 =
    // 56 pixels plus the bar.
    int32_t guessColumns = std::min(columns, MostUnits(FIRST_GUESS_ROOM + bars, cw));
    int32_t guessRows = std::min(rows, MostUnits(TEXT_ROOM + bars, FIRST_GUESS_LINE));
    RCT first{ViewKitShort(y), ViewKitShort(x),
              ViewKitShort(int64_t(y) + int64_t(guessRows) * FIRST_GUESS_LINE + TEXT_ROOM + bars),
              ViewKitShort(int64_t(x) + int64_t(guessColumns) * cw + FIRST_GUESS_ROOM + bars)};
    // This function owns the font and must destroy it on each way out, the failed window included.
    FONT_OBJ font = xvt_font_create();
    xvt_font_set_family(font, "courier");
    xvt_font_set_size(font, 12);
    WINDOW win = xvt_win_create(WIN_PLAIN, &first, "", 0, parent, WSF_VSCROLL | WSF_HSCROLL, 0,
                                FormCtlTextAreaHandler, reinterpret_cast<long>(form));
    if (!win) {
        xvt_font_destroy(font);
        return NULL_WIN;
    }
    xvt_dwin_set_back_color(win, doc ? ViewDocRead(doc).bgColor : AREA_DEFAULT_BACK);
    xvt_dwin_set_fore_color(win, doc ? ViewDocRead(doc).textColor : AREA_DEFAULT_TEXT);
    // The font has to be set before the measuring below, which reads the window's current font.
    xvt_dwin_set_font(win, font);
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
    int32_t lineHeight = std::max(1, ascent + descent + leading);
    int32_t charWidth = std::max(1, xvt_dwin_get_text_width(win, "n", 1));
    // The cut starts from the requested counts, not from the guessed ones, so a guess that came
    // out too small does not shrink the final window.
    columns = std::min(columns, MostUnits(bars, charWidth));
    rows = std::min(rows, MostUnits(TEXT_ROOM + bars, lineHeight));
    RCT sized{ViewKitShort(y), ViewKitShort(x),
              ViewKitShort(int64_t(y) + int64_t(rows) * lineHeight + TEXT_ROOM + bars),
              ViewKitShort(int64_t(x) + int64_t(columns) * charWidth + bars)};
    // Moved before the client rectangle is read, since the edit is given exactly the area that is
    // left inside the bars at the final size.
    xvt_vobj_move(win, &sized);
    RCT client;
    xvt_vobj_get_client_rect(win, &client);
    WIN_DEF def{CTL_TEXTEDIT, client, nullptr, 0, long(AREA_TEXT_BITS), 0};
    def.font = font;
    def.margin = client.right;
    TXEDIT tx = xvt_tx_create_def(&def, win, reinterpret_cast<long>(form));
    xvt_font_destroy(font);
    // The window is answered even without an edit; later calls then find a null edit and leave the
    // bars alone.
    if (!tx) return win;
    COLOR textColor = doc ? ViewDocRead(doc).textColor : AREA_DEFAULT_TEXT;
    xvt_tx_set_colors(tx, textColor, textColor, doc ? ViewDocRead(doc).bgColor : AREA_DEFAULT_BACK);
    FormCtlSetEditText(tx, text, length);
    FormCtlFitTextScroll(win);
    // Set last, so that filling and fitting above do not run the callback.
    xvt_tx_set_scroll_callback(tx, FormCtlTextScrollCallback);
    return win;
}

void FormCtlSetEditText(TXEDIT tx, const char* text, int32_t length) {
    if (!tx) return;
    xvt_tx_suspend(tx);
    xvt_tx_clear(tx);
    long par = 0;
    // A null text or a length of 0 leaves the edit cleared. "a", CR, LF, LF, "b" gives three
    // paragraphs: "a", an empty one and "b".
    for (int32_t at = 0; text && at < length;) {
        int32_t end = at;
        while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
        // A copy is converted, so the caller's text stays as it is.
        std::string line(text + at, text + end);
        HtmlLatin1ToHost(line.data());
        xvt_tx_add_par(tx, par++, line.c_str());
        // CR LF is stepped over as one break; the length is tested before the next byte is read.
        // LF CR counts as two breaks.
        if (end < length && text[end] == '\r' && end + 1 < length && text[end + 1] == '\n') ++end;
        at = end + 1;
    }
    xvt_tx_resume(tx);
}

// Skips the marker at tag, then walks item by item, so that a marker is recognised only at an
// item's start. The limit counts from tag, not from the text behind it.
std::string FormCtlTextAreaText(const char* tag, size_t limit) {
    const char* p = tag + ElemItemLen(tag, limit);
    const char* end = limit == ELEM_NO_LIMIT ? nullptr : tag + limit;
    const char* stop = p;
    // A length of 0 means no further item and ends the walk.
    while (size_t n = ElemItemLen(stop, end ? size_t(end - stop) : ELEM_NO_LIMIT)) {
        if (ElemIsMarker(stop)) break;
        stop += n;
    }
    return std::string(p, stop);
}

void FormCtlFillTextArea(TXEDIT tx, const char* tag, size_t limit) {
    std::string text = FormCtlTextAreaText(tag, limit);
    FormCtlSetEditText(tx, text.c_str(), int32_t(text.size()));
}

// Takes the largest character count of a line times the width of a space, which fits a fixed-pitch
// font: 40 characters at 8 pixels give 320. It visits each line of the text, and answers 0 for an
// edit without a window.
int32_t FormCtlTextWidth(TXEDIT tx) {
    long widest = 0;
    long pars = xvt_tx_get_num_pars(tx);
    for (long par = 0; par < pars; ++par)
        for (long line = 0, lines = xvt_tx_get_num_par_lines(tx, par); line < lines; ++line)
            widest = std::max(widest, xvt_tx_get_num_chars(tx, par, line));
    WINDOW win = xvt_tx_get_win(tx);
    return int32_t(std::min<int64_t>(int64_t(widest) * (win ? xvt_dwin_get_text_width(win, " ", 1) : 0), INT32_MAX));
}

void FormCtlSyncTextScroll(TXEDIT tx, long vPosition, long lineCount, long hPosition, WINDOW hBar, WINDOW vBar) {
    WINDOW win = xvt_tx_get_win(tx);
    WINDOW vertical = vBar ? vBar : win, horizontal = hBar ? hBar : win;
    if (!vertical || !horizontal) return;
    if (lineCount != -1) {
        // The line height divides here, so the host must not answer 0. The range covers at least
        // the lines that fit, even for a short text.
        long fit = EditHeight(tx) / ViewHostGet().sourceLineHeight(tx);
        xvt_sbar_set_range(vertical, VSCROLL, 0, std::max(lineCount, fit));
    }
    // Done after the range, because the position is held within it: with 50 lines and a proportion
    // of 10, a position of 45 becomes 40.
    if (vPosition != -1) {
        long low = 0, high = 0;
        xvt_sbar_get_range(vertical, VSCROLL, &low, &high);
        long most = high - xvt_sbar_get_proportion(vertical, VSCROLL);
        xvt_sbar_set_pos(vertical, VSCROLL, std::max(low, std::min(vPosition, most)));
    }
    long range = std::max<long>(FormCtlTextWidth(tx), EditWidth(tx));
    xvt_sbar_set_range(horizontal, HSCROLL, 0, range);
    // The edit is asked for its own origin, which replaces the -1 before the position is clamped.
    if (hPosition == -1) {
        long first = 0;
        xvt_tx_get_origin(tx, &first, &hPosition);
    }
    long most = range - xvt_sbar_get_proportion(horizontal, HSCROLL);
    xvt_sbar_set_pos(horizontal, HSCROLL, std::max(0L, std::min(hPosition, most)));
}

void FormCtlSetTextScrollRange(WINDOW win, TXEDIT tx, WINDOW hBar, WINDOW vBar) {
    if (!win || !tx) return;
    // The window takes the edit's font so that the text width below is measured in it. The font
    // received here is destroyed by this function.
    FONT_OBJ font = xvt_tx_get_font(tx);
    xvt_dwin_set_font(win, font);
    xvt_font_destroy(font);
    long fit = EditHeight(tx) / ViewHostGet().sourceLineHeight(tx);
    WINDOW vertical = vBar ? vBar : win, horizontal = hBar ? hBar : win;
    xvt_sbar_set_range(vertical, VSCROLL, 0, std::max(xvt_tx_get_num_lines(tx), fit));
    // The range was set to at least this value, so a text that fits leaves nothing to scroll.
    xvt_sbar_set_proportion(vertical, VSCROLL, fit);
    int32_t width = EditWidth(tx);
    xvt_sbar_set_range(horizontal, HSCROLL, 0, std::max(FormCtlTextWidth(tx), width));
    xvt_sbar_set_proportion(horizontal, HSCROLL, width);
}

void FormCtlTextScrollCallback(TXEDIT tx, long firstLine, long lineCount, long hOrigin) {
    FormCtlSyncTextScroll(tx, firstLine, lineCount, hOrigin, NULL_WIN, NULL_WIN);
}

void FormCtlFitTextScroll(WINDOW win) { FormCtlSetTextScrollRange(win, xvt_win_get_tx(win, 1), NULL_WIN, NULL_WIN); }

long FormCtlTextAreaHandler(WINDOW win, EVENT* ev) {
    TXEDIT tx = xvt_win_get_tx(win, 1);
    switch (ev->type) {
        case E_CHAR: {
            int ch = ev->v.chr.ch;
            // 22, 3 and 24 are the control codes of Ctrl+V, Ctrl+C and Ctrl+X; the kit's own key
            // codes are taken as well.
            if (ch == 22 || ch == K_PASTE) {
                ViewHostGet().clipPasteTextEdit(win, tx);
            } else if (ch == 3 || ch == K_COPY) {
                ViewHostGet().clipCopyTextEdit(win, tx);
            } else if (ch == 24 || ch == K_CUT) {
                // Clears only after a copy that reports success, so a failed copy loses no text.
                if (ViewHostGet().clipCopyTextEdit(win, tx)) ViewHostGet().clipClearTextEdit(win, tx);
            } else if (tx) {
                xvt_tx_process_event(tx, ev);
            }
            // A key can change the line count and the longest line. Returning here keeps the
            // character from reaching the edit a second time below.
            FormCtlFitTextScroll(win);
            return 0;
        }
        case E_FOCUS:
            if (ev->v.active.active) {
                PageView* view = PageWinViewOf(xvt_vobj_get_parent(win));
                VPara* form = nullptr;
                // The form is remembered only when the parent's view carries its tag and knows
                // this window as a control. It is stored after the focus sync, so this value is
                // the one that stands.
                if (view && view->tag == PAGEVIEW_TAG && FormCtlObjectOfControl(view, win, &form)) {
                    ViewHostGet().pageWinSyncFocus(view->window);
                    view->lastFormPara = form;
                }
            }
            break;
        case E_VSCROLL: ViewHostGet().sourceVScroll(win, tx, ev->v.scroll.what, ev->v.scroll.pos); break;
        case E_HSCROLL: ViewHostGet().sourceHScroll(win, tx, ev->v.scroll.what, ev->v.scroll.pos); break;
        default: break;
    }
    // Focus and scroll events also reach the edit, after their own handling above.
    if (tx) xvt_tx_process_event(tx, ev);
    return 0;
}
