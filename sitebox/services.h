// What the Sitebox manager serves the other upper folders: the open
// Siteboxes with their pages and links, their manifests, and the Sitebox
// windows with their graphs.  Of it the records, the list of open Siteboxes
// with its look-ups and loading, the manifest, the life cycle of a Sitebox
// (New Sitebox, Save, Save As, close), its window with the commands on its
// pages, the links of its pages, Webize and the adding and removing of
// pages and the graph with its layout, painting, icons and pointer stand so
// far; the other operations have their least bodies here,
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
#include "sitebox/graphlayout.h"
#include "sitebox/graphpaint.h"
#include "sitebox/nodeicons.h"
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
