// The life of a document from its views to its destruction: releasing its
// content, detaching its views, unregistering, closing and destroying it, and
// the repairs made when a style sheet it uses goes away.
#pragma once
#include "document/doc.h"

// Releases the content: the undo and redo lists, title, Sitebox location,
// MIME type, style and Up links, base, the error lists, ISINDEX prompt, the
// LINK and unknown head items, the tree, the palette and the print record;
// clears them with sitebox and styleSheet, and clears DOC_LOADED.  The head
// and tail comments, BODY attributes, refresh times, addresses, fragment,
// form list and colours stay for the refill to replace.
void DocFreeContent(Doc* doc);
// Removes the record's local file when it has one, then DocFreeContent.
void DocDropCache(Doc* doc);
// Frees the Doc and all it owns; its Sitebox page forgets it first.  The
// caller has taken it off the list.
void DocDestroy(Doc* doc);
// Unlinks a view from its Doc and from its window's history and answers the
// view that followed it among the Doc's views.  A window left without a view
// is destroyed (unless it is exceptWindow); a shown view gives way to its
// older neighbour (else the newer one); an entry not shown is freed and the
// window's history list filled again.
PageView* DocDetachView(PageView* view, WINDOW exceptWindow);
// Takes the Doc off the list and detaches every view; false when it was not
// on the list.  The Doc itself survives.
bool DocUnregister(Doc* doc, WINDOW exceptWindow);
// Unregisters, drops from its Sitebox and destroys the Doc; a Doc that is not
// registered is left alone.
void DocClose(Doc* doc);
// After the page's address was deleted (or a new page was given up): its
// page leaves its Sitebox, whose graph is laid out again and which is marked
// changed by itself; then DocClose.  Null does nothing.
void DocRemove(Doc* doc);
// Every Doc using the sheet loses its style link, takes the default sheet,
// has its Sitebox page's style entry brought up to date and is marked
// modified.
void DocStyleSheetGone(StyleSheet* sheet);

// A view without a window (a print job) or shown by its window.
bool DocHasLiveView(const Doc* doc);
// Marks the Doc modified or not (a title being typed counts as a change
// made); on a change its windows show the new state and its Sitebox page is
// redrawn.
void DocSetModified(Doc* doc, bool on);
// The title field is being typed into (or no longer): the page icons of the
// Doc's windows follow.
void DocSetTitleEditing(Doc* doc, bool on);
// Asks to save a modified Doc before it loses its last view ("Save",
// "Cancel", "Don't Save"): true when the caller may go on.  A Doc not
// modified, and "Don't Save", discard the changes; a Save that leaves the Doc
// modified answers false.
bool DocAskSave(Doc* doc, PageView* view);
// The user chose to lose the changes: marked discarding; a new page leaves
// its Sitebox, a changed member page is shown unchanged there.
void DocDiscardChanges(Doc* doc);
// A step of the tick and of freeing a window's history: closes the Docs no
// view shows that are failed, image pages, form results, untitled, or
// discarded and modified; and failed ones no window shows.
void DocPurgeUnused();
// Frees what the Docs hold that can be rebuilt, more at each level: Docs
// without views and not modified; from level 2 those no window shows; level
// 3 keeps the newest undo and redo record, level 4 none.  1 when anything
// was freed.
int DocPurgeMemory(int level);

// After a store of the page at url succeeded: the undo save point (Save
// As rewrites drop both lists), a new address taken (DocRename), the
// Sitebox page no longer new, the Doc saved, editable and unlocked, and not
// modified (its windows show it plain, also when it was new).
void DocSaved(Doc* doc, const char* url);
// After a store failed: Save As rewrites taken back (the page laid out
// again), the Doc unlocked and still as modified as before; unless quiet
// the user is asked whether to try another location.
void DocSaveFailed(Doc* doc, PageView* view, const char* url, int quiet);
// "Save of %.60s failed, try another location?": "Save" asks the tick for
// a Save As of the Doc.
void DocAskSaveElsewhere(Doc* doc, const char* url);
// Moves the Doc to a new address, out of the Sitebox it leaves and into the
// open Sitebox of the new address.
void DocRename(Doc* doc, const char* url);
// The Doc's windows show whether it belongs to a Sitebox: their titles and
// the Sitebox button.
void DocUpdateViewTitles(Doc* doc);
// Every Doc no window shows is no longer loaded: shown again, it loads
// again (Reload All).
void DocMarkUnviewedStale();
// Brings the Doc forward: its first window that shows it, else its first
// history entry put in its window's place; a Doc without views opens a new
// window unless noOpen is set, and answers 1.  Otherwise answers noOpen.
int DocShowInWindow(Doc* doc, int noOpen);
// After the Sitebox was loaded: each open Doc of a page directly in its
// folder that knows a Sitebox address but has no Sitebox joins it, its URL
// taking the page's spelling of the name; then the Sitebox's modified mark
// is worked out again.
void DocJoinSitebox(Sitebox* sitebox);

// Deferred saves: asked for while a pass over the task tree runs, when no
// save can start; run by the tick.
void DocDeferSave(Doc* doc, int saveAs);
// The deferred save of one Doc: a Save As without a view, or a store of the
// page at its own address.
void DocDoDeferredSave(Doc* doc);
// The tick's step: runs every deferred save once (not again while one runs).
void DocRunDeferredSaves();
int DocAnyDeferredSave();

