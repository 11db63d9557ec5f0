// The hot list: the user's list of remembered pages with labels and
// separators to arrange them, kept in section "default" of the home's
// pelicart.ini, edited in the Hot List window (250), grown by a page
// window's Add To Hot List and shown as the built-in page kwx://hotlist.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/event.h"
#include "kit/types.h"
#include "lib/store.h"

struct PageView;

struct HotlistEntry {
    std::string title;  // a label's is "--- name ---", a separator's 34 '-'
    std::string date;   // when it was made, in ctime's form without the line end
    std::string url;    // "" for labels and separators
    uint16_t flags;     // HOTLIST_SEPARATOR, HOTLIST_LABEL; neither for a page
};
constexpr uint16_t HOTLIST_SEPARATOR = 0x1;
constexpr uint16_t HOTLIST_LABEL = 0x2;

// The window and its controls.
constexpr long HOTLIST_WINDOW_RES = 250;
constexpr long HOTLIST_REMOVE = 1;
constexpr long HOTLIST_MOVE_DOWN = 2;
constexpr long HOTLIST_MOVE_UP = 3;
constexpr long HOTLIST_LIST = 4;
constexpr long HOTLIST_HELP = 5;
constexpr long HOTLIST_COPY_URL = 6;
constexpr long HOTLIST_CLOSE = 7;
constexpr long HOTLIST_FETCH = 8;
constexpr long HOTLIST_ADD_LABEL = 9;
constexpr long HOTLIST_ADD_SEPARATOR = 10;
// Counts beyond this in the file are taken for damage: the list reads empty.
constexpr int32_t HOTLIST_MAX_ENTRIES = 10000;

// The open Hot List window, or null.
extern WINDOW HotlistWindow;

// The list, read from the file on first need.
std::vector<HotlistEntry>& HotlistLoad();
// The entries of the section of pelicart.ini: "NumEntries" of them (none when
// it is missing or outside 0 to HOTLIST_MAX_ENTRIES), entry i from the keys
// section + i ("URL marker date": the marker "+" a separator, "-" a label,
// none a page) and "Title" + i (an empty or missing title reads "Untitled").
std::vector<HotlistEntry> HotlistReadSection(const char* section);
// Writes the section in one replacement of the file: the entries, then
// "NumEntries"; keys of an older, longer list go.  A URL's blanks are written
// as %20 so that the value reads back whole.  False when the file could not
// be written (it is then as it was).
bool HotlistWriteSection(const char* section, const std::vector<HotlistEntry>& entries);
// Adds an entry dated now (a null title: "Untitled (" + the URL's first 70
// characters + ")"): with the window open before its selected line, or first
// when none is selected, and its line selected; with the window closed at the
// end.
void HotlistAddEntry(const char* title, const char* url, int separator, int label);
// The page window's Add To Hot List: a page never saved under a name goes
// through Save As first (and nothing is added when it stays unnamed); the
// page is added and the list written at once, "Added to hotlist" in the
// window's status line; a failed write says so in a box.
void HotlistAddPage(PageView* view);
// At exit: the list written when it changed (a failed write says so in a
// box), then forgotten.
void HotlistSave();
// The generator of kwx://hotlist: the id of a new status-200 "text/html"
// document listing the entries on one line, their texts escaped.
StoreId HotlistPage();
// The Browse menus' Hot List: the window made (under the task window) when
// it is not open, then raised; the kit's error "Can't open window" when it
// cannot be made.
void HotlistOpenWindow();

// The window's operations, called by its handler.
void HotlistWinCreate(WINDOW win);
void HotlistWinDestroyed(WINDOW win);
void HotlistWinResize(WINDOW win, int width, int height);
void HotlistWinClose(WINDOW win);
void HotlistEnableButtons(WINDOW win);
void HotlistFillList(WINDOW win);
// "%.200s   (%.200s)" of title and URL for a page, the title alone else.
std::string HotlistListLine(const HotlistEntry& entry);
void HotlistListKey(WINDOW win, int ch);
void HotlistFetch(WINDOW win);
void HotlistCopyURL(WINDOW win);
void HotlistRemove(WINDOW win);
void HotlistMoveUp(WINDOW win);
void HotlistMoveDown(WINDOW win);
void HotlistAddLabel(WINDOW win);
void HotlistAddSeparator(WINDOW win);

// Forgets the list unwritten, as at the start of a run (for tests).
void HotlistReset();
