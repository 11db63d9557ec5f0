/*
 * Manages the buffers of a parse or write context: growing them, reading back waiting items and
 * releasing everything at the end. Waiting input is one sequence in up to three stretches: stack
 * items above span_at, the span, then the items below. Peeking and taking walk these in the same
 * order, so item_count must not fall below span_at while a span waits.
 */
#include "lib/lhtml/ctx.h"

#include <algorithm>
#include <cstring>

#include "kit/dm.h"
#include "kit/mem.h"
#include "lib/error.h"
#include "lib/memory.h"

namespace {

constexpr int32_t NEST_START = 100;

void GrowNest(HtmlCtx* ctx, int32_t capacity) {
    size_t codes_cap = static_cast<size_t>(ctx->depth_capacity);
    size_t offsets_cap = codes_cap;
    HtmlGrow(reinterpret_cast<void**>(&ctx->open_codes), &codes_cap, static_cast<size_t>(capacity),
             sizeof(TagCode));
    HtmlGrow(reinterpret_cast<void**>(&ctx->open_offsets), &offsets_cap, static_cast<size_t>(capacity),
             sizeof(int32_t));
    // Both stacks share one capacity, so the smaller result is the one that is valid for either.
    ctx->depth_capacity = static_cast<int32_t>(codes_cap < offsets_cap ? codes_cap : offsets_cap);
}

}  // namespace

void HtmlGrow(void** block, size_t* capacity, size_t size, size_t elem_size, size_t limit) {
    if (size <= *capacity) return;
    // Doubling keeps a page of a million nested tags linear; the kit's own
    // allocator is used because these buffers may pass the 64 KB block size
    // that myrealloc warns about.
    size_t cap = *capacity * 2;
    if (cap < 64) cap = 64;
    // The limit is applied before the requested size, so the request wins: capacity 100, limit 150
    // and size 300 go 200, 150, 300.
    if (cap > limit) cap = limit;
    if (cap < size) cap = size;
    void* p = xvt_mem_realloc(*block, cap * elem_size);
    if (!p) xvt_dm_post_fatal_exit("%s", "out of memory");
    *block = p;
    *capacity = cap;
}

// The two ranges must not overlap. Ten bytes ABCDEFGHIJ go out as JIHGFEDC from one swapped word,
// then B and A singly.
void HtmlCopyReversed(unsigned char* dst, const unsigned char* src, size_t n) {
    // Eight bytes at a time: tag texts and payloads pass through the stack twice.
    const unsigned char* from = src + n;
    while (n >= 8) {
        uint64_t word;
        from -= 8;
        std::memcpy(&word, from, 8);
        word = __builtin_bswap64(word);
        std::memcpy(dst, &word, 8);
        dst += 8;
        n -= 8;
    }
    while (n--) *dst++ = *--from;
}

// With 5 items, span_at 3 and span_len 4, k 0 and 1 read items[4] and items[3], k 2 to 5 the span,
// k 6 to 8 items[2] down to items[0], and k 9 gives -1.
int HtmlPeekItem(const HtmlCtx* ctx, size_t k) {
    size_t above = ctx->item_count - ctx->span_at;
    if (k < above) return ctx->items[ctx->item_count - 1 - k];
    k -= above;
    if (k < ctx->span_len) return ctx->span[k];
    k -= ctx->span_len;
    return k < ctx->span_at ? ctx->items[ctx->span_at - 1 - k] : -1;
}

size_t HtmlTakeItems(HtmlCtx* ctx, char* out, size_t n) {
    size_t taken = 0;
    while (taken < n) {
        size_t above = ctx->item_count - ctx->span_at;
        if (above) {
            size_t k = std::min(n - taken, above);
            ctx->item_count -= k;
            if (out) HtmlCopyReversed(reinterpret_cast<unsigned char*>(out + taken), ctx->items + ctx->item_count, k);
            taken += k;
        } else if (ctx->span_len) {
            size_t k = std::min(n - taken, ctx->span_len);
            if (out) std::memcpy(out + taken, ctx->span, k);
            ctx->span += k;
            ctx->span_len -= k;
            // Without this reset the items below the span would stay out of reach and the loop
            // would stop early.
            if (!ctx->span_len) ctx->span_at = 0;
            taken += k;
        } else {
            break;
        }
    }
    return taken;
}

void HtmlCtxInit(HtmlCtx* ctx) {
    *ctx = HtmlCtx{};
    // Must follow the zero fill, since growing reads the old pointers and capacity.
    GrowNest(ctx, NEST_START);
    ctx->wrap = 1;
    ctx->newline = "\n";
}

void HtmlCtxFree(HtmlCtx* ctx) {
    xvt_mem_free(ctx->items);
    xvt_mem_free(ctx->scratch);
    xvt_mem_free(ctx->paragraph);
    xvt_mem_free(ctx->open_codes);
    xvt_mem_free(ctx->open_offsets);
    xvt_mem_free(ctx->anchor_block);
    ctx->anchor_block = nullptr;
    ctx->anchor_block_capacity = 0;
    ctx->items = nullptr;
    ctx->item_count = ctx->item_capacity = 0;
    ctx->span = nullptr;
    ctx->span_len = ctx->span_at = 0;
    ctx->scratch = nullptr;
    ctx->scratch_capacity = 0;
    ctx->paragraph = nullptr;
    ctx->paragraph_capacity = 0;
    ctx->open_codes = nullptr;
    ctx->open_offsets = nullptr;
    ctx->depth = ctx->depth_capacity = 0;
    // Pointed into anchor_block, so it needs no free of its own.
    ctx->saved_anchor = nullptr;
}

bool HtmlIsVerbatim(const HtmlCtx* ctx, const Elem* node) {
    if (ctx && HtmlInnermost(ctx) == TAG_TEXTAREA) return true;
    return ElemIsPreformatted(node);
}

void HtmlNestGrow(HtmlCtx* ctx, int32_t size) {
    // Adds slack: a push at depth 100 asks for 101 and gets 200 entries.
    if (size > ctx->depth_capacity) GrowNest(ctx, size - 1 + NEST_START);
}

void HtmlNestOffsetLost() { InternalError("Nest offset quite wrong"); }
