// What the Sitebox manager serves the other upper folders: the open
// Siteboxes with their pages and links, their manifests, and the Sitebox
// windows with their graphs.
#pragma once
#include <cstdint>

#include "document/services.h"
#include "kit/types.h"
#include "kit/vobj.h"
#include "lib/prefpair.h"
#include "shell/services.h"
#include "sitebox/sitebox.h"

struct PageView;
struct TextPos;

// Reads the manifest file into the Sitebox: 0 when it cannot be opened, -1
// when its first line is not the header.  For now -1: there is no manifest
// format yet.
inline int ManifestRead(Sitebox*, const char*) { return -1; }

// A new Doc of the Sitebox under the name.  For now nothing.
inline void SiteboxNewPageDoc(Sitebox*, Doc*, const char*) {}
// Copies the stationery page's head and body into a new Doc.  For now
// nothing: no stationery is read yet.
inline void SiteboxApplyStationery(Sitebox*, Doc*) {}
// Copies the Doc into the Sitebox's folder as a member page (mode 2: "Save
// All"); answers the copy's result.  For now 0: nothing is copied.
inline int SiteboxSaveDocInto(Sitebox*, Doc*, const char*, int, int) { return 0; }
// Imports a file or URL at a place of the graph (-1, -1 for the default).  For
// now nothing.
inline void SiteboxImport(Sitebox*, const char*, int32_t, int32_t) {}
// The page of the Doc forgets it, and the Doc its Sitebox.  For now nothing.
inline void SiteboxForgetDoc(Doc*) {}
// Copies an item of the Doc's information (10: its style page) into its page.
// For now nothing.
inline void SiteboxSyncDocInfo(Sitebox*, Doc*, int) {}
// Brings the links of the Doc's page up to date, for the range of two
// positions or (null) the whole page; answers non-zero when they changed.
// For now 0.
inline int SiteboxRefreshDocLinks(Doc*, const TextPos*, int) { return 0; }
// Removes a page's links and entries; with flag 1 the page goes when nothing
// refers to it, else it stays as a ghost.  For now nothing: pages have no
// links yet.
inline void SiteboxRemovePage(Sitebox*, SiteboxPage*, int) {}
inline void SiteboxRemovePageByName(Sitebox*, const char*) {}
// The modified indicator is recomputed.  For now nothing.
inline void SiteboxUpdateModified(Sitebox*) {}
// Saves every modified page, then the manifest.  For now nothing.
inline void SiteboxSave(Sitebox*) {}
// Opens the Sitebox's window (placed by the window given, or null) or raises
// it; null after "Can't open window".  For now that report always: there is
// no Sitebox window yet.
inline WINDOW SiteboxOpenWindow(Sitebox*, WINDOW) {
    MsgErrorf("Can't open window");
    return NULL_WIN;
}
// Shows the text in the Sitebox window's status line.  For now nothing.
inline void SiteboxWinStatus(SiteboxWin*, const char*) {}

// The graph of a Sitebox window.  For now each does nothing: no Sitebox
// window exists.
inline void GraphRelayout(Sitebox*) {}
inline void GraphPlaceNewPage(Sitebox*, SiteboxPage*) {}
inline void GraphPlaceNewPages(Sitebox*) {}
inline void GraphRedrawNode(Sitebox*, SiteboxPage*) {}
inline void GraphRedrawDirty(Sitebox*) {}

// The user's node icons: rows of a MIME type pattern and an icon image file,
// ended by a row whose first text is null; an empty built-in table at first.
// The setter takes over the rows it is given with their texts and frees the
// rows it replaces; null empties the table.  For now it only keeps the rows:
// no icon is read from them until Sitebox graphs are drawn.
const PrefPair* GraphGetUserIcons();
void GraphSetUserIcons(PrefPair* rows);

// The Sitebox window's menus brought up to date (Paste after a copied link).
// For now nothing: no Sitebox window sets its menu states yet.
inline void SiteboxWinUpdateMenus(SiteboxWin*) {}

// The page window's calls.  For now opening a page's Sitebox and the Webize
// command give the note that they are not available yet, and a title change
// tells no Sitebox: there is no Sitebox window yet.
inline void SiteboxOpenForDoc(Doc*) { CmdNoteUnavailable("Sitebox"); }
inline void SiteboxDocTitleChanged(Doc*) {}
inline void WebizeCommand(WINDOW) { CmdNoteUnavailable("Webize..."); }
// The page-state icon of a page window header: 0 a plain page, 1 a modified
// one, any other a new one.  Made on first use, kept for the program's run.
IMAGE GraphDocStateIcon(int state);

// Start-up and shutdown.  A new Sitebox with its window and a first new
// page: for now only the blank page in a page window, there being no
// Sitebox window yet.
inline void SiteboxCreateWithPage() { DocNewPage(nullptr); }
// The tick's step for a New Sitebox asked for during a pass.  For now none
// is ever asked for.
inline void SiteboxCreateDeferred() {}
// Closes every Sitebox, each asking to save; 0 when the user keeps one.  For
// now 1: no Sitebox can be modified yet, and SiteboxFreeAll frees them at exit.
inline int SiteboxCloseAll() { return 1; }
// The node icons of the graphs, in colour or grey by MonoDisplay, made at
// start-up and freed at exit.  For now none is made: no graph is drawn yet.
inline void GraphLoadIcons() {}
inline void GraphFreeIcons() {}

// The Sitebox window's own close, save and Save As.  For now the close
// destroys the window (no Sitebox can be modified yet, so there is nothing
// to ask), the save saves the Sitebox, and Save As does nothing: there is no
// Sitebox window yet.
inline void SiteboxWinClose(SiteboxWin* record) {
    if (record && record->window) xvt_vobj_destroy(record->window);
}
inline void SiteboxWinSave(SiteboxWin* record) {
    if (record) SiteboxSave(record->sitebox);
}
inline void SiteboxWinSaveAs(SiteboxWin*) {}

