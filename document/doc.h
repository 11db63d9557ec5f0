// The document record and the registry of open documents: every page the
// program holds open, shown, printed, loaded in the background or new, is a
// Doc on one global list, newest first.
#pragma once
#include <cstdint>
#include <string>

#include "kit/types.h"
#include "lib/form.h"
#include "lib/lhtml/elem.h"
#include "view/services.h"

struct Crud;
struct Sitebox;
struct UndoRec;

constexpr uint16_t DOC_TAG = 0x1A03;

// Strings are NUL-terminated and owned by the record (myalloc, MemFree)
// unless said otherwise; a list of strings ends with a null pointer, a list
// of codes with 0.
struct Doc {
    uint16_t tag;                // DOC_TAG
    Doc* next;                   // the global list
    char* url;                   // absolute URL or local path, without fragment
    char* askedUrl;              // as first asked for, before redirects; look-ups match it too
    char* localFile;             // no operation sets it; dropping the cache removes that file
    char* siteboxUrl;            // the Sitebox the page declares or belongs to
    Sitebox* sitebox;            // the open Sitebox it is a member of; not owned
    char* mimeType;              // "text/html" at creation
    char* title;
    char* name;                  // the name given at creation when not empty
    char* styleHref;             // HREF of the LINK with REL (or TYPE) STYLE
    StyleSheet* styleSheet;      // in force; shared, not owned
    char* upHref;                // HREF of the LINK with REL (or TYPE) UP
    char* upTitle;
    char** links;                // the other LINK tags of the head, verbatim
    char* baseHref;
    char** headComments;         // comments before the head
    char** headUnknown;          // unrecognised head items, verbatim
    uint16_t* headErrorCodes;    // parse error numbers of the head
    uint8_t* headErrorText;      // the element code of each (255 when none), ended by 0
    uint16_t* tailErrorCodes;    // parse error numbers after the body
    uint8_t* tailErrorText;      // parallel to tailErrorCodes, ended by 0
    char** tailComments;         // comments after the body
    char* bodyAttrs;             // attribute text of the BODY tag
    uint32_t reserved;           // zero; nothing reads or writes it
    uint16_t flags;              // DOC_* below
    uint16_t flags2;             // DOC2_* below
    Elem* root;                  // the element tree; owned
    char* isindexPrompt;         // the ISINDEX tag's attribute text, with its PROMPT
    int32_t refreshSeconds;      // refresh period; 0 for none
    int64_t nextReload;          // seconds since the epoch of the next timed reload
    PageView* views;             // first view; the rest chain through nextView
    PRINT_RCD* printRecord;      // destroyed with the content
    UndoRec* undo;               // newest undo step; owned
    UndoRec* redo;               // newest redo step; owned
    char* fragment;              // to scroll to when next shown
    PALETTE palette;             // made for the page; destroyed with the content unless the kit's default
    PageView* loadView;          // the view a load should show the page in; nothing sets it
    Crud* request;               // the load or reload in flight; not owned
    NameValueList* formFields;   // the form submission that produced the page; owned
    COLOR bgColor;
    COLOR textColor;
    ImageCacheEntry* bgImage;    // of BODY BACKGROUND; not owned
    NameValueList* saveAsNames;  // resource names chosen while a Save As copies; owned
    // Never reused during a run: whoever waits finds the Doc again by it, since
    // the record may have been closed meanwhile.
    int64_t id;
};

// Bits of flags, by the names the rest of the program knows them by.
constexpr uint16_t DOC_IS_INDEX = 0x0001;        // isIndex: the page holds ISINDEX
constexpr uint16_t DOC_EDITABLE = 0x0004;        // editable: the page may be edited
constexpr uint16_t DOC_MODIFIED = 0x0008;        // modified: unsaved changes
constexpr uint16_t DOC_IS_NEW = 0x0010;          // isNew: never stored yet
constexpr uint16_t DOC_UNTITLED = 0x0020;        // untitled: no place of its own; Save becomes Save As
constexpr uint16_t DOC_LOADED = 0x0040;          // loaded: the content is present
constexpr uint16_t DOC_HAS_ERRORS = 0x0080;      // hasErrors: the parser reported errors
constexpr uint16_t DOC_JUST_CREATED = 0x0100;    // justCreated: made by the program, "Created" not shown yet
constexpr uint16_t DOC_LOCKED = 0x0200;          // locked: against editing and moving to other pages
constexpr uint16_t DOC_UNDO_DIRTY = 0x0400;      // undo records of changes were dropped: an empty list is not the stored page
constexpr uint16_t DOC_CONVERTED = 0x0800;       // carried through conversions from the parser's third bit
constexpr uint16_t DOC_FAILED = 0x1000;          // failed: the content is an error page
constexpr uint16_t DOC_MODIFIED_SHOWN = 0x2000;  // modifiedShown: the editor's copy of modified
constexpr uint16_t DOC_LOADING = 0x4000;         // loading: a load was submitted
constexpr uint16_t DOC_REPLAYING = 0x8000;       // replaying: undo, redo or a raw-tag replacement runs

// Bits of flags2.
constexpr uint16_t DOC2_SAVE_IN_PLACE = 0x0001;       // saveInPlace: the Doc moves to the Save As address
constexpr uint16_t DOC2_TITLE_WARNED = 0x0002;        // titleWarned: the duplicate-title warning was shown
constexpr uint16_t DOC2_DISCARD_ON_PURGE = 0x0004;    // discardOnPurge: destroy once no view shows it
constexpr uint16_t DOC2_RELOAD_TO_DISCARD = 0x0008;   // reloadToDiscard: the saved version is fetched back
constexpr uint16_t DOC2_LINKS_SCANNED = 0x0010;       // linksScanned: in its Sitebox's graph
constexpr uint16_t DOC2_SAVE_DEFERRED = 0x0020;       // saveDeferred: a save waits for the tick
constexpr uint16_t DOC2_DEFER_SAVE_AS = 0x0040;       // deferSaveAs: that save is a Save As
constexpr uint16_t DOC2_SAVED = 0x0080;               // saved: the last save succeeded
constexpr uint16_t DOC2_SAVE_AS_REWRITES = 0x0100;    // saveAsRewrites: rewrites are on the undo list
constexpr uint16_t DOC2_TITLE_EDITING = 0x0200;       // titleEditing: the title field was typed into
constexpr uint16_t DOC2_NBSP_PENDING = 0x0400;        // nbspPending: typing's no-break-space rule
constexpr uint16_t DOC2_PLAIN_TYPING = 0x0800;        // plainTyping: the incremental re-break may be used
constexpr uint16_t DOC2_DISCARDING = 0x1000;          // discarding: "Don't Save" was chosen
constexpr uint16_t DOC2_IMAGE_PAGE = 0x2000;          // imagePage: the page only wraps an image

// Every look-up resolves its URL against a base (the page it stands in) and
// a fallback base (that page's BASE HREF), either of which may be null or
// empty, and compares names with NameCompare: exactly, local paths too.

// A new registered Doc of the resolved URL: no tree, no flags, the default
// colours and style sheet; name is kept when not empty.
Doc* DocCreate(const char* url, const char* base, const char* fallback, const char* name);
// DocCreate with a root that is one empty paragraph (text of capacity 10).
Doc* DocCreateEmpty(const char* url, const char* base, const char* fallback, const char* name);
// A new page with a title: loaded, editable, just created and new.
Doc* DocCreateUntitled(const char* url, const char* title);
// A new untitled page (in the Sitebox, with its stationery, as a new member)
// opened in a new page window; answers the window or null.
WINDOW DocNewPage(Sitebox* sitebox);

// The name, title prompt and location of the next new page.
struct DocPageName {
    std::string name;      // "page%d.htm", or "Page%d.html" for a Sitebox of name type 1
    std::string title;     // "Please title this page. (Page %d)", with " in" the Sitebox
    std::string location;  // the name, or the Sitebox base joined with it
};
// The first page number that names neither a file nor an open Doc.  Without
// a Sitebox the numbers come from the untitled page counter, which only
// grows; in one, from past the highest number its page names carry.
DocPageName DocNewPageName(Sitebox* sitebox);
// Titles the page "Please title this page. (NAME)" (with " in SITEBOX" when
// it has a Sitebox) and shows the title.
void DocDefaultTitle(Doc* doc);
// A new registered copy of the page: its URL, title, BODY attributes, style,
// and a deep copy of its tree; loaded, not modified.
Doc* DocDuplicate(const Doc* doc);

// Answers the first Doc in list order whose url or askedUrl is the resolved URL.
Doc* DocFindURL(const char* url, const char* base, const char* fallback);
// The same, of a Doc produced by the same request: with fields null a plain
// GET's Doc (no form list), else one whose form list has the same fields.
Doc* DocFindByRequest(const char* url, const char* base, const char* fallback,
                      const NameValueList* fields);
// Both null; or the same number of entries, each of a matched by its own
// entry of b of equal name and value (exact), in any order.
bool DocSameFields(const NameValueList* a, const NameValueList* b);
// The Doc of the URL, or a new one whose load is started (in a new page
// window unless wait; with wait the load is waited for and a Doc whose load
// did not succeed is closed, answering null).  A fragment of the URL becomes
// the Doc's fragment.
Doc* DocFindOrLoad(const char* url, const char* base, const char* fallback, const char* name,
                   bool wait);
Doc* DocFindOrLoadAsync(const char* url, const char* base, const char* fallback, const char* name);
Doc* DocFindOrLoadSync(const char* url, const char* base, const char* fallback = nullptr,
                       const char* name = nullptr);
// When no Doc has exactly this url (not resolved), a new one is loaded in
// the background without a window.
void DocPrefetch(const char* url);
// Another Doc than except whose title is exactly title; null when none.
Doc* DocFindByTitle(const char* title, const Doc* except);
// The head of the list.
Doc* DocFirst();
// The registered Doc of an id; null when it was closed.
Doc* DocFindById(int64_t id);
// A Doc of the address is open, or the image cache holds a picture of it.
bool DocOrImageExists(const char* url, const char* base, const char* fallback);

// Takes the Doc off the list; false when it is not on it.  Its views are not
// touched here (DocUnregister detaches them).
bool DocRegistryRemove(Doc* doc);
// For tests: closes every Doc and starts the untitled page counter at 1
// again.  Ids still never repeat.
void DocReset();
