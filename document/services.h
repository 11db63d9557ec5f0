// What documents and transfer serve the other upper folders: the open
// documents and their registry, and every load, save, copy, delete and
// publish between the windows and the library, with the dialogs of those
// transfers.  So far: the document records, their registry, conversion and
// copies, the first steps of their life cycle, the viewer and filter
// tables of the preferences, the least forms of the copies and names that
// saving a style sheet needs, of the image loads and of a form's
// submission, the source view's scrolling, and the contexts and least
// completions of the requests that the application's scans tell apart.
#pragma once
#include <cstdint>

#include "document/doc.h"
#include "document/docconvert.h"
#include "document/doclife.h"
#include "document/imageload.h"
#include "lib/prefpair.h"
#include "shell/services.h"

// The context of a page, image, style sheet or copy load.
struct LoadContext;
// One run of the location chooser.
struct ChooserState;

// The preference lists of external viewers (MIME type and viewer command),
// input filters and Save As filters (file format name and filter), each a
// list of rows ended by a row whose first text is null.  Each starts as an
// empty built-in table; a setter takes over the rows it is given with their
// texts and frees the rows it replaces, and null empties the list.  Nothing
// runs a viewer or a filter yet: the tables only keep what the preferences
// file holds.
const PrefPair* LoadGetViewers();
void LoadSetViewers(PrefPair* rows);
const PrefPair* LoadGetInputFilters();
void LoadSetInputFilters(PrefPair* rows);
const PrefPair* SaveGetFilters();
void SaveSetFilters(PrefPair* rows);

// Starts the load of a Doc (in a new page window when asked) and answers its
// request.  For now it starts nothing and answers none.
inline Crud* LoadDocAsync(Doc*, int16_t /*openWindow*/) { return nullptr; }
// Loads a Doc and waits; answers it when it is still registered after the
// load, else null.  For now, with nothing started, it answers null.
inline Doc* LoadDocSync(Doc*) { return nullptr; }

// Copies of resources, style sheets stored at a URL, and the names saved
// resources take.
#include "document/copy.h"
#include "document/saveas.h"

// The submission of a form, and the source view's scrolling, which the
// TEXTAREA windows of forms use.
#include "document/pageload.h"
#include "document/sourceview.h"

// The page load, saving and publishing, reloads, deletes and the wait on one
// request: the contexts their requests carry and their completions, by
// which the application's scans of the request queue tell them apart.
#include "document/load.h"
#include "document/reload.h"
#include "document/save.h"

// The credential prompt: whether a request waits for the user's
// credentials, and the prompt brought to the front.  For now no request
// waits for them (the prompt does not exist yet), so there is nothing to
// bring forward.
inline bool AuthIsPending() { return false; }
inline void AuthRaiseDialog() {}
// The oldest chooser completion queued while the network layer was busy,
// run outside a pass over the task tree.  For now none is ever queued.
inline void ChooserRunQueued() {}

// Starts the fetch of a remote sheet into it, the referring text (a title or
// a page's URL) going with the request.  For now it starts nothing: the
// sheet keeps what it holds.
inline void LoadStyleSheet(StyleSheet*, PageView*, const char* /*title*/) {}

// What the Open command needs of page loads.
// Opens the URL (a local path or a URL) for the record (a PageView, a
// SiteboxWin or null): in a new page window when newWindow is set.  For now
// a loaded Doc of the URL is shown at once (in a new window when asked or
// without a page view, else as the view's next entry), an open one still
// loading is left to its load, and any other URL gets a new Doc whose load
// is started; the answer is null.
inline Crud* SubmitURL(const char* url, void* record, int newWindow, int /*loadKind*/, int /*background*/,
                       const char* /*statusTitle*/) {
    if (Doc* doc = DocFindURL(url, "", nullptr)) {
        auto* view = static_cast<PageView*>(record);
        bool pageView = view && view->tag == PAGEVIEW_TAG && view->window;
        if (!(doc->flags & DOC_LOADED)) return nullptr;
        if (newWindow || !pageView) PageWinOpen(doc);
        else PageWinShowDoc(view, doc);
        return nullptr;
    }
    DocFindOrLoadAsync(url, "", nullptr, nullptr);
    return nullptr;
}

// The page window's loads.  For now no load of a window is tracked, so a
// window is idle; a reload and a typed URL start nothing: the page loads
// come with their own work.
inline void LoadSetViewBusy(void* record) { PageWinSetBusy(record, 0); }
inline Crud* LoadReloadURL(const char*, void*, ImageCacheEntry*) { return nullptr; }
inline Crud* SubmitURLTitled(const char* url, PageView* view, const char* title) {
    return SubmitURL(url, view, 0, 0, 0, title);
}
// The server requests of the page toolbar and the Tools menus.  For now each
// gives the note that it is not available yet: there is no server to ask.
// The links request is named as the menu and its dialog name it; the toolbar
// button's "Smart Link" is only its hover name.
inline void ServerSearch(WINDOW) { CmdNoteUnavailable("Search Server"); }
inline void ServerRequestLinks(WINDOW) { CmdNoteUnavailable("PeliLinks"); }
