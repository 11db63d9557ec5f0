#include "document/doclife.h"

#include "document/docconvert.h"
#include "editor/services.h"
#include "kit/fsys.h"
#include "kit/palette.h"
#include "kit/print.h"
#include "lib/memory.h"
#include "lib/xlocal/names.h"
#include "lib/xlocal/filespec.h"
#include "shell/services.h"
#include "sitebox/services.h"
#include "view/services.h"

namespace {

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
        if (view->root) PageWinClearView(view, 0);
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
    if (doc->palette && doc->palette != xvt_palet_default()) xvt_palet_destroy(doc->palette);
    doc->palette = nullptr;
    if (doc->printRecord) xvt_print_destroy(doc->printRecord);
    doc->printRecord = nullptr;
    doc->sitebox = nullptr;
    doc->styleSheet = nullptr;
    doc->flags &= uint16_t(~DOC_LOADED);
}

void DocDropCache(Doc* doc) {
    if (doc->localFile) {
        FILE_SPEC spec;
        if (NameToFileSpec(doc->localFile, &spec)) xvt_fsys_rem_file(&spec);
        DocRelease(doc->localFile);
    }
    DocFreeContent(doc);
}

void DocDestroy(Doc* doc) {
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

bool IsLive(const PageView* view) {
    return !view->window || PageWinIsPrintView(view) || PageWinViewOf(view->window) == view;
}

void MarkSiteboxPage(Doc* doc) {
    if (!doc->sitebox || !doc->url) return;
    if (SiteboxPage* page = SiteboxFindPage(doc->sitebox, NameLast(doc->url))) page->flags |= SITEBOX_PAGE_REDRAW;
    GraphRedrawDirty(doc->sitebox);
}

}  // namespace

PageView* DocDetachView(PageView* view, WINDOW exceptWindow) {
    PageView* next = view->nextView;
    view->doc = nullptr;
    view->nextView = nullptr;
    PageView* back = view->historyBack;
    PageView* forward = view->historyForward;
    if (back) back->historyForward = forward;
    if (forward) forward->historyBack = back;
    view->historyBack = nullptr;
    view->historyForward = nullptr;
    WINDOW win = view->window;
    if (!win || PageWinIsPrintView(view)) return next;
    if (!back && !forward) {
        if (win != exceptWindow && PageWinViewOf(win) == view) {
            CaretLoseFocus(view->viewWindow);
            view->viewWindow = NULL_WIN;
            // The window's destroy frees the view with the window's records.
            xvt_vobj_destroy(win);
            return next;
        }
        view->viewWindow = NULL_WIN;
        if (PageWinViewOf(win) != view) PageWinFreeView(view, 0);
        return next;
    }
    if (win == exceptWindow) {
        PageWinFreeView(view, 0);
    } else if (PageWinViewOf(win) == view) {
        PageView* neighbour = back ? back : forward;
        neighbour->tools = view->tools;
        view->tools = nullptr;
        xvt_vobj_set_data(win, reinterpret_cast<long>(neighbour));
        PageWinFreeView(view, 0);
        PageWinShowView(neighbour, win);
        ViewRepaint(neighbour);
    } else {
        PageWinFreeView(view, 0);
        PageWinFillHistoryList(PageWinViewOf(win));
    }
    return next;
}

bool DocUnregister(Doc* doc, WINDOW exceptWindow) {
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
        doc->styleSheet = StyleDefault;
        if (Sitebox* sitebox = SiteboxFindForURL(doc->url)) SiteboxSyncDocInfo(sitebox, doc, 10);
        DocSetModified(doc, 1);
    }
}

bool DocHasLiveView(const Doc* doc) {
    for (const PageView* v = doc->views; v; v = v->nextView)
        if (IsLive(v)) return true;
    return false;
}

void DocSetModified(Doc* doc, int on) {
    if (!doc) return;
    if (doc->flags2 & DOC2_TITLE_EDITING) {
        doc->flags |= DOC_MODIFIED;
        doc->flags2 &= uint16_t(~DOC2_TITLE_EDITING);
    }
    if (bool(doc->flags & DOC_MODIFIED) == bool(on)) return;
    if (on) doc->flags |= DOC_MODIFIED;
    else doc->flags &= uint16_t(~DOC_MODIFIED);
    if (doc->sitebox) {
        MarkSiteboxPage(doc);
        if (bool(doc->sitebox->flags & SITEBOX_MODIFIED) != bool(on)) SiteboxUpdateModified(doc->sitebox);
    }
    for (PageView* v = doc->views; v; v = v->nextView) {
        if (!v->window || PageWinIsPrintView(v) || !IsLive(v)) continue;
        PageWinSyncReadOnly(v);
        PageWinShowPageState(v);
        PageWinRedrawPageIcon(v);
    }
}

void DocSetTitleEditing(Doc* doc, int on) {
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
    int64_t id = doc->id;
    int answer = MsgAsk("Save", "Save", "Cancel", "Don't Save", nullptr, nullptr, "%.100s has been modified, save it?", url);
    if (answer == 2 || answer == 0) return false;
    if (answer == 3) {
        DocDiscardChanges(doc);
        return true;
    }
    if (doc->flags & DOC_UNTITLED) {
        PageSaveAs(doc, view);
        RunTasksForWindow(view);
        if (!DocFindById(id) || (doc->flags & DOC_UNTITLED)) return false;
        doc->flags &= uint16_t(~DOC_MODIFIED);
    } else {
        SavePage(doc, url, 0, 1, view, 0);
        RunTasksForWindow(view);
        if (!DocFindById(id)) return false;
    }
    return !(doc->flags & DOC_MODIFIED);
}

void DocDiscardChanges(Doc* doc) {
    doc->flags2 |= DOC2_DISCARDING;
    Sitebox* sitebox = doc->sitebox;
    if (!sitebox) return;
    if (doc->flags & (DOC_UNTITLED | DOC_IS_NEW)) {
        if (doc->url) SiteboxRemovePageByName(sitebox, NameLast(doc->url));
        GraphRelayout(sitebox);
    } else if (doc->flags & DOC_MODIFIED) {
        // A member page whose links were scanned would fetch its stored
        // version back; until that re-fetch exists its change stays in
        // memory as for any other member page.
        DocSetModified(doc, 0);
        doc->flags |= DOC_MODIFIED;
    }
}

void DocPurgeUnused() {
    for (Doc* doc = DocFirst(); doc;) {
        Doc* next = doc->next;
        bool discard = (doc->flags2 & DOC2_DISCARD_ON_PURGE) && !(doc->flags2 & DOC2_RELOAD_TO_DISCARD);
        if (!doc->views && ((doc->flags & (DOC_FAILED | DOC_UNTITLED)) || (doc->flags2 & DOC2_IMAGE_PAGE) ||
                            doc->formFields || (discard && (doc->flags & DOC_MODIFIED)))) {
            DocClose(doc);
        } else if ((doc->flags & DOC_FAILED) && !DocHasLiveView(doc)) {
            DocClose(doc);
        } else if (discard) {
            doc->flags2 &= uint16_t(~DOC2_DISCARD_ON_PURGE);
        }
        doc = next;
    }
}

int DocPurgeMemory(int level) {
    int freed = 0;
    for (Doc* doc = DocFirst(); doc;) {
        Doc* next = doc->next;
        bool modified = doc->flags & DOC_MODIFIED;
        if ((!doc->views && !modified) || (level > 1 && !modified && !DocHasLiveView(doc))) {
            DocClose(doc);
            freed = 1;
        } else if (level > 3) {
            if (doc->undo || doc->redo) freed = 1;
            UndoDropLists(doc, modified ? UNDO_DROP_UNSAVED : UNDO_DROP_CLEAN);
        } else if (level > 2) {
            if (UndoDropOlder(doc)) freed = 1;
        }
        doc = next;
    }
    return freed;
}
