// Find and replace: searching a page's element tree for a text, forwards or
// backwards, with or without regard to case and to word boundaries, over
// the markers between its characters; the Find / Replace dialog (299) of a
// page window, and Find Next.
//
// The search and replacement texts and the options are one set for the
// program, kept while the dialog is closed and shared by every window; the
// wrap and last-hit flags are each view's (VIEW_FIND_WRAP, VIEW_FIND_FOUND).
#pragma once
#include <cstdint>
#include <string>

#include "kit/types.h"

struct Elem;
struct PageView;

// The dialog's controls.
constexpr long FIND_DLG_FIND = 1;
constexpr long FIND_DLG_CLOSE = 2;
constexpr long FIND_DLG_REPLACE = 3;
constexpr long FIND_DLG_REPLACE_ALL = 4;
constexpr long FIND_DLG_HELP = 5;
constexpr long FIND_DLG_WHAT = 6;
constexpr long FIND_DLG_WITH = 7;
constexpr long FIND_DLG_WHOLE_WORDS = 8;
constexpr long FIND_DLG_MATCH_CASE = 9;
constexpr long FIND_DLG_BACKWARD = 10;
constexpr long FIND_DLG_STATUS = 14;

// The no-break space counts as a word separator besides white space and
// ASCII punctuation.
constexpr unsigned char FindWordSep = 0xA0;
// What the status line and the dialog's status keep of a search's status.
constexpr size_t FIND_STATUS_LIMIT = 99;

// What one search looks for.
struct FindQuery {
    std::string text;
    bool ignoreCase = true;  // ASCII capitals fold to small letters; other bytes match exactly
    bool wordStart = false;  // a hit begins a word
    bool wordEnd = false;    // a hit ends a word
};
// A hit: from start to end in one Elem's text, both on item boundaries.
struct FindHit {
    Elem* elem = nullptr;
    int32_t start = 0;
    int32_t end = 0;
};

// The searches over a tree, in pre-order from the Elem at the offset: the
// first hit beginning at or after it, or the last beginning before it
// (offset -1: the text's end).  Elems without text are passed over; root is
// the tree's first top-level Elem, where a backward search ends.
bool FindScanForward(Elem* from, int32_t offset, const FindQuery& query, FindHit* hit);
bool FindScanBackward(Elem* root, Elem* from, int32_t offset, const FindQuery& query, FindHit* hit);
// The last Elem of the tree in pre-order (the end of the page); null for none.
Elem* FindLastElem(Elem* root);
// The query the current texts and options make: a word switch is dropped
// when the text begins (or ends) with a word separator.
FindQuery FindCurrentQuery();

// The start of the last marker that begins before pos in the text, or the
// text's start when none does.
const char* FindMarkerBefore(const char* textStart, const char* pos);
// 1 when the candidate begins a word: passing back over the markers that
// take no position before it, it stands at the text's start, after a marker
// that takes a position, or after a word separator.
int FindAtWordStart(const char* textStart, const char* candidate);
// White space, ASCII punctuation or FindWordSep.
bool FindIsWordSep(unsigned char c);

// The program's search state.
const std::string& FindSearchText();
const std::string& FindReplaceText();
void FindSetSearchText(const std::string& text);
void FindSetReplaceText(const std::string& text);
void FindSetDirection(int forward);
void FindSetIgnoreCase(int ignore);
void FindSetWordStart(int on);
void FindSetWordEnd(int on);
bool FindIsForward();
bool FindIsIgnoringCase();
// Back to the state the program starts with, for tests.
void FindReset();

// Whether a search text was typed: Find Next (1141) is enabled by it.
bool FindHasSearchText();

// The searches of a view, from its selection (or the other end of the page
// after a miss): a hit is selected and scrolled into sight, the keyboard
// focus staying where it was.  1 for a hit, 0 for none.
int FindForward(PageView* view, const std::string& text, bool ignoreCase, bool wordStart, bool wordEnd);
int FindBackward(PageView* view, const std::string& text, bool ignoreCase, bool wordStart, bool wordEnd);
// One search with the current text and options, its status shown; a miss
// arms the wrap (the button reads "Wrap & Find").  1 hit, 0 none.
int FindDoSearch(PageView* view);
// Replaces the hit found last (searching first when there is none) by the
// replacement text, as typed text sealed as a step of its own.
void FindReplaceSel(PageView* view);
// Mode 2 a hit is selected ("Find Next"), mode 0 "Find", mode 1 "Wrap &
// Find"; the last hit is forgotten.
void FindSetButtonMode(PageView* view, int mode);
// The status line (and the dialog's status) shows the text; an empty one
// gives the page's state back.
void FindShowStatus(PageView* view, const std::string& text);
// Replaces every hit of the page, from the top, as one undo step laid out
// and painted once; nothing found keeps the selection.  The number replaced.
int32_t FindReplaceAllInView(PageView* view);

// Edit > Find / Replace... (1140): opens the window's dialog in its tools
// slot or raises the one open; "Can't open dialog" when it cannot be made.
WINDOW FindDlgOpen(WINDOW pageWin);
// Edit > Find Next (1141): the search again, without the dialog.
void FindNextCmd(PageView* view);

// The dialog handler's steps.
void FindDlgInit(WINDOW dlg);
void FindDlgFind(WINDOW dlg);
void FindDlgReplace(WINDOW dlg);
void FindReplaceAll(WINDOW dlg);
void FindDlgSearchEdited(WINDOW dlg);
void FindDlgReplaceEdited(WINDOW dlg);
void FindDlgEnableButtons(WINDOW dlg);
// The option boxes after their click toggled them.
void FindDlgWholeWords(WINDOW dlg, bool on);
void FindDlgMatchCase(WINDOW dlg, bool on);
void FindDlgBackward(WINDOW dlg, bool on);
