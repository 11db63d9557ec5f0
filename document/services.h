// What documents and transfer serve the other upper folders: the open
// documents with their registry, conversion, copies and life cycle; every
// load, reload, save, copy, delete and publish between the windows and the
// library, with the contexts their requests carry and their completions, by
// which the program's scans of the request queue tell them apart; the
// viewer, filter and Save As tables of the preferences; the names saved
// resources take; the source view's scrolling; and the dialogs of those
// transfers.
#pragma once
#include <cstdint>

#include "document/doc.h"
#include "document/docconvert.h"
#include "document/doclife.h"
#include "document/exists.h"
#include "document/imageload.h"
#include "lib/prefpair.h"
#include "shell/services.h"

// The context of a page, image, style sheet or copy load.
struct LoadContext;

// The location chooser, for now in its least form.
#include "document/chooser.h"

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

// Copies of resources, style sheets stored at a URL, and the names saved
// resources take.
#include "document/copy.h"
#include "document/saveas.h"

// The HTML source view and the HTML error list of a page window, whose
// handlers (shell/winhandlers.cpp) route their events here; the source
// view's scrolling serves the TEXTAREA windows of forms too.
#include "document/docerrors.h"
#include "document/sourceview.h"

// The page load with the reply shown as a document, image and style sheet
// loads, saving and publishing, reloads, deletes and the waits on one
// request: the contexts their requests carry and their completions, by
// which the application's scans of the request queue tell them apart.
#include "document/load.h"
#include "document/loaddoc.h"
#include "document/reload.h"
#include "document/save.h"

struct AuthRequest;
struct Sitebox;

// The credential prompt: a request answered 401 waits in its queue for the
// user's name and password, then runs again through the retry routine; the
// release routine ends it when the user cancels.
#include "document/auth.h"
// The oldest chooser completion queued while the network layer was busy,
// run outside a pass over the task tree.  For now none is ever queued.
inline void ChooserRunQueued() {}

// External viewers and input filters.  For now no viewer or filter is ever
// found, and running a viewer only writes its trace line.
inline const char* LoadFindViewer(const char*) { return nullptr; }
inline int LoadApplyInputFilter(LoadContext*, StoreReader*, const StoredDocInfo*) { return 0; }
void LoadRunViewer(const char* type, const char* path, const char* url, int16_t kind);
// A fetched resource stored into the Sitebox of a copy.  For now nothing.
inline void LoadCopyIntoSitebox(const StoredDocInfo*, StoreReader*, LoadContext*) {}
// A missing page the user asked to create, made from the failed load's
// context and reply, and shown; the load ends with it.  For now a page
// outside a Sitebox: an empty editable page, new and not modified.
void LoadNewPage(LoadContext* context, const StoredDocInfo* info);
// The Docs of the Sitebox's pages that are open learn their Sitebox.  For
// now nothing.
inline void DocJoinSitebox(Sitebox*) {}
// The requests to the maker's servers and the Destination dialog.
#include "document/server.h"

