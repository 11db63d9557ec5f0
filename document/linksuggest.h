// Link suggestions: a Merrowgate server's proposals of links for a page,
// which come back as the reply of the page's store (type
// "application/x-pelilinks"), shown in the modeless "PeliLinks" dialog;
// the proposals the user accepts become links in the page, with an undo of
// the dialog's own.  The page stays locked from the request until the
// dialog closes.
//
// The reply is text lines (each read up to 1500 characters) in groups of
// three: "ELEMENT,OFFSET,LENGTH,SCORE,TARGET", the URL to show (empty: the
// target), the candidate's title (empty: the target).  Groups naming the
// same element and offset are candidates of one suggestion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/types.h"
#include "lib/store.h"

struct Elem;
struct PageView;

// The dialog and its controls.
constexpr long LINK_SUGGEST_DIALOG = 285;
constexpr long LINK_SUGGEST_APPLY = 1;
constexpr long LINK_SUGGEST_DONE = 2;
constexpr long LINK_SUGGEST_SHOW_PAGE = 3;
constexpr long LINK_SUGGEST_UNDO = 4;
constexpr long LINK_SUGGEST_HELP = 5;
constexpr long LINK_SUGGEST_ANCHORS = 6;
constexpr long LINK_SUGGEST_PAGES = 7;

// A reply line is read up to this many characters, an anchor text kept up
// to the second.
constexpr int32_t LINK_SUGGEST_LINE_MAX = 1500;
constexpr size_t LINK_SUGGEST_ANCHOR_MAX = 1470;

// One stretch of a paragraph's text that could become a link.
struct LinkSuggestion {
    int32_t element;  // the Elem index of the paragraph
    int32_t offset;   // byte offset of the stretch in its element-marked text
    int32_t length;   // its length in bytes
    std::string anchorText;  // its characters, markers left out
    std::vector<std::string> targets;
    std::vector<std::string> titles;
    std::vector<std::string> showUrls;
    int32_t appliedNumber;  // 0, else its place in the order of applying (1, 2, ...)
};

// Tells a suggestion set from the other records a window's data may be.
constexpr uint16_t LINK_SUGGEST_TAG = 0x1A52;

// The parsed reply and the dialog's data (new, freed by LinkSuggestFree).
struct LinkSuggestSet {
    uint16_t tag;  // LINK_SUGGEST_TAG
    PageView* view;
    WINDOW pageWindow;  // the view's window when parsed
    std::vector<LinkSuggestion> suggestions;  // in the order of their first group
    int32_t badLines;       // unusable lines and ranges
    int32_t appliedCount;
    int32_t closedWithWindow;  // the dialog goes because its page window does, or shows another page
};

// Opens the suggestions of the reply for the view's page: the dialog, or
// the message why there is none (the page then unlocked).
void LinkSuggestOpen(StoreReader* reader, PageView* view);
// Reads the reply against the view's page: null when it names a paragraph
// the page does not have, or the view has no page.  A first line without
// four numbers and a fourth comma, a target or show URL that is neither an
// http or ftp URL nor a reference relative to the page, and a range that is
// not within its paragraph's text on item boundaries are counted as bad
// and left out.
LinkSuggestSet* LinkSuggestParse(StoreReader* reader, PageView* view);
void LinkSuggestFree(LinkSuggestSet* set);
// Every suggestion of the element after the offset moves by delta.
void LinkSuggestShift(LinkSuggestSet* set, int32_t element, int32_t offset, int32_t delta);
// Whether [offset, offset + length) lies within the Elem's text with both
// ends on item boundaries (a marker never split).
bool LinkSuggestRangeFits(const Elem* elem, int32_t offset, int32_t length);
// Whether a target or show URL may be taken from a server: an http or ftp
// URL, or a reference without a scheme (one from the root of the host only
// when the page is on http or ftp).
bool LinkSuggestUrlAllowed(const std::string& url, const char* pageUrl);

// The dialog's events (shell/winhandlers.cpp routes them).
void LinkSuggestCreate(WINDOW dlg);
// List 6 with the suggestions not applied, the one given (an index into the
// set; -1 for the first) selected, then the pages of it.
void LinkSuggestFill(WINDOW dlg, int32_t select);
void LinkSuggestShowPages(WINDOW dlg);
void LinkSuggestApply(WINDOW dlg);
void LinkSuggestUndo(WINDOW dlg);
void LinkSuggestShowPage(WINDOW dlg);
void LinkSuggestDestroy(WINDOW dlg);
// The page window goes, or shows another page: the dialog with it, the page
// left alone but for the dialog's lock.
void LinkSuggestCloseWithWindow(WINDOW dlg);
inline void LinkSuggestDone(WINDOW dlg) { LinkSuggestCloseWithWindow(dlg); }

// The set of a PeliLinks dialog; null for another window.
LinkSuggestSet* LinkSuggestSetOf(WINDOW dlg);
