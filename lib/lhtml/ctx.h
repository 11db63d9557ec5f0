// The codec context that the HTML parser and the HTML writer share: the
// character source or output sink, the nesting stack of open elements and the
// buffers of one parse or one write.  It lives on the stack of HtmlParse or
// HtmlWrite; a fresh context is all zero.
#pragma once
#include <cstddef>
#include <cstdint>

#include "lib/lhtml/elem.h"
#include "lib/lhtml/tags.h"

struct HtmlDoc;
struct HtmlBuilder;

// Answers the next byte of the input as 0 to 255, or -1 at the end (and on
// every call after it).
using HtmlSource = int (*)(void* context);
// Takes one character; answers it (0 to 255), or -1 when it cannot be taken.
using HtmlSink = int (*)(void* context, int c);

struct HtmlCtx {
    // Writer.
    int32_t column;
    uint16_t wrap;
    HtmlSink sink;
    void* sink_context;
    const char* newline;
    // The payload of the SCRIPT or STYLE start tag whose raw text is being
    // written, null outside one.
    const char* raw_open;

    // Tokenizer: bytes already produced and waiting to be read again, last in first out.
    unsigned char* items;
    size_t item_count;
    size_t item_capacity;
    // The text of a tag that stands in input held in memory is not copied
    // onto the item stack: it waits where it stands, read in its own order
    // after the items above position span_at and before those below.  At most
    // one text waits so; span_at is 0 when none does.
    const unsigned char* span;
    size_t span_len;
    size_t span_at;
    // The text of the tag being read, and payloads the builder reads whole.
    char* scratch;
    size_t scratch_capacity;

    // Tree builder: the paragraph being built, and the size it may reach.
    char* paragraph;
    size_t paragraph_capacity;
    size_t paragraph_max;
    // The paragraph buffer is the caller's (on its stack): never resized in
    // place nor freed.
    uint16_t paragraph_lent;

    // Nesting stack: the open elements, innermost last, with the offset of each
    // one's start marker in the current paragraph text (-1 when none).
    TagCode* open_codes;
    int32_t* open_offsets;
    int32_t depth;
    int32_t depth_capacity;

    uint16_t raw;  // a PLAINTEXT start tag was read: all further input is text
    uint16_t listing_seen;  // a LISTING element has been opened: its text may need care
    // Inside SCRIPT or STYLE: the upper-case name whose end tag ends the raw
    // text being read (null outside), and its length.
    const char* raw_end_name;
    uint16_t raw_end_len;
    int32_t node_counter;
    HtmlDoc* document;
    HtmlSource source;
    void* source_context;
    // Input held in memory is read straight from here instead of through the
    // source, one byte at a time all the same.
    const unsigned char* window;
    const unsigned char* window_end;
    uint16_t pushed_back;
    int16_t pushback;
    // The tag name last looked at in place (HtmlPeekWindowTag): where it was
    // looked at (just past its '<'), where it ends and its row, so that the
    // tokenizer reading that tag after all does not look it up again.
    const unsigned char* peeked;
    const unsigned char* peeked_after;
    int16_t peeked_row;
    uint16_t peeked_end;
    // A copy of an A start marker met between blocks, reopened at the start of
    // each following paragraph until its end tag comes.
    char* saved_anchor;
    // The block that holds it: one anchor is saved at a time, so one block
    // serves them all.
    char* anchor_block;
    size_t anchor_block_capacity;
    uint16_t anchor_reopened;  // the saved anchor has stood in a paragraph
    // The A start marker waiting on the item stack is a saved anchor put back
    // where its end tag stood: it starts a paragraph instead of being saved again.
    uint16_t anchor_placed;
    // HtmlBuildList calls in progress; block lists nest at most 100 deep.
    int32_t nested_lists;
    HtmlBuilder* builder;
};

// Zero-fills the context and gives both nesting stacks 100 entries; wrapping
// on, newline "\n".
void HtmlCtxInit(HtmlCtx* ctx);
// Frees the item stack, the nesting stacks, the scratch and paragraph buffers
// and the saved anchor, and clears their pointers.
void HtmlCtxFree(HtmlCtx* ctx);

// Is the context's innermost open element TEXTAREA, or else the node (or one
// of its ancestors) PRE, LISTING or PLAINTEXT?  The context may be null.
bool HtmlIsVerbatim(const HtmlCtx* ctx, const Elem* node);

// The innermost open element's code, 255 when none is open.
inline int HtmlInnermost(const HtmlCtx* ctx) {
    return ctx->depth > 0 ? static_cast<int>(ctx->open_codes[ctx->depth - 1]) : static_cast<int>(TAG_ERROR);
}
// Makes room for at least `size` entries of both nesting stacks.
void HtmlNestGrow(HtmlCtx* ctx, int32_t size);
// Opens an element: appends its code with offset -1.
inline void HtmlNestPush(HtmlCtx* ctx, TagCode code) {
    if (ctx->depth >= ctx->depth_capacity) HtmlNestGrow(ctx, ctx->depth + 1);
    ctx->open_codes[ctx->depth] = code;
    ctx->open_offsets[ctx->depth] = -1;
    ++ctx->depth;
}
// Records where the start marker of a just-opened element stands in the
// paragraph text: the first entry with the code above the last entry that
// already has an offset.
// Inline: every container start tag of a paragraph records its offset.
void HtmlNestOffsetLost();
inline void HtmlNestSetOffset(HtmlCtx* ctx, int32_t offset, TagCode code) {
    int32_t i = ctx->depth - 1;
    while (i >= 0 && ctx->open_offsets[i] == -1) --i;
    for (int32_t j = i + 1; j < ctx->depth; ++j) {
        if (ctx->open_codes[j] == code) {
            ctx->open_offsets[j] = offset;
            return;
        }
    }
    HtmlNestOffsetLost();
}

// Items waiting to be read again: the item stack's and the waiting tag text's.
inline size_t HtmlItemsWaiting(const HtmlCtx* ctx) { return ctx->item_count + ctx->span_len; }
// Takes the next waiting item; -1 when none waits.
inline int HtmlPopItem(HtmlCtx* ctx) {
    if (ctx->item_count > ctx->span_at) return ctx->items[--ctx->item_count];
    if (!ctx->span_len) return -1;
    int c = *ctx->span++;
    if (--ctx->span_len == 0) ctx->span_at = 0;
    return c;
}
// The waiting item k places after the next one (0: the next); -1 past the last.
int HtmlPeekItem(const HtmlCtx* ctx, size_t k);
// Takes up to n waiting items into out, in reading order (null out drops
// them); answers how many were taken.
size_t HtmlTakeItems(HtmlCtx* ctx, char* out, size_t n);

// Copies n bytes from src to dst in reverse order: the item stack holds text
// last byte first, so that it is read in order.
void HtmlCopyReversed(unsigned char* dst, const unsigned char* src, size_t n);

// Makes room for at least `size` entries of elem_size bytes in a buffer that
// input fills; the block grows (to no more than `limit` entries unless size
// asks for more) and never loses what it holds.  Running out of memory is fatal.
void HtmlGrow(void** block, size_t* capacity, size_t size, size_t elem_size = 1, size_t limit = SIZE_MAX);

// Room on the item stack for n more bytes; answers where they go.
inline unsigned char* HtmlStackRoom(HtmlCtx* ctx, size_t n) {
    if (ctx->item_count + n > ctx->item_capacity)
        HtmlGrow(reinterpret_cast<void**>(&ctx->items), &ctx->item_capacity, ctx->item_count + n + 1000);
    return ctx->items + ctx->item_count;
}
