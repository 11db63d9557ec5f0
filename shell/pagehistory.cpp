/*
 * Keeps each window's history as a chain of views linked both ways through historyBack and
 * historyForward, and works the location combo, title field and anchor scrolling on top of it. A
 * Doc to be shown gets a new view, is pushed after the current one and then takes over the window;
 * Back, Forward and a pick in the combo only swap between views already in the chain. The combo's
 * rows are the chain read from its newest entry, so row number, chain position and the blanks
 * ending a line must agree wherever a line is built. Entries are dropped only as a forward run,
 * with the save questions asked beforehand by PageWinHistoryReleasable.
 */
#include "shell/pagehistory.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/ctl.h"
#include "kit/list.h"
#include "kit/screen.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "lib/tasks.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The location combo whose one typed character was last given its caret.
WINDOW AdjustedCombo = NULL_WIN;

PageView* NewestEntry(PageView* entry) {
    while (entry && entry->historyForward) entry = entry->historyForward;
    return entry;
}

PageView* OldestEntry(PageView* entry) {
    while (entry && entry->historyBack) entry = entry->historyBack;
    return entry;
}

// Places back from the newest entry of its chain.
int EntryPosition(const PageView* entry) {
    // In a chain A, B, C with C newest, C answers 0, B 1 and A 2, the same numbers as their rows
    // in the location list.
    int k = 0;
    for (const PageView* e = entry->historyForward; e; e = e->historyForward) ++k;
    return k;
}

// A view may have a window and still be a history entry behind the page on display, so the window
// is asked which view it shows now.
bool IsShown(const PageView* view) {
    return view && view->window && PageWinViewOf(view->window) == view;
}

// Shown by a view in another window, or by one of the entries of this
// window's chain from its start up to (not including) stop.
bool ShownElsewhere(const Doc* doc, WINDOW win, const PageView* chainStart, const PageView* stop) {
    for (const PageView* v = doc->views; v; v = v->nextView)
        if (v->window != win) return true;
    // Entries from stop on are the ones about to go, so a Doc found only there does not count as
    // shown elsewhere.
    for (const PageView* e = chainStart; e && e != stop; e = e->historyForward)
        if (e->doc == doc) return true;
    return false;
}

std::string ComboText(WINDOW combo) {
    // The buffer starts out zeroed, so a title call that writes nothing gives an empty string.
    std::vector<char> buffer(1 << 16);
    xvt_vobj_get_title(combo, buffer.data(), long(buffer.size()));
    return buffer.data();
}

void ScrollToAnchor(PageView* view, const AnchorEntry& anchor) {
    // An anchor at y 200 scrolls to 148; one at 30 would give -22 and is held at the top of the
    // page.
    int32_t y = anchor.y - PAGE_ANCHOR_MARGIN;
    ViewScrollToY(view, y < 0 ? 0 : y);
}

}  // namespace

PageView* PageWinShowDoc(PageView* view, Doc* doc) {
    if (!view || !view->window) {
        PageWinOpen(doc);
        return nullptr;
    }
    PageView* entry = PageWinCreateView(doc);
    PageWinPushHistory(entry, view);
    // The new entry draws in the same windows as the view it follows, so it needs their handles
    // before PageWinReplaceView puts it on display.
    entry->viewWindow = view->viewWindow;
    entry->outputWindow = view->outputWindow;
    entry->statusWindow = view->statusWindow;
    PageWinReplaceView(entry, view->window, view);
    return entry;
}

void PageWinPushHistory(PageView* entry, PageView* current) {
    PageView* after = current;
    // With B current in A, B, C, pushing D gives A, B, D when C may go and A, B, C, D when the
    // user keeps it.
    if (current->historyForward) {
        if (PageWinHistoryReleasable(current->historyForward)) PageWinFreeHistory(current->historyForward, false);
        else after = NewestEntry(current);
    }
    entry->historyBack = after;
    entry->historyForward = nullptr;
    // Nothing is lost by this assignment: after is either an entry without a forward link, one
    // whose forward run was just freed, or the newest of the chain.
    after->historyForward = entry;
}

bool PageWinHistoryReleasable(PageView* first) {
    if (!first) return true;
    PageView* start = OldestEntry(first);
    WINDOW win = first->window;
    for (PageView* e = first; e; e = e->historyForward) {
        Doc* doc = e->doc;
        if (!doc) continue;
        // A Doc that occurs twice in the run to be dropped is asked about at its first entry only.
        bool askedBefore = false;
        for (PageView* d = first; d != e; d = d->historyForward)
            if (d->doc == doc) askedBefore = true;
        if (askedBefore || ShownElsewhere(doc, win, start, first)) continue;
        if (!DocAskSave(doc, e)) return false;
        // The mark is written both ways, so one left by an earlier round of questions does not
        // outlive a later answer.
        if (doc->flags2 & DOC2_DISCARDING) doc->flags2 |= DOC2_DISCARD_ON_PURGE;
        else doc->flags2 &= uint16_t(~DOC2_DISCARD_ON_PURGE);
    }
    return true;
}

void PageWinFreeHistory(PageView* first, bool keepControls) {
    if (!first) return;
    // The older part of the chain must end here before anything is freed, or its last entry would
    // keep a pointer to a dead view.
    if (first->historyBack) first->historyBack->historyForward = nullptr;
    first->historyBack = nullptr;
    while (first) {
        // The next entry is read and both links between the two are cleared before the free, so no
        // freed view is reached from the rest of the run.
        PageView* next = first->historyForward;
        first->historyForward = nullptr;
        if (next) next->historyBack = nullptr;
        PageWinFreeView(first, keepControls);
        first = next;
    }
    if (TaskDepth() == 0) DocPurgeUnused();
}

namespace {

void Step(WINDOW win, bool forward) {
    PageView* view = PageWinViewOf(win);
    if (!view) return;
    PageView* next = forward ? view->historyForward : view->historyBack;
    if (!next || (view->doc && (view->doc->flags & DOC_LOCKED))) {
        xvt_scr_beep();
        PageWinShowPageState(view);
        return;
    }
    // The form's values are saved and the page's loads stopped while this view is still the
    // window's page; after the swap the window belongs to next.
    FormCtlSaveValues(view);
    AppAbortViewLoads(view, ABORT_SPARE_FILE_COPIES);
    PageWinReplaceView(next, win, view);
}

}  // namespace

void PageWinBack(WINDOW win) { Step(win, false); }

void PageWinForward(WINDOW win) { Step(win, true); }

std::string PageWinHistoryLine(const PageView* entry, int k) {
    const Doc* doc = entry ? entry->doc : nullptr;
    if (!doc) return std::string();
    const char* url = doc->url ? doc->url : "";
    const char* label = doc->title ? doc->title : doc->name;
    // The longest line: 400 of the URL, 80 of the title, the marks and 100
    // blanks.
    char text[600];
    // A URL of 400 bytes still gets its label; one of 401 goes without it and may then fill up to
    // 480 bytes itself.
    if (label && std::strlen(url) <= 400) std::snprintf(text, sizeof text, "%.400s (%.80s) ", url, label);
    else std::snprintf(text, sizeof text, "%.480s ", url);
    std::string line = text;
    // The blanks tell apart two visits to the same page: the newest entry gets none extra, the one
    // three back gets three. From 100 back on the padding no longer grows, so such lines can be
    // equal.
    line.append(size_t(k < 0 ? 0 : k > 100 ? 100 : k), ' ');
    return line;
}

void PageWinFillHistoryList(PageView* view) {
    if (!view || !view->window) return;
    WINDOW combo = xvt_win_get_ctl(view->window, PAGE_CTL_LOCATION);
    if (combo) {
        xvt_list_suspend(combo);
        xvt_list_clear(combo);
        int k = 0;
        // An entry without a Doc adds an empty line instead of being skipped, which keeps row k
        // equal to position k.
        for (PageView* e = NewestEntry(view); e; e = e->historyBack, ++k)
            xvt_list_add(combo, -1, PageWinHistoryLine(e, k).c_str());
        xvt_vobj_set_title(combo, view->doc && view->doc->url ? view->doc->url : "");
        xvt_list_resume(combo);
    }
    PageWinUpdateNavButtons(view);
}

void PageWinUpdateHistoryEntry(Doc* doc) {
    if (!doc) return;
    for (PageView* v = doc->views; v; v = v->nextView) {
        if (!v->window || PageWinIsPrintView(v)) continue;
        WINDOW combo = xvt_win_get_ctl(v->window, PAGE_CTL_LOCATION);
        if (!combo) continue;
        // The same rule as the fill, trailing blanks too: a pick compares
        // whole lines, and one rewritten shorter matched an older entry.
        int k = EntryPosition(v);
        // The row is removed and added again at the same index, so the rows below it keep their
        // numbers.
        xvt_list_rem(combo, k);
        xvt_list_add(combo, k, PageWinHistoryLine(v, k).c_str());
        // An entry further back only has its row rewritten; the combo's text and the icon title
        // belong to the page on display.
        if (IsShown(v)) {
            xvt_vobj_set_title(combo, doc->url ? doc->url : "");
            if (doc->url) PlatSetIconTitle(v->window, NameLast(doc->url));
        }
    }
}

void PageWinHistoryPicked(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    WINDOW combo = xvt_win_get_ctl(win, PAGE_CTL_LOCATION);
    if (!view || !combo) return;
    std::string text = ComboText(combo);
    if (text.size() == 1) {
        int first = 0, last = 0;
        xvt_ctl_get_text_sel(combo, &first, &last);
        // The caret is moved away and back once per combo; AdjustedCombo stops a repeat until a
        // text of another length resets it.
        if (first == 1 && last == 1 && combo != AdjustedCombo) {
            xvt_ctl_set_text_sel(combo, 0, 0);
            xvt_ctl_set_text_sel(combo, 1, 1);
            PlatSelectionChanged(combo);
            AdjustedCombo = combo;
        }
    } else {
        AdjustedCombo = NULL_WIN;
    }
    // Each line made from a Doc holds at least one blank, so text without one cannot be a pick and
    // is left as typed.
    if (text.find(' ') == std::string::npos) return;
    PageView* newest = NewestEntry(view);
    int count = 0;
    for (PageView* e = newest; e; e = e->historyBack) ++count;
    // The walk starts at the oldest entry, whose position is the count less one: 2, 1, 0 for three
    // entries. Should lines be equal, the oldest entry wins.
    int k = count - 1;
    for (PageView* e = OldestEntry(view); e; e = e->historyForward, --k) {
        if (NameCompare(PageWinHistoryLine(e, k).c_str(), text.c_str()) != 0) continue;
        if (e != view) {
            FormCtlSaveValues(view);
            PageWinReplaceView(e, win, view);
            ViewRepaint(e);
        } else {
            size_t cut = text.find(" (");
            if (cut == std::string::npos) cut = text.find(' ');
            text.resize(cut);
            xvt_ctl_set_text_sel(combo, 0, 0);
            xvt_vobj_set_title(combo, text.c_str());
        }
        return;
    }
}

void PageWinTitleEdited(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (view && view->doc) DocSetTitleEditing(view->doc, true);
}

void PageWinCommitTitle(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || !view->doc) return;
    Doc* doc = view->doc;
    // Only an edit marked by PageWinTitleEdited is committed, so a call without one changes
    // nothing.
    if (!(doc->flags2 & DOC2_TITLE_EDITING)) return;
    // The edit guard's question takes the focus from the field, and the
    // field's focus-out commits again: that inner commit would ask twice.
    static bool committing = false;
    if (committing) return;
    WINDOW field = xvt_win_get_ctl(win, PAGE_CTL_TITLE);
    // Without a title field the text equals the present title, and the commit ends below as
    // unchanged.
    std::string text = field ? ComboText(field) : std::string(doc->title ? doc->title : "");
    committing = true;
    int refused = PageWinEditRefused(view);
    committing = false;
    if (refused) {
        DocSetTitleEditing(doc, false);
        if (field) xvt_vobj_set_title(field, doc->title ? doc->title : "");
        return;
    }
    // A missing title and an empty field compare equal, so neither an undo step nor a modified
    // mark results.
    const char* old = doc->title ? doc->title : "";
    if (text == old) {
        DocSetTitleEditing(doc, false);
        return;
    }
    // The undo record takes the old title and must come before the free.
    UndoAddHeader(doc, 0, 7, doc->title);
    MemFree(doc->title);
    // An empty title is stored as null, the form on which the window title falls back to the URL.
    doc->title = text.empty() ? nullptr : StrDup(text.c_str());
    bool wasModified = doc->flags & DOC_MODIFIED;
    // Cleared first: DocSetModified counts a title being edited as a change
    // already made and would leave the display alone.
    DocSetTitleEditing(doc, false);
    if (!wasModified) PageWinShowPageState(view);
    DocSetModified(doc, true);
    doc->flags2 &= uint16_t(~DOC2_TITLE_WARNED);
    PageWinSetDocTitle(doc, view);
}

void PageWinSetDocTitle(Doc* doc, PageView* except) {
    if (!doc) return;
    // The window's title falls back to the URL, but the title field below stays empty for a Doc
    // without a title.
    const char* shown = doc->title ? doc->title : doc->url ? doc->url : "";
    for (PageView* v = doc->views; v; v = v->nextView) {
        if (!IsShown(v) || PageWinIsPrintView(v)) continue;
        WinSetPageWinTitle(v->window, shown);
        if (v == except) continue;
        if (WINDOW field = xvt_win_get_ctl(v->window, PAGE_CTL_TITLE))
            xvt_vobj_set_title(field, doc->title ? doc->title : "");
    }
    if (doc->sitebox && doc->url) {
        if (SiteboxPage* page = SiteboxFindPage(doc->sitebox, NameLast(doc->url))) {
            // The Sitebox page owns its own copy of the title, so the old one is freed and the new
            // one duplicated, never shared with the Doc.
            MemFree(page->title);
            page->title = doc->title ? StrDup(doc->title) : nullptr;
        }
    }
}

void PageWinScrollToFragment(PageView* view) {
    if (!view || !view->doc || !view->doc->fragment) return;
    Doc* doc = view->doc;
    for (int32_t i = 0; i < view->anchorCount; ++i) {
        const AnchorEntry& anchor = view->anchors[i];
        if (anchor.name && std::strcmp(anchor.name, doc->fragment) == 0) {
            ScrollToAnchor(view, anchor);
            break;
        }
    }
    // The fragment is freed even when no anchor matched, so a later call does not scroll the page
    // again.
    MemFree(doc->fragment);
    doc->fragment = nullptr;
}

void PageWinGoToMarker(WINDOW win, int n) {
    PageView* view = PageWinViewOf(win);
    // Valid numbers run from 0 to anchorCount - 1; a page without anchors beeps for any number.
    if (!view || n < 0 || n >= view->anchorCount) {
        xvt_scr_beep();
        return;
    }
    ScrollToAnchor(view, view->anchors[n]);
}

void PageWinGoToAnchor(WINDOW win, const char* name) {
    PageView* view = PageWinViewOf(win);
    if (!view || !name) return;
    for (int32_t i = 0; i < view->anchorCount; ++i)
        if (view->anchors[i].name && strcasecmp(view->anchors[i].name, name) == 0) {
            // An unknown name falls out of the loop without a scroll or a beep.
            PageWinGoToMarker(win, int(i));
            return;
        }
}
