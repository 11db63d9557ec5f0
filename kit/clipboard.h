// The clipboard.  An operation opens it, puts or gets blocks, and closes it;
// opens nest, and what was put goes to the system clipboard when the
// outermost open is closed, all formats of one operation together.
//
// Formats: CB_TEXT is the program's 8-bit host text (CR LF line ends, ended
// by a NUL).  It is kept byte for byte under a type of the kit's own beside
// text/plain for other programs, and text/plain from another program is read
// as host text.  A private format is named ("HTML", "LINK", "XLNK") and kept
// byte for byte under "application/x-pelikit-<name>", so that no name ever
// becomes a type another program reads (text/html for "HTML").
#pragma once
#include <string>

#include "kit/types.h"

enum CB_FORMAT : int {
    CB_TEXT = 0,
    CB_APPL = 2,  // our number: a private format, given by its name
};

// FALSE when the clipboard cannot be had (the program beeps).
BOOLEAN xvt_cb_open(BOOLEAN for_writing);
// FALSE when it was not open.
BOOLEAN xvt_cb_close();
// A zeroed block of size bytes for put_data, or null; the kit frees it with
// xvt_cb_free_data.
char* xvt_cb_alloc(long size);
// Puts size bytes of data under the format (name: a private format's name,
// letters, digits, '-', '+' or '_'; ignored for CB_TEXT).  FALSE when
// the clipboard is not open for writing or the name is not one.
BOOLEAN xvt_cb_put_data(CB_FORMAT format, const char* name, long size, const char* data);
// The format's block, or null when the clipboard is not open or does not
// hold it.  Text ends with a NUL that size counts; a private block has its
// size as it was put, and two NULs beyond it that size does not count.  The
// block stays valid until xvt_cb_free_data or the next operation's open.
char* xvt_cb_get_data(CB_FORMAT format, const char* name, long* size);
// Frees every block the kit handed out (alloc and get).
void xvt_cb_free_data();
// Whether the clipboard holds the format now; it need not be open.
BOOLEAN xvt_cb_has_format(CB_FORMAT format, const char* name);

// Inside the kit and for its test driver.
// The MIME type a format is kept under; "" for a name that cannot be one.
std::string KitClipboardType(CB_FORMAT format, const char* name);
// While set, xvt_cb_open answers FALSE.
void KitClipboardForceFailure(bool fail);
// Forgets every open, block and failure (the end of a test's application).
void KitClipboardReset();
