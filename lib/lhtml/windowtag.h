// A tag standing whole in input held in memory, looked at where it stands:
// the tokenizer reads tags from there, and the tree builder puts inline tags
// of a paragraph straight into its text.  Inline, since every tag of a page
// is looked at: the scans take sixteen bytes at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/lhtml/bytes16.h"
#include "lib/lhtml/ctx.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/parser.h"
#include "lib/lhtml/tags.h"

// Is the text being read inside LISTING?  Its paragraph's own P entry and a
// reopened anchor stand above the LISTING entry; no other element can be
// opened inside it, since no tag but its end tag is read there.
inline bool HtmlInListing(const HtmlCtx* ctx) {
    if (!ctx->listing_seen) return false;
    for (int32_t j = ctx->depth - 1; j >= 0; --j) {
        TagCode code = ctx->open_codes[j];
        if (code == TAG_LISTING) return true;
        if (code != TAG_P && code != TAG_A) return false;
    }
    return false;
}

using HtmlSigns16 = signed char __attribute__((vector_size(16)));

// The first byte a comparison of sixteen found, 16 when none.
inline size_t HtmlFirstOf(HtmlSigns16 hit) {
    HtmlBytes16 bytes;
    std::memcpy(&bytes, &hit, 16);
    return HtmlFirstHit(bytes);
}

inline HtmlSigns16 HtmlAsSigns(HtmlBytes16 v) {
    HtmlSigns16 s;
    std::memcpy(&s, &v, 16);
    return s;
}

// The bytes of v from first up to first + count - 1, each compared once: the
// range shifted to the bottom of the signed bytes.
inline HtmlSigns16 HtmlInRange(HtmlBytes16 v, unsigned char first, int count) {
    return HtmlAsSigns(v + static_cast<unsigned char>(0x80 - first)) < static_cast<signed char>(-128 + count);
}

// A tag name of fewer than sixteen letters and digits at p (sixteen bytes
// readable): its bytes folded to upper case and zero-padded into two words,
// and where it ends.  False, having set nothing, for a longer name.
inline bool HtmlFoldName16(const unsigned char* p, uint64_t* lo, uint64_t* hi, const unsigned char** after) {
    HtmlBytes16 v;
    std::memcpy(&v, p, 16);
    HtmlSigns16 lower = HtmlInRange(v, 'a', 26);
    HtmlSigns16 name = lower | HtmlInRange(v, 'A', 26) | HtmlInRange(v, '0', 10);
    size_t n = HtmlFirstOf(~name);
    if (n == 16) return false;
    // The first n bytes kept: sixteen bytes of the mask from its n-th last 0xFF on.
    static constexpr unsigned char Keep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    HtmlSigns16 keep;
    std::memcpy(&keep, Keep + 16 - n, 16);
    HtmlSigns16 folded = (HtmlAsSigns(v) - (lower & 0x20)) & keep;
    std::memcpy(lo, &folded, 8);
    std::memcpy(hi, reinterpret_cast<const char*>(&folded) + 8, 8);
    *after = p + n;
    return true;
}

// The first '>', NUL or 0x7F from p on, or e; sixteen bytes at a time.
inline const unsigned char* HtmlTagTextStop(const unsigned char* p, const unsigned char* e) {
    for (; e - p >= 16; p += 16) {
        HtmlBytes16 v = HtmlLoad16(p);
        if (uint32_t hit = HtmlHitBits((v == '>') | (v == 0) | (v == ELEM_MARK))) return p + __builtin_ctz(hit);
    }
    while (p < e && *p != '>' && *p != 0 && *p != ELEM_MARK) ++p;
    return p;
}

// A tag standing whole in input held in memory, as the tokenizer would read
// it at the window's '<': a start tag with its marker's payload where it
// stands, or a known end tag.
struct HtmlWindowTag {
    const unsigned char* text;   // the payload in the input
    size_t len;                  // its length
    const unsigned char* after;  // past the name; past the tag's '>' once read whole
    int code;                    // the marker's code; an end tag's closed code
    bool end;                    // a known end tag
    bool container;              // a start tag whose element the tokenizer opens
};
// Looks at the tag at the window's '<' (no item waiting, none pushed back)
// without reading it: its code and name.  False for any tag that the
// tokenizer would read with more work than a look: a long or missing name, a
// comment, an end tag with attributes, text inside LISTING.
inline bool HtmlPeekWindowTag(HtmlCtx* ctx, HtmlWindowTag* tag) {
    const unsigned char* p = ctx->window;
    const unsigned char* e = ctx->window_end;
    if (e - p < 18) return false;
    bool end = p[1] == '/';
    const unsigned char* start = p + 1 + end;
    uint64_t lo, hi;
    const unsigned char* after;
    // A short name right after the '<' or "</".
    if (!HtmlFoldName16(start, &lo, &hi, &after) || after == start) return false;
    if (HtmlInListing(ctx)) return false;
    size_t n = static_cast<size_t>(after - start);
    int row = HtmlFindTagFolded(lo, hi, n);
    ctx->peeked = p + 1;
    ctx->peeked_after = after;
    ctx->peeked_row = static_cast<int16_t>(row);
    ctx->peeked_end = end;
    tag->end = end && row >= 0;
    tag->after = after;
    tag->len = n + end;  // the name, with any '/', as an unknown tag's marker keeps it
    if (row < 0) {
        tag->code = TAG_UNKNOWN;
        tag->container = false;
        tag->text = p + 1;
        // Raw text follows these.
        return end || !HtmlRawTextName(reinterpret_cast<const char*>(start), n);
    }
    const TagEntry& entry = TagTable[row];
    tag->code = entry.code;
    tag->container = !end && (entry.flags & TAG_CONTAINER) != 0;
    tag->text = after;
    if (!end) return entry.code != TAG_SP;
    // Only an end tag without attributes: that of the innermost element
    // needs no note.
    tag->after = after + 1;
    return *after == '>';
}

// Then the rest of a start tag up to its '>': the payload and what follows.
// False for a tag text that runs to the end of input, holds a byte to
// replace or passes the tag text limit.
inline bool HtmlWindowTagText(const HtmlCtx* ctx, HtmlWindowTag* tag) {
    const unsigned char* stop = HtmlTagTextStop(tag->after, ctx->window_end);
    if (stop == ctx->window_end || *stop != '>') return false;
    size_t rest = static_cast<size_t>(stop - tag->after);
    if (tag->code == TAG_UNKNOWN) {
        if (rest > HTML_TAG_TEXT_MAX - tag->len) return false;
        tag->len += rest;
    } else {
        if (rest > HTML_TAG_TEXT_MAX) return false;
        tag->len = rest;
    }
    tag->after = stop + 1;
    return true;
}
