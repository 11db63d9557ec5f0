// The HTML tree builder: the second stage of the parser.  It reads the
// tokenizer's item stream and builds the HtmlDoc: comments, head fields, error
// lists and the body's Elem tree.  Block elements become nodes; everything
// inside a paragraph becomes the node's element-marked text.  Paragraphs are
// made where text or inline tags stand outside one, each line of preformatted
// text is a paragraph of its own, and inline elements that span paragraphs are
// closed at the end of one and reopened at the start of the next.
//
// It reads ahead by putting items back on the context's item stack: a marker
// head read to look at its code is pushed back whole before another step reads it.
#pragma once
#include <cstddef>

#include "lib/lhtml/ctx.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/parser.h"

// Builds the whole document of the context and answers it.
HtmlDoc* HtmlParseDocument(HtmlCtx* ctx);

// Reads count items into the scratch buffer, NUL-terminated, and answers it.
char* HtmlReadItems(HtmlCtx* ctx, size_t count);
// Reads len items into a new string; null for a length of 0.
char* HtmlReadPayload(HtmlCtx* ctx, size_t len);
void HtmlSkipItems(HtmlCtx* ctx, size_t n);

// Consumes an end marker's payload (its head already read) and pops the
// innermost element when it closes the expected code.  A closed code that is
// not the expected one pushes an error-3 note and answers false.
bool HtmlMatchEnd(HtmlCtx* ctx, size_t len, int expected);

// Appends to the leading or trailing error list; with number 0 the number and
// code are read from the stream (the payload of a parse-error note).
void HtmlAddLeadError(HtmlCtx* ctx, int number, int code);
void HtmlAddTrailError(HtmlCtx* ctx, int number, int code);

// Turns a node into the FORM that stands for an ISINDEX tag: ACTION is the
// last component of the document's URL, and one paragraph child holds a rule,
// the prompt, a line break, the text field and a rule.  Takes the node's
// attribute text (the ISINDEX's) and frees it.
void HtmlIsindexForm(HtmlCtx* ctx, Elem* node);

// Is the node, or one of its ancestors, a list (codes 48 to 53)?
bool ElemInList(const Elem* node);
