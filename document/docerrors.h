// The HTML error list: the "HTML Error" dialog of a page window, which steps
// through the parse errors of the page one at a time (those the parser
// recorded before the body, the notes and unknown tags in the page's text,
// those recorded after the body), showing each one's message and putting the
// page's caret at its place.
//
// The errors are collected once, when the dialog is made; edits of the page
// afterwards do not change the list, so a mark may be stale by the time it is
// shown: each is checked against the page before the caret goes there.
#pragma once
#include <cstdint>
#include <string>

#include "kit/types.h"

struct PageView;

// The dialog and its controls.
constexpr long HTML_ERROR_DIALOG = 118;
constexpr long DOC_ERR_NEXT = 1;
constexpr long DOC_ERR_CANCEL = 2;
constexpr long DOC_ERR_MESSAGE = 3;
constexpr long DOC_ERR_PREVIOUS = 4;

// Where an error stands: at the page's start (an error before the body), at
// a marker of a paragraph's text, or at the page's end (after the body).
constexpr int32_t DOC_ERR_HEAD = -1;
constexpr int32_t DOC_ERR_TAIL = -2;

// One error of the list.
struct DocErrMark {
    int32_t element;  // index of the Elem whose text holds the marker; DOC_ERR_HEAD or DOC_ERR_TAIL
    int32_t offset;   // byte offset of the marker in that text
    int32_t number;   // the parse error number
    int32_t code;     // the element code concerned; 255 for none
};

// The dialog's application data from its creation to its destruction
// (myalloc, zero-filled).  The marks hold every error in the order the list
// numbers them: the head errors, the errors of the text in document order,
// then the tail errors.
struct DocErrState {
    PageView* view;  // the page window's view when the dialog was made
    int32_t current;  // the error shown, from 0
    int32_t headCount;
    int32_t tailCount;
    int32_t markCount;  // errors found in the text
    int32_t markCapacity;
    DocErrMark* marks;  // owned; headCount + markCount + tailCount entries
};

// The dialog's create event: the state, Next enabled, the errors collected
// and the first one shown.
void DocErrCreate(WINDOW dlg);
// Gathers the errors of the view's page and shows the current one.
void DocErrCollect(WINDOW dlg, DocErrState* state);
// Shows the current error (pulled into the list's range first): its message,
// the buttons enabled for where it stands, the page's caret at its place.
void DocErrShow(WINDOW dlg, DocErrState* state);
// One error on or back; at the end of the list a beep, and the button used
// is disabled.
void DocErrNext(WINDOW dlg);
void DocErrPrev(WINDOW dlg);
// The destroy event: the page window's slot is cleared and the state freed.
void DocErrDestroy(WINDOW dlg);
// Cancel and the close box: the dialog is destroyed.
void DocErrClose(WINDOW dlg);

// The state of an error dialog; null for another window.
DocErrState* DocErrStateOf(WINDOW dlg);
// The message of an error: the text of its number with the element's tag
// name where the text asks for one, else "Unknown error N: NAME"; at most
// 99 bytes.
std::string DocErrMessage(int32_t number, int32_t code);
// Where the caret goes for a mark of the text: the mark's own place when
// its paragraph is laid out in the view and the offset lies within its text
// on an item boundary, else that paragraph's start, else the page's start
// (element 0, offset 0).
void DocErrMarkPlace(PageView* view, const DocErrMark& mark, int32_t* element, int32_t* offset);
