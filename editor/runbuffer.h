// The editor's one shared growable buffer, in which runs and the text forms
// of selections are built.
//
// A run is element-marked text (lib/lhtml/elemtext.h) that may span
// paragraphs: markers whose kind is a block code (48 to 73) are block
// records standing for paragraph boundaries.  A block start record is 0x7F,
// the attribute length (high, low), the kind and the Elem's attribute text; a
// block end record is 7F 00 01 FD and the kind.  Runs are what a replace
// inserts, what an undo record keeps and the "HTML" clipboard payload, so the
// layout of their bytes is fixed.  A run holds NUL bytes inside markers: it
// is measured item by item (ElemTextLen) or by EditBufLength, never with
// strlen.
//
// The readers that build in the buffer answer its storage itself, valid only
// until the next reset: a caller copies the result at once (EditBufDup,
// EditBufString), so that no nested use can spoil it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The longest attribute text a start record can carry: its length is two
// bytes.
constexpr size_t EDIT_RECORD_PAYLOAD_MAX = 65535;

// Bytes of open-style prefix that the last EditSelToRun wrote; 0 when none.
extern int32_t EditRunPrefixLen;

// Length back to 0; the storage is kept.
void EditBufReset();
// Appends the byte; answers it.
int EditBufPutc(int byte);
// Appends the string's bytes without its NUL; nothing for null.
void EditBufPuts(const char* text);
// Appends count bytes, NULs among them.
void EditBufPutn(const char* bytes, size_t count);
// Appends CR LF.
void EditBufPutCRLF();
// Appends a block end record of the kind: 7F 00 01 FD kind.  The same five
// bytes with an inline kind close an inline element.
void EditBufPutEnd(int kind);
// Appends a start record of the kind with the attribute text (none for
// null).  Attribute text beyond EDIT_RECORD_PAYLOAD_MAX bytes cannot be
// written as a length: it is reported as an internal error and the record
// goes without it.
void EditBufPutStart(int kind, const char* attributes);
// The same two records appended to a run of one's own.
void EditRunAppendEnd(std::string& run, int kind);
void EditRunAppendStart(std::string& run, int kind, const char* attributes);
// Bytes written since the last reset, the final NUL included once it is
// written.
size_t EditBufLength();
// The storage ("" before the first write).
const char* EditBufData();
// A copy of the EditBufLength bytes from myalloc, with a NUL after them.
char* EditBufDup();
// The same as a string of our own.
std::string EditBufString();
// Frees the storage (the shutdown sequence; tests start afresh with it).
void EditBufFree();

// A zero-filled block of the bytes for a text or a run the editor owns (an
// Elem's text, an undo record's data), freed with MemFree.  Texts are not
// capped at the 64 KB block that myalloc warns about, so they come from the
// kit's allocator; running out of memory ends the program.
char* EditTextAlloc(size_t bytes);
// A copy of count bytes with a NUL after them, from EditTextAlloc.
char* EditTextDup(const char* bytes, size_t count);
