#include "document/sourceview.h"

#include "kit/dwin.h"
#include "kit/event.h"
#include "kit/font.h"
#include "kit/textedit.h"
#include "kit/vobj.h"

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

}  // namespace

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
            pixels = h - pos;
            break;
        }
        default: return;
    }
    xvt_tx_scroll_hor(tx, pixels);
}
