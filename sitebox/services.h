// What the Sitebox manager serves the other upper folders: the open
// Siteboxes with their pages and links, their manifests, and the Sitebox
// windows with their graphs.  Of it the records, the list of open Siteboxes
// with its look-ups and loading, the manifest, the marks of a Sitebox's
// changes, the links of its pages, Webize and the adding and removing of
// pages stand so far; the other operations have their least bodies here,
// each saying what it does now.
#pragma once
#include <cstdint>
#include <cstdio>

#include "document/services.h"
#include "kit/types.h"
#include "kit/vobj.h"
#include "lib/lhtml/ctx.h"
#include "lib/prefpair.h"
#include "lib/store.h"
#include "shell/services.h"
#include "sitebox/lifecycle.h"
#include "sitebox/links.h"
#include "sitebox/manifest.h"
#include "sitebox/pages.h"
#include "sitebox/sitebox.h"
#include "sitebox/webize.h"

struct PageView;
struct TextPos;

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
// Removes the member page of that name with freeing.  For now nothing.
inline void SiteboxRemovePageByName(Sitebox*, const char*) {}
// Saves every modified page, then the manifest.  For now nothing.
inline void SiteboxSave(Sitebox*) {}
// Gives the Sitebox a new base.  For now nothing.
inline void SiteboxRename(Sitebox*, const char*) {}
// Opens the Sitebox's window (placed by the window given, or null) or raises
// it; null after "Can't open window".  For now only the window a Sitebox
// already has is answered, and otherwise that report: no Sitebox window can
// be made yet.
inline WINDOW SiteboxOpenWindow(Sitebox* box, WINDOW) {
    if (box && box->window) return box->window->window;
    MsgErrorf("Can't open window");
    return NULL_WIN;
}
// Shows the text (null: none) in the Sitebox window's status line.  For now
// the text is only kept in the record, as the status line keeps it: no
// Sitebox window shows one yet.
inline void SiteboxWinStatus(SiteboxWin* record, const char* text) {
    if (!record) return;
    std::snprintf(record->statusText, sizeof record->statusText, "%s", text ? text : "");
}
// Fills the window's list of home page candidates again.  For now nothing:
// no Sitebox window has the list yet.
inline void SiteboxWinFillPageList(WINDOW) {}

// The graph of a Sitebox window.  For now each does nothing: no Sitebox
// window exists.
inline void GraphRelayout(Sitebox*) {}
// Puts the nodes the user placed where the manifest keeps them.
inline void GraphApplyFixedNodes(Sitebox*) {}
inline void GraphPlaceNewPage(Sitebox*, SiteboxPage*) {}
inline void GraphPlaceNewPages(Sitebox*) {}
inline void GraphRedrawNode(Sitebox*, SiteboxPage*) {}
inline void GraphRedrawDirty(Sitebox*) {}
inline void GraphShowPage(SiteboxWin*, SiteboxPage*) {}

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

// The page window's call to open a page's Sitebox.  For now the note that
// it is not available yet: there is no Sitebox window yet.
inline void SiteboxOpenForDoc(Doc*) { CmdNoteUnavailable("Sitebox"); }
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

