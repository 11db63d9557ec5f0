// Text edits: a text of paragraphs that a window (or dialog) shows over a
// rectangle of its client area.  Lines never wrap, so each paragraph is one
// display line (line 0 of its paragraph); the text edit has no scroll bars
// of its own: the window's scroll bars follow it through the scroll callback.
//
// Input reaches a text edit only through xvt_tx_process_event.  Keys and
// mouse events over it go to its window as kit events (to a dialog for a
// text edit of a dialog), and the window's handler passes on the ones the
// text edit is to act on.  Synthetic events act as the user's do.
//   E_MOUSE_DOWN inside its rectangle puts the caret there (Shift extends
//   the selection) and makes it the window's active text edit; moves while
//   the button is down extend the selection; E_MOUSE_DBL selects a word.
//   E_CHAR acts on the window's active text edit (its first one until
//   another is clicked; in a dialog, the one with the focus): a printable
//   host byte (without Control) replaces the selection; 13 starts a new
//   paragraph; 8 deletes the selection or the character before the caret,
//   127 the one after it; K_UP .. K_WORD_RIGHT move the caret (Shift extends
//   the selection, Control with K_HOME and K_END goes to the text's ends,
//   with K_LEFT and K_RIGHT by words).  A read-only text edit only moves.
//   E_FOCUS turns the caret on and off; so does E_CONTROL of type
//   CTL_TEXTEDIT for this text edit (its focus in a dialog, v.tx).
//   E_UPDATE repaints it; E_SIZE changes nothing.
// Paragraph, line and column numbers count from 0; columns are bytes.
#pragma once
#include "kit/event.h"
#include "kit/res.h"
#include "kit/types.h"

// Attribute bits (the program's values; what they do is ours).  0x0F06 makes
// a read-only text, 0x100c an editable one.
constexpr unsigned long TX_READONLY = 0x2;

// What xvt_tx_get_line is asked: before reading, the line, after reading.
enum TX_LINE_MODE : int { TX_LINE_BEGIN = 0, TX_LINE_GET = 1, TX_LINE_END = 2 };

// Called when the first visible line, the number of lines or the horizontal
// origin (pixels) changes; -1 for each value that did not.
using TX_SCROLL_CALLBACK = void (*)(TXEDIT tx, long first_line, long line_count, long h_origin);

// A text edit in win from a definition record: kind CTL_TEXTEDIT, rct in
// win's client coordinates, flags the attribute bits, text the first
// paragraphs (cut at CR, LF or CR LF), id its id, and its font (null: the
// default font, which it copies) and right margin.  app_data is its data.
// Null when win cannot hold one.
TXEDIT xvt_tx_create_def(const WIN_DEF* def, WINDOW win, long app_data);
TXEDIT xvt_tx_create(WINDOW win, const RCT* rct, unsigned long attrs, FONT_OBJ font, short margin);
// A text edit goes with its window at the latest.
void xvt_tx_destroy(TXEDIT tx);
// The window's text edits, counting from 1 in the order they were made;
// null past the last.
TXEDIT xvt_win_get_tx(WINDOW win, long index);
// The window (or dialog) that holds the text edit; null for none.
WINDOW xvt_tx_get_win(TXEDIT tx);

// TRUE when the text edit acted on the event.
BOOLEAN xvt_tx_process_event(TXEDIT tx, EVENT* ev);

// Between suspend and resume nothing is drawn and the scroll callback waits
// (resume reports what changed meanwhile).  They nest.
void xvt_tx_suspend(TXEDIT tx);
void xvt_tx_resume(TXEDIT tx);

// No paragraphs, no selection, at the origin.
void xvt_tx_clear(TXEDIT tx);
// Inserts a paragraph before paragraph par (past the last: at the end).  A
// line break in the text becomes a blank.
BOOLEAN xvt_tx_add_par(TXEDIT tx, long par, const char* text);
// Appends the text to paragraph par; FALSE when there is none.
BOOLEAN xvt_tx_append(TXEDIT tx, long par, const char* text);

long xvt_tx_get_num_pars(TXEDIT tx);
long xvt_tx_get_num_par_lines(TXEDIT tx, long par);
long xvt_tx_get_num_lines(TXEDIT tx);
long xvt_tx_get_num_chars(TXEDIT tx, long par, long line);
// With TX_LINE_GET: the line's text, NUL-terminated, with its length into
// len; it stays valid until the next TX_LINE_GET on the text edit or its
// destruction.  TX_LINE_BEGIN and TX_LINE_END answer null.  Null for a line
// that does not exist.
char* xvt_tx_get_line(TXEDIT tx, long par, long line, TX_LINE_MODE mode, long* len);

// The selection's start and end (in text order); both the caret when
// nothing is selected.
void xvt_tx_get_sel(TXEDIT tx, long* par1, long* line1, long* col1, long* par2, long* line2, long* col2);
// Selects from the first position to the second, each cut to the text (so
// 0, 0, 0 to 32767, 0, 32767 selects all); the caret goes to the second.
void xvt_tx_set_sel(TXEDIT tx, long par1, long line1, long col1, long par2, long line2, long col2);

// The first visible line and the horizontal origin in pixels.
void xvt_tx_get_origin(TXEDIT tx, long* first_line, long* h_origin);
// Scrolls by lines: lines > 0 moves the view towards the start (the first
// visible line becomes origin - lines), within the text.
void xvt_tx_scroll_vert(TXEDIT tx, long lines);
// Scrolls by pixels: pixels > 0 moves the view towards the left.
void xvt_tx_scroll_hor(TXEDIT tx, long pixels);
void xvt_tx_set_scroll_callback(TXEDIT tx, TX_SCROLL_CALLBACK callback);

// Text colour, the second colour (taken as the text's), background.
void xvt_tx_set_colors(TXEDIT tx, COLOR text, COLOR second, COLOR back);
// A copy of its font; the caller destroys it.
FONT_OBJ xvt_tx_get_font(TXEDIT tx);
RCT* xvt_tx_get_rect(TXEDIT tx, RCT* rct);
void xvt_tx_move(TXEDIT tx, const RCT* rct);
// Lines never wrap: the margin is only kept.
void xvt_tx_set_margin(TXEDIT tx, short right);
void xvt_tx_set_data(TXEDIT tx, long data);
long xvt_tx_get_data(TXEDIT tx);

// Inside the kit and for its test driver.
// The window is going: its text edits go too.
void KitTxForgetOwner(WINDOW win);
// The text edit's window, null for none.
WINDOW KitTxOwner(TXEDIT tx);
// Where the character at col of paragraph par lies, in the owner's client
// coordinates (the middle of its line); false for no such text edit.
bool KitTxPoint(TXEDIT tx, long par, long col, PNT* where);
// The widget that takes its mouse events from Qt: the owner's client area,
// or in a dialog the text edit's own; with the point's place there.
class QWidget;
QWidget* KitTxMouseTarget(TXEDIT tx, PNT where, int* x, int* y);
bool KitTxCaretShown(TXEDIT tx);
