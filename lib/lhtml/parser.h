// The HTML parser: turns HTML text, read one byte at a time from a character
// source, into an HtmlDoc.  It never fails: whatever the input, it answers a
// document and records what it found wrong as numbered errors, as parse-error
// notes in the element-marked text or in the document's error lists.
//
// Two stages share one HtmlCtx: the tokenizer here produces a stream of items
// (characters with references decoded, and markers in the element-marked text
// form, one byte per item) and keeps the nesting stack; the tree builder
// (builder.h) consumes the stream and builds the document.
#pragma once
#include <cstddef>
#include <cstdint>

#include "lib/lhtml/ctx.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"

// The parsed document.  Every string and array is owned by the record.
struct HtmlDoc {
    char* url;             // set by the caller before parsing
    char* collection_url;  // carried for the document conversion; the parser ignores it
    char* title;
    char* style_href;      // a LINK with REL (or TYPE) "STYLE"
    char* up_href;         // a LINK with REL (or TYPE) "UP"
    char* up_title;
    char** links;          // null-terminated: the attribute texts of all other LINK tags
    char* base_href;
    char** leading_comments;   // null-terminated: comments before the first tag
    char** head_items;         // null-terminated: comments ('!' and text) and unknown tags of the head
    uint16_t* lead_errors;     // ended by 0
    uint8_t* lead_codes;       // parallel to lead_errors
    uint16_t* trail_errors;    // ended by 0: errors after the body
    uint8_t* trail_codes;
    char** trailing_comments;  // null-terminated
    char* body_attrs;
    uint16_t flags;
    Elem* tree;                // first top-level node of the body
    char* isindex_attrs;       // the head's ISINDEX attribute text when it has a PROMPT
    int32_t refresh;           // SECONDS of a REFRESH tag
};

constexpr uint16_t HTMLDOC_ISINDEX = 0x1;    // an ISINDEX tag stood in the head
constexpr uint16_t HTMLDOC_ERRORS = 0x2;     // the page has parse errors
constexpr uint16_t HTMLDOC_CONVERTED = 0x4;  // carried for the document conversion

// Parse error numbers; the texts are HtmlErrorText's.
enum : uint16_t {
    HTML_ERR_BAD_ENTITY = 1,
    HTML_ERR_END_ATTRS = 2,
    HTML_ERR_END_MISMATCH = 3,
    HTML_ERR_EOF_IN_TAG = 4,
    HTML_ERR_BODY_IN_HEAD = 10,
    HTML_ERR_HEAD_IN_BODY = 11,
    HTML_ERR_AFTER_END = 12,
    HTML_ERR_NOT_CLOSED = 13,
    HTML_ERR_TAG_IN_TITLE = 14,
    HTML_ERR_STRUCTURE_IN_BODY = 15,
    HTML_ERR_UNKNOWN_TAG = 16,
    HTML_ERR_PARAGRAPH_TOO_BIG = 17,
};
constexpr int HTML_ERROR_COUNT = 17;
// The message of an error number (1 to 17), with "%s" where the HTML error
// list puts the tag name; null for any other number.
const char* HtmlErrorText(int number);

// Tag text beyond this many bytes is dropped: a marker's payload must fit in
// an empty paragraph with a reopened anchor before it.
constexpr size_t HTML_TAG_TEXT_MAX = 32000;
// A paragraph text with its NUL never passes this size; past the soft limit a
// paragraph ends before its next item.
constexpr size_t HTML_PARAGRAPH_MAX = 65535;
constexpr size_t HTML_PARAGRAPH_SOFT = 64035;
// A paragraph that holds a SELECT may grow to this size, the soft limit as
// far below it, so that the list keeps all its options: they are one item of
// the paragraph, which no split may cut.
constexpr size_t HTML_SELECT_PARAGRAPH_MAX = 16 * 1024 * 1024 - 1;

// Parses the whole input into doc (a new zero-filled one when null) and
// answers it.
HtmlDoc* HtmlParse(HtmlDoc* doc, HtmlSource source, void* source_context);
// Frees every string and array the record owns, its tree and the record.
void HtmlDocFree(HtmlDoc* doc);

// The next item: a character (1 to 255 but 127), 127 starting a marker (its
// length high and low bytes, code and payload follow, one item each), or -1 at
// the end of input.
int HtmlNextItem(HtmlCtx* ctx);
// The next source character with one character of pushback; NUL and 0x7F
// read as '?'.
int HtmlGetc(HtmlCtx* ctx);
int HtmlUngetc(HtmlCtx* ctx, int c);

// The item stack.  -1 is ignored; answers true (a stack that cannot grow ends
// the program, as myalloc does).
bool HtmlPush(HtmlCtx* ctx, int byte);
// Pushes bytes so that they are read in their order.
void HtmlPushText(HtmlCtx* ctx, const char* text, size_t len);
// Pushes a marker's head so that it is read again as 7F, length high, length low, code.
inline void HtmlPushMarkerHead(HtmlCtx* ctx, int code, size_t len) {
    unsigned char* top = HtmlStackRoom(ctx, 4);
    top[0] = static_cast<unsigned char>(code);
    top[1] = static_cast<unsigned char>(len & 0xFF);
    top[2] = static_cast<unsigned char>((len >> 8) & 0xFF);
    top[3] = ELEM_MARK;
    ctx->item_count += 4;
}
inline void HtmlPushEndMarker(HtmlCtx* ctx, TagCode code) {
    unsigned char* top = HtmlStackRoom(ctx, 5);
    top[0] = code;
    top[1] = TAG_END;
    top[2] = 1;
    top[3] = 0;
    top[4] = ELEM_MARK;
    ctx->item_count += 5;
}
// Pushes a parse-error note (without its leading 7F unless whole: the caller
// then answers 127 itself) and marks the document as having errors.
void HtmlPushError(HtmlCtx* ctx, int number, int code, bool whole);
// Reads the rest of a tag up to '>' and pushes it; answers its length.  Text
// held in memory that needs no byte replaced is not copied: it waits where it
// stands and is read as if it had been pushed.
size_t HtmlReadTagText(HtmlCtx* ctx, size_t max = HTML_TAG_TEXT_MAX);

// The source left in a context after parsing: reports "bad parser state!".
int HtmlBadParserGetc(void* context);
