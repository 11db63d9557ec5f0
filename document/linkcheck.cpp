/*
 * Walks the links of a page in document order, tests where they lead and stops at a broken one, so
 * that the user can retarget it, remove it or go on. A timer set at the dialog's creation starts
 * the first walk; LinkCheckNext, also called after a completed change, resumes it from the element
 * and offset kept in LinkCheckState. That state hangs on the dialog's data, and the page stays
 * locked except around an edit. Tests let events flow, so the dialog or the page may go meanwhile
 * and must be looked up again afterwards. A state whose dialog goes during a test is freed by the
 * walk.
 */
#include "document/linkcheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/chooser.h"
#include "document/doc.h"
#include "document/exists.h"
#include "editor/services.h"
#include "kit/app.h"
#include "kit/list.h"
#include "kit/res.h"
#include "kit/screen.h"
#include "kit/timer.h"
#include "kit/vobj.h"
#include "kit/win.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/tasks.h"
#include "lib/url.h"
#include "lib/xlocal/filesys.h"
#include "lib/xlocal/names.h"
#include "res/strings.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The delay before the first walk, which thus runs from a timer event and not inside the dialog's
// creation.
constexpr long START_MILLIS = 100;
// An HREF is read up to this many characters, a target typed or picked too.
constexpr size_t HREF_SIZE = 401;
constexpr size_t RESOLVED_SIZE = 400;
constexpr size_t FRAGMENT_SIZE = 40;
constexpr size_t TRY_RESOLVED_SIZE = 500;
constexpr size_t TRY_FRAGMENT_SIZE = 100;
// A target and its anchor name together stay below this.
constexpr size_t TARGET_LIMIT = 398;

// Callers check the handle for null, so a control the dialog lacks is passed over.
WINDOW Ctl(WINDOW dlg, long id) { return xvt_win_get_ctl(dlg, id); }

void Enable(WINDOW dlg, long id, bool on) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_enabled(c, on ? TRUE : FALSE);
}

void SetText(WINDOW dlg, long id, const std::string& text) {
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_set_title(c, text.c_str());
}

// Reads at most 400 characters; a missing control reads as empty text.
std::string Text(WINDOW dlg, long id) {
    char buf[HREF_SIZE] = "";
    if (WINDOW c = Ctl(dlg, id)) xvt_vobj_get_title(c, buf, sizeof buf);
    return buf;
}

// A string-table format filled with one text; the format's own precision
// cuts what is shown.
std::string Format(long id, const char* arg) {
    char format[128] = "";
    xvt_res_get_str(id, format, sizeof format);
    char out[256] = "";
    // The format must take exactly one string. The result is cut at 255 characters.
    std::snprintf(out, sizeof out, format, arg ? arg : "");
    return out;
}

// The order of the tests matters: the view is looked up from its window and compared as a pointer
// first, so that a view already gone is not read for its document.
bool ViewStands(const LinkCheckState* state) {
    return state && state->view && PageWinViewOf(state->pageWindow) == state->view && state->view->doc;
}

// The status in text 12 and in the page's status line.
void Show(WINDOW dlg, LinkCheckState* state, const std::string& text) {
    SetText(dlg, CHECK_LINK_STATUS, text);
    if (ViewStands(state)) PageWinSetStatus(state->view, text.c_str());
}

// Change, Browse and Next go together: on while the walk stands at a broken link, off while it
// runs and once it has ended.
void EnableStopped(WINDOW dlg, bool on) {
    Enable(dlg, CHECK_LINK_CHANGE, on);
    Enable(dlg, CHECK_LINK_BROWSE, on);
    Enable(dlg, CHECK_LINK_NEXT, on);
}

// Goes to the first child, else the next sibling, else the next sibling of the nearest ancestor
// that has one. With B and C inside A, and D after A, the order is A, B, C, D, then null.
const Elem* PreorderNext(const Elem* e) {
    if (e->children) return e->children;
    while (e && !e->next) e = e->parent;
    return e ? e->next : nullptr;
}

// The lock is one bit, not a count: a single unlock frees the page however often it was locked.
void SetLocked(PageView* view, bool locked) {
    if (!view || !view->doc) return;
    if (locked)
        view->doc->flags |= DOC_LOCKED;
    else
        view->doc->flags &= uint16_t(~DOC_LOCKED);
}

// Leaves the dialog's data as it is, so the pointer there must be cleared first, as
// LinkCheckDestroy does.
void FreeState(LinkCheckState* state) {
    if (!state) return;
    if (state->timer) xvt_timer_destroy(state->timer);
    state->tag = 0;
    MemFree(state);
}

// The link as the fields show it: resolved, the bare last component when it
// lies in the page's folder, and its fragment apart.
void ShowTarget(WINDOW dlg, const Doc* doc, const char* href) {
    char resolved[RESOLVED_SIZE] = "";
    char frag[FRAGMENT_SIZE] = "";
    // The raw HREF stands in when it can't be resolved.
    std::string page = href;
    if (UrlResolve(href, doc->url, doc->baseHref, resolved, sizeof resolved, frag, sizeof frag) && *resolved)
        page = resolved;
    if (doc->url && NameSameDir(page.c_str(), doc->url)) {
        // On the page /a/b.htm, a link resolved to /a/c.htm has its last slash at 2 and shows as
        // c.htm. A target that ends in a slash has no last component and stays whole.
        size_t slash = page.rfind('/');
        if (slash != std::string::npos && slash + 1 < page.size()) page = page.substr(slash + 1);
    }
    SetText(dlg, CHECK_LINK_PAGE, page);
    SetText(dlg, CHECK_LINK_ANCHOR, frag);
}

}  // namespace

// The dialog's data is the page view until LinkCheckCreate puts the state there, and 0 after
// LinkCheckDestroy; the tag is checked before the data is taken for a state. Null therefore also
// tells a caller that the dialog went during a call that let events run.
LinkCheckState* LinkCheckStateOf(WINDOW dlg) {
    auto* state = dlg && xvt_vobj_is_valid(dlg) ? reinterpret_cast<LinkCheckState*>(xvt_vobj_get_data(dlg)) : nullptr;
    return state && state->tag == LINK_CHECK_TAG ? state : nullptr;
}

void LinkCheckOpen(WINDOW win) {
    PageView* view = PageWinViewOf(win);
    if (!view || view->tag != PAGEVIEW_TAG || !view->doc || !view->tools) return;
    // A page has one such dialog at a time; asking again brings up the one it has.
    if (view->tools->checkLinkDialog) {
        PlatShowWindow(view->tools->checkLinkDialog);
        return;
    }
    if ((view->doc->flags & DOC_LOCKED) && PageWinEditRefused(view)) return;
    // The view travels as the dialog's data, where LinkCheckCreate picks it up.
    WINDOW dlg = WinCreateDialog(WIN_MODELESS, CHECK_LINK_DIALOG, 0, CheckLinkDlgEventHandler,
                                 reinterpret_cast<long>(view));
    if (!dlg) {
        xvt_dm_post_error("Can't open dialog");
        return;
    }
    // The create event may have failed to find the view again.
    if (PageView* now = PageWinViewOf(win); now && now->tools && LinkCheckStateOf(dlg))
        now->tools->checkLinkDialog = dlg;
}

void LinkCheckCreate(WINDOW dlg) {
    auto* view = reinterpret_cast<PageView*>(xvt_vobj_get_data(dlg));
    auto* state = static_cast<LinkCheckState*>(myalloc(sizeof(LinkCheckState)));
    state->tag = LINK_CHECK_TAG;
    state->view = view && view->tag == PAGEVIEW_TAG ? view : nullptr;
    view = state->view;
    // The window is kept beside the view, since ViewStands needs it to tell whether the view is
    // still the window's own.
    state->pageWindow = view ? view->window : NULL_WIN;
    xvt_vobj_set_data(dlg, reinterpret_cast<long>(state));
    // Locked for as long as the dialog is up, because the walk remembers links by element index
    // and text offset, which an edit would shift.
    if (view && view->doc) {
        SetLocked(view, true);
        PageWinUpdateDocNavButtons(view->doc);
    }
    state->timer = xvt_timer_create(dlg, START_MILLIS);
    if (WINDOW list = Ctl(dlg, CHECK_LINK_RECENT)) ClipFillLinkList(list);
    PlatFocusControl(dlg, CHECK_LINK_PAGE);
}

void LinkCheckTimer(WINDOW dlg, long id) {
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!state || id != state->timer) return;
    // Inside a task pass LoadWaitURLExists answers 0 at once, which would make working remote
    // links look broken. The timer is kept, so that a later tick can start the walk.
    if (TaskDepth() != 0) return;
    // Stopped before the walk, which lets events run: another tick would start a second walk
    // inside the first.
    xvt_timer_destroy(state->timer);
    state->timer = 0;
    LinkCheckWalk(dlg, state);
}

// Runs from the stored position to the next broken link or the end of the page. It returns early
// when the page is gone, and frees the state itself when the dialog went during a test.
void LinkCheckWalk(WINDOW dlg, LinkCheckState* state) {
    if (!state) return;
    state->flags &= uint16_t(~LINK_CHECK_MAY_CHANGE);
    EnableStopped(dlg, false);
    char searching[100] = "";
    xvt_res_get_str(STR_LINK_SEARCHING_LINKS, searching, sizeof searching);
    Show(dlg, state, searching);
    if (!ViewStands(state)) return;
    Doc* doc = state->view->doc;
    const Elem* e = ViewFindElem(doc, state->element);
    // The lookup may give another element than the one stored; an offset into the old text means
    // nothing there, so that element is read from its start.
    if (e && (e->index != state->element || state->offset < 0)) state->offset = 0;
    for (; e; e = PreorderNext(e), state->offset = 0) {
        size_t pos = size_t(state->offset);
        for (;;) {
            const size_t limit = ElemTextLimit(e);
            if (pos >= limit) break;
            const char* p = e->text + pos;
            const size_t n = ElemItemSpan(p, limit - pos);
            if (!n) break;
            char href[HREF_SIZE] = "";
            // Only an A marker with an HREF counts as a link; one that merely names an anchor is
            // passed over.
            if (ElemIsMarker(p) && n > ELEM_MARKER_HEAD && ElemCode(p) == TAG_A &&
                ElemGetAttr(p, href, sizeof href, "HREF", limit - pos)) {
                state->linksSeen = 1;
                const int32_t index = e->index;
                // Stored before the test and already past the marker, so that a resumed walk
                // doesn't test the same link again.
                state->element = index;
                state->offset = int32_t(pos + n);
                const int found = LinkCheckTryURL(dlg, href, doc->url, doc->baseHref, doc->siteboxUrl ? 0 : 1);
                // LinkCheckDestroy leaves the state alone while a test runs, so it is freed here,
                // and neither it nor the dialog may be touched afterwards.
                if (found < 0) {
                    FreeState(state);
                    return;
                }
                // The page is locked, but its tree is found again by index
                // rather than trusted across the wait.
                if (!ViewStands(state)) return;
                doc = state->view->doc;
                e = ViewFindElem(doc, index);
                if (!e || e->index != index || pos + n > ElemTextLimit(e)) break;
                if (found == 0) {
                    ++state->brokenCount;
                    const size_t elemLimit = ElemTextLimit(e);
                    const char* start = e->text + pos;
                    // The range covers the link with its content. For a link at 10 that ends at
                    // 42, savedStart is 10 while savedEnd and offset are 42: Next goes on from 42,
                    // and LinkCheckChange checks that the link still spans 10 to 42.
                    const int32_t end = int32_t(ElemSkipElement(start, elemLimit - pos) - e->text);
                    state->offset = end;
                    state->savedStart = int32_t(pos);
                    state->savedEnd = end;
                    ViewSelectRange(state->view, index, int32_t(pos), index, end);
                    state->saved = state->view->selection;
                    ShowTarget(dlg, doc, href);
                    state->flags |= LINK_CHECK_MAY_CHANGE;
                    EnableStopped(dlg, true);
                    return;
                }
            }
            // After a link that was found, only its marker is skipped; the items inside the link
            // are still visited.
            pos += n;
        }
        // The lookup after a test may find no element, and PreorderNext can't take null.
        if (!e) break;
    }
    // The broken count runs over all walks of this dialog, so the closing text reports broken
    // links found before earlier stops too.
    long id = state->brokenCount ? STR_LINK_NO_MORE_LINKS : state->linksSeen ? STR_LINK_NO_BAD_LINKS : STR_LINK_NO_LINKS;
    char text[100] = "";
    xvt_res_get_str(id, text, sizeof text);
    Show(dlg, state, text);
    // Keeps LinkCheckUpdateChange and LinkCheckBrowseDone from enabling Change again when no link
    // is selected for it.
    state->flags |= LINK_CHECK_DONE;
    state->flags &= uint16_t(~LINK_CHECK_MAY_CHANGE);
    EnableStopped(dlg, false);
}

// Refused during a test, as the walk that started the test is still running and would find its
// position moved.
void LinkCheckNext(WINDOW dlg) {
    if (LinkCheckState* state = LinkCheckStateOf(dlg); state && !(state->flags & LINK_CHECK_TESTING))
        LinkCheckWalk(dlg, state);
}

// Answers 1 for found, 0 for not found or aborted, and -1 when the dialog is gone. An aborted link
// thus stops the walk just as a broken one does.
int LinkCheckTryURL(WINDOW dlg, const char* href, const char* pageUrl, const char* base, int16_t notInSitebox) {
    if (std::strncmp(href, "mailto:", 7) == 0) return 1;
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!state) return -1;
    // Cleared for each test, so a stop applies to the link under test and not to later ones.
    state->abortFlag = 0;
    // From here until the flag is cleared at the end, LinkCheckDestroy won't free the state, so it
    // can be read after events have run.
    state->flags |= LINK_CHECK_TESTING;
    Show(dlg, state, Format(STR_LINK_SEARCHING_FOR, href));

    char resolved[TRY_RESOLVED_SIZE] = "";
    char frag[TRY_FRAGMENT_SIZE] = "";
    if (!UrlResolve(href, pageUrl, base, resolved, sizeof resolved, frag, sizeof frag) || !*resolved)
        std::snprintf(resolved, sizeof resolved, "%s", href);
    // Open pages, cached images and the sitebox are asked first, which spares a request. A page
    // that is open but failed to load doesn't count as found.
    const Doc* open = DocFindURL(href, base, pageUrl);
    bool found = (open && !(open->flags & DOC_FAILED)) || ImageFind(href, base, pageUrl) || SiteboxFind(resolved);
    if (!found) {
        PlatWindowBusy(dlg);
        if (NameIsUrl(resolved))
            found = LoadWaitURLExists(resolved, &state->abortFlag) != 0;
        else
            found = NameExists(resolved);
        // The flag is read from the state, which outlives the dialog during a test; the dialog
        // itself may no longer be used, not even to end its busy state.
        if ((state->flags & LINK_CHECK_DESTROYED) || !xvt_vobj_is_valid(dlg)) return -1;
        PlatWindowIdle(dlg);
    }
    std::string text;
    // Applies to pages that belong to a sitebox: a link such as pics\a.gif is reported there even
    // when the local file exists.
    if (found && !notInSitebox && !NameIsUrl(href) && std::strchr(href, '\\')) {
        // A backslash is a literal character here, which no web server
        // takes for a folder.
        found = false;
        text = Format(STR_LINK_NOT_FULLY_SPECIFIED, href);
    } else if (found) {
        text = Format(STR_LINK_FOUND_SEARCHING, href);
    } else if (state->abortFlag) {
        char aborted[100];
        std::snprintf(aborted, sizeof aborted, "Aborted on %.60s", href);
        text = aborted;
    } else {
        text = Format(STR_LINK_COULD_NOT_FIND, href);
    }
    Show(dlg, state, text);
    // Lets the status be drawn, but may also close the dialog, hence the second check while the
    // testing flag is still set.
    xvt_app_process_pending_events();
    if ((state->flags & LINK_CHECK_DESTROYED) || !xvt_vobj_is_valid(dlg)) return -1;
    state->flags &= uint16_t(~LINK_CHECK_TESTING);
    return found ? 1 : 0;
}

// Only raises a flag, which LoadWaitURLExists polls on each turn of its wait; the test then ends
// as aborted.
void LinkCheckStop(WINDOW dlg) {
    if (LinkCheckState* state = LinkCheckStateOf(dlg)) state->abortFlag = 1;
}

void LinkCheckUpdateChange(WINDOW dlg) {
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!state) return;
    if (!(state->flags & (LINK_CHECK_TESTING | LINK_CHECK_DONE)))
        state->flags |= LINK_CHECK_MAY_CHANGE;
    else
        state->flags &= uint16_t(~LINK_CHECK_MAY_CHANGE);
    Enable(dlg, CHECK_LINK_CHANGE, state->flags & LINK_CHECK_MAY_CHANGE);
}

void LinkCheckPickRecent(WINDOW dlg, int16_t doubleClick) {
    WINDOW list = Ctl(dlg, CHECK_LINK_RECENT);
    int index = list ? xvt_list_get_sel_index(list) : -1;
    if (index < 0) return;
    char title[HREF_SIZE] = "";
    if (!xvt_list_get_elt(list, index, title, sizeof title)) return;
    // The list holds titles; one with no known URL is taken as the target itself.
    const char* mapped = ClipLinkURLByTitle(title);
    std::string url = mapped ? mapped : title;
    // Split at the first #: a.htm#top gives the page a.htm and the anchor top. Without one the
    // whole text is the page and the anchor field is emptied.
    size_t hash = url.find('#');
    SetText(dlg, CHECK_LINK_PAGE, url.substr(0, hash));
    SetText(dlg, CHECK_LINK_ANCHOR, hash == std::string::npos ? "" : url.substr(hash + 1));
    // Must come before the double click is handled, which relies on the flag set here.
    LinkCheckUpdateChange(dlg);
    if (!doubleClick) return;
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (state && (state->flags & LINK_CHECK_MAY_CHANGE))
        LinkCheckChange(dlg);
    else
        xvt_scr_beep();
}

void LinkCheckBrowse(WINDOW dlg) {
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!ViewStands(state)) return;
    std::string buffer(TRY_RESOLVED_SIZE, '\0');
    // The field gives at most 400 characters, so the text fits the buffer whole.
    std::snprintf(buffer.data(), buffer.size(), "%s", Text(dlg, CHECK_LINK_PAGE).c_str());
    // The dialog owns the run: its handle is never reused, so a completion
    // after it went finds nothing.
    ChooserRun(reinterpret_cast<void*>(dlg), STR_LOCAL_FILE_TO_LINK, buffer.data(), int32_t(buffer.size()), 6,
               LinkCheckBrowseDone, state->view->doc->url);
}

// An empty or null location empties the page field and disables Change. The anchor field is left
// as it is, so a later change still adds its text to the target.
int LinkCheckBrowseDone(void* owner, const char* location, ChooserState*) {
    WINDOW dlg = reinterpret_cast<WINDOW>(owner);
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!state) return 1;
    SetText(dlg, CHECK_LINK_PAGE, location ? location : "");
    if (location && *location && !(state->flags & (LINK_CHECK_TESTING | LINK_CHECK_DONE)))
        state->flags |= LINK_CHECK_MAY_CHANGE;
    else
        state->flags &= uint16_t(~LINK_CHECK_MAY_CHANGE);
    Enable(dlg, CHECK_LINK_CHANGE, state->flags & LINK_CHECK_MAY_CHANGE);
    return 1;
}

void LinkCheckChange(WINDOW dlg) {
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!ViewStands(state) || (state->flags & LINK_CHECK_TESTING) || !(state->flags & LINK_CHECK_MAY_CHANGE)) return;
    PageView* view = state->view;
    // The dialog's own lock is lifted while the page is asked whether it may be edited, then put
    // back before any return that leaves the dialog open.
    SetLocked(view, false);
    const int refused = PageWinEditRefused(view);
    // If the dialog went meanwhile, LinkCheckDestroy has already unlocked the page, and locking it
    // again would leave it locked with no dialog to free it.
    if (!LinkCheckStateOf(dlg)) return;
    SetLocked(view, true);
    if (refused || !ViewStands(state)) return;

    // The link must still stand where it was found.
    VPara* para = ViewFindVPara(view, nullptr, state->element);
    const Elem* e = para ? para->elem : nullptr;
    bool there = false;
    if (e && e->index == state->element) {
        const size_t limit = ElemTextLimit(e);
        const char* start = e->text + state->savedStart;
        // Wraps round when the saved start lies beyond the text, but the range tests below come
        // first and end the condition before it is used.
        const size_t rest = state->savedStart >= 0 ? limit - size_t(state->savedStart) : 0;
        there = state->savedStart >= 0 && state->savedStart < state->savedEnd && size_t(state->savedEnd) <= limit &&
                ElemIsMarker(start) && ElemItemSpan(start, rest) > ELEM_MARKER_HEAD && ElemCode(start) == TAG_A &&
                ElemSkipElement(start, rest) - e->text == state->offset;
    }
    // A paragraph gone since counts as a link moved.
    if (!there) {
        MsgError(STR_LINK_TOO_MANY_CHANGES);
        return;
    }
    // The user may have moved the selection since the walk stopped, and the edit works on what is
    // selected.
    ViewSelectRange(view, state->element, state->savedStart, state->element, state->savedEnd);

    std::string target = Text(dlg, CHECK_LINK_PAGE);
    const std::string anchor = Text(dlg, CHECK_LINK_ANCHOR);
    // A page of 380 characters and an anchor of 17 make 397 and are joined, 398 with the #. From a
    // sum of 398 on, the anchor is left off.
    if (!anchor.empty() && target.size() + anchor.size() < TARGET_LIMIT) target += "#" + anchor;
    const WINDOW pageWin = state->pageWindow;
    if (target.empty()) {
        // An empty page field means the link is to be removed, even if the anchor field holds
        // text; only the first button, answer 1, goes ahead.
        if (MsgAsk("Remove Link", "OK", "Cancel", nullptr, nullptr, nullptr, "%s", "Remove Link?") != 1) return;
        if (!LinkCheckStateOf(dlg) || !ViewStands(state)) return;
        SetLocked(view, false);
        PageWinUnlink(pageWin);
        SetLocked(view, true);
    } else {
        SetLocked(view, false);
        const int done = InsertLink(view, target.c_str(), "", "");
        if (!LinkCheckStateOf(dlg)) return;
        SetLocked(view, true);
        // When no link was inserted, the walk stays at this one and the user can correct the
        // target.
        if (!done) {
            PlatFocusControl(dlg, CHECK_LINK_PAGE);
            return;
        }
    }
    if (!LinkCheckStateOf(dlg) || !ViewStands(state)) return;
    // The edit may have changed the text's length, so the old offset no longer fits: the walk goes
    // on from the end of the selection, or from the caret when the selection is collapsed.
    const Selection& sel = view->selection;
    const TextPos& end = (sel.start.flags & POS_COLLAPSED) ? view->caret : sel.end;
    if (end.vpara && end.vpara->elem) state->element = end.vpara->elem->index;
    state->offset = end.offset;
    LinkCheckNext(dlg);
}

void LinkCheckDestroy(WINDOW dlg) {
    LinkCheckState* state = LinkCheckStateOf(dlg);
    if (!state) return;
    // Cleared first, so that LinkCheckStateOf answers null for this dialog from now on.
    xvt_vobj_set_data(dlg, 0);
    if (PageView* view = PageWinViewOf(state->pageWindow); view && view->tools && view->tools->checkLinkDialog == dlg)
        view->tools->checkLinkDialog = NULL_WIN;
    if (ViewStands(state)) {
        SetLocked(state->view, false);
        PageWinUpdateDocNavButtons(state->view->doc);
    } else if (state->view && state->view->tag == PAGEVIEW_TAG && state->view->doc) {
        // The page window is going: its view still names its page.
        SetLocked(state->view, false);
    }
    // Not left to FreeState, which may run only after a test has unwound.
    if (state->timer) {
        xvt_timer_destroy(state->timer);
        state->timer = 0;
    }
    // A test further up the call stack still uses the state: it is told to abort, and
    // LinkCheckWalk frees the state when the test answers -1.
    if (state->flags & LINK_CHECK_TESTING) {
        state->abortFlag = 1;
        state->flags |= LINK_CHECK_DESTROYED;
        return;
    }
    FreeState(state);
}

void LinkCheckClose(WINDOW dlg) { xvt_vobj_destroy(dlg); }
