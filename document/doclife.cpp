/*
 * Carries a Doc from its last views to its destruction and keeps its windows, its Sitebox page and
 * its flags in step on the way. Closing runs one way: DocClose has DocUnregister take the Doc off
 * the list and detach its views, then DocDestroy frees the content through DocDropCache and
 * DocFreeContent, and the record last. The save functions share the modified, untitled and
 * deferred flags: DocAskSave starts a save and reads its outcome from the flags, and a failed save
 * can put off a Save As, which DocRunDeferredSaves starts later. Questions and saves can let other
 * work run, so a Doc is looked up again by its id afterwards.
 */
#include "document/doclife.h"

#include <cstring>
#include <string>
#include <vector>

#include "document/docconvert.h"
#include "document/reload.h"
#include "editor/services.h"
#include "kit/fsys.h"
#include "kit/palette.h"
#include "kit/print.h"
#include "kit/vobj.h"
#include "lib/crud.h"
#include "lib/memory.h"
#include "lib/xlocal/names.h"
#include "lib/xlocal/filespec.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

// The pointer is taken by reference so that the Doc's own field becomes null; DocFreeContent can
// then leave a Doc that still exists and is filled again.
template <typename T>
void DocRelease(T*& field) {
    MemFree(field);
    field = nullptr;
}

void DocReleaseList(char**& list) {
    DocFreeStrings(list);
    list = nullptr;
}

}  // namespace

void DocFreeContent(Doc* doc) {
    // The views' paragraphs point into the tree freed below: they go first,
    // so that no paint, save of the selection or layout meets a freed Elem.
    for (PageView* view = doc->views; view; view = view->nextView)
        if (view->root) PageWinClearView(view, false);
    UndoFreeList(doc->undo);
    doc->undo = nullptr;
    UndoFreeList(doc->redo);
    doc->redo = nullptr;
    DocRelease(doc->title);
    DocRelease(doc->siteboxUrl);
    DocRelease(doc->mimeType);
    DocRelease(doc->styleHref);
    DocRelease(doc->upHref);
    DocRelease(doc->upTitle);
    DocRelease(doc->baseHref);
    DocRelease(doc->headErrorCodes);
    DocRelease(doc->headErrorText);
    DocRelease(doc->tailErrorCodes);
    DocRelease(doc->tailErrorText);
    DocRelease(doc->isindexPrompt);
    DocReleaseList(doc->links);
    DocReleaseList(doc->headUnknown);
    ElemFreeList(doc->root);
    doc->root = nullptr;
    // The default palette is shared, so just a palette of the Doc's own is destroyed.
    if (doc->palette && doc->palette != xvt_palet_default()) xvt_palet_destroy(doc->palette);
    doc->palette = nullptr;
    if (doc->printRecord) xvt_print_destroy(doc->printRecord);
    doc->printRecord = nullptr;
    // The Sitebox and the style sheet are not owned by the Doc: the pointers are dropped and
    // nothing is freed. Code that still needs the Sitebox has to use it before this call.
    doc->sitebox = nullptr;
    doc->styleSheet = nullptr;
    doc->flags &= uint16_t(~DOC_LOADED);
}

void DocDropCache(Doc* doc) {
    if (doc->localFile) {
        FILE_SPEC spec;
        // A name that does not convert to a file spec leaves the file where it is; the name is
        // released either way.
        if (NameToFileSpec(doc->localFile, &spec)) xvt_fsys_rem_file(&spec);
        DocRelease(doc->localFile);
    }
    DocFreeContent(doc);
}

void DocDestroy(Doc* doc) {
    // This has to come before DocDropCache, which clears doc->sitebox, and before the URL is
    // freed. The page is changed only while it still points to this Doc, because another Doc may
    // have taken it over.
    if (doc->sitebox) {
        SiteboxPage* page = SiteboxFindPage(doc->sitebox, doc->url);
        if (page && page->document == doc) page->document = nullptr;
    }
    DocDropCache(doc);
    DocRelease(doc->url);
    DocRelease(doc->askedUrl);
    FormFree(doc->formFields);
    FormFree(doc->saveAsNames);
    DocRelease(doc->name);
    DocRelease(doc->fragment);
    DocRelease(doc->bodyAttrs);
    DocReleaseList(doc->headComments);
    DocReleaseList(doc->tailComments);
    MemFree(doc);
}

namespace {

// True for a view without a window, a print view, or the view its window shows at present. False
// for a history entry, whose window currently shows another view.
bool IsLive(const PageView* view) {
    return !view->window || PageWinIsPrintView(view) || PageWinViewOf(view->window) == view;
}

void MarkSiteboxPage(Doc* doc) {
    if (!doc->sitebox || !doc->url) return;
    if (SiteboxPage* page = SiteboxFindPage(doc->sitebox, NameLast(doc->url))) page->flags |= SITEBOX_PAGE_REDRAW;
    GraphRedrawDirty(doc->sitebox);
}

}  // namespace

// The Doc's list is not mended: doc->views and the nextView of an earlier view stay as they were.
// A caller therefore goes through the views from the head, using the answer as the next one, and
// clears doc->views itself, as DocUnregister does. The successor is read first because the view
// may be freed below.
PageView* DocDetachView(PageView* view, WINDOW exceptWindow) {
    PageView* next = view->nextView;
    view->doc = nullptr;
    view->nextView = nullptr;
    PageView* back = view->historyBack;
    PageView* forward = view->historyForward;
    // The neighbours are joined across the gap: in a history A, B, C, detaching B leaves A and C
    // linked to each other.
    if (back) back->historyForward = forward;
    if (forward) forward->historyBack = back;
    view->historyBack = nullptr;
    view->historyForward = nullptr;
    WINDOW win = view->window;
    // A windowless or print view is unlinked here but not freed.
    if (!win || PageWinIsPrintView(view)) return next;
    if (!back && !forward) {
        if (win != exceptWindow && PageWinViewOf(win) == view) {
            // The caret is given up while viewWindow still names the window; the handle is cleared
            // before the window is destroyed.
            CaretLoseFocus(view->viewWindow);
            view->viewWindow = NULL_WIN;
            // The window's destroy frees the view with the window's records.
            xvt_vobj_destroy(win);
            return next;
        }
        view->viewWindow = NULL_WIN;
        // When exceptWindow still shows this view, the view is neither freed nor taken out of the
        // window, and dealing with it is left to the caller.
        if (PageWinViewOf(win) != view) PageWinFreeView(view, false);
        return next;
    }
    if (win == exceptWindow) {
        PageWinFreeView(view, false);
    } else if (PageWinViewOf(win) == view) {
        PageView* neighbour = back ? back : forward;
        // The tools pass to the view that takes over the window and are cleared here, so freeing
        // the old view cannot reach them. The window's data is switched before that freeing too,
        // so the window does not lead to a freed view.
        neighbour->tools = view->tools;
        view->tools = nullptr;
        xvt_vobj_set_data(win, reinterpret_cast<long>(neighbour));
        PageWinFreeView(view, false);
        PageWinShowView(neighbour, win);
        ViewRepaint(neighbour);
    } else {
        PageWinFreeView(view, false);
        // The list is filled after the view is freed and unlinked, so the removed entry no longer
        // appears in it.
        PageWinFillHistoryList(PageWinViewOf(win));
    }
    return next;
}

bool DocUnregister(Doc* doc, WINDOW exceptWindow) {
    // Removal from the list is the guard for the whole closing path: a second call for the same
    // Doc fails here, and DocClose then destroys nothing.
    if (!DocRegistryRemove(doc)) return false;
    HistoryRefresh();
    for (PageView* view = doc->views; view;) view = DocDetachView(view, exceptWindow);
    doc->views = nullptr;
    return true;
}

void DocClose(Doc* doc) {
    if (!DocUnregister(doc, NULL_WIN)) return;
    SiteboxForgetDoc(doc);
    DocDestroy(doc);
}

void DocRemove(Doc* doc) {
    if (!doc) return;
    if (Sitebox* sitebox = doc->sitebox) {
        // The page is removed by name while the URL still exists; DocClose frees it.
        SiteboxRemovePageByName(sitebox, NameLast(doc->url ? doc->url : ""));
        GraphRelayout(sitebox);
        sitebox->flags |= SITEBOX_CHANGED_ALONE;
    }
    DocClose(doc);
}

void DocStyleSheetGone(StyleSheet* sheet) {
    for (Doc* doc = DocFirst(); doc; doc = doc->next) {
        if (doc->styleSheet != sheet) continue;
        DocRelease(doc->styleHref);
        // The default sheet is set before SiteboxSyncDocInfo, which is handed the Doc and so finds
        // the new sheet in it.
        doc->styleSheet = StyleDefault;
        if (Sitebox* sitebox = SiteboxFindForURL(doc->url)) SiteboxSyncDocInfo(sitebox, doc, 10);
        DocSetModified(doc, true);
    }
}

bool DocHasLiveView(const Doc* doc) {
    for (const PageView* v = doc->views; v; v = v->nextView)
        if (IsLive(v)) return true;
    return false;
}

void DocSetModified(Doc* doc, bool on) {
    if (!doc) return;
    // A title being typed is first turned into a real modification. With an unmodified Doc and a
    // call to switch the mark off, DOC_MODIFIED is set here and cleared below, so the call counts
    // as a change and the windows are brought up to date instead of returning early.
    if (doc->flags2 & DOC2_TITLE_EDITING) {
        doc->flags |= DOC_MODIFIED;
        doc->flags2 &= uint16_t(~DOC2_TITLE_EDITING);
    }
    if (bool(doc->flags & DOC_MODIFIED) == bool(on)) return;
    if (on) doc->flags |= DOC_MODIFIED;
    else doc->flags &= uint16_t(~DOC_MODIFIED);
    if (doc->sitebox) {
        MarkSiteboxPage(doc);
        // The Sitebox's mark covers all its pages, so it is worked out again rather than copied
        // from this Doc: when one page becomes unmodified, others may still be modified.
        if (bool(doc->sitebox->flags & SITEBOX_MODIFIED) != bool(on)) SiteboxUpdateModified(doc->sitebox);
    }
    for (PageView* v = doc->views; v; v = v->nextView) {
        // IsLive also accepts windowless and print views, which have no page controls to update,
        // hence the two tests before it.
        if (!v->window || PageWinIsPrintView(v) || !IsLive(v)) continue;
        PageWinSyncReadOnly(v);
        PageWinShowPageState(v);
        PageWinRedrawPageIcon(v);
    }
}

void DocSetTitleEditing(Doc* doc, bool on) {
    if (!doc || bool(doc->flags2 & DOC2_TITLE_EDITING) == bool(on)) return;
    if (on) doc->flags2 |= DOC2_TITLE_EDITING;
    else doc->flags2 &= uint16_t(~DOC2_TITLE_EDITING);
    MarkSiteboxPage(doc);
    for (PageView* v = doc->views; v; v = v->nextView)
        if (v->window && !PageWinIsPrintView(v) && IsLive(v)) PageWinRedrawPageIcon(v);
}

bool DocAskSave(Doc* doc, PageView* view) {
    if (!(doc->flags & DOC_MODIFIED)) {
        DocDiscardChanges(doc);
        return true;
    }
    const char* url = doc->url ? doc->url : "";
    // The id outlives the Doc, which a save may close; after the tasks have run, the pointer is
    // used only if the id is still found.
    int64_t id = doc->id;
    int answer = MsgAsk("Save", "Save", "Cancel", "Don't Save", nullptr, nullptr, "%.100s has been modified, save it?", url);
    // Answers count the buttons from 1: 1 is Save, 2 Cancel, 3 Don't Save. 0 is treated as Cancel.
    if (answer == 2 || answer == 0) return false;
    if (answer == 3) {
        DocDiscardChanges(doc);
        return true;
    }
    if (doc->flags & DOC_UNTITLED) {
        PageSaveAs(doc, view);
        RunTasksForWindow(view);
        // A Doc still untitled after the tasks have run did not get its new address, so the caller
        // must not go on.
        if (!DocFindById(id) || (doc->flags & DOC_UNTITLED)) return false;
        doc->flags &= uint16_t(~DOC_MODIFIED);
    } else {
        SavePage(doc, url, 0, 1, view, 0);
        RunTasksForWindow(view);
        if (!DocFindById(id)) return false;
    }
    // For a page with an address, the outcome is read from the mark: DocSaved clears it, while
    // DocSaveFailed leaves it set.
    return !(doc->flags & DOC_MODIFIED);
}

void DocDiscardChanges(Doc* doc) {
    // The mark is set for an unmodified Doc as well; without a Sitebox nothing more is done.
    doc->flags2 |= DOC2_DISCARDING;
    Sitebox* sitebox = doc->sitebox;
    if (!sitebox) return;
    if (doc->flags & (DOC_UNTITLED | DOC_IS_NEW)) {
        if (doc->url) SiteboxRemovePageByName(sitebox, NameLast(doc->url));
        GraphRelayout(sitebox);
    } else if ((doc->flags & DOC_MODIFIED) && (doc->flags2 & DOC2_LINKS_SCANNED)) {
        // Its graph shows the stored page: the stored version is fetched back.
        doc->flags2 |= DOC2_RELOAD_TO_DISCARD;
        if (Crud* request = LoadReloadDocFetch(doc)) request->flags |= CRUD_REVALIDATE;
        else doc->flags2 &= uint16_t(~DOC2_RELOAD_TO_DISCARD);
    } else if (doc->flags & DOC_MODIFIED) {
        // The change stays in memory while the Sitebox shows the page as
        // unchanged.
        DocSetModified(doc, false);
        // Set directly, because DocSetModified would show the page as modified again.
        doc->flags |= DOC_MODIFIED;
    }
}

void DocPurgeUnused() {
    for (Doc* doc = DocFirst(); doc;) {
        // The next Doc is read before DocClose can free this one.
        Doc* next = doc->next;
        // A Doc being fetched again is read by its completion.
        if (LoadReloadDocPending(doc)) {
            doc = next;
            continue;
        }
        // A Doc waiting for its stored version to be fetched back is not counted as discarded, so
        // its modified content is not closed on that ground.
        bool discard = (doc->flags2 & DOC2_DISCARD_ON_PURGE) && !(doc->flags2 & DOC2_RELOAD_TO_DISCARD);
        // An ordinary loaded Doc without views passes this test and stays in memory;
        // DocPurgeMemory can close it later if it is unmodified.
        if (!doc->views && ((doc->flags & (DOC_FAILED | DOC_UNTITLED)) || (doc->flags2 & DOC2_IMAGE_PAGE) ||
                            doc->formFields || (discard && (doc->flags & DOC_MODIFIED)))) {
            DocClose(doc);
        } else if ((doc->flags & DOC_FAILED) && !DocHasLiveView(doc)) {
            DocClose(doc);
        } else if (discard) {
            // The request holds for one pass: a Doc that survives, because a view shows it or it
            // was not modified, loses the mark and is not closed for it later.
            doc->flags2 &= uint16_t(~DOC2_DISCARD_ON_PURGE);
        }
        doc = next;
    }
}

int DocPurgeMemory(int level) {
    int freed = 0;
    for (Doc* doc = DocFirst(); doc;) {
        Doc* next = doc->next;
        if (LoadReloadDocPending(doc)) {
            doc = next;
            continue;
        }
        bool modified = doc->flags & DOC_MODIFIED;
        // A modified Doc is not closed at any level. An unmodified one with nothing but history
        // entries stays at level 1 and is closed from level 2 on.
        if ((!doc->views && !modified) || (level > 1 && !modified && !DocHasLiveView(doc))) {
            DocClose(doc);
            freed = 1;
        } else if (level > 3) {
            // The lists are looked at before they are dropped, since afterwards it could not be
            // told whether there was anything to free.
            if (doc->undo || doc->redo) freed = 1;
            UndoDropLists(doc, modified ? UNDO_DROP_UNSAVED : UNDO_DROP_CLEAN);
        } else if (level > 2) {
            if (UndoDropOlder(doc)) freed = 1;
        }
        doc = next;
    }
    return freed;
}

void DocUpdateViewTitles(Doc* doc) {
    if (!doc) return;
    PageWinSetDocTitle(doc, nullptr);
    for (PageView* v = doc->views; v; v = v->nextView)
        if (v->window && !PageWinIsPrintView(v) && IsLive(v))
            PageWinSetToolState(v, PAGE_CTL_SITEBOX, doc->sitebox ? 0 : 4);
}

void DocMarkUnviewedStale() {
    // Just the flag is cleared and the content stays in memory. A print view counts as live, so a
    // page being printed keeps its loaded state.
    for (Doc* doc = DocFirst(); doc; doc = doc->next)
        if (!DocHasLiveView(doc)) doc->flags &= uint16_t(~DOC_LOADED);
}

int DocShowInWindow(Doc* doc, int noOpen) {
    if (!doc) return noOpen;
    if (!doc->views) {
        if (!noOpen) PageWinOpen(doc);
        return 1;
    }
    PageView* shown = nullptr;
    for (PageView* v = doc->views; v && !shown; v = v->nextView)
        if (v->window && !PageWinIsPrintView(v) && IsLive(v)) shown = v;
    if (!shown) {
        // Only history entries show it: the first takes its window's place.
        for (PageView* v = doc->views; v && !shown; v = v->nextView)
            if (v->window && !PageWinIsPrintView(v) && xvt_vobj_is_valid(v->window)) shown = v;
        // With nothing but windowless views, print views or views of vanished windows, there is no
        // window to bring forward.
        if (!shown) return noOpen;
        PageWinReplaceView(shown, shown->window, PageWinViewOf(shown->window));
        ViewRepaint(shown);
    }
    PlatShowWindow(shown->window);
    return noOpen;
}

void DocJoinSitebox(Sitebox* sitebox) {
    if (!sitebox) return;
    for (Doc* doc = DocFirst(); doc; doc = doc->next) {
        if (doc->sitebox || !doc->siteboxUrl || !doc->url || SiteboxFindForURL(doc->url) != sitebox) continue;
        SiteboxPage* page = SiteboxFindPage(sitebox, NameLast(doc->url));
        // A page already tied to another Doc is left to it.
        if (!page || !page->name || (page->document && page->document != doc)) continue;
        page->document = doc;
        doc->sitebox = sitebox;
        // The page's own spelling of the name, which may differ in case.
        std::string url = doc->url;
        // The length of the last part, counted from the end, gives where it starts. For
        // "dir/index.htm" with the last part "index.htm", 13 - 9 = 4 keeps "dir/", and a page name
        // "Index.htm" gives "dir/Index.htm".
        size_t last = url.size() - std::strlen(NameLast(doc->url));
        url = url.substr(0, last) + page->name;
        // A page name containing a slash would add folder levels to the URL, so the Doc's own
        // spelling is kept then.
        if (!std::strchr(page->name, '/') && url != doc->url) {
            MemFree(doc->url);
            doc->url = StrDup(url.c_str());
            PageWinUpdateHistoryEntry(doc);
        }
        DocUpdateViewTitles(doc);
    }
    // Done once after the loop, since Docs that joined may bring modifications with them.
    SiteboxUpdateModified(sitebox);
}

void DocSaved(Doc* doc, const char* url) {
    if (!doc) return;
    // Read now because these flags are cleared further down. They are cleared after DocRename,
    // which needs them to take a new page out of the Sitebox it leaves.
    bool wasNew = doc->flags & (DOC_IS_NEW | DOC_UNTITLED);
    UndoSavePoint(doc);
    bool moved = url && (!doc->url || NameCompare(url, doc->url) != 0);
    // A failed or image page goes through DocRename even at an unchanged address, because that is
    // where those marks are removed.
    if (moved || (doc->flags & DOC_FAILED) || (doc->flags2 & DOC2_IMAGE_PAGE)) {
        if (url) DocRename(doc, url);
        ViewRebaseImages(doc);
    }
    FormFree(doc->saveAsNames);
    doc->saveAsNames = nullptr;
    if (doc->sitebox && wasNew && doc->url) {
        if (SiteboxPage* page = SiteboxFindPage(doc->sitebox, NameLast(doc->url))) {
            page->flags &= uint16_t(~(SITEBOX_PAGE_NEW | SITEBOX_PAGE_EXTERNAL));
            GraphRedrawNode(doc->sitebox, page);
        }
    }
    if (doc->sitebox) doc->sitebox->flags |= SITEBOX_CHANGED_ALONE;
    doc->flags &= uint16_t(~(DOC_UNTITLED | DOC_IS_NEW | DOC_LOCKED));
    doc->flags |= DOC_EDITABLE;
    doc->flags2 |= DOC2_SAVED;
    PageWinUpdateDocNavButtons(doc);
    // A page that was new shows plain now even when it was never changed.
    if (wasNew) doc->flags |= DOC_MODIFIED;
    // Comes last so that the windows are updated with the final editable and unlocked flags.
    DocSetModified(doc, 0);
}

void DocAskSaveElsewhere(Doc* doc, const char* url) {
    if (!doc) return;
    int64_t id = doc->id;
    int answer = MsgAsk("Save", "Save", "Cancel", nullptr, nullptr, nullptr, "Save of %.60s failed, try another location?",
                        url ? url : "");
    // The question waits for the user: the Doc may have gone meanwhile.
    if (answer == 1 && DocFindById(id) == doc) DocDeferSave(doc, 1);
}

void DocSaveFailed(Doc* doc, PageView*, const char* url, int quiet) {
    if (!doc) return;
    if (doc->flags2 & DOC2_SAVE_AS_REWRITES) {
        SavePopUndo(doc);
        // Taking the rewrites back changes the page, so its views have to be laid out again.
        ViewLayoutDocViews(doc);
    }
    doc->flags &= uint16_t(~DOC_LOCKED);
    PageWinUpdateDocNavButtons(doc);
    doc->flags2 &= uint16_t(~DOC2_SAVE_AS_REWRITES);
    FormFree(doc->saveAsNames);
    doc->saveAsNames = nullptr;
    // The question comes last because the Doc may be gone when it returns; nothing here uses the
    // Doc after it.
    if (!quiet) DocAskSaveElsewhere(doc, url);
}

void DocRename(Doc* doc, const char* url) {
    if (!doc || !url) return;
    bool stray = (doc->flags & DOC_FAILED) || (doc->flags2 & DOC2_IMAGE_PAGE);
    Sitebox* oldBox = doc->sitebox;
    // A page that has not joined its Sitebox is looked up by address, so it leaves that Sitebox
    // properly too. A failed or image page is not looked up this way.
    if (!oldBox && !stray && doc->url) oldBox = SiteboxFindForURL(doc->url);
    Sitebox* newBox = SiteboxFindForURL(url);
    if (doc->url && NameCompare(url, doc->url) == 0 && !stray) return;
    // Copied, because the URL it comes from is replaced before the name is used for the last time.
    std::string oldLast = doc->url ? NameLast(doc->url) : "";
    if (oldBox) {
        SiteboxPage* page = SiteboxFindPage(oldBox, oldLast.c_str());
        if (page && page->document == doc) page->document = nullptr;
    }
    doc->sitebox = nullptr;
    DocRelease(doc->siteboxUrl);
    // The old string is freed at the very end, after the new one has been copied, so url may be
    // doc->url itself.
    char* old = doc->url;
    doc->url = StrDup(url);
    PageWinUpdateHistoryEntry(doc);
    doc->flags |= DOC_EDITABLE;
    if (newBox) {
        doc->sitebox = newBox;
        doc->siteboxUrl = StrDup(newBox->base);
        SiteboxPage* page = SiteboxAddDoc(newBox, NameLast(doc->url), doc);
        SiteboxMarkDirty(newBox);
        GraphRelayout(newBox);
        if (newBox->window) GraphShowPage(newBox->window, page);
    }
    // A page that was never stored has no place left in the old Sitebox. A stored page keeps its
    // entry there, merely without a Doc.
    if (oldBox && (doc->flags & (DOC_UNTITLED | DOC_IS_NEW))) {
        SiteboxRemovePageByName(oldBox, oldLast.c_str());
        SiteboxMarkDirty(oldBox);
        GraphRelayout(oldBox);
    }
    // True when the Doc enters or leaves Siteboxes altogether; a move from one Sitebox to another
    // changes neither the menus nor the Sitebox button.
    if (!oldBox != !newBox) {
        PageWinUpdateDocMenus(doc, 1);
        DocUpdateViewTitles(doc);
    }
    doc->flags &= uint16_t(~DOC_FAILED);
    doc->flags2 &= uint16_t(~DOC2_IMAGE_PAGE);
    MemFree(old);
}

namespace {

// Set while the deferred saves run: a save may wait and tick again.
int g_deferredSavesRunning = 0;

}  // namespace

void DocDeferSave(Doc* doc, int saveAs) {
    if (!doc) return;
    // The latest request decides the kind of save: a plain save asked for after a Save As replaces
    // it.
    doc->flags2 |= DOC2_SAVE_DEFERRED;
    if (saveAs) doc->flags2 |= DOC2_DEFER_SAVE_AS;
    else doc->flags2 &= uint16_t(~DOC2_DEFER_SAVE_AS);
}

void DocDoDeferredSave(Doc* doc) {
    if (!doc) return;
    if (doc->flags2 & DOC2_DEFER_SAVE_AS) {
        PageSaveAs(doc, nullptr);
        return;
    }
    // The status line of a window that shows the page tells how it went.
    PageView* view = nullptr;
    for (PageView* v = doc->views; v && !view; v = v->nextView)
        if (v->window && !PageWinIsPrintView(v) && IsLive(v)) view = v;
    SavePage(doc, doc->url, 0, 0, view, 0);
}

void DocRunDeferredSaves() {
    if (g_deferredSavesRunning) return;
    g_deferredSavesRunning = 1;
    // A save may close Docs (a copy's, or one at its target): each is found
    // again by its id before it runs.
    std::vector<int64_t> ids;
    for (Doc* doc = DocFirst(); doc; doc = doc->next)
        if (doc->flags2 & DOC2_SAVE_DEFERRED) ids.push_back(doc->id);
    for (int64_t id : ids) {
        Doc* doc = DocFindById(id);
        // The flag is tested again because an earlier save in this loop may have let other code
        // deal with this Doc.
        if (!doc || !(doc->flags2 & DOC2_SAVE_DEFERRED)) continue;
        // Cleared before the save starts, so a request made during it, such as the one after a
        // failed store, stays set for a later run.
        doc->flags2 &= uint16_t(~DOC2_SAVE_DEFERRED);
        DocDoDeferredSave(doc);
    }
    g_deferredSavesRunning = 0;
}

// A Doc whose deferred save has already been started no longer counts, unless another was asked
// for since.
int DocAnyDeferredSave() {
    for (Doc* doc = DocFirst(); doc; doc = doc->next)
        if (doc->flags2 & DOC2_SAVE_DEFERRED) return 1;
    return 0;
}
