// The life of a Sitebox: New Sitebox, Save and Save As, the move to a new
// base, the close with its questions, and between saves the manifest's
// changed and saved marks and the modified state the indicator shows.
#pragma once
#include "sitebox/sitebox.h"

struct ChooserState;
struct Doc;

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

// Making, saving, renaming and closing Siteboxes.
//
// The first default name "SB1", "SB2" ... for which no file exists and no
// Sitebox is open, as a full path in the working folder, or in $HOME when
// the working folder cannot be written.  The text stays valid until the
// next call.
const char* SiteboxDefaultName();
// New Sitebox: a Sitebox of the default name with its window, stored at
// once as an empty bundle (its folder and manifest), unnamed until a Save
// As gives it a place; with a page, a first new page in it.  Asked for
// during a pass over the task tree, it is made at the next tick.
void SiteboxCreate(int withPage);
void SiteboxCreateWithPage();
void SiteboxCreateEmpty();
// The tick's step: the New Sitebox asked for during a pass.
void SiteboxCreateDeferred();
// Saves every page that is modified or new (a deferred save, a Save As for
// a new one), then stores the manifest.  A Sitebox whose manifest could not
// be read whole asks first, since the store replaces the file.
void SiteboxSave(Sitebox* box);
// Asks the tick for a Save (or a Save As) of the Sitebox.
void SiteboxDeferSave(Sitebox* box, int saveAs);
// The window's Save (a Save As while the Sitebox is unnamed) and Save As,
// deferred to the tick during a pass.
void SiteboxWinSave(SiteboxWin* record);
void SiteboxWinSaveAs(SiteboxWin* record);
// Asks where to save the Sitebox (the chooser starts at its base) and saves
// it there; true when a store was started.
int SiteboxSaveAs(Sitebox* box);
// The chooser's done routine for Save As; the owner is the Sitebox's window
// record or the Sitebox.  Its own base saves in place; a name in use or
// inside another Sitebox is refused (the chooser stays); an invalid name
// is reported; any other place gets the whole Sitebox as a bundle.
int SiteboxSaveAsChosen(void* owner, const char* location, ChooserState* state);
// After a bundle of the Sitebox was stored at a new base: its pages' Docs
// move under it, the window's title follows, and the default folder of an
// unnamed Sitebox goes.
void SiteboxRename(Sitebox* box, const char* base);
// The Doc's address becomes the base joined with the name; its first asked
// address is dropped and its windows' history lines follow.
void SiteboxRebaseDoc(Doc* doc, const char* base, const char* name);
// Closes the Sitebox, asking to save or delete it as its state needs; 1 when
// closed (its window is gone; it stays open, without a window, unless it
// was deleted or given up), 0 when the user kept it or the close waits for
// the tick.
int SiteboxClose(Sitebox* box);
// At the end: every Sitebox closed in turn; 0 as soon as one is kept.
int SiteboxCloseAll();
// Deletes the file of a saved member page in a local folder and takes the
// page off the Sitebox; false, with the page kept, when the file stays.
bool SiteboxDeletePageFile(Sitebox* box, SiteboxPage* page);
// Sends the DELETE of a saved member page of a served Sitebox; once the
// server answers 2xx the page leaves the Sitebox, else "Cannot delete" says
// so and it stays.  False when the page has no file there to delete.
bool SiteboxDeleteServedPage(Sitebox* box, SiteboxPage* page);
// Copies a local file whole; a failure leaves no part of the target.
bool SiteboxCopyLocalFile(const char* from, const char* to);
// The pending New Sitebox forgotten (for tests).
void SiteboxLifecycleReset();
