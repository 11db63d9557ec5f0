// The life of a Sitebox between its saves: the manifest's changed and saved
// marks, the end of a Save As, and the modified state that the Sitebox
// window's indicator shows.
#pragma once
#include "sitebox/sitebox.h"

// The manifest changed: marked dirty (once) and the indicator brought up to
// date.
void SiteboxMarkDirty(Sitebox* box);
// After its manifest was stored: no longer dirty or changed by itself, the
// last save succeeded, and a Save As that was started names it (it is no
// longer unnamed); the indicator is brought up to date.
void SiteboxMarkSaved(Sitebox* box);
// Neither dirty nor unnamed (a close that gives up its changes).
void SiteboxClearDirty(Sitebox* box);
// A manifest store failed: the Save As it belonged to has ended.
void SiteboxEndSaveAs(Sitebox* box);
// Some page's Doc is modified.
bool SiteboxHasModifiedPages(const Sitebox* box);
// The modified state (dirty, or a page's Doc modified) into
// SITEBOX_MODIFIED; when it changes, the window's indicator is redrawn.
void SiteboxUpdateModified(Sitebox* box);
