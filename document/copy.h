// Copy transfers: the content of one URL or file stored at another place,
// into a Sitebox or out of it through the clipboard transfer file, and a
// style sheet stored at a URL.  A copy runs as two requests, each ended by
// its completion: the fetch of the source (a LoadContext with a destination,
// ended by LoadPageDone) and the store of what it answered (a CopyContext,
// ended by LoadCopyStoreDone).  Redirects and credential waits restart only
// the step that met them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "lib/crud.h"
#include "lib/store.h"

struct Doc;
struct LoadContext;
struct PageView;
struct Sitebox;
struct StyleSheet;

// The context of a copy's store request; it owns its strings and reader.
struct CopyContext {
    StoreReader* body;   // on the document to write
    Sitebox* sitebox;    // that receives the copy, or null; not owned, found again by siteboxId
    char* destination;   // as named, for messages and the Sitebox page
    char* storeUrl;      // what the request stores to; a redirect's Location replaces it
    char* mimeType;      // of the content
    void* view;          // the window record for messages (PageView or SiteboxWin), or null; not owned
    uint32_t siteboxId;  // of sitebox, which may close while the store runs
    int32_t redirects;   // followed so far
    char* sheetName;     // a style sheet stored while modified: marked modified again when the store fails
    uint32_t clipTicket; // of a copy into the clipboard transfer file waited for, or 0
};
// A new context with copies of the destination (the store URL too).
CopyContext* CopyContextNew(const char* destination, Sitebox* sitebox, void* view);
// The release routine of its request: frees the context.
void CopyContextRelease(void* context);
// Submits the store of the body at the store URL, ended by LoadCopyStoreDone.
Crud* LoadCopyStore(CopyContext* context);
// The completion of the store: a redirect on the store's own scheme, host
// and port is stored again there (ten at most); a 401 waits for credentials
// of the store URL; another failure tells "Cannot write to %.50s." of the
// destination.  A stored copy into a Sitebox becomes its member page (a
// new page with the copy's type when it has none of the name; an HTML page
// is loaded in the background so that its links are read) and the manifest
// is marked changed.  Answers 1 when the copy has ended, 0 while it goes on.
int LoadCopyStoreDone(void* context, StoreId reply);

// Copies the content of the source (a URL or a local path) to the
// destination.  A source open as a page is saved there as it stands, edits
// and all (SavePageTo, no copies, no questions).  Otherwise its fetch is
// started; the copy ends in LoadCopyIntoSitebox and LoadCopyStoreDone, which
// tell the user what failed.  The clip flags mark a copy into or out of the
// clipboard transfer file; view is the record for messages (else the
// Sitebox's window).  Answers 1 once started, 0 without a source or
// destination.
int CopyURLToFile(const char* source, const char* destination, Sitebox* sitebox, int16_t intoClip,
                  int16_t outOfClip, void* view);
int CopyURLToFilePlain(const char* source, const char* destination, Sitebox* sitebox, PageView* view);
// The clipboard transfer file: clipfile in the home folder.  A new string.
char* LoadClipFilePath();
// The copy of the source into the clipboard transfer file, and of the file
// to the destination; the type of what was copied in goes with it.  A copy
// into the file is never entered into the Sitebox.  With a done routine the
// stored content is fetched (an open page is not saved over it: a cut asks
// first whether its edits may go), and done is called once with true when
// the file holds the source's content whole, with false when the copy
// failed or was stopped, or a newer copy into the file began meanwhile
// (the file then holds that one's content).
int LoadCopyToClipFile(const char* source, Sitebox* sitebox, std::function<void(bool)> done = {});
int LoadPasteFromClipFile(const char* destination, Sitebox* sitebox);
// The end of a copy into the clipboard transfer file that was waited for:
// its done routine is called (once; a ticket already ended is ignored).
void LoadClipCopyEnded(uint32_t ticket, bool copied);
// The MIME type of what was last copied into the clipboard transfer file, or
// null; the source whose content the file holds whole, or null while a copy
// into it runs or after one failed; and their reset (at exit, and for tests).
const char* LoadClipType();
const char* LoadClipSource();
void LoadClipTypeReset();

// The reply of a copy's fetch: stored at the context's destination (a name
// that breaks the Sitebox's rules asked again through LoadAskValidName), or
// "Cannot read %.60s." of the source, or "Cannot copy this into a Sitebox."
// for a manifest going into one.
void LoadCopyIntoSitebox(const StoredDocInfo* info, StoreReader* reader, LoadContext* context);
// The destination with its last component replaced by a valid name the user
// accepted in "Invalid Name", proposing a valid form of it that no page of
// the Sitebox has; a new string, or null when the user cancelled.
char* LoadAskValidName(const char* destination, Sitebox* sitebox);
// The name LoadAskValidName proposes for a last component: made valid for
// the kind, then, while taken answers true, varied by inserting (or, past
// the eighth character, replacing) the next of "0123456789_abcdefghij..."
// before the extension.  When all 37 are taken the last is proposed.
std::string LoadValidNameCandidate(const char* name, int kind, const std::function<bool(const char*)>& taken);

// Writes the sheet as .stl text (StyleSave with the image-copying mode and
// the Sitebox) and starts its store at the URL, dropping cached copies of the
// URL once stored.  A store that fails tells "Cannot write to %.50s." and
// marks a sheet that was modified modified again.  When an image copy fails
// (the copy has told the user), nothing is stored and its answer (0 or less)
// is answered; a failed write tells the user and answers 0; else 1.
int SaveStyleSheetToURL(StyleSheet* sheet, const char* url, int16_t mode, Sitebox* sitebox, Doc* doc);
