// What the Sitebox manager serves the other upper folders: the open
// Siteboxes with their pages and links, their manifests, and the Sitebox
// windows with their graphs.  Of it the records, the list of open Siteboxes
// with its look-ups and loading, the manifest, the life cycle of a Sitebox
// (New Sitebox, Save, Save As, close), its window with the commands on its
// pages, the links of its pages, Webize and the adding and removing of
// pages stand so far; the other operations have their least bodies here,
// each saying what it does now.
#pragma once
#include <cstdint>
#include <cstdio>

#include "document/services.h"
#include "kit/types.h"
#include "kit/vobj.h"
#include "lib/prefpair.h"
#include "lib/store.h"
#include "lib/strings.h"
#include "lib/xlocal/names.h"
#include "shell/services.h"
#include "sitebox/lifecycle.h"
#include "sitebox/links.h"
#include "sitebox/manifest.h"
#include "sitebox/pages.h"
#include "sitebox/graph.h"
#include "sitebox/sitebox.h"
#include "sitebox/webize.h"
#include "sitebox/window.h"

struct PageView;
struct TextPos;

// Copies the stationery page's head and body into a new Doc.  For now
// nothing: no stationery is read yet.
inline void SiteboxApplyStationery(Sitebox*, Doc*) {}
// Copies the Doc into the Sitebox's folder as a member page (mode 2: "Save
// All"); answers the copy's result.  For now 0: nothing is copied.
inline int SiteboxSaveDocInto(Sitebox*, Doc*, const char*, int, int) { return 0; }

// The graph of a Sitebox window.  For now each does nothing: the graph
// draws no nodes yet.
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


// The page-state icon of a page window header: 0 a plain page, 1 a modified
// one, any other a new one.  Made on first use, kept for the program's run.
IMAGE GraphDocStateIcon(int state);

// The node icons of the graphs, in colour or grey by MonoDisplay, made at
// start-up and freed at exit.  For now none is made: no graph is drawn yet.
inline void GraphLoadIcons() {}
inline void GraphFreeIcons() {}


