#include "document/doclife.h"

#include "document/docconvert.h"
#include "editor/services.h"
#include "kit/fsys.h"
#include "kit/palette.h"
#include "kit/print.h"
#include "lib/memory.h"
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

PageView* DocDetachView(PageView* view, WINDOW) {
    PageView* next = view->nextView;
    view->doc = nullptr;
    view->nextView = nullptr;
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

void DocStyleSheetGone(StyleSheet* sheet) {
    for (Doc* doc = DocFirst(); doc; doc = doc->next) {
        if (doc->styleSheet != sheet) continue;
        DocRelease(doc->styleHref);
        doc->styleSheet = StyleDefault;
        if (Sitebox* sitebox = SiteboxFindForURL(doc->url)) SiteboxSyncDocInfo(sitebox, doc, 10);
        doc->flags |= DOC_MODIFIED;
    }
}
