/*
 * Prints a page by laying its Doc out a second time, in a temporary view measured in printer
 * pixels. A request first makes sure of a valid print record, then runs the job through the print
 * thread callback. The job builds the view, prints band by band until the document height is used
 * up, and tears the view down. The Doc stays locked from the building of that view until the pages
 * are done.
 */
#include "view/print.h"

#include <algorithm>

#include "kit/app.h"
#include "kit/dm.h"
#include "kit/font.h"
#include "kit/print.h"
#include "kit/res.h"
#include "kit/vobj.h"
#include "res/strings.h"
#include "view/geometry.h"
#include "view/services.h"
#include "view/stylestack.h"
#include "view/viewhost.h"

namespace {

// The resource text of the status line's "Aborted".
constexpr int STATUS_TEXT_LIMIT = 100;

PageView* ViewOfWindow(WINDOW win) {
    // Callers may use the view's doc unchecked, since a view without one gives null here.
    PageView* view = PageWinViewOf(win);
    return view && view->tag == PAGEVIEW_TAG && view->doc ? view : nullptr;
}

const char* NonEmpty(const char* s) { return s && *s ? s : nullptr; }

// Printer pixels per screen pixel, rounded, at least 1.
int32_t Scale(long printer, int32_t screen) {
    if (screen <= 0) return 1;
    // Adding half the divisor rounds to nearest: 360 over 96 is 408 / 96, so 4.
    return int32_t(std::max<long>(1, (printer + screen / 2) / screen));
}

BOOLEAN PrintThread(long data) { return PrintJob(reinterpret_cast<PageView*>(data)) ? TRUE : FALSE; }

// The Doc's print record, made when it has none.
PRINT_RCD* PrintRecordOf(Doc* doc) {
    PRINT_RCD* record = ViewDocRead(doc).printRecord;
    if (!record) {
        record = xvt_print_create();
        ViewHostGet().docSetPrintRecord(doc, record);
    }
    return record;
}

}  // namespace

void PrintSetup(WINDOW pageWin) {
    PageView* view = ViewOfWindow(pageWin);
    if (!view) return;
    xvt_dm_post_page_setup(PrintRecordOf(view->doc));
}

void PrintDocument(WINDOW pageWin) {
    PageView* view = ViewOfWindow(pageWin);
    if (!view) return;
    Doc* doc = view->doc;
    // A title still being edited is committed before the job reads the Doc's title for the print
    // window.
    if (ViewDocRead(doc).titleEditing) ViewHostGet().pageWinCommitTitle(pageWin);
    PrintRecordOf(doc);
    char aborted[STATUS_TEXT_LIMIT];
    xvt_res_get_str(STR_ABORTED, aborted, sizeof aborted);
    if (!xvt_print_is_valid(ViewDocRead(doc).printRecord)) {
        ViewHostGet().msgWarning(STR_PRINTER_NOT_SET_UP, nullptr);
        PrintSetup(pageWin);
        // Asked again because the setup dialog may leave the record invalid; the job is then given
        // up.
        if (!xvt_print_is_valid(ViewDocRead(doc).printRecord)) {
            ViewHostGet().pageWinSetStatus(view, aborted);
            return;
        }
    }
    bool printed = xvt_print_start_thread(PrintThread, reinterpret_cast<long>(view));
    ViewHostGet().pageWinSetStatus(view, printed ? "Printing done" : aborted);
}

PageView* PrintMakeView(PageView* view) {
    Doc* doc = view ? view->doc : nullptr;
    ViewDocFields fields = ViewDocRead(doc);
    if (!doc || !fields.printRecord) return nullptr;
    PageView* p = PageWinCreateView(nullptr);
    int32_t xOrigin = view->xOrigin, yOrigin = view->yOrigin;
    long info[4] = {0, 0, 0, 0};  // page height, width, vertical and horizontal ppi
    if (!xvt_app_escape(XVT_ESC_GET_PRINTER_INFO, fields.printRecord, info) || info[2] <= 0 || info[3] <= 0) {
        PageWinFreeView(p, false);
        return nullptr;
    }
    p->clientWidth = ViewClamp32(info[1]);
    // Half the vertical pixels per inch is half an inch: 3300 high at 300 ppi leaves 3150.
    p->clientHeight = ViewClamp32(info[0] - info[2] / 2);
    // Both scales need the screen resolution the new view starts with, so they come before it is
    // overwritten.
    p->scaleX = Scale(info[3], p->resolutionX);
    p->scaleY = Scale(info[2], p->resolutionY);
    p->resolutionX = ViewClamp32(info[3]);
    p->resolutionY = ViewClamp32(info[2]);
    // Remembers the lock state from before the job, which PrintJob gives back at the end.
    if (fields.locked) p->flags |= VIEW_PRINT_WAS_LOCKED;
    const char* title = NonEmpty(fields.title);
    if (!title) title = NonEmpty(fields.name);
    if (!title) title = fields.url ? fields.url : "";
    // The last step that can fail. The Doc is not locked yet, so the failure returns only have to
    // free the new view.
    WINDOW win = xvt_print_create_win(fields.printRecord, title);
    if (!win) {
        PageWinFreeView(p, false);
        return nullptr;
    }
    p->tools = PageWinCreateTools();
    if (view->tools) {
        // Borrowed: given back before the record is freed.
        p->tools->backgroundPixmap = view->tools->backgroundPixmap;
        p->tools->backgroundImage = view->tools->backgroundImage;
    }
    ViewHostGet().docSetLocked(doc, true);
    p->doc = doc;
    p->nextView = view;
    p->window = p->viewWindow = p->outputWindow = win;
    xvt_vobj_set_data(win, reinterpret_cast<long>(p));
    p->styleSheet = view->styleSheet;
    ViewSetTextColor(win, fields.textColor);
    // The font must be set before the metrics are read: the top margin is two lines of it.
    xvt_dwin_set_font(win, p->styleSheet->para[STYLE_PARA_NORMAL].font);
    int leading = 0, ascent = 0, descent = 0;
    xvt_dwin_get_font_metrics(win, &leading, &ascent, &descent);
    p->topMargin = 2 * (leading + ascent + descent);
    ViewLayout(p);
    // Puts the screen view back at the scroll origins read before the layout.
    ViewScrollToX(view, xOrigin);
    ViewScrollToY(view, yOrigin);
    return p;
}

int PrintJob(PageView* view) {
    PageView* p = PrintMakeView(view);
    if (!p) return 0;
    Doc* doc = p->doc;
    PRINT_RCD* rec = ViewDocRead(doc).printRecord;
    ViewPushFont(p, p->styleSheet->para[STYLE_PARA_NORMAL].font);
    int32_t pageTop = 0;
    bool whole = true;
    // A document of no height opens no page and still counts as printed whole.
    while (pageTop < p->docHeight) {
        if (!xvt_print_open_page(rec)) {
            whole = false;
            break;
        }
        int64_t printed = 0;
        while (const RCT* band = xvt_print_get_next_band())
            printed += ViewPrintBand(p, pageTop, ViewClamp32(printed), *band);
        if (!xvt_print_close_page(rec) || printed <= 0) {
            // A page that shows nothing would be printed again for ever.
            whole = false;
            break;
        }
        // The next page starts where the bands stopped, not a full page height on: 3100 printed
        // from 0 makes it start at 3100.
        pageTop = ViewAddClamped(pageTop, printed);
    }
    ViewHostGet().docSetLocked(doc, p->flags & VIEW_PRINT_WAS_LOCKED);
    xvt_vobj_destroy(p->window);
    // Unwinding to depth 0 also pops the Normal font pushed before the first page.
    ViewUnwindStacks(p, 0, 0, false);
    p->tools->backgroundPixmap = NULL_WIN;
    p->tools->backgroundImage = nullptr;
    PageWinFreeTools(p->tools);
    p->tools = nullptr;
    PageWinFreeView(p, true);
    return whole ? 1 : 0;
}
