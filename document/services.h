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
#include <string>

#include "document/doc.h"
#include "document/docconvert.h"
#include "document/doclife.h"
#include "document/exists.h"
#include "document/imageload.h"
#include "lib/prefpair.h"
#include "shell/services.h"

// The context of a page, image, style sheet or copy load.
struct LoadContext;

// The location chooser.
#include "document/chooser.h"

// The preference lists of external viewers (MIME type and viewer command),
// input filters and Save As filters (file format name and filter), each a
// list of rows ended by a row whose first text is null.  Each starts as an
// empty built-in table; a setter takes over the rows it is given with their
// texts and frees the rows it replaces, and null empties the list.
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
#include "document/linkcheck.h"
#include "document/linksuggest.h"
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

// External viewers and input filters.
// The index of the first viewer row whose MIME type is the type exactly
// (with case), or -1.
int32_t LoadFindViewer(const char* type);
// Applies no filter (none is known to run) and answers 0: the caller handles
// the reply by its type.
int LoadApplyInputFilter(LoadContext* context, StoreReader* reader, const StoredDocInfo* info);
// The reply the program cannot show (its stored file at path): unless the
// kind is LOAD_KIND_SAVE, the first viewer row of its type gets its own copy
// of the file in the private temporary folder, as one argument after the
// row's command split at blanks, and no shell runs.  A type without a row,
// a viewer that does not start and the save kind go to LoadSaveLocally.
// Answers 1, or what LoadSaveLocally answers.
int LoadRunViewer(const char* type, const char* path, const char* url, int16_t kind);
// The extension the viewer's copy takes: the URL's last component's (before
// any '?'), else the first extension table row's for the type; "" for none.
// Only a dot and up to 15 letters or digits count.
std::string LoadViewerCopyExt(const char* url, const char* type);
// Offers to save the reply's file (unless the kind is LOAD_KIND_SAVE, after
// "Unknown file type"): the kit's save dialog proposes the URL's last
// component ("ftp.ftp" without a URL); an existing file asks Save, Cancel or
// NewName.  The bytes are copied whole through a new file renamed over the
// target, so a failed copy leaves an old file as it was.  Answers 0 after a
// read or write error (told to the user), else 1.
int LoadSaveLocally(const char* path, const char* url, const char* type, int16_t kind);
// A missing page the user asked to create, with the fetches of its Sitebox
// and stationery.
#include "document/newpage.h"
// The requests to the maker's servers and the Destination dialog.
#include "document/server.h"

