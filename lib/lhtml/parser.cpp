#include "lib/lhtml/parser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#include "lib/error.h"
#include "lib/lhtml/builder.h"
#include "lib/lhtml/bytes16.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/entities.h"
#include "lib/lhtml/source.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/windowtag.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

inline int Getc(HtmlCtx* ctx) {
    if (ctx->pushed_back) {
        ctx->pushed_back = 0;
        return ctx->pushback;
    }
    int c;
    if (ctx->window) {
        c = ctx->window < ctx->window_end ? *ctx->window++ : -1;
    } else {
        c = ctx->source(ctx->source_context);
        if (c < 0) return -1;
        c &= 0xFF;
    }
    if (c == 0 || c == ELEM_MARK) c = '?';
    return c;
}

const char* const ErrorTexts[HTML_ERROR_COUNT] = {
    "& followed by an invalid escape sequence",
    "A termination tag had attributes: %s",
    "A termination tag did not match the opening tag it should have: %s",
    "An EOF was read before the closing >: %s",
    "An attribute was given to a tag which has none: %s",
    "A bad attribute was given to a tag: %s",
    "No closing quote for an attribute's value: %s",
    "No value given for attribute that needs one: %s",
    "Value given for attribute that shouldn't have one: %s",
    "Body item found in header: %s",
    "Header item found in body: %s",
    "Characters found after page end",
    "Some tags not closed: %s",
    "Tag within a title tag: %s",
    "HEAD, BODY, or HTML tag found inside BODY",
    "Unknown tag",
    "Paragraph too big, spit up",
};

// An end tag that produced only items on the stack, or nothing at all.
constexpr int READ_AGAIN = -2;
constexpr int NAME_MAX = 79;

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
int HexDigit(int c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// For each byte that a tag name may hold, a letter or a digit, the byte as the
// tag lookup takes it (letters in upper case); 0 for every other byte.
struct NameBytes {
    unsigned char folded[256];
    constexpr NameBytes() : folded() {
        for (int b = '0'; b <= '9'; ++b) folded[b] = static_cast<unsigned char>(b);
        for (int b = 'A'; b <= 'Z'; ++b) folded[b] = folded[b + 'a' - 'A'] = static_cast<unsigned char>(b);
    }
};
constexpr NameBytes NameByte;

void FreeList(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) MemFree(*p);
    MemFree(list);
}

// The host code of a numeric reference: a code that the ISO-8859-1 table
// names becomes the host table's code for the same name.
int HostCodeOf(unsigned value) {
    // Built once: for each Latin-1 code the table names, the host code of its name.
    static const auto table = [] {
        std::array<int16_t, 256> codes;
        codes.fill(-1);
        for (const EntityEntry* e = HtmlLatin1EntityTable; e->name; ++e) {
            if (codes[e->code] != -1) continue;  // the first row with the code decides
            int row = HtmlFindEntity(e->name + 1);
            codes[e->code] = static_cast<int16_t>(row >= 0 ? HtmlHostEntityTable[row].code : -1);
        }
        return codes;
    }();
    return value > 255 ? -1 : table[value];
}

// Kept out of HtmlNextItem, so that reading a plain character stays cheap.
[[gnu::noinline]] int ReadReference(HtmlCtx* ctx) {
    int c = Getc(ctx);
    if (c == '#') {
        // Decimal, or hexadecimal after an 'x'; held at a value past every
        // character, so that no long number wraps round to one.
        constexpr uint32_t PAST_ALL = 0x110000;
        uint32_t value = 0;
        c = Getc(ctx);
        bool hex = c == 'x' || c == 'X';
        if (hex) c = Getc(ctx);
        for (int digit; (digit = hex ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1)) >= 0; c = Getc(ctx))
            value = std::min(PAST_ALL, value * (hex ? 16 : 10) + static_cast<uint32_t>(digit));
        if (c != ';') HtmlUngetc(ctx, c);
        // Above the Latin-1 range only what the host set has: '?' for the rest.
        int host = value > 255 ? HtmlHostCodeOfUnicode(value) : HostCodeOf(value);
        int ch = host >= 0 ? host : value > 255 ? '?' : static_cast<int>(value);
        return (ch == 0 || ch == 127) ? '?' : ch;
    }
    char name[NAME_MAX + 1];
    int len = 0;
    while (len < NAME_MAX && IsLetter(c)) {
        name[len++] = static_cast<char>(c);
        c = Getc(ctx);
    }
    name[len] = '\0';
    bool semicolon = c == ';';
    if (!semicolon) HtmlUngetc(ctx, c);
    int row = HtmlFindEntity(name);
    if (row >= 0) return HtmlHostEntityTable[row].code;
    // Not a reference after all: the note, then the text as it stood.
    if (semicolon) HtmlPush(ctx, ';');
    HtmlPushText(ctx, name, static_cast<size_t>(len));
    HtmlPush(ctx, '&');
    HtmlPushError(ctx, HTML_ERR_BAD_ENTITY, TAG_ERROR, false);
    return ELEM_MARK;
}

// The end tag of an anchor saved between blocks has come before any paragraph
// opened the anchor again: an empty anchor (a NAME, mostly, as at the head of
// a list item).  It stays where it stood: its start and end markers are read
// next, with A opened as if its start tag had been read here, so the text that
// follows stays outside it and a paragraph made for it stands in its place.
void PlaceSavedAnchor(HtmlCtx* ctx) {
    char* anchor = ctx->saved_anchor;
    ctx->saved_anchor = nullptr;
    HtmlPushEndMarker(ctx, TAG_A);
    HtmlPushText(ctx, anchor, ELEM_MARKER_HEAD + ElemPayloadLen(anchor));
    HtmlNestPush(ctx, TAG_A);
    ctx->anchor_placed = 1;
}

// A known end tag: end markers for the elements it closes, innermost first,
// after any error notes.  The nesting stack is left as it is: the builder pops
// each element as it consumes its end marker.
void ReadEndTag(HtmlCtx* ctx, TagCode k) {
    int c = Getc(ctx);
    while (c >= 0 && HtmlIsSpace(c)) c = Getc(ctx);
    bool attrs = c != '>';
    while (c >= 0 && c != '>') c = Getc(ctx);

    bool marked = false;
    int32_t at = -1;
    for (int32_t j = ctx->depth - 1; j >= 0; --j) {
        TagCode open = ctx->open_codes[j];
        if (open == k) {
            at = j;
            break;
        }
        if (open != TAG_P && !(open == TAG_A && ctx->saved_anchor)) marked = true;
    }
    if (at >= 0) {
        if (k == TAG_A && ctx->saved_anchor && at > 0 && TagInBlockRange(ctx->open_codes[at - 1])) {
            ctx->saved_anchor = nullptr;
        }
        for (int32_t j = at; j < ctx->depth; ++j) HtmlPushEndMarker(ctx, ctx->open_codes[j]);
    } else if (k == TAG_A && ctx->saved_anchor) {
        // The end tag closes the saved anchor: nothing is mismatched (a note
        // here would start a paragraph of its own).
        marked = false;
        if (ctx->anchor_reopened) {
            ctx->saved_anchor = nullptr;
        } else {
            PlaceSavedAnchor(ctx);
        }
    }
    if (marked) HtmlPushError(ctx, HTML_ERR_END_MISMATCH, k, true);
    if (attrs) HtmlPushError(ctx, HTML_ERR_END_ATTRS, k, true);
}

// Answers the 0x7F of a marker whose length and code are read next.
int AnswerMarker(HtmlCtx* ctx, int code, size_t len) {
    HtmlPushMarkerHead(ctx, code, len);
    --ctx->item_count;
    return ELEM_MARK;
}

size_t ReadTagText(HtmlCtx* ctx, size_t max, const char* name, size_t name_len, const unsigned char* name_at);

// The rest of a tag held in memory, when it holds no byte to replace: it
// waits where it stands, with the name in front of it when the name stands
// right before it (name_at).  Answers false, having read nothing, when it
// cannot wait so.
inline bool TagTextWaits(HtmlCtx* ctx, size_t max, size_t name_len, const unsigned char* name_at, size_t* text_len) {
    const unsigned char* p = ctx->window;
    const unsigned char* stop = HtmlTagTextStop(p, ctx->window_end);
    bool closed = stop < ctx->window_end;
    if (closed && *stop != '>') return false;
    if (name_len && (!name_at || name_at + name_len != p)) return false;
    size_t keep = std::min(static_cast<size_t>(stop - p), max);
    ctx->window = closed ? stop + 1 : stop;
    if (!closed) HtmlPushError(ctx, HTML_ERR_EOF_IN_TAG, HtmlInnermost(ctx), true);
    ctx->span = name_len ? name_at : p;
    ctx->span_len = name_len + keep;
    ctx->span_at = ctx->span_len ? ctx->item_count : 0;
    *text_len = keep;
    return true;
}

// The raw text of a SCRIPT or STYLE: every byte up to "</" and the element's
// name followed by no letter or digit (or up to the end of input), read as it
// stands (NUL and 0x7F as '?').  It is kept as unknown-tag markers whose
// payloads begin with '>', which no tag's text can: the writer puts their
// bytes back as they were.  A text beyond one payload's room takes several.
// Answers the 0x7F of such a marker, with the end tag's marker behind it when
// the end tag has been read, or READ_AGAIN with nothing read but that end tag
// left for the tokenizer.
[[gnu::noinline]] int ReadRawText(HtmlCtx* ctx) {
    const char* end_name = ctx->raw_end_name;
    const size_t name_len = ctx->raw_end_len;
    // Room for a whole near-match ("</" and the name and one byte) past the
    // last byte that may start one.
    const size_t room = HTML_TAG_TEXT_MAX - 1 - (name_len + 3);
    std::string text;
    char tag[16];  // "</" and the name as they stood
    const unsigned char* name_at = nullptr;  // the end tag's name in input held in memory
    bool closed = false, at_end = false;
    int c = -1;
    if (ctx->window && !ctx->pushed_back) {
        // The same steps over the bytes where they stand, a run of bytes
        // without '<' at a time.
        const unsigned char* p = ctx->window;
        const unsigned char* e = ctx->window_end;
        const unsigned char* q = p;
        while (q < e && static_cast<size_t>(q - p) < room) {
            if (*q != '<') {
                size_t most = std::min(static_cast<size_t>(e - q), room - static_cast<size_t>(q - p));
                const void* lt = std::memchr(q, '<', most);
                q = lt ? static_cast<const unsigned char*>(lt) : q + most;
                continue;
            }
            const unsigned char* r = q + 1;
            if (r < e && *r == '/')
                for (++r; static_cast<size_t>(r - q) - 2 < name_len && r < e && (*r & 0xDF) == end_name[r - q - 2] &&
                          IsLetter(*r);
                     ++r) {
                }
            int after = r < e ? *r : -1;
            if (static_cast<size_t>(r - q) == name_len + 2 && !IsLetter(after) && !IsDigit(after)) {
                closed = true;
                name_at = q + 1;
                break;
            }
            q = r;
        }
        text.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
        for (char& b : text)
            if (b == 0 || static_cast<unsigned char>(b) == ELEM_MARK) b = '?';
        at_end = !closed && q == e;
        ctx->window = closed ? name_at + name_len + 1 : q;
    } else {
        c = Getc(ctx);
        while (c >= 0 && text.size() < room) {
            if (c != '<') {
                text += static_cast<char>(c);
                c = Getc(ctx);
                continue;
            }
            size_t n = 0;
            tag[n++] = '<';
            c = Getc(ctx);
            if (c == '/') {
                tag[n++] = '/';
                for (c = Getc(ctx); n - 2 < name_len && c >= 0 && (c & 0xDF) == end_name[n - 2] && IsLetter(c);
                     c = Getc(ctx))
                    tag[n++] = static_cast<char>(c);
            }
            if (n == name_len + 2 && !IsLetter(c) && !IsDigit(c)) {
                closed = true;
                break;
            }
            // No end tag after all: the bytes are text, and the one that broke
            // the match is looked at again (it may begin a "</" itself).
            text.append(tag, n);
        }
        at_end = !closed && c < 0;
        if (!at_end) HtmlUngetc(ctx, c);
    }
    if (closed) {
        // The end tag is read as the tokenizer reads any unknown one.
        ctx->raw_end_name = nullptr;
        size_t len = name_len + 1;
        const char* name = name_at ? reinterpret_cast<const char*>(name_at) : tag + 1;
        size_t rest = ReadTagText(ctx, HTML_TAG_TEXT_MAX - len, name, len, name_at);
        if (text.empty()) return AnswerMarker(ctx, TAG_UNKNOWN, rest + len);
        HtmlPushMarkerHead(ctx, TAG_UNKNOWN, rest + len);
    } else if (at_end) {
        ctx->raw_end_name = nullptr;
        if (text.empty()) return READ_AGAIN;
    }
    HtmlPushText(ctx, text.data(), text.size());
    HtmlPush(ctx, '>');
    return AnswerMarker(ctx, TAG_UNKNOWN, text.size() + 1);
}

[[gnu::noinline]] int ReadTag(HtmlCtx* ctx) {
    char buf[NAME_MAX + 2];
    const char* name = buf;  // the name with any '/', len bytes
    int len = 0;
    bool end = false;
    int row;
    // Where the name stands whole in input held in memory; null when it does
    // not (white space after its '/').
    const unsigned char* at = nullptr;
    if (ctx->window && !ctx->pushed_back) {
        // The same steps over the bytes themselves: none that Getc would
        // replace is white space, a letter, a digit, '/' or '!'.
        const unsigned char* p = ctx->window;
        const unsigned char* e = ctx->window_end;
        if (p == ctx->peeked) {
            end = ctx->peeked_end;
            at = p;
            const unsigned char* start = p + end;
            ctx->window = ctx->peeked_after;
            row = ctx->peeked_row;
            len = static_cast<int>(ctx->window - start) + end;
            name = reinterpret_cast<const char*>(at);
        } else {
        while (p < e && HtmlIsSpace(*p)) ++p;
        at = p;
        if (p < e && *p == '/') {
            end = true;
            const unsigned char* slash_end = ++p;
            while (p < e && HtmlIsSpace(*p)) ++p;
            if (p != slash_end) at = nullptr;
        }
        // The name after any '/', folded for the lookup as it is read.
        const unsigned char* start = p;
        uint64_t lo = 0, hi = 0;
        if (!end && p < e && *p == '!') {
            lo = '!';
            ++p;
        } else if (e - p >= 16 && HtmlFoldName16(p, &lo, &hi, &p)) {
        } else {
            unsigned char folded[16] = {};
            const unsigned char* limit = e - p > NAME_MAX ? p + NAME_MAX : e;
            for (unsigned char f; p < limit && (f = NameByte.folded[*p]) != 0; ++p)
                if (p - start < 16) folded[p - start] = f;
            std::memcpy(&lo, folded, 8);
            std::memcpy(&hi, folded + 8, 8);
        }
        // The character after the name is read next, as if pushed back.
        ctx->window = p;
        size_t n = static_cast<size_t>(p - start);
        row = HtmlFindTagFolded(lo, hi, n);
        len = static_cast<int>(n) + end;
        if (at) {
            name = reinterpret_cast<const char*>(at);
        } else {
            buf[0] = '/';
            std::memcpy(buf + 1, start, n);
        }
        }
    } else {
        int c = Getc(ctx);
        while (c >= 0 && HtmlIsSpace(c)) c = Getc(ctx);
        if (c == '/') {
            buf[len++] = '/';
            end = true;
            c = Getc(ctx);
            while (c >= 0 && HtmlIsSpace(c)) c = Getc(ctx);
        }
        if (!end && c == '!') {
            buf[len++] = '!';
        } else {
            int start = len;
            while (len - start < NAME_MAX && (IsLetter(c) || IsDigit(c))) {
                buf[len++] = static_cast<char>(c);
                c = Getc(ctx);
            }
            HtmlUngetc(ctx, c);
        }
        row = HtmlFindTagN(buf + end, static_cast<size_t>(len - end));
    }

    if (HtmlInListing(ctx) && !(len == 8 && StrNICmp(name, "/LISTING", 8) == 0)) {
        // Inside LISTING only its own end tag is a tag: the rest is text.
        HtmlPushText(ctx, name, static_cast<size_t>(len));
        return '<';
    }
    if (row < 0) {
        if (!end) ctx->raw_end_name = HtmlRawTextName(name, static_cast<size_t>(len));
        if (ctx->raw_end_name) ctx->raw_end_len = static_cast<uint16_t>(len);
        size_t max = HTML_TAG_TEXT_MAX - static_cast<size_t>(len);
        size_t rest = ReadTagText(ctx, max, name, static_cast<size_t>(len), at);
        return AnswerMarker(ctx, TAG_UNKNOWN, rest + static_cast<size_t>(len));
    }
    const TagEntry& tag = TagTable[row];
    if (end) {
        ReadEndTag(ctx, tag.code);
        return READ_AGAIN;
    }
    if (tag.code == TAG_SP) {
        Getc(ctx);
        return 160;
    }
    if (tag.flags & TAG_CONTAINER) HtmlNestPush(ctx, tag.code);
    if (tag.code == TAG_LISTING) ctx->listing_seen = 1;
    // Most tag texts wait where they stand (as ReadTagText would have them).
    size_t n;
    if (!ctx->window || ctx->pushed_back || ctx->span_len || !TagTextWaits(ctx, HTML_TAG_TEXT_MAX, 0, nullptr, &n))
        n = ReadTagText(ctx, HTML_TAG_TEXT_MAX, nullptr, 0, nullptr);
    if (tag.code == TAG_PLAINTEXT) ctx->raw = 1;
    return AnswerMarker(ctx, tag.code, n);
}

}  // namespace

const char* HtmlErrorText(int number) {
    if (number < 1 || number > HTML_ERROR_COUNT) return nullptr;
    return ErrorTexts[number - 1];
}

int HtmlGetc(HtmlCtx* ctx) { return Getc(ctx); }

int HtmlUngetc(HtmlCtx* ctx, int c) {
    ctx->pushed_back = 1;
    ctx->pushback = static_cast<int16_t>(c < 0 ? -1 : c);
    return 1;
}

bool HtmlPush(HtmlCtx* ctx, int byte) {
    if (byte < 0) return true;
    if (ctx->item_count >= ctx->item_capacity)
        HtmlGrow(reinterpret_cast<void**>(&ctx->items), &ctx->item_capacity, ctx->item_count + 1000);
    ctx->items[ctx->item_count++] = static_cast<unsigned char>(byte);
    return true;
}

void HtmlPushText(HtmlCtx* ctx, const char* text, size_t len) {
    HtmlCopyReversed(HtmlStackRoom(ctx, len), reinterpret_cast<const unsigned char*>(text), len);
    ctx->item_count += len;
}


void HtmlPushError(HtmlCtx* ctx, int number, int code, bool whole) {
    const char note[7] = {static_cast<char>(ELEM_MARK), 0, 3, static_cast<char>(TAG_ERROR),
                          static_cast<char>((number >> 8) & 0xFF), static_cast<char>(number & 0xFF),
                          static_cast<char>(code)};
    if (whole)
        HtmlPushText(ctx, note, 7);
    else
        HtmlPushText(ctx, note + 1, 6);
    if (ctx->document) ctx->document->flags |= HTMLDOC_ERRORS;
}

namespace {

// The rest of a tag held in memory, up to its '>', pushed at once; len bytes
// of it are already in the scratch buffer.
size_t PushTagTextFromWindow(HtmlCtx* ctx, size_t len, size_t max) {
    const unsigned char* p = ctx->window;
    const void* close = std::memchr(p, '>', static_cast<size_t>(ctx->window_end - p));
    const unsigned char* end = close ? static_cast<const unsigned char*>(close) : ctx->window_end;
    size_t keep = std::min(static_cast<size_t>(end - p), max - len);
    ctx->window = close ? end + 1 : end;
    if (!close) HtmlPushError(ctx, HTML_ERR_EOF_IN_TAG, HtmlInnermost(ctx), true);
    unsigned char* out = HtmlStackRoom(ctx, keep + len);
    HtmlCopyReversed(out, p, keep);
    // The tokenizer never lets a NUL or 0x7F through.
    for (unsigned char bad : {static_cast<unsigned char>(0), ELEM_MARK})
        for (auto* q = keep ? static_cast<unsigned char*>(std::memchr(out, bad, keep)) : nullptr; q;
             q = static_cast<unsigned char*>(std::memchr(q, bad, keep - static_cast<size_t>(q - out))))
            *q = '?';
    ctx->item_count += keep;
    HtmlPushText(ctx, ctx->scratch, len);
    return len + keep;
}

// Reads the rest of a tag up to '>' and pushes it, and the name (name_len
// bytes, none for a known tag) in front of it; answers the rest's length.
size_t ReadTagText(HtmlCtx* ctx, size_t max, const char* name, size_t name_len, const unsigned char* name_at) {
    size_t len = 0;
    if (ctx->window && !ctx->pushed_back && !ctx->span_len && TagTextWaits(ctx, max, name_len, name_at, &len))
        return len;
    bool eof = false;
    for (;;) {
        if (!ctx->pushed_back && ctx->window) {
            len = PushTagTextFromWindow(ctx, len, max);
            HtmlPushText(ctx, name, name_len);
            return len;
        }
        int c = Getc(ctx);
        if (c == '>') break;
        if (c < 0) {
            eof = true;
            break;
        }
        if (len >= max) continue;  // the rest of an overlong tag is dropped
        if (len >= ctx->scratch_capacity)
            HtmlGrow(reinterpret_cast<void**>(&ctx->scratch), &ctx->scratch_capacity, len + 400);
        ctx->scratch[len++] = static_cast<char>(c);
    }
    if (eof) HtmlPushError(ctx, HTML_ERR_EOF_IN_TAG, HtmlInnermost(ctx), true);
    HtmlPushText(ctx, ctx->scratch, len);
    HtmlPushText(ctx, name, name_len);
    return len;
}

}  // namespace

size_t HtmlReadTagText(HtmlCtx* ctx, size_t max) { return ReadTagText(ctx, max, nullptr, 0, nullptr); }

int HtmlNextItem(HtmlCtx* ctx) {
    for (;;) {
        if (HtmlItemsWaiting(ctx)) return HtmlPopItem(ctx);
        // Whatever came from the items has been read: a placed anchor too.
        ctx->anchor_placed = 0;
        if (ctx->raw_end_name) {
            int item = ReadRawText(ctx);
            if (item != READ_AGAIN) return item;
        }
        int c = Getc(ctx);
        if (ctx->raw) return c;
        if (c == '&' && !HtmlInListing(ctx)) return ReadReference(ctx);
        if (c != '<') return c;
        int item = ReadTag(ctx);
        if (item != READ_AGAIN) return item;
    }
}

int HtmlBadParserGetc(void*) {
    InternalError("bad parser state!");
    return -1;
}

HtmlDoc* HtmlParse(HtmlDoc* doc, HtmlSource source, void* source_context) {
    HtmlInitTables();
    if (!doc) doc = static_cast<HtmlDoc*>(myalloc(sizeof(HtmlDoc)));
    HtmlCtx ctx;
    HtmlCtxInit(&ctx);
    ctx.source = source;
    ctx.source_context = source_context;
    ctx.document = doc;
    // Text in memory is read from its bytes directly; the cursor is moved on
    // as the source itself would have moved it.
    const char** cursor = nullptr;
    HtmlMemory* memory = nullptr;
    if (source == HtmlGetcString && source_context) {
        cursor = static_cast<const char**>(source_context);
        if (*cursor) {
            ctx.window = reinterpret_cast<const unsigned char*>(*cursor);
            ctx.window_end = ctx.window + std::strlen(*cursor);
        }
    } else if (source == HtmlGetcMemory && source_context) {
        memory = static_cast<HtmlMemory*>(source_context);
        ctx.window = reinterpret_cast<const unsigned char*>(memory->next);
        ctx.window_end = reinterpret_cast<const unsigned char*>(memory->end);
    }
    // The paragraph buffer never passes the paragraph limit: it stands on
    // the stack, so that a parse makes no large heap request of its own.
    char paragraph[HTML_PARAGRAPH_MAX + 1];
    ctx.paragraph = paragraph;
    ctx.paragraph_capacity = sizeof paragraph;
    ctx.paragraph_lent = 1;
    ctx.paragraph_max = HTML_PARAGRAPH_MAX;
    HtmlParseDocument(&ctx);
    if (ctx.paragraph_lent) {
        ctx.paragraph = nullptr;
        ctx.paragraph_capacity = 0;
    }
    if (cursor && ctx.window) *cursor = reinterpret_cast<const char*>(ctx.window);
    if (memory) memory->next = reinterpret_cast<const char*>(ctx.window);
    ctx.source = HtmlBadParserGetc;
    ctx.source_context = nullptr;
    HtmlCtxFree(&ctx);
    return doc;
}

void HtmlDocFree(HtmlDoc* doc) {
    if (!doc) return;
    for (char* s : {doc->url, doc->collection_url, doc->title, doc->style_href, doc->up_href, doc->up_title,
                    doc->base_href, doc->body_attrs, doc->isindex_attrs})
        MemFree(s);
    for (char** list : {doc->links, doc->leading_comments, doc->head_items, doc->trailing_comments}) FreeList(list);
    MemFree(doc->lead_errors);
    MemFree(doc->lead_codes);
    MemFree(doc->trail_errors);
    MemFree(doc->trail_codes);
    ElemFreeList(doc->tree);
    MemFree(doc);
}
