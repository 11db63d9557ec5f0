// The open Siteboxes: a collection of pages kept in one folder or under one
// server location (its base), with the list they are kept in and the
// look-ups by location and by page name.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct Doc;
struct SiteboxPage;
struct SiteboxWin;

// The manifest, whose presence in a folder makes the folder a Sitebox.
constexpr const char* SITEBOX_MANIFEST = "document.qdx";

// Record tags: the first field of a Sitebox and of a Sitebox window's record.
constexpr uint16_t SITEBOX_TAG = 0x1A04;
constexpr uint16_t SITEBOX_WIN_TAG = 0x1A02;

// Sitebox flags.
constexpr uint16_t SITEBOX_DIRTY = 0x1;           // the manifest changed since it was saved
constexpr uint16_t SITEBOX_WRITABLE = 0x2;
constexpr uint16_t SITEBOX_DELETE_ASKED = 0x8;    // deleting its folder was asked at close
constexpr uint16_t SITEBOX_MODIFIED = 0x10;       // the modified indicator
constexpr uint16_t SITEBOX_SAVED = 0x40;          // the last manifest save succeeded
constexpr uint16_t SITEBOX_CORRUPTED = 0x800;     // its manifest could not be read
constexpr uint16_t SITEBOX_CHANGED_ALONE = 0x1000;  // pages stored or deleted since the manifest was saved
// Asked for during a pass over the task tree, where they would free what the
// running tasks use: the tick runs them after it.
constexpr uint16_t SITEBOX_CLOSE_DEFERRED = 0x100;
constexpr uint16_t SITEBOX_SAVE_DEFERRED = 0x200;
constexpr uint16_t SITEBOX_SAVE_AS_DEFERRED = 0x400;

// Page flags.
constexpr uint16_t SITEBOX_PAGE_MEMBER = 0x8;     // part of the Sitebox; without it a ghost
constexpr uint16_t SITEBOX_PAGE_EXTERNAL = 0x10;  // a URL or a path outside the base
constexpr uint16_t SITEBOX_PAGE_NEW = 0x20;       // not placed in the graph yet
constexpr uint16_t SITEBOX_PAGE_REDRAW = 0x40;    // its node needs redrawing

// One open Sitebox; it owns its strings and pages, and is owned by the list
// of open Siteboxes.
struct Sitebox {
    uint16_t tag;            // SITEBOX_TAG
    char* base;              // canonical folder or URL without a trailing separator
    SiteboxPage* firstPage;  // head of the pages; the first is the home page
    SiteboxPage* lastPage;   // where new pages are appended
    uint16_t flags;          // SITEBOX_DIRTY ...
    char* stationery;        // the name of the stationery page, or null
    // How page names are made and compared: 0 short names (new pages ".htm",
    // names without a folder lower-cased), 1 long names (".html"); both
    // compare without case; 2 compares with case.
    int16_t nameType;
    SiteboxWin* window;      // its window's record, or null
    Sitebox* next;           // the next open Sitebox
};

// A member or ghost page of a Sitebox.
struct SiteboxPage {
    SiteboxPage* next;
    char* name;      // for a page directly in the base its last component, else the whole URL or path
    char* title;     // or null
    char* mimeType;  // always set
    uint16_t flags;  // SITEBOX_PAGE_MEMBER ...
    Doc* document;   // the open Doc of the page, or null
};

// The state of a Sitebox window.
struct SiteboxWin {
    uint16_t tag;  // SITEBOX_WIN_TAG
    WINDOW window;
    Sitebox* sitebox;
    WINDOW graph = NULL_WIN;  // the drawing child that shows the graph; null until made
    int32_t busy = 0;         // frame of the busy animation; negative while it is off
    int32_t width = 0;        // of the window's client area, as its last size event gave it
};

// A new Sitebox for a base (a folder or URL, made canonical; one trailing
// separator or a last component "document.qdx" dropped), with no pages,
// pushed at the head of the open list.
Sitebox* SiteboxNew(const char* base);
// The first open Sitebox, or null.
Sitebox* SiteboxListHead();
// The open Sitebox whose base or manifest the location is (a trailing
// separator or "document.qdx" ignored), compared with NameCompare; or null.
Sitebox* SiteboxFind(const char* location);
// The open Sitebox whose base is the folder of the URL or path; null also
// for a URL of only scheme and host.
Sitebox* SiteboxFindForURL(const char* url);
// The Sitebox's page of that name or URL (a name directly in the base by its
// last component), compared with case under name type 2, else without; a
// URL of only scheme and host and the same URL with a trailing '/' find each
// other.  Null when there is none.
SiteboxPage* SiteboxFindPage(Sitebox* box, const char* name);
// Appends a new page: a member, new and to be drawn, or external when the
// name is a URL or lies outside the base.  A name directly in the base keeps
// only its last component, lower-cased under name type 0.  Its MIME type is
// the one given, else the type of its name's extension.  Its title stays
// null for now: nothing reads a Doc's title yet.
SiteboxPage* SiteboxAddPage(Sitebox* box, const char* name, const char* mimeType, Doc* doc);
// Takes a Sitebox off the open list and frees it with its pages: one made
// for a manifest that could not be read, which nothing else knows yet.
void SiteboxDiscard(Sitebox* box);
// Frees every open Sitebox with its pages and empties the list (at exit).
void SiteboxFreeAll();
