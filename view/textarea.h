// The TEXTAREA of a form: a small child window of the page's drawing window
// holding a multi-line kit text edit, with scroll bars of its own kept in
// step with the text; its text filled from element-marked text and its
// clipboard keys.  The page editor's palettes use the text and scroll-bar
// routines too.
//
// The window's application data, and its text edit's, is the FORM VPara.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/event.h"
#include "kit/types.h"
#include "lib/lhtml/elemtext.h"

struct Doc;
struct VPara;

// The window of rows lines of columns characters (at least 1 and 4) at
// (x, y) in parent, in a 12-point courier and the page's colours, holding
// length bytes of text (ISO-8859-1) in lines.  Null when the kit cannot
// make it.
WINDOW FormCtlCreateTextArea(WINDOW parent, int32_t id, VPara* form, int32_t x, int32_t y, int32_t rows,
                             int32_t columns, const char* text, int32_t length, const Doc* doc);
// The edit holds the text, a paragraph for each line: CR, LF and CR LF
// each break once, and a break at the very end adds no empty paragraph.
// The text is ISO-8859-1 and shown in the host set; it is not changed.
void FormCtlSetEditText(TXEDIT tx, const char* text, int32_t length);
// The text of the TEXTAREA marker at tag, up to the next marker.
void FormCtlFillTextArea(TXEDIT tx, const char* tag, size_t limit = ELEM_NO_LIMIT);
// That text itself.
std::string FormCtlTextAreaText(const char* tag, size_t limit = ELEM_NO_LIMIT);
// The pixel width of the edit's longest line in its window's font.
int32_t FormCtlTextWidth(TXEDIT tx);
// After a scroll of the edit: its vertical bar (the control given, or its
// window's own) takes the range of lineCount lines and the position
// vPosition, the horizontal one the width of its text and the position
// hPosition (the edit's origin for -1); -1 leaves a vertical value as it is.
void FormCtlSyncTextScroll(TXEDIT tx, long vPosition, long lineCount, long hPosition, WINDOW hBar, WINDOW vBar);
// Sets the bars' ranges and proportions from the edit's size and text (the
// window's own bars for null).
void FormCtlSetTextScrollRange(WINDOW win, TXEDIT tx, WINDOW hBar, WINDOW vBar);
// The text edit's scroll callback: FormCtlSyncTextScroll with its window's bars.
void FormCtlTextScrollCallback(TXEDIT tx, long firstLine, long lineCount, long hOrigin);
// FormCtlSetTextScrollRange of the window's first text edit and its own bars.
void FormCtlFitTextScroll(WINDOW win);
// The text area window's event handler.
long FormCtlTextAreaHandler(WINDOW win, EVENT* ev);
