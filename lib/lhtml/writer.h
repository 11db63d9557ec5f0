// The HTML writer: writes an HtmlDoc back as HTML text, one character at a
// time through a sink, so that one writer fills a stored document, a file or
// memory.  Lines wrap at spaces past column 72 and before words that would
// pass column 80, outside preformatted text; characters that need it become
// entity or numeric references.
//
// A parsed page written once and parsed again writes the same text again: the
// writer is a fixed point after one save.  What it changes on the first save
// are the bytes its character table rewrites (the Windows characters that
// ISO-8859-1 lacks), the parse-error notes (never written), the white space
// the parser would collapse anyway, and the case of tag names.  Inside a
// listing, where the reader takes nothing but the listing's end for a tag,
// a no-break space follows a '<' that would read as that end (or lose the
// white space after it), so that no text is lost.
#pragma once
#include <cstddef>
#include <cstdio>

#include "lib/lhtml/ctx.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/parser.h"

// Writes the document through the sink: true when everything was written.
// With force_head the head is written even when empty, with a BASE of the
// document's URL; lf_only ends lines with "\n" instead of "\r\n".
bool HtmlWrite(HtmlDoc* doc, bool force_head, bool lf_only, HtmlSink sink, void* sink_context);
// Writes the document to the named file with CR LF line ends, through a new
// file in the same folder that is renamed over the old one: a failed write
// leaves the old file whole.  Answers 1 when written, 0 when writing failed,
// -2 when the file cannot be made.
int HtmlWriteFile(HtmlDoc* doc, const char* path, bool force_head);
// A new NUL-terminated string holding the document (CR LF line ends), freed
// with MemFree; null when writing failed.
char* HtmlWriteMemory(HtmlDoc* doc, bool force_head);

// The memory sink's state; all zero at the start.
struct HtmlMemSinkState {
    size_t count;
    size_t capacity;
    char* buffer;  // always room for a final NUL
};
int HtmlMemSink(void* state, int c);
// The sink over a buffered file stream (FILE*): -1 on a write error.
int HtmlFileSink(void* stream, int c);

// Writing through the context; each answers false as soon as the sink fails.
bool HtmlPutc(HtmlCtx* ctx, int c);
bool HtmlPuts(HtmlCtx* ctx, const char* s);
bool HtmlPutn(HtmlCtx* ctx, const char* s, size_t n);  // at most n, up to a NUL
inline bool HtmlPutSpan(HtmlCtx* ctx, const char* s, size_t n) { return HtmlPutn(ctx, s, n); }
bool HtmlPutText(HtmlCtx* ctx, const char* s);  // each character with HtmlPutChar
bool HtmlPutChar(HtmlCtx* ctx, int c);          // a character as HTML text
bool HtmlPutNumRef(HtmlCtx* ctx, int c);        // a Latin-1 character as "&#nnn;"

// The HTML text of one character, into buf (at least 16 bytes); answers buf.
char* HtmlCharToEntity(int c, char* buf);
// Character-set conversion in place between the host set and ISO-8859-1.
void HtmlHostToLatin1(char* s);
void HtmlLatin1ToHost(char* s);

bool HtmlPutLink(HtmlCtx* ctx, const char* href, const char* rel, const char* title);
bool HtmlWriteHead(HtmlCtx* ctx, bool force_head);
bool HtmlWriteIsindex(HtmlCtx* ctx, const Elem* form);
// The width a word takes when written, from a position in element-marked
// text: stops at white space, the end or 80.  An end marker counts as the
// name of the code it carries; the writer itself counts it as the name it
// closes, which the open inline elements decide.
int HtmlWordWidth(const char* p, size_t limit = ELEM_NO_LIMIT);
bool HtmlWriteElems(HtmlCtx* ctx, const Elem* first);
bool HtmlWriteComments(HtmlCtx* ctx, char** comments);
bool HtmlWriteDoc(HtmlCtx* ctx, bool force_head);
