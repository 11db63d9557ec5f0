#include "editor/deletekeys.h"

#include "document/services.h"
#include "editor/clipboard.h"
#include "editor/replace.h"
#include "editor/shownviews.h"
#include "editor/undo.h"
#include "shell/services.h"
#include "view/services.h"

namespace {

enum class Reach { CHAR_BACK, CHAR_ON, WORD_BACK, LINE_START };

struct DeleteKey {
    Reach reach;
    bool copiesFirst;
    bool sealsAfterRange;  // the next typing starts a new step when a range went
};

void Delete(WINDOW win, const DeleteKey& key) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc) return;
    EditHeldView held = EditHoldView(view);
    if (PageWinEditRefused(view) || !EditHeldViewStands(view, held)) return;
    EditEnsureInsertPoint(view);
    Selection& sel = view->selection;
    const bool range = !(sel.start.flags & POS_COLLAPSED);
    if (!range) {
        TextPos from = view->caret;
        from.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
        // From inside a marker the keys reach as from the marker's start.
        EditSnapToItem(&from, false);
        sel.start = sel.end = from;
        switch (key.reach) {
            case Reach::CHAR_BACK: ViewPosPrevChar(view, &sel.start); break;
            case Reach::CHAR_ON: ViewPosNextChar(view, &sel.end); break;
            case Reach::WORD_BACK: ViewPosPrevWord(view, &sel.start); break;
            case Reach::LINE_START:
                ViewPosPrevChar(view, &sel.start);
                ViewPosLineStart(view, &sel.start);
                break;
        }
        // At the page's start or end the motion found nothing: an empty
        // replace would still mark the page modified and record a step.
        if (sel.start.vpara == sel.end.vpara && sel.start.offset == sel.end.offset) {
            sel.start.flags |= POS_COLLAPSED;
            return;
        }
        sel.start.flags &= uint16_t(~(POS_COLLAPSED | POS_HIGHLIGHT_DRAWN));
    }
    if (key.copiesFirst) {
        held = EditHoldView(view);
        ClipCopy(win);
        if (!EditHeldViewStands(view, held)) return;
    }
    Doc* doc = view->doc;
    held = EditHoldView(view);
    int done = EditReplaceSel(view, "", 0, 0, 1);
    if (done && range && key.sealsAfterRange && EditHeldViewStands(view, held, false)) UndoSeal(doc);
}

}  // namespace

void ViewDeleteCharLeft(WINDOW win) { Delete(win, {Reach::CHAR_BACK, false, true}); }
void ViewDeleteCharRight(WINDOW win) { Delete(win, {Reach::CHAR_ON, false, false}); }
void ViewDeleteWordLeft(WINDOW win) { Delete(win, {Reach::WORD_BACK, true, true}); }
void ViewDeleteToLineStart(WINDOW win) { Delete(win, {Reach::LINE_START, true, true}); }
