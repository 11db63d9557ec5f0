// Element-marked text: the paragraph text of an Elem, NUL-terminated 8-bit
// characters with in-band markers for the tags inside the paragraph.
//
//   character  one byte, any value but 0x00 and 0x7F
//   marker     0x7F, payload length (high byte, low byte), TagCode, payload
//
// A start marker's payload is the tag's attribute text as it stood in the
// source; an end marker (code 253) carries the closed element's code; a comment
// (32) the text after "<!"; an unknown tag (254) the whole text between '<' and
// '>'; a parse-error note (255) the error number (high, low) and the code
// concerned.  Payloads may hold NUL bytes, so a text is walked item by item,
// never with strlen.  The marker format is also the clipboard's run format:
// its byte layout is fixed.
//
// Every walk takes an optional limit, the number of bytes from the position
// to the text's end (the position of its terminating NUL).  Text that came
// from outside is walked with a limit: a marker whose length runs past the
// limit is cut there, so no walk reads past the text.  Text the program made
// itself may be walked without one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "lib/lhtml/elem.h"
#include "lib/lhtml/tags.h"

constexpr size_t ELEM_NO_LIMIT = SIZE_MAX;
constexpr unsigned char ELEM_MARK = 0x7F;
constexpr size_t ELEM_MARKER_HEAD = 4;  // 0x7F, two length bytes, the code

inline bool ElemIsMarker(const char* p) { return static_cast<unsigned char>(*p) == ELEM_MARK; }
// The payload length written in a marker's two length bytes.
inline size_t ElemPayloadLen(const char* marker) {
    return (static_cast<size_t>(static_cast<unsigned char>(marker[1])) << 8) |
           static_cast<unsigned char>(marker[2]);
}
// The code byte of the marker at a position.
inline TagCode ElemCode(const char* marker) { return static_cast<TagCode>(marker[3]); }

// An unknown-tag marker that holds the raw text of a SCRIPT or STYLE, its
// payload after a '>' (no tag's text can begin so): n is the marker's item
// length.
inline bool ElemIsRawTextMarker(const char* marker, size_t n) {
    return n > ELEM_MARKER_HEAD && ElemCode(marker) == 254 && marker[ELEM_MARKER_HEAD] == '>';
}

// The limit of a node's text: its length, never beyond its allocation.
size_t ElemTextLimit(const Elem* node);

// 0 at the NUL (or the limit), 1 at a character, payload + 4 at a marker.
size_t ElemItemLen(const char* p, size_t limit = ELEM_NO_LIMIT);
// As ElemItemLen, but a TEXTAREA or SELECT start marker spans through its
// matching end marker: a form control is one position.  The step of every walk.
size_t ElemItemSpan(const char* p, size_t limit = ELEM_NO_LIMIT);
// At a start marker, the position just after the end marker that closes it
// (nested markers of the same code skipped with their own end markers), or the
// text's end when none follows; any other position is answered unchanged.
const char* ElemSkipElement(const char* p, size_t limit = ELEM_NO_LIMIT);
inline char* ElemSkipElement(char* p, size_t limit = ELEM_NO_LIMIT) {
    return const_cast<char*>(ElemSkipElement(static_cast<const char*>(p), limit));
}
// Bytes up to the terminating NUL, stepping item by item; 0 for null.
size_t ElemTextLen(const char* text, size_t limit = ELEM_NO_LIMIT);
const char* ElemTextEnd(const char* text, size_t limit = ELEM_NO_LIMIT);
inline char* ElemTextEnd(char* text, size_t limit = ELEM_NO_LIMIT) {
    return const_cast<char*>(ElemTextEnd(static_cast<const char*>(text), limit));
}

bool ElemIsPlain(const char* text, size_t limit = ELEM_NO_LIMIT);  // no 0x7F byte
bool ElemIsFormControl(const char* p, size_t limit = ELEM_NO_LIMIT);  // INPUT, TEXTAREA, SELECT start
// Does the item take a caret position: a character, IMG, BR, HR, TEXTAREA,
// SELECT, or an INPUT that is not TYPE=hidden.
bool ElemTakesPosition(const char* p, size_t limit = ELEM_NO_LIMIT);
// Does the node's text show nothing but hold a SCRIPT or STYLE: their start
// and end tags and raw text (unknown-tag markers), with only white space,
// comments and notes besides?
bool ElemHoldsOnlyRawText(const Elem* node);
// Are the markers in the n bytes from p balanced?  Codes are not compared.
bool ElemIsBalanced(const char* p, size_t n);
// Do the marker's code and attribute text match the node's, white space runs
// counting as equal?
bool ElemSameAttrs(const char* marker, const Elem* node, size_t limit = ELEM_NO_LIMIT);

// The container elements open at a byte offset of a node's text.
struct ElemNesting {
    TagCode* codes;
    char** positions;  // the start marker of each open element
    int32_t count;
    int32_t capacity;  // both arrays grow together by 10 entries
};
// Clears the record, then FindNesting.  The caller frees both arrays with MemFree.
void ElemGetNesting(const Elem* node, size_t offset, ElemNesting* nesting);
void FindNesting(const Elem* node, size_t offset, ElemNesting* nesting);
bool ElemIsOpenAt(const Elem* node, size_t offset, int code);

// Finds an attribute in attribute text of len bytes.  Answers the position where
// its name begins, or null; the value goes to buf (cut to size - 1 bytes), and
// the position after the value (after its closing quote) to *after.
const char* HtmlFindAttr(const char* text, ptrdiff_t len, int code, char* buf, ptrdiff_t size,
                         const char* name, const char** after = nullptr);
// The same over a marker's payload; buf becomes "" first.
bool ElemGetAttr(const char* marker, char* buf, ptrdiff_t size, const char* name,
                 size_t limit = ELEM_NO_LIMIT);
const char* ElemGetAttrEnd(const char* marker, char* buf, ptrdiff_t size, const char* name,
                           const char** after, size_t limit = ELEM_NO_LIMIT);
// The same over NUL-terminated attribute text; false for null text.
bool HtmlGetAttr(const char* text, int code, char* buf, ptrdiff_t size, const char* name);
// Overwrites an attribute's value in place with one of the same length; the
// marker's length never changes.  Reports an internal error otherwise.
int ElemReplaceAttr(char* marker, const char* name, const char* value, size_t limit = ELEM_NO_LIMIT);

// Writers: the buffer must have room.  Each answers the position of the NUL it wrote.
char* ElemPutStart(char* buf, TagCode code);  // 7F 00 00 code 00
char* ElemPutEnd(char* buf, TagCode code);    // 7F 00 01 FD code 00

inline bool HtmlIsSpace(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// Advances over white space while n is above 0, taking one from n per byte.
void HtmlSkipSpaces(const char*& p, ptrdiff_t& n);
