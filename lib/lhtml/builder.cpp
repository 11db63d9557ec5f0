#include "lib/lhtml/builder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kit/dm.h"
#include "kit/mem.h"
#include "lib/error.h"
#include "lib/lhtml/bytes16.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/windowtag.h"
#include "lib/memory.h"
#include "lib/strings.h"

// The lists of the document while it is built; they become its
// null-terminated arrays at the end.
struct HtmlBuilder {
    std::vector<char*> leading_comments, head_items, links, trailing_comments;
    std::vector<uint16_t> lead_errors, trail_errors;
    std::vector<uint8_t> lead_codes, trail_codes;
    Elem* last_top = nullptr;  // the last top-level node
    // HTML and BODY entries the builder opened for want of a tag: they are no
    // tags left unclosed.
    int32_t implicit_html = 0;
    int32_t implicit_body = 0;
};

namespace {

constexpr int32_t MAX_NESTED_LISTS = 100;
constexpr size_t END_MARKER_LEN = 5;
constexpr size_t TITLE_MAX = HTML_PARAGRAPH_MAX - 1;
const char DefaultPrompt[] = "This is a searchable index. Enter search keywords:";
const char IsindexInput[] = " TYPE=TEXT NAME=ISINDEX";

struct Head {
    size_t len;
    int code;
};

// Bytes that are characters of the text as they stand: not white space, not
// the start of a tag or a reference, not a byte the tokenizer replaces.
struct PlainBytes {
    bool plain[256];
    constexpr PlainBytes() : plain() {
        for (int b = 0; b < 256; ++b)
            plain[b] = b != 0 && b != ELEM_MARK && b != '<' && b != '&' && b != ' ' && b != '\t' && b != '\n' &&
                       b != '\r';
    }
    bool operator[](unsigned char b) const { return plain[b]; }
};
constexpr PlainBytes PlainByte;

// Text is scanned sixteen bytes at a time.
using Bytes = HtmlBytes16;

inline Bytes Load16(const unsigned char* p) { return HtmlLoad16(p); }
inline Bytes White(Bytes v) { return (v == ' ') | (v == '\t') | (v == '\n') | (v == '\r'); }
// The bytes that need the tokenizer: tags, references, bytes it replaces.
inline Bytes Special(Bytes v) { return (v == 0) | (v == ELEM_MARK) | (v == '<') | (v == '&'); }
inline size_t FirstHit(Bytes hit) { return HtmlFirstHit(hit); }

// The bytes from p on, at most n (avail of them readable, avail >= n), that go
// into the text as they stand, copied to out as they are scanned: plain bytes,
// and white space that neither collapses nor ends the line.  Where white space
// collapses, a single space after a plain byte and before one that is no
// white space stays as it is, and the run does not begin with white space.
size_t TextBytes(const unsigned char* p, size_t n, size_t avail, char* out, bool collapse, bool line_ends) {
    size_t i = 0;
    if (collapse) {
        if (n == 0 || !PlainByte[*p]) return 0;
        for (; i + 16 <= n && i + 17 <= avail; i += 16) {
            Bytes v = Load16(p + i);
            Bytes space = v == ' ';
            Bytes stop = Special(v) | (White(v) & ~space) | (space & White(Load16(p + i + 1)));
            std::memcpy(out + i, &v, 16);
            size_t k = FirstHit(stop);
            if (k < 16) return i + k;
        }
        for (; i < n; ++i) {
            unsigned char b = p[i];
            if (!PlainByte[b] && !(b == ' ' && (i + 1 >= avail || !HtmlIsSpace(p[i + 1])))) break;
            out[i] = static_cast<char>(b);
        }
        return i;
    }
    for (; i + 16 <= n; i += 16) {
        Bytes v = Load16(p + i);
        Bytes stop = Special(v);
        if (line_ends) stop |= (v == '\n') | (v == '\r');
        std::memcpy(out + i, &v, 16);
        size_t k = FirstHit(stop);
        if (k < 16) return i + k;
    }
    for (; i < n; ++i) {
        unsigned char b = p[i];
        if (!PlainByte[b] && !(b == ' ' || b == '\t' || (!line_ends && (b == '\n' || b == '\r')))) break;
        out[i] = static_cast<char>(b);
    }
    return i;
}

// Past the run of white space that begins at p.
const unsigned char* SkipWhite(const unsigned char* p, const unsigned char* e) {
    ++p;
    if (p == e || !HtmlIsSpace(*p)) return p;  // most runs are one byte
    for (; e - p >= 16; p += 16) {
        size_t k = FirstHit(~White(Load16(p)));
        if (k < 16) return p + k;
    }
    while (p < e && HtmlIsSpace(*p)) ++p;
    return p;
}

// The nodes of one list as they are linked.
struct NodeList {
    Elem* first = nullptr;
    Elem* last = nullptr;
};

// The item stack's top is taken here without a call: most items the builder
// reads are marker bytes and payloads standing on it.
inline int Next(HtmlCtx* ctx) {
    return ctx->item_count > ctx->span_at ? ctx->items[--ctx->item_count] : HtmlNextItem(ctx);
}

int NextSkipSpace(HtmlCtx* ctx) {
    // White space between blocks, as the tokenizer would read it one byte at
    // a time, passed over where it stands in input held in memory.  Inside
    // raw text the bytes are its text, and not skipped here.
    const unsigned char* p = ctx->window;
    if (p && p < ctx->window_end && HtmlIsSpace(*p) && !HtmlItemsWaiting(ctx) && !ctx->pushed_back &&
        !ctx->raw_end_name) {
        ctx->window = SkipWhite(p, ctx->window_end);
        // As each read of the tokenizer would have cleared it.
        ctx->anchor_placed = 0;
    }
    int c;
    do c = Next(ctx);
    while (c >= 0 && HtmlIsSpace(c));
    return c;
}

int NextItem(HtmlCtx* ctx, bool skip_space) { return skip_space ? NextSkipSpace(ctx) : Next(ctx); }

// A byte inside a marker: markers stand whole on the item stack, so the end
// of input cannot come in the middle of one.
int MarkerByte(HtmlCtx* ctx) {
    int c = Next(ctx);
    return c < 0 ? 0 : c;
}

Head ReadHead(HtmlCtx* ctx) {
    // The head stands on the item stack, above any waiting tag text.
    if (ctx->item_count >= ctx->span_at + 3) {
        const unsigned char* top = ctx->items + ctx->item_count;
        ctx->item_count -= 3;
        return {(static_cast<size_t>(top[-1]) << 8) | top[-2], top[-3]};
    }
    size_t hi = static_cast<size_t>(MarkerByte(ctx));
    size_t lo = static_cast<size_t>(MarkerByte(ctx));
    int code = MarkerByte(ctx);
    return {(hi << 8) | lo, code};
}

void PutHead(HtmlCtx* ctx, Head h) { HtmlPushMarkerHead(ctx, h.code, h.len); }
void PutBack(HtmlCtx* ctx, int c) { HtmlPush(ctx, c); }

void ReadItemsSlowly(HtmlCtx* ctx, char* out, size_t n) {
    for (size_t i = HtmlTakeItems(ctx, out, n); i < n; ++i) out[i] = static_cast<char>(MarkerByte(ctx));
}

inline void ReadItemsInto(HtmlCtx* ctx, char* out, size_t n) {
    if (n && n == ctx->span_len && ctx->item_count == ctx->span_at) {
        // A tag's text that waits whole in the input, as most payloads do.
        std::memcpy(out, ctx->span, n);
        ctx->span += n;
        ctx->span_len = 0;
        ctx->span_at = 0;
        return;
    }
    ReadItemsSlowly(ctx, out, n);
}

// A whole marker, its head already read: the head again and the payload.
void ReadMarkerInto(HtmlCtx* ctx, char* out, Head h) {
    out[0] = static_cast<char>(ELEM_MARK);
    out[1] = static_cast<char>(h.len >> 8);
    out[2] = static_cast<char>(h.len & 0xFF);
    out[3] = static_cast<char>(h.code);
    ReadItemsInto(ctx, out + ELEM_MARKER_HEAD, h.len);
}

// HtmlIsContainer by code, from the tag table itself (its last row of a
// code decides, as in the lookup by code), so that the test is one load.
const std::array<bool, 256> ContainerCodes = [] {
    std::array<bool, 256> flags{};
    for (const TagEntry* t = TagTable; t->name; ++t) flags[t->code] = (t->flags & TAG_CONTAINER) != 0;
    return flags;
}();

inline bool IsContainer(int code) { return code >= 0 && code < 256 && ContainerCodes[static_cast<size_t>(code)]; }

bool IsListItem(int code) { return code == TAG_LI || code == TAG_DD || code == TAG_DT; }
bool IsItemList(int code) { return code == TAG_DL || code == TAG_UL || code == TAG_OL; }

void AddError(HtmlCtx* ctx, std::vector<uint16_t>& numbers, std::vector<uint8_t>& codes, int number, int code) {
    if (number == 0) {
        int hi = MarkerByte(ctx);
        int lo = MarkerByte(ctx);
        code = MarkerByte(ctx);
        number = (hi << 8) | lo;
    }
    numbers.push_back(static_cast<uint16_t>(number));
    codes.push_back(static_cast<uint8_t>(code));
    ctx->document->flags |= HTMLDOC_ERRORS;
}

// Appends the comments that follow, white space between them skipped; the
// first other item is put back.
void ReadComments(HtmlCtx* ctx, std::vector<char*>& list) {
    for (;;) {
        int c = NextSkipSpace(ctx);
        if (c != ELEM_MARK) {
            PutBack(ctx, c);
            return;
        }
        Head h = ReadHead(ctx);
        if (h.code != TAG_COMMENT) {
            PutHead(ctx, h);
            return;
        }
        char* text = HtmlReadPayload(ctx, h.len);
        list.push_back(text ? text : StrDup(""));
    }
}

// A block the parser fills whole: the heap's zero-filling allocation takes
// a slower path than a plain one for the small blocks of a tree.
void* FilledBlock(size_t size) {
    void* p = xvt_mem_alloc(size);
    if (!p) xvt_dm_post_fatal_exit("%s", "out of memory");
    return p;
}

Elem* NewNode(HtmlCtx* ctx, Elem* parent, TagCode code, char* attrs, uint16_t flags) {
    auto* node = static_cast<Elem*>(FilledBlock(sizeof(Elem)));
    *node = Elem{};
    node->index = ctx->node_counter++;
    node->parent = parent;
    node->code = code;
    node->attributes = attrs;
    node->flags = flags;
    return node;
}

Elem* AddNode(HtmlCtx* ctx, NodeList& list, Elem* parent, TagCode code, char* attrs, bool cont) {
    Elem* node = NewNode(ctx, parent, code, attrs, cont ? ELEM_IMPLICIT_P : 0);
    if (list.last)
        list.last->next = node;
    else
        list.first = node;
    list.last = node;
    return node;
}

void SwapEntries(HtmlCtx* ctx, int32_t i, int32_t j) {
    std::swap(ctx->open_codes[i], ctx->open_codes[j]);
    std::swap(ctx->open_offsets[i], ctx->open_offsets[j]);
}

// The paragraph's own P entry stands at the level.
void SetLevelToP(HtmlCtx* ctx, int32_t level) {
    if (ctx->depth <= level) {
        HtmlNestPush(ctx, TAG_P);
    } else {
        ctx->open_codes[level] = TAG_P;
        ctx->open_offsets[level] = -1;
    }
}

void RemoveEntry(HtmlCtx* ctx, int32_t i) {
    for (int32_t j = i; j + 1 < ctx->depth; ++j) {
        ctx->open_codes[j] = ctx->open_codes[j + 1];
        ctx->open_offsets[j] = ctx->open_offsets[j + 1];
    }
    --ctx->depth;
}

// Takes the innermost open element with the code off the stack.
void RemoveOpen(HtmlCtx* ctx, TagCode code) {
    for (int32_t i = ctx->depth - 1; i >= 0; --i) {
        if (ctx->open_codes[i] == code) {
            RemoveEntry(ctx, i);
            return;
        }
    }
}

void GrowParagraph(HtmlCtx* ctx, size_t size) {
    if (size <= ctx->paragraph_capacity) return;
    if (ctx->paragraph_lent) {
        // Only a paragraph with a SELECT passes the lent buffer: it goes on in one of its own.
        char* lent = ctx->paragraph;
        size_t held = ctx->paragraph_capacity;
        ctx->paragraph = nullptr;
        ctx->paragraph_capacity = 0;
        ctx->paragraph_lent = 0;
        HtmlGrow(reinterpret_cast<void**>(&ctx->paragraph), &ctx->paragraph_capacity, std::max(size, 2 * held));
        std::memcpy(ctx->paragraph, lent, held);
        return;
    }
    HtmlGrow(reinterpret_cast<void**>(&ctx->paragraph), &ctx->paragraph_capacity, size, 1, ctx->paragraph_max + 1);
}

// The soft limit of the paragraph being built.
size_t ParaSoft(const HtmlCtx* ctx) { return ctx->paragraph_max - (HTML_PARAGRAPH_MAX - HTML_PARAGRAPH_SOFT); }

// Room in the paragraph buffer for need more bytes, the NUL and an end marker
// for every element above the level, so that closing the paragraph can never
// pass the paragraph limit.
bool ParaRoom(HtmlCtx* ctx, size_t v, size_t need, int32_t level) {
    size_t reserve = ctx->depth > level ? END_MARKER_LEN * static_cast<size_t>(ctx->depth - level) : 0;
    size_t total = v + need + 1 + reserve;
    if (total > ctx->paragraph_max) return false;
    GrowParagraph(ctx, total);
    return true;
}

// A SELECT's start marker has gone into the paragraph: its options may take it
// past the paragraph limit.
void ParaHoldsSelect(HtmlCtx* ctx, int code) {
    if (code == TAG_SELECT) ctx->paragraph_max = HTML_SELECT_PARAGRAPH_MAX;
}

// Writes an end marker at v if it fits within the paragraph limit.
size_t PutEndMarker(HtmlCtx* ctx, size_t v, TagCode code) {
    if (v + END_MARKER_LEN + 1 > ctx->paragraph_max) return v;
    GrowParagraph(ctx, v + END_MARKER_LEN + 1);
    ElemPutEnd(ctx->paragraph + v, code);
    return v + END_MARKER_LEN;
}

// Pops every element above the level, writing end markers for the inline
// ones; an innermost element with the held code (a block whose start marker
// waits to be read again) stays open on top.
size_t CloseToLevel(HtmlCtx* ctx, int32_t level, size_t v, int held) {
    bool keep = held >= 0 && ctx->depth > 0 && HtmlInnermost(ctx) == held;
    if (keep) --ctx->depth;
    while (ctx->depth > level) {
        TagCode code = ctx->open_codes[--ctx->depth];
        if (!TagInBlockRange(code)) v = PutEndMarker(ctx, v, code);
    }
    if (keep) HtmlNestPush(ctx, static_cast<TagCode>(held));
    return v;
}

// End markers for the inline elements open above the level, innermost first,
// leaving them open: a line of preformatted text ends its paragraph.
size_t CloseInline(HtmlCtx* ctx, size_t v, int32_t level) {
    size_t need = 0;
    for (int32_t j = level + 1; j < ctx->depth; ++j)
        if (!TagInBlockRange(ctx->open_codes[j])) need += END_MARKER_LEN;
    if (v + need + 1 > ctx->paragraph_max) return v;
    for (int32_t j = ctx->depth - 1; j > level; --j)
        if (!TagInBlockRange(ctx->open_codes[j])) v = PutEndMarker(ctx, v, ctx->open_codes[j]);
    return v;
}

// The length of the start marker with the code at an offset of a text, 0 when
// none stands there whole.
size_t MarkerAt(const char* text, size_t text_len, int32_t offset, TagCode code) {
    if (!text || offset < 0 || static_cast<size_t>(offset) + ELEM_MARKER_HEAD > text_len) return 0;
    const char* p = text + offset;
    if (!ElemIsMarker(p) || ElemCode(p) != code) return 0;
    size_t len = ELEM_MARKER_HEAD + ElemPayloadLen(p);
    return static_cast<size_t>(offset) + len <= text_len ? len : 0;
}

// Copies the start markers of the inline elements still open from the
// previous line's text, so that the new line opens them again.
size_t ReopenInline(HtmlCtx* ctx, size_t start, int32_t level, int32_t prev_level, const Elem* prev) {
    if (!prev || !prev->text || level >= prev_level) return start;
    int32_t end = prev_level < ctx->depth ? prev_level : ctx->depth;
    size_t prev_len = ElemTextLimit(prev);
    size_t total = 0;
    for (int32_t j = level + 1; j < end; ++j)
        total += MarkerAt(prev->text, prev_len, ctx->open_offsets[j], ctx->open_codes[j]);
    bool room = ParaRoom(ctx, start, total, level);
    size_t v = start;
    for (int32_t j = level + 1; j < end; ++j) {
        size_t len = room ? MarkerAt(prev->text, prev_len, ctx->open_offsets[j], ctx->open_codes[j]) : 0;
        if (len) {
            std::memcpy(ctx->paragraph + v, prev->text + ctx->open_offsets[j], len);
            ctx->open_offsets[j] = static_cast<int32_t>(v);
            v += len;
        } else {
            ctx->open_offsets[j] = -1;
        }
    }
    if (end >= 0 && end < ctx->depth) ctx->open_offsets[end] = -1;
    return v;
}

// Starts a paragraph with the saved anchor's start marker and opens A for it.
size_t ReopenAnchor(HtmlCtx* ctx, int32_t level) {
    const char* anchor = ctx->saved_anchor;
    if (!anchor) return 0;
    size_t len = ELEM_MARKER_HEAD + ElemPayloadLen(anchor);
    if (!ParaRoom(ctx, 0, len + END_MARKER_LEN, level)) return 0;
    std::memcpy(ctx->paragraph, anchor, len);
    HtmlNestPush(ctx, TAG_A);
    ctx->open_offsets[ctx->depth - 1] = 0;
    if (ctx->depth - 1 > level + 1) SwapEntries(ctx, ctx->depth - 1, ctx->depth - 2);
    ctx->anchor_reopened = 1;
    return len;
}

void HeadItem(HtmlCtx* ctx, int code, size_t len);

// Reads the title up to its end marker: white space becomes spaces, tags are
// dropped with error 14.
char* ReadTitle(HtmlCtx* ctx, int code) {
    int32_t base = ctx->depth;
    std::string title;
    for (;;) {
        int c = Next(ctx);
        if (c < 0) break;
        if (c != ELEM_MARK) {
            if (title.size() < TITLE_MAX) title += HtmlIsSpace(c) ? ' ' : static_cast<char>(c);
            continue;
        }
        Head h = ReadHead(ctx);
        if (h.code == TAG_ERROR) {
            HtmlAddLeadError(ctx, 0, 0);
        } else if (h.code == TAG_END) {
            if (ctx->depth <= base) {
                HtmlMatchEnd(ctx, h.len, code);
                break;
            }
            HtmlMatchEnd(ctx, h.len, HtmlInnermost(ctx));
        } else {
            HtmlSkipItems(ctx, h.len);
            HtmlAddLeadError(ctx, HTML_ERR_TAG_IN_TITLE, h.code);
        }
    }
    return StrNDup(title.data(), static_cast<ptrdiff_t>(title.size()));
}

void Replace(char*& field, char* value) {
    MemFree(field);
    field = value;
}

// The decimal value of a number attribute, held within 32 bits.
int32_t DecimalValue(const char* s) {
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int64_t v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v <= INT32_MAX) v = v * 10 + (*s - '0');
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(negative ? -v : v);
}

void HeadLink(HtmlCtx* ctx, const char* payload, size_t len) {
    HtmlDoc* doc = ctx->document;
    HtmlBuilder* b = ctx->builder;
    // Three buffers as long as the payload, so that no value is cut, in one block.
    std::vector<char> values(3 * (len + 1));
    char* href = values.data();
    char* title = href + len + 1;
    char* kind = title + len + 1;
    ptrdiff_t size = static_cast<ptrdiff_t>(len + 1);
    bool has_kind = HtmlGetAttr(payload, TAG_LINK, kind, size, "REL") || HtmlGetAttr(payload, TAG_LINK, kind, size, "TYPE");
    // Only an UP or STYLE link needs its other values (most links are style sheets).
    bool up = has_kind && std::strcmp(kind, "UP") == 0;
    bool style = has_kind && std::strcmp(kind, "STYLE") == 0;
    bool has_href = (up || style) && HtmlGetAttr(payload, TAG_LINK, href, size, "HREF");
    bool has_title = up && HtmlGetAttr(payload, TAG_LINK, title, size, "TITLE");
    // An UP link without HREF would be lost in the up fields: it is kept whole
    // in the list, as a STYLE link without HREF is.
    if (has_kind && has_href && std::strcmp(kind, "UP") == 0) {
        Replace(doc->up_href, StrDup(href));
        Replace(doc->up_title, has_title ? StrDup(title) : nullptr);
        return;
    }
    if (has_kind && has_href && std::strcmp(kind, "STYLE") == 0) {
        Replace(doc->style_href, StrDup(href));
        return;
    }
    while (HtmlIsSpace(static_cast<unsigned char>(*payload))) ++payload;
    if (*payload) b->links.push_back(StrDup(payload));
}

void HeadItem(HtmlCtx* ctx, int code, size_t len) {
    HtmlDoc* doc = ctx->document;
    HtmlBuilder* b = ctx->builder;
    char* payload = code != TAG_ERROR ? HtmlReadItems(ctx, len) : nullptr;
    switch (code) {
    case TAG_ISINDEX: {
        doc->flags |= HTMLDOC_ISINDEX;
        std::vector<char> prompt(len + 1);
        bool has_prompt =
            HtmlGetAttr(payload, TAG_ISINDEX, prompt.data(), static_cast<ptrdiff_t>(len + 1), "PROMPT");
        Replace(doc->isindex_attrs, has_prompt ? StrDup(payload) : nullptr);
        break;
    }
    case TAG_LINK:
        HeadLink(ctx, payload, len);
        break;
    case TAG_BASE: {
        std::vector<char> href(len + 1);
        if (HtmlGetAttr(payload, TAG_BASE, href.data(), static_cast<ptrdiff_t>(len + 1), "HREF"))
            Replace(doc->base_href, StrDup(href.data()));
        break;
    }
    case TAG_TITLE:
        Replace(doc->title, ReadTitle(ctx, TAG_TITLE));
        break;
    case TAG_REFRESH: {
        std::vector<char> seconds(len + 1);
        if (HtmlGetAttr(payload, TAG_REFRESH, seconds.data(), static_cast<ptrdiff_t>(len + 1), "SECONDS"))
            doc->refresh = DecimalValue(seconds.data());
        break;
    }
    case TAG_COMMENT: {
        // Kept with its '!', so that it is written back as a comment.
        std::string item = "!";
        item.append(payload, len);
        b->head_items.push_back(StrNDup(item.data(), static_cast<ptrdiff_t>(item.size())));
        break;
    }
    case TAG_UNKNOWN:
        b->head_items.push_back(StrNDup(payload, static_cast<ptrdiff_t>(len)));
        break;
    case TAG_ERROR:
        HtmlAddLeadError(ctx, 0, 0);
        break;
    default:
        break;
    }
}

// Can the next items be read straight from input held in memory?  Nothing
// waits to be read again or is pushed back, and neither raw text nor the
// text of a SCRIPT or STYLE is being read.  Reading text and inline tags in
// place changes none of these.
inline bool WindowPlain(const HtmlCtx* ctx) {
    return !HtmlItemsWaiting(ctx) && !ctx->pushed_back && !ctx->raw && !ctx->raw_end_name && ctx->window;
}

// A start tag looked at in the window and its text found whole (its look
// and HtmlWindowTagText), read with the tokenizer's steps: its element
// opened if it is a container, its text left waiting where it stands, and the
// head of its marker answered in *h.  False, having read nothing, for
// LISTING and PLAINTEXT, which change how what follows is read.
inline bool TakeWindowStartTag(HtmlCtx* ctx, const HtmlWindowTag& tag, Head* h) {
    if (tag.code == TAG_LISTING || tag.code == TAG_PLAINTEXT) return false;
    ctx->anchor_placed = 0;
    if (tag.container) HtmlNestPush(ctx, static_cast<TagCode>(tag.code));
    ctx->window = tag.after;
    ctx->span = tag.text;
    ctx->span_len = tag.len;
    ctx->span_at = tag.len ? ctx->item_count : 0;
    *h = {tag.len, tag.code};
    return true;
}

// The next item as NextItem reads it, and the head of a marker (in *h).  A
// start tag that stands whole at the window (a known one, or an unknown
// start or end tag) is read from there (TakeWindowStartTag), white space
// before it skipped, and its head answered without the item stack.
int NextItemOrHead(HtmlCtx* ctx, bool skip_space, Head* h) {
    if (WindowPlain(ctx)) {
        const unsigned char* p = ctx->window;
        const unsigned char* e = ctx->window_end;
        if (skip_space && p < e && HtmlIsSpace(*p)) {
            p = ctx->window = SkipWhite(p, e);
            ctx->anchor_placed = 0;
        }
        HtmlWindowTag tag;
        if (p < e && *p == '<' && HtmlPeekWindowTag(ctx, &tag) && !tag.end && HtmlWindowTagText(ctx, &tag) &&
            TakeWindowStartTag(ctx, tag, h))
            return ELEM_MARK;
    }
    int c = NextItem(ctx, skip_space);
    if (c == ELEM_MARK) *h = ReadHead(ctx);
    return c;
}

// Plain characters straight from input held in memory, as many as come
// before the next item that needs the tokenizer (a tag, a reference, a byte
// to replace, a line end in verbatim text), with the same rules as the item
// loop below: white space runs collapse to one space unless the text keeps
// them, and the soft and hard limits hold before every character.  Only
// where the window is plain (WindowPlain).
size_t TextRun(HtmlCtx* ctx, size_t v, int32_t level, bool collapse, bool line_ends, bool& last_space) {
    // Tags often stand side by side: no text comes before a '<'.
    if (ctx->window == ctx->window_end || *ctx->window == '<') return v;
    size_t reserve = ctx->depth > level ? END_MARKER_LEN * static_cast<size_t>(ctx->depth - level) : 0;
    if (ctx->paragraph_max < reserve + 2) return v;
    size_t last = std::min(ParaSoft(ctx), ctx->paragraph_max - 2 - reserve);  // v before a character
    if (v > last) return v;
    const unsigned char* p = ctx->window;
    const unsigned char* end = ctx->window_end;
    // Room for the run, which the input left bounds as well, and no more
    // than a normal paragraph's at a time (the next run takes more).
    size_t input_left = std::min(static_cast<size_t>(end - p), HTML_PARAGRAPH_MAX);
    if (v + input_left < last) last = v + input_left;
    GrowParagraph(ctx, last + 2);
    char* out = ctx->paragraph;
    while (p < end && v <= last) {
        size_t avail = static_cast<size_t>(end - p);
        size_t n = TextBytes(p, std::min(avail, last + 1 - v), avail, out + v, collapse, line_ends);
        if (n) {
            // From the input: the copy has only just been stored.
            last_space = HtmlIsSpace(p[n - 1]);
            v += n;
            p += n;
            continue;
        }
        // A byte for the tokenizer, a line end of verbatim text, or white space that collapses.
        if (!collapse || !HtmlIsSpace(*p)) break;
        p = SkipWhite(p, end);
        if (!last_space) {
            out[v++] = ' ';
            last_space = true;
        }
    }
    ctx->window = p;
    return v;
}

// The tag at the window's '<' read straight into the paragraph text, when
// it is one that the item loop of ParagraphText would put there as it
// stands: an inline start tag, or the end tag of the innermost inline
// element.  The steps are the tokenizer's and the loop's for such a tag,
// without the item stack.  Answers false for any other: having read nothing,
// but for a start tag whose text stands whole, which the item loop takes
// next (a block's, say): that is read where it stands and the head of its
// marker answered in *taken (TakeWindowStartTag), and for the end tag of the
// paragraph's own element or block, which the loop would take to end the
// paragraph: that is read, its element closed, and *ends set.  Only where
// the window is plain (WindowPlain), which it leaves so when it answers true.
bool WindowTagIntoText(HtmlCtx* ctx, size_t& v, int32_t level, Head* taken, bool* ends) {
    if (ctx->window >= ctx->window_end || *ctx->window != '<') return false;
    HtmlWindowTag tag;
    if (!HtmlPeekWindowTag(ctx, &tag)) return false;
    TagCode code = static_cast<TagCode>(tag.code);
    if (tag.end) {
        // The tokenizer's search of the nesting stack for the element it closes.
        int32_t at = ctx->depth - 1;
        bool marked = false;
        for (; at >= 0 && ctx->open_codes[at] != code; --at)
            if (ctx->open_codes[at] != TAG_P && !(ctx->open_codes[at] == TAG_A && ctx->saved_anchor)) marked = true;
        if (at == ctx->depth - 1 && code != TAG_A && (HtmlIsBlockCode(code) || ctx->depth == level + 1) &&
            v <= ParaSoft(ctx)) {
            // The end tag of the paragraph's own element or of its block: the
            // item loop would close it and end the paragraph there.
            --ctx->depth;
            ctx->anchor_placed = 0;
            ctx->window = tag.after;
            *ends = true;
            return false;
        }
        if (at >= 0) {
            // Only the innermost element, an inline one of this paragraph.
            if (at != ctx->depth - 1 || TagInBlockRange(code) || ctx->depth <= level + 1 ||
                !ParaRoom(ctx, v, END_MARKER_LEN, level))
                return false;
            if (code == TAG_A && ctx->saved_anchor && at > 0 && TagInBlockRange(ctx->open_codes[at - 1]))
                ctx->saved_anchor = nullptr;
            ElemPutEnd(ctx->paragraph + v, code);
            v += END_MARKER_LEN;
            --ctx->depth;
        } else {
            // An end tag of no open element: its note, as the loop keeps it.
            constexpr size_t NOTE_LEN = ELEM_MARKER_HEAD + 3;
            if (!marked || code == TAG_A || v > HTML_PARAGRAPH_SOFT || !ParaRoom(ctx, v, NOTE_LEN, level))
                return false;
            char* out = ctx->paragraph + v;
            out[0] = static_cast<char>(ELEM_MARK);
            out[1] = 0;
            out[2] = 3;
            out[3] = static_cast<char>(TAG_ERROR);
            out[4] = static_cast<char>(HTML_ERR_END_MISMATCH >> 8);
            out[5] = static_cast<char>(HTML_ERR_END_MISMATCH & 0xFF);
            out[6] = static_cast<char>(code);
            v += NOTE_LEN;
            ctx->document->flags |= HTMLDOC_ERRORS;
        }
    } else {
        if (!HtmlWindowTagText(ctx, &tag)) return false;
        if (v > HTML_PARAGRAPH_SOFT || code < TAG_COMMENT || TagInBlockRange(code)) {
            // Read all the same, for the item loop to take its marker.
            TakeWindowStartTag(ctx, tag, taken);
            return false;
        }
        // The room the loop asks for once the tokenizer has opened the element.
        size_t need = ELEM_MARKER_HEAD + tag.len;
        if (!ParaRoom(ctx, v, need + (tag.container ? END_MARKER_LEN : 0), level)) return false;
        char* out = ctx->paragraph + v;
        out[0] = static_cast<char>(ELEM_MARK);
        out[1] = static_cast<char>(tag.len >> 8);
        out[2] = static_cast<char>(tag.len & 0xFF);
        out[3] = static_cast<char>(code);
        std::memcpy(out + ELEM_MARKER_HEAD, tag.text, tag.len);
        if (tag.container) {
            HtmlNestPush(ctx, code);
            HtmlNestSetOffset(ctx, static_cast<int32_t>(v), code);
            ParaHoldsSelect(ctx, code);
        }
        v += need;
    }
    ctx->anchor_placed = 0;
    ctx->window = tag.after;
    return true;
}

// The code of a container start marker waiting on the item stack behind at
// most a parse-error note and one blank (the blank of a collapsed run, read
// ahead of it), when the tokenizer has opened its element as the innermost
// one; -1 otherwise.  Closing the paragraph must leave that element open.
int PendingStart(const HtmlCtx* ctx) {
    if (!HtmlItemsWaiting(ctx)) return -1;
    size_t k = 0;
    if (HtmlPeekItem(ctx, 0) == ELEM_MARK && HtmlPeekItem(ctx, 3) == TAG_ERROR && HtmlPeekItem(ctx, 2) == 3 &&
        HtmlPeekItem(ctx, 1) == 0 && HtmlPeekItem(ctx, 6) >= 0)
        k = 7;
    int blank = HtmlPeekItem(ctx, k);
    if (blank >= 0 && HtmlIsSpace(blank)) ++k;
    if (HtmlPeekItem(ctx, k + 3) < 0 || HtmlPeekItem(ctx, k) != ELEM_MARK) return -1;
    int code = HtmlPeekItem(ctx, k + 3);
    return code != TAG_END && IsContainer(code) && code == HtmlInnermost(ctx) ? code : -1;
}

// Past the soft limit a paragraph ends only between words, and not inside a
// link whose start marker stands in it after its first item (the split went
// before that start instead): so no word is cut and no link loses its text.
// Where no such place comes, the hard limit ends the paragraph.
bool SplitFallsBefore(const HtmlCtx* ctx, int c, int32_t level, bool last_space) {
    if (!last_space && !(c >= 0 && c != ELEM_MARK && HtmlIsSpace(c))) return false;
    for (int32_t j = level + 1; j < ctx->depth; ++j)
        if (ctx->open_codes[j] == TAG_A && ctx->open_offsets[j] > 0) return false;
    return true;
}

// The paragraph text of a node, read up to the item that ends it.
// verbatim: the node is preformatted (ElemIsPreformatted), as its list knows.
void ParagraphText(HtmlCtx* ctx, Elem* node, int32_t level, bool& cont, int32_t& prev_level, const Elem* prev,
                   bool verbatim) {
    // A form control read ahead as the paragraph's first item makes it no
    // preformatted text: inside TEXTAREA the tests of the innermost element
    // below keep white space and line ends.
    ctx->paragraph_max = HTML_PARAGRAPH_MAX;
    size_t v = (node->flags & ELEM_IMPLICIT_P) ? ReopenInline(ctx, 0, level, prev_level, prev)
                                               : ReopenAnchor(ctx, level);
    prev_level = level;
    bool line_end = false;
    bool last_space = false;  // the last item put into the text is white space
    int held = -1;
    int c = NextItem(ctx, !verbatim && HtmlInnermost(ctx) != TAG_TEXTAREA);
    // The head of the marker that c begins, when it was read with c; code -1 otherwise.
    Head next_head{0, -1};
    bool ends = false;  // an end tag read in place has ended the paragraph
    for (;;) {
        if (c < 0) break;
        int inner = HtmlInnermost(ctx);
        if ((c == '\n' || c == '\r') && verbatim && inner != TAG_TEXTAREA && inner != TAG_SELECT) {
            cont = true;
            v = CloseInline(ctx, v, level);
            prev_level = ctx->depth;
            if (c == '\r') {
                int lf = Next(ctx);
                if (lf != '\n') PutBack(ctx, lf);
            }
            line_end = true;
            break;
        }
        Head h = next_head;
        next_head = {0, -1};
        if (c == ELEM_MARK && h.code < 0) h = ReadHead(ctx);
        bool container_start = c == ELEM_MARK && h.code != TAG_END && IsContainer(h.code);
        // An end marker closing an inline element of this paragraph belongs
        // to it, past the soft limit too (the paragraph keeps room for it):
        // read again in the next block it would close nothing there.
        int closing = c == ELEM_MARK && h.code == TAG_END ? HtmlPeekItem(ctx, 0) : -1;
        bool inline_end = closing >= 0 && !TagInBlockRange(closing) && ctx->depth > level + 1;
        if (v > ParaSoft(ctx) && !inline_end && SplitFallsBefore(ctx, c, level, last_space)) {
            // The item starts the next paragraph; an element it opened stays open.
            if (c == ELEM_MARK) {
                PutHead(ctx, h);
                if (container_start) held = h.code;
            } else {
                PutBack(ctx, c);
            }
            break;
        }
        bool too_big = false;
        if (c != ELEM_MARK) {
            if (ParaRoom(ctx, v, 1, level)) {
                ctx->paragraph[v++] = static_cast<char>(c);
                last_space = HtmlIsSpace(c);
            } else {
                PutBack(ctx, c);
                too_big = true;
            }
        } else if (h.code == TAG_END) {
            int closed = MarkerByte(ctx);
            PutBack(ctx, closed);
            if (HtmlIsBlockCode(closed) || ctx->depth == level + 1) {
                if (closed == HtmlInnermost(ctx)) {
                    HtmlMatchEnd(ctx, h.len, closed);
                    break;
                }
                if (TagInBlockRange(closed)) {
                    // It closes an outer block: the marker is read again there.
                    PutHead(ctx, h);
                    break;
                }
            }
            size_t need = ELEM_MARKER_HEAD + h.len;
            if (ParaRoom(ctx, v, need, level)) {
                ReadMarkerInto(ctx, ctx->paragraph + v, h);
                v += need;
                if (ctx->depth > 0) --ctx->depth;
                last_space = false;
            } else {
                PutHead(ctx, h);
                too_big = true;
            }
        } else if (TagInBlockRange(h.code) || h.code == TAG_ISINDEX) {
            PutHead(ctx, h);
            held = h.code;
            break;
        } else if (TagIsHeadItem(h.code)) {
            HeadItem(ctx, h.code, h.len);
        } else if (h.code <= TAG_HEAD) {
            HtmlSkipItems(ctx, h.len);
            HtmlPushError(ctx, HTML_ERR_STRUCTURE_IN_BODY, h.code, true);
            if (ctx->depth > 0) --ctx->depth;
        } else {
            size_t need = ELEM_MARKER_HEAD + h.len;
            if (ParaRoom(ctx, v, need, level)) {
                ReadMarkerInto(ctx, ctx->paragraph + v, h);
                if (container_start) HtmlNestSetOffset(ctx, static_cast<int32_t>(v), static_cast<TagCode>(h.code));
                ParaHoldsSelect(ctx, h.code);
                v += need;
                last_space = false;
            } else if (container_start) {
                // The element stays open for the next paragraph, whose first
                // item its marker must be: the note follows it.
                HtmlPushError(ctx, HTML_ERR_PARAGRAPH_TOO_BIG, TAG_ERROR, true);
                PutHead(ctx, h);
                held = h.code;
                break;
            } else {
                PutHead(ctx, h);
                too_big = true;
            }
        }
        if (too_big) {
            HtmlPushError(ctx, HTML_ERR_PARAGRAPH_TOO_BIG, TAG_ERROR, true);
            break;
        }
        bool collapse;
        bool plain = WindowPlain(ctx);
        do {
            collapse = !verbatim && HtmlInnermost(ctx) != TAG_TEXTAREA;
            int inner_now = HtmlInnermost(ctx);
            if (plain)
                v = TextRun(ctx, v, level, collapse, verbatim && inner_now != TAG_TEXTAREA && inner_now != TAG_SELECT,
                            last_space);
        } while (plain && WindowTagIntoText(ctx, v, level, &next_head, &ends) && !(last_space = false));
        if (ends) break;
        c = next_head.code >= 0 ? ELEM_MARK : Next(ctx);
        if (collapse && c >= 0 && HtmlIsSpace(c)) {
            // A run of white space is one space, and none after a space the
            // text already ends with (as after a head item between two runs).
            int after;
            do after = Next(ctx);
            while (after >= 0 && HtmlIsSpace(after));
            if (last_space) {
                c = after;
            } else {
                PutBack(ctx, after);
                c = ' ';
            }
        }
    }
    if (!verbatim && HtmlInnermost(ctx) != TAG_TEXTAREA && last_space && v > 0) --v;
    if (held < 0) held = PendingStart(ctx);
    if (ctx->depth != level && !line_end) v = CloseToLevel(ctx, level, v, held);
    // Every byte is written: the text needs no zero-filled block.
    auto* text = static_cast<char*>(xvt_mem_alloc(v + 1));
    if (!text) xvt_dm_post_fatal_exit("%s", "out of memory");
    if (v) std::memcpy(text, ctx->paragraph, v);
    text[v] = '\0';
    node->text = text;
    node->length = static_cast<int32_t>(v);
    node->capacity = static_cast<int32_t>(v + 1);
}

Elem* HtmlBuildList(HtmlCtx* ctx, Elem* parent);

// Is the note whose head was just read the one an item's own end tag leaves
// ("</LI>", which closes no element: an item is no container) after the list
// the item holds?  It makes no paragraph: the item holds the list alone.
bool ItemEndAfterItsList(const HtmlCtx* ctx, const Elem* parent, const NodeList& list, Head h) {
    return parent && IsListItem(parent->code) && list.last && IsItemList(list.last->code) && h.len == 3 &&
           HtmlPeekItem(ctx, 0) == (HTML_ERR_END_MISMATCH >> 8) && HtmlPeekItem(ctx, 1) == (HTML_ERR_END_MISMATCH & 0xFF) &&
           HtmlPeekItem(ctx, 2) == parent->code;
}

// Puts the note whose head was just read at the end of the last paragraph
// of node, where the end tag stood; false, having read nothing, when that
// paragraph has no room for it.
bool NoteIntoLastParagraph(HtmlCtx* ctx, Elem* node) {
    while (node->children) {
        node = node->children;
        while (node->next) node = node->next;
    }
    constexpr size_t NOTE_LEN = ELEM_MARKER_HEAD + 3;
    if (!node->text || static_cast<size_t>(node->length) + NOTE_LEN + 1 > HTML_PARAGRAPH_MAX) return false;
    size_t size = static_cast<size_t>(node->length) + NOTE_LEN + 1;
    if (static_cast<size_t>(node->capacity) < size) {
        auto* grown = static_cast<char*>(xvt_mem_realloc(node->text, size));
        if (!grown) xvt_dm_post_fatal_exit("%s", "out of memory");
        node->text = grown;
        node->capacity = static_cast<int32_t>(size);
    }
    ReadMarkerInto(ctx, node->text + node->length, {3, TAG_ERROR});
    node->length += static_cast<int32_t>(NOTE_LEN);
    node->text[node->length] = '\0';
    return true;
}

// The next node at the level, or null when the level ends.
Elem* NextBlock(HtmlCtx* ctx, Elem* parent, NodeList& list, bool verbatim, bool& cont, int32_t level) {
    for (;;) {
        Head h{0, -1};
        int c = NextItemOrHead(ctx, !verbatim, &h);
        bool marker = c == ELEM_MARK;

        bool placed = marker && h.code == TAG_A && ctx->anchor_placed;
        if (placed) ctx->anchor_placed = 0;
        if (marker && h.code == TAG_A && !placed && !ctx->saved_anchor && !cont && h.len <= HTML_TAG_TEXT_MAX) {
            // An anchor between blocks: kept, to open again in each paragraph until it ends.
            size_t size = ELEM_MARKER_HEAD + h.len + 1;
            if (size > ctx->anchor_block_capacity)
                HtmlGrow(reinterpret_cast<void**>(&ctx->anchor_block), &ctx->anchor_block_capacity, size);
            char* anchor = ctx->anchor_block;
            ReadMarkerInto(ctx, anchor, h);
            anchor[size - 1] = '\0';
            ctx->saved_anchor = anchor;
            ctx->anchor_reopened = 0;
            RemoveOpen(ctx, TAG_A);
            continue;
        }

        Elem* prev = list.last;
        if (prev && !prev->children &&
            (IsListItem(prev->code) || prev->code == TAG_PRE || prev->code == TAG_ADDRESS ||
             prev->code == TAG_BLOCKQUOTE)) {
            Elem* child = NewNode(ctx, prev, TAG_P, nullptr, prev->code == TAG_PRE ? ELEM_IMPLICIT_P : 0);
            child->text = static_cast<char*>(myalloc(10));
            child->capacity = 10;
            prev->children = child;
        }

        if (c < 0) return nullptr;

        if (!marker) {
            SetLevelToP(ctx, level);
            PutBack(ctx, c);
            return AddNode(ctx, list, parent, TAG_P, nullptr, cont);
        }

        if (h.code == TAG_END) {
            int inner = HtmlInnermost(ctx);
            if (parent && parent->code != inner && parent->parent && parent->parent->code == inner) {
                PutHead(ctx, h);
                return nullptr;
            }
            if (HtmlMatchEnd(ctx, h.len, inner) && ctx->depth < level) return nullptr;
            continue;
        }

        if (h.code == TAG_ERROR && ItemEndAfterItsList(ctx, parent, list, h) && NoteIntoLastParagraph(ctx, list.last))
            continue;

        if (h.code == TAG_ISINDEX) {
            char* attrs = HtmlReadPayload(ctx, h.len);
            Elem* node = AddNode(ctx, list, parent, TAG_ISINDEX, attrs, false);
            --ctx->node_counter;
            HtmlIsindexForm(ctx, node);
            continue;
        }

        if (TagIsHeadItem(h.code)) {
            HeadItem(ctx, h.code, h.len);
            continue;
        }

        if (TagInBlockRange(h.code)) {
            if (!ElemInList(parent) && IsListItem(h.code)) {
                // An item outside any list is a paragraph; its attribute text is read as text.
                cont = false;
                if (ctx->depth > level) ctx->depth = level;
                HtmlNestPush(ctx, TAG_P);
                return AddNode(ctx, list, parent, TAG_P, nullptr, false);
            }
            // A list ends the item it follows, but one that comes first in an
            // item ("<LI><OL>") is what the item holds: no empty paragraph
            // stands before it.
            if (parent && IsListItem(parent->code) && (IsListItem(h.code) || (IsItemList(h.code) && list.last))) {
                PutHead(ctx, h);
                return nullptr;
            }
            cont = false;
            if (ctx->depth > level + 1) {
                ctx->open_codes[level] = ctx->open_codes[ctx->depth - 1];
                ctx->open_offsets[level] = ctx->open_offsets[ctx->depth - 1];
                ctx->depth = level + 1;
            }
            char* attrs = HtmlReadPayload(ctx, h.len);
            return AddNode(ctx, list, parent, static_cast<TagCode>(h.code), attrs, false);
        }

        // Inline tags, comments, unknown tags, notes: an implicit paragraph.
        PutHead(ctx, h);
        if (!IsContainer(h.code)) {
            SetLevelToP(ctx, level);
        } else if (ctx->depth == level + 1) {
            // The tokenizer has opened the element already: P goes below it.
            HtmlNestPush(ctx, TAG_P);
            SwapEntries(ctx, ctx->depth - 1, ctx->depth - 2);
        } else if (ctx->depth == level) {
            HtmlNestPush(ctx, TAG_P);
        } else {
            SetLevelToP(ctx, level);
        }
        return AddNode(ctx, list, parent, TAG_P, nullptr, cont);
    }
}

// Is a node of the code preformatted by itself?
bool Preformats(int code) { return code == TAG_PRE || code == TAG_LISTING || code == TAG_PLAINTEXT; }

// HtmlBuildList, told whether the parent is preformatted (ElemIsPreformatted),
// which each level passes down instead of walking the ancestors again.
Elem* BuildList(HtmlCtx* ctx, Elem* parent, bool parent_pre) {
    bool verbatim = parent && (HtmlInnermost(ctx) == TAG_TEXTAREA || parent_pre);
    int32_t level = ctx->depth;
    ++ctx->nested_lists;
    Head h{0, -1};
    int c = NextItemOrHead(ctx, !verbatim, &h);
    if (c == ELEM_MARK) {
        // A start marker put back after the tokenizer opened its element.
        if (ctx->depth == level && level > 0 && h.code == HtmlInnermost(ctx)) --level;
        PutHead(ctx, h);
    } else {
        PutBack(ctx, c);
    }
    NodeList list;
    bool cont = false;
    int32_t prev_level = level;
    for (;;) {
        Elem* prev = list.last;
        Elem* node = NextBlock(ctx, parent, list, verbatim, cont, level);
        if (!node) break;
        cont = false;
        bool node_pre = parent_pre || Preformats(node->code);
        if (node->code >= 48 && node->code <= 71 && ctx->nested_lists < MAX_NESTED_LISTS)
            node->children = BuildList(ctx, node, node_pre);
        else
            ParagraphText(ctx, node, level, cont, prev_level, prev, node_pre);
    }
    --ctx->nested_lists;
    return list.first;
}

Elem* HtmlBuildList(HtmlCtx* ctx, Elem* parent) { return BuildList(ctx, parent, ElemIsPreformatted(parent)); }

void Body(HtmlCtx* ctx) {
    HtmlDoc* doc = ctx->document;
    HtmlBuilder* b = ctx->builder;
    bool body_tag = false;
    int c = NextSkipSpace(ctx);
    if (c == ELEM_MARK) {
        Head h = ReadHead(ctx);
        if (h.code == TAG_BODY) {
            body_tag = true;
            char* attrs = HtmlReadPayload(ctx, h.len);
            if (!doc->body_attrs)
                doc->body_attrs = attrs;
            else
                MemFree(attrs);
        } else {
            PutHead(ctx, h);
            // A body that begins with an end marker is empty: the marker
            // closes the element it names (the end of HTML after a head).
            if (h.code == TAG_END) return;
        }
    } else {
        PutBack(ctx, c);
    }
    if (!body_tag && HtmlInnermost(ctx) != TAG_BODY) {
        HtmlNestPush(ctx, TAG_BODY);
        ++b->implicit_body;
        if (ctx->depth > 2) SwapEntries(ctx, ctx->depth - 1, ctx->depth - 2);
    }
    Elem* first = HtmlBuildList(ctx, nullptr);
    if (!first) return;
    if (b->last_top)
        b->last_top->next = first;
    else
        doc->tree = first;
    Elem* last = first;
    while (last->next) last = last->next;
    b->last_top = last;
}

void HeadSection(HtmlCtx* ctx) {
    int32_t entry_depth = ctx->depth;
    for (;;) {
        int c = NextSkipSpace(ctx);
        if (c == ELEM_MARK) {
            Head h = ReadHead(ctx);
            switch (h.code) {
            case TAG_END:
                if (HtmlMatchEnd(ctx, h.len, TAG_HEAD)) return;
                continue;
            case TAG_UNKNOWN:
            case TAG_ERROR:
            case TAG_LINK:
            case TAG_ISINDEX:
            case TAG_BASE:
            case TAG_TITLE:
            case TAG_COMMENT:
                HeadItem(ctx, h.code, h.len);
                continue;
            case TAG_BODY:
                HtmlAddLeadError(ctx, HTML_ERR_BODY_IN_HEAD, TAG_BODY);
                PutHead(ctx, h);
                // The BODY the tokenizer opened goes: the HEAD's entry serves as the body's level.
                if (ctx->depth > 0) --ctx->depth;
                return;
            default:
                PutHead(ctx, h);
                break;
            }
        } else {
            PutBack(ctx, c);
        }
        HtmlAddLeadError(ctx, HTML_ERR_BODY_IN_HEAD, TAG_ERROR);
        if (entry_depth >= 1 && entry_depth - 1 < ctx->depth) ctx->open_codes[entry_depth - 1] = TAG_BODY;
        return;
    }
}

char** ToArray(std::vector<char*>& list) {
    if (list.empty()) return nullptr;
    auto** array = static_cast<char**>(myalloc((list.size() + 1) * sizeof(char*)));
    std::memcpy(array, list.data(), list.size() * sizeof(char*));
    list.clear();
    return array;
}

void FromArray(char**& array, std::vector<char*>& list) {
    if (!array) return;
    for (char** p = array; *p; ++p) list.push_back(*p);
    MemFree(array);
    array = nullptr;
}

template <typename N, typename C>
void ErrorsToArrays(std::vector<uint16_t>& numbers, std::vector<uint8_t>& codes, N*& out_numbers, C*& out_codes) {
    if (numbers.empty()) return;
    out_numbers = static_cast<N*>(myalloc((numbers.size() + 1) * sizeof(N)));
    out_codes = static_cast<C*>(myalloc((codes.size() + 1) * sizeof(C)));
    std::memcpy(out_numbers, numbers.data(), numbers.size() * sizeof(N));
    std::memcpy(out_codes, codes.data(), codes.size() * sizeof(C));
}

template <typename N, typename C>
void ErrorsFromArrays(N*& numbers, C*& codes, std::vector<uint16_t>& out_numbers, std::vector<uint8_t>& out_codes) {
    if (numbers && codes)
        for (size_t i = 0; numbers[i]; ++i) {
            out_numbers.push_back(numbers[i]);
            out_codes.push_back(codes[i]);
        }
    MemFree(numbers);
    MemFree(codes);
    numbers = nullptr;
    codes = nullptr;
}

// Are open elements left that a tag opened?
bool TagsLeftOpen(const HtmlCtx* ctx) {
    int32_t html = 0, body = 0;
    for (int32_t i = 0; i < ctx->depth; ++i) {
        if (ctx->open_codes[i] == TAG_HTML)
            ++html;
        else if (ctx->open_codes[i] == TAG_BODY)
            ++body;
        else
            return true;
    }
    return html > ctx->builder->implicit_html || body > ctx->builder->implicit_body;
}

void ParseDocument(HtmlCtx* ctx) {
    HtmlDoc* doc = ctx->document;
    HtmlBuilder* b = ctx->builder;
    ctx->node_counter = 0;
    ReadComments(ctx, b->leading_comments);

    bool html_tag = false;
    int item = Next(ctx);
    if (item == ELEM_MARK) {
        Head h = ReadHead(ctx);
        if (h.code == TAG_HTML) {
            HtmlSkipItems(ctx, h.len);
            html_tag = true;
        } else {
            PutHead(ctx, h);
        }
        ReadComments(ctx, b->leading_comments);
        item = Next(ctx);
    }
    if (!html_tag) {
        HtmlNestPush(ctx, TAG_HTML);
        b->implicit_html = 1;
        if (ctx->depth > 1) SwapEntries(ctx, ctx->depth - 1, ctx->depth - 2);
    }

    bool ended = false;
    if (item == ELEM_MARK) {
        Head h = ReadHead(ctx);
        if (h.code == TAG_END) {
            ended = HtmlMatchEnd(ctx, h.len, TAG_HTML);
        } else if (h.code == TAG_HEAD) {
            HtmlSkipItems(ctx, h.len);
            HeadSection(ctx);
        } else {
            PutHead(ctx, h);
        }
    } else {
        PutBack(ctx, item);
    }

    if (!ended) {
        Body(ctx);
        // More body after the body's end, up to an end marker.
        item = NextSkipSpace(ctx);
        Head end{0, -1};
        while (item == ELEM_MARK) {
            Head h = ReadHead(ctx);
            if (h.code == TAG_END) {
                end = h;
                break;
            }
            PutHead(ctx, h);
            Body(ctx);
            item = Next(ctx);
        }
        if (end.code == TAG_END)
            HtmlMatchEnd(ctx, end.len, TAG_HTML);
        else
            PutBack(ctx, item);
    }

    item = NextSkipSpace(ctx);
    while (item == ELEM_MARK) {
        Head h = ReadHead(ctx);
        if (h.code == TAG_COMMENT) {
            PutHead(ctx, h);
            ReadComments(ctx, b->trailing_comments);
            item = Next(ctx);
        } else if (h.code == TAG_ERROR) {
            HtmlAddTrailError(ctx, 0, 0);
            item = NextSkipSpace(ctx);
        } else {
            break;
        }
    }
    if (item >= 0) HtmlAddTrailError(ctx, HTML_ERR_AFTER_END, TAG_ERROR);
    if (TagsLeftOpen(ctx)) HtmlAddTrailError(ctx, HTML_ERR_NOT_CLOSED, HtmlInnermost(ctx));

    if (doc->flags & HTMLDOC_ISINDEX) {
        Elem* node = NewNode(ctx, nullptr, TAG_ISINDEX, StrDup(doc->isindex_attrs), 0);
        --ctx->node_counter;
        HtmlIsindexForm(ctx, node);
        if (b->last_top)
            b->last_top->next = node;
        else
            doc->tree = node;
        b->last_top = node;
    }
}

}  // namespace

char* HtmlReadItems(HtmlCtx* ctx, size_t count) {
    if (count + 1 > ctx->scratch_capacity)
        HtmlGrow(reinterpret_cast<void**>(&ctx->scratch), &ctx->scratch_capacity, count + 400);
    ReadItemsInto(ctx, ctx->scratch, count);
    ctx->scratch[count] = '\0';
    return ctx->scratch;
}

char* HtmlReadPayload(HtmlCtx* ctx, size_t len) {
    if (len == 0) return nullptr;
    auto* s = static_cast<char*>(FilledBlock(len + 1));
    ReadItemsInto(ctx, s, len);
    s[len] = '\0';
    return s;
}

void HtmlSkipItems(HtmlCtx* ctx, size_t n) {
    for (n -= HtmlTakeItems(ctx, nullptr, n); n > 0; --n) Next(ctx);
}

bool HtmlMatchEnd(HtmlCtx* ctx, size_t len, int expected) {
    if (len != 1) {
        InternalError("Bad ending tag");
        HtmlSkipItems(ctx, len);
        return false;
    }
    int closed = MarkerByte(ctx);
    if (closed != expected) {
        HtmlPushError(ctx, HTML_ERR_END_MISMATCH, expected, true);
        return false;
    }
    if (ctx->depth == 0) {
        InternalError("Nesting all screwed up in input");
        return false;
    }
    --ctx->depth;
    return true;
}

void HtmlAddLeadError(HtmlCtx* ctx, int number, int code) {
    AddError(ctx, ctx->builder->lead_errors, ctx->builder->lead_codes, number, code);
}

void HtmlAddTrailError(HtmlCtx* ctx, int number, int code) {
    AddError(ctx, ctx->builder->trail_errors, ctx->builder->trail_codes, number, code);
}

void HtmlIsindexForm(HtmlCtx* ctx, Elem* node) {
    char* kept = node->attributes;
    node->attributes = nullptr;
    node->code = TAG_FORM;
    node->index = ctx->node_counter++;
    const char* url = ctx->document->url;
    if (url) {
        const char* slash = std::strrchr(url, '/');
        std::string action = std::string("ACTION=") + (slash ? slash + 1 : url);
        node->attributes = StrNDup(action.data(), static_cast<ptrdiff_t>(action.size()));
    }
    // A buffer as long as the attribute text, so that no prompt is cut.
    size_t kept_len = kept ? std::strlen(kept) : 0;
    std::vector<char> value(kept_len + 1);
    std::string prompt = HtmlGetAttr(kept, TAG_ISINDEX, value.data(), static_cast<ptrdiff_t>(kept_len + 1), "PROMPT")
                             ? std::string(value.data())
                             : std::string(DefaultPrompt);
    MemFree(kept);

    std::string text;
    auto start = [&text](TagCode code, const char* payload) {
        size_t n = std::strlen(payload);
        text += static_cast<char>(ELEM_MARK);
        text += static_cast<char>(n >> 8);
        text += static_cast<char>(n & 0xFF);
        text += static_cast<char>(code);
        text += payload;
    };
    start(TAG_HR, "");
    text += prompt;
    start(TAG_BR, "");
    start(TAG_INPUT, IsindexInput);
    start(TAG_HR, "");
    Elem* child = NewNode(ctx, node, TAG_P, nullptr, 0);
    child->text = StrNDup(text.data(), static_cast<ptrdiff_t>(text.size()));
    child->length = static_cast<int32_t>(text.size());
    child->capacity = child->length + 1;
    node->children = child;
    node->flags |= ELEM_ISINDEX_FORM;
}

bool ElemInList(const Elem* node) {
    for (; node; node = node->parent)
        if (node->code >= 48 && node->code <= 53) return true;
    return false;
}

HtmlDoc* HtmlParseDocument(HtmlCtx* ctx) {
    HtmlDoc* doc = ctx->document;
    HtmlBuilder builder;
    ctx->builder = &builder;
    FromArray(doc->leading_comments, builder.leading_comments);
    FromArray(doc->head_items, builder.head_items);
    FromArray(doc->links, builder.links);
    FromArray(doc->trailing_comments, builder.trailing_comments);
    ErrorsFromArrays(doc->lead_errors, doc->lead_codes, builder.lead_errors, builder.lead_codes);
    ErrorsFromArrays(doc->trail_errors, doc->trail_codes, builder.trail_errors, builder.trail_codes);
    if (doc->tree) {
        builder.last_top = doc->tree;
        while (builder.last_top->next) builder.last_top = builder.last_top->next;
    }

    ParseDocument(ctx);

    doc->leading_comments = ToArray(builder.leading_comments);
    doc->head_items = ToArray(builder.head_items);
    doc->links = ToArray(builder.links);
    doc->trailing_comments = ToArray(builder.trailing_comments);
    ErrorsToArrays(builder.lead_errors, builder.lead_codes, doc->lead_errors, doc->lead_codes);
    ErrorsToArrays(builder.trail_errors, builder.trail_codes, doc->trail_errors, doc->trail_codes);
    ctx->builder = nullptr;
    return doc;
}
