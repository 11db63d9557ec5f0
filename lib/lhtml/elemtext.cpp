/*
 * Walks, measures and searches element-marked text, and reads or rewrites the attribute text
 * inside its markers. The item walks share one step: ElemItemLen sizes the item at a position, the
 * caller advances by that size and takes it off the limit, and a size of 0 ends the walk.
 * ElemItemSpan widens the step so that a TEXTAREA or SELECT passes as one item. The attribute
 * readers end in HtmlFindAttr, reached through a marker's payload or through plain attribute text.
 * A nesting record owns two arrays that grow in step.
 */
#include "lib/lhtml/elemtext.h"

#include <cstring>

#include "lib/error.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

// The length of a whole marker head and payload, cut to the limit.
size_t MarkerLen(const char* p, size_t limit) {
    // With fewer than 4 bytes left the length bytes cannot be read, so the remainder is one item
    // and the walk ends there. With a payload of 10 and a limit of 9 the answer is 9, not 14.
    if (limit < ELEM_MARKER_HEAD) return limit;
    size_t len = ElemPayloadLen(p) + ELEM_MARKER_HEAD;
    return len < limit ? len : limit;
}

// A marker whose head lies wholly inside the limit.
bool WholeHead(const char* p, size_t limit) {
    // The limit is tested before the byte, so a limit of 0 reads nothing.
    return limit >= ELEM_MARKER_HEAD && ElemIsMarker(p);
}

bool IsStartCode(TagCode code) { return code != TAG_END && code != TAG_UNKNOWN && code != TAG_ERROR; }

// The payload of a marker and its length, cut to the limit.
size_t PayloadWithin(const char* marker, size_t limit) {
    // Call this only after WholeHead: with a limit below 4 the unsigned subtraction would wrap
    // round to a huge length.
    return MarkerLen(marker, limit) - ELEM_MARKER_HEAD;
}

// Both arrays are replaced together, so one capacity describes both. The record must be zeroed or
// already filled; a zeroed one skips the copies and gets room for 10 entries.
void GrowNesting(ElemNesting* n) {
    int32_t cap = n->capacity + 10;
    auto* codes = static_cast<TagCode*>(myalloc(static_cast<size_t>(cap) * sizeof(TagCode)));
    auto* positions = static_cast<char**>(myalloc(static_cast<size_t>(cap) * sizeof(char*)));
    if (n->count > 0) {
        std::memcpy(codes, n->codes, static_cast<size_t>(n->count) * sizeof(TagCode));
        std::memcpy(positions, n->positions, static_cast<size_t>(n->count) * sizeof(char*));
    }
    MemFree(n->codes);
    MemFree(n->positions);
    n->codes = codes;
    n->positions = positions;
    n->capacity = cap;
}

}  // namespace

size_t ElemTextLimit(const Elem* node) {
    if (!node || !node->text || node->length <= 0) return 0;
    size_t len = static_cast<size_t>(node->length);
    // The last allocated byte is kept for the NUL: length 20 with capacity 16 gives 15. A capacity
    // of 0 or less puts no bound on the length.
    if (node->capacity > 0 && len >= static_cast<size_t>(node->capacity))
        len = static_cast<size_t>(node->capacity) - 1;
    return len;
}

// The NUL test applies only where an item begins; NUL bytes inside a payload are stepped over with
// their marker. A marker with length bytes 00 05 is 9 bytes long.
size_t ElemItemLen(const char* p, size_t limit) {
    if (limit == 0 || *p == '\0') return 0;
    if (!ElemIsMarker(p)) return 1;
    return MarkerLen(p, limit);
}

// Depth starts at 1 for the marker at p. In SELECT, SELECT, end SELECT, end SELECT it runs 1, 2,
// 1, 0, and the answer lies after the second end marker. Markers of other codes leave the depth
// alone.
const char* ElemSkipElement(const char* p, size_t limit) {
    if (!WholeHead(p, limit)) return p;
    TagCode code = ElemCode(p);
    if (!IsStartCode(code)) return p;
    size_t step = MarkerLen(p, limit);
    const char* q = p + step;
    size_t left = limit - step;
    int32_t depth = 1;
    while (left > 0 && *q != '\0') {
        size_t len = ElemItemLen(q, left);
        // A marker cut by the limit may be shorter than its head, so the length is checked before
        // the code byte is read.
        if (len >= ELEM_MARKER_HEAD && ElemIsMarker(q)) {
            TagCode c = ElemCode(q);
            if (c == code) {
                ++depth;
            } else if (c == TAG_END && len > ELEM_MARKER_HEAD && Byte(q + ELEM_MARKER_HEAD) == code) {
                if (--depth == 0) return q + len;
            }
        }
        q += len;
        left -= len;
    }
    return q;
}

// The answer is never 0 for a control, even an unclosed one, because ElemSkipElement moves at
// least past the start marker. Loops that stop on 0 depend on this.
size_t ElemItemSpan(const char* p, size_t limit) {
    if (WholeHead(p, limit) && (ElemCode(p) == TAG_TEXTAREA || ElemCode(p) == TAG_SELECT))
        return static_cast<size_t>(ElemSkipElement(p, limit) - p);
    return ElemItemLen(p, limit);
}

const char* ElemTextEnd(const char* text, size_t limit) {
    const char* q = text;
    for (;;) {
        // The span never exceeds the remaining limit, so the subtraction below cannot wrap.
        size_t len = ElemItemSpan(q, limit);
        if (len == 0) return q;
        q += len;
        limit -= len;
    }
}

size_t ElemTextLen(const char* text, size_t limit) {
    if (!text) return 0;
    return static_cast<size_t>(ElemTextEnd(text, limit) - text);
}

// A byte scan is enough here: a NUL inside a payload can only follow that marker's 0x7F, which has
// already ended the scan with false.
bool ElemIsPlain(const char* text, size_t limit) {
    if (!text) return true;
    for (size_t i = 0; i < limit && text[i] != '\0'; ++i)
        if (Byte(text + i) == ELEM_MARK) return false;
    return true;
}

bool ElemIsFormControl(const char* p, size_t limit) {
    if (!WholeHead(p, limit)) return false;
    TagCode c = ElemCode(p);
    return c == TAG_INPUT || c == TAG_TEXTAREA || c == TAG_SELECT;
}

bool ElemTakesPosition(const char* p, size_t limit) {
    if (limit == 0 || *p == '\0') return false;
    if (!ElemIsMarker(p)) return true;
    // A marker cut before its code byte cannot be identified, so it takes no position.
    if (limit < ELEM_MARKER_HEAD) return false;
    switch (ElemCode(p)) {
    case TAG_IMG:
    case TAG_BR:
    case TAG_HR:
    case TAG_TEXTAREA:
    case TAG_SELECT:
        return true;
    case TAG_INPUT: {
        char type[20];
        // An INPUT without a TYPE counts as visible. A TYPE longer than the buffer is cut to 19
        // bytes, still too long to equal "hidden".
        return !(ElemGetAttr(p, type, sizeof type, "TYPE", limit) && StrICmp(type, "hidden") == 0);
    }
    default:
        return false;
    }
}

namespace {

// Is an unknown tag's payload of len bytes part of a SCRIPT or STYLE: its raw
// text (kept after a '>'), its start tag or its end tag?
bool IsRawTextPart(const char* payload, size_t len) {
    if (len > 0 && payload[0] == '>') return true;
    // A leading '/' is left out of the name, and the name ends at the first byte that is no letter
    // or digit: "/SCRIPT" gives at 1, n 7 and a 6-byte name.
    size_t at = len > 0 && payload[0] == '/' ? 1 : 0;
    size_t n = at;
    auto name_byte = [](unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); };
    while (n < len && name_byte(static_cast<unsigned char>(payload[n]))) ++n;
    return HtmlRawTextName(payload + at, n - at) != nullptr;
}

}  // namespace

bool ElemHoldsOnlyRawText(const Elem* node) {
    if (!node || !node->text) return false;
    const char* p = node->text;
    size_t limit = ElemTextLimit(node);
    // Blanks, comments and notes are tolerated but prove nothing, so a text made only of them
    // answers false.
    bool raw = false;
    while (size_t len = ElemItemLen(p, limit)) {
        if (!ElemIsMarker(p)) {
            if (!HtmlIsSpace(static_cast<unsigned char>(*p))) return false;
        } else if (len < ELEM_MARKER_HEAD) {
            return false;
        } else if (ElemCode(p) == TAG_UNKNOWN && IsRawTextPart(p + ELEM_MARKER_HEAD, len - ELEM_MARKER_HEAD)) {
            raw = true;
        } else if (ElemCode(p) != TAG_COMMENT && ElemCode(p) != TAG_ERROR) {
            return false;
        }
        p += len;
        limit -= len;
    }
    return raw;
}

// Order counts as well as number: an end marker met at depth 0 fails at once, so an end followed
// by a start is unbalanced though the totals agree. Start markers that are not containers need no
// end.
bool ElemIsBalanced(const char* p, size_t n) {
    int32_t depth = 0;
    while (n > 0) {
        size_t len = ElemItemLen(p, n);
        if (len == 0) break;
        if (len >= ELEM_MARKER_HEAD && ElemIsMarker(p)) {
            TagCode c = ElemCode(p);
            if (c == TAG_END) {
                if (depth == 0) return false;
                --depth;
            } else if (HtmlIsContainer(c)) {
                ++depth;
            }
        }
        p += len;
        n -= len;
    }
    return depth == 0;
}

// Both texts are walked in parallel. White space matches white space whatever its length or kind,
// and other bytes must be equal, including their case: "A=1  B" matches "A=1 B", while "a=1 B"
// does not.
bool ElemSameAttrs(const char* marker, const Elem* node, size_t limit) {
    if (!node || !WholeHead(marker, limit) || ElemCode(marker) != node->code) return false;
    const char* a = marker + ELEM_MARKER_HEAD;
    const char* a_end = a + PayloadWithin(marker, limit);
    while (a < a_end && HtmlIsSpace(Byte(a))) ++a;
    const char* b = node->attributes;
    bool a_empty = a == a_end;
    bool b_empty = !b || *b == '\0';
    if (a_empty && b_empty) return true;
    if (a_empty || b_empty) return false;
    while (HtmlIsSpace(Byte(b))) ++b;
    while (a < a_end && *b != '\0') {
        if (HtmlIsSpace(Byte(a)) && HtmlIsSpace(Byte(b))) {
            while (a < a_end && HtmlIsSpace(Byte(a))) ++a;
            while (HtmlIsSpace(Byte(b))) ++b;
        } else if (*a == *b) {
            ++a;
            ++b;
        } else {
            return false;
        }
    }
    while (a < a_end && HtmlIsSpace(Byte(a))) ++a;
    while (HtmlIsSpace(Byte(b))) ++b;
    // Both sides must be used up, otherwise one attribute text that merely begins with the other
    // would match.
    return a == a_end && *b == '\0';
}

// Works as a stack: a container start pushes its code and position, an end marker pops. Entries
// already in the record are kept and added to, so it must be initialised; ElemGetNesting starts
// from an empty one.
void FindNesting(const Elem* node, size_t offset, ElemNesting* nesting) {
    if (!node || !node->text) return;
    size_t limit = ElemTextLimit(node);
    // The offset only shortens the walk. One that falls inside a payload cuts that marker, and a
    // start marker with its whole head before the offset already counts as open.
    if (offset < limit) limit = offset;
    const char* q = node->text;
    while (limit > 0 && *q != '\0') {
        size_t len = ElemItemLen(q, limit);
        if (len >= ELEM_MARKER_HEAD && ElemIsMarker(q)) {
            TagCode c = ElemCode(q);
            if (c == TAG_END) {
                TagCode closed = len > ELEM_MARKER_HEAD ? static_cast<TagCode>(q[ELEM_MARKER_HEAD]) : 0;
                // End markers of block codes pop nothing, so they cannot remove an inline
                // element's entry.
                if (!TagInBlockRange(closed)) {
                    // The innermost entry is dropped; its code is not compared.
                    if (nesting->count > 0)
                        --nesting->count;
                    else
                        InternalError("Nesting screwed up in FindNesting");
                }
            } else if (HtmlIsContainer(c)) {
                if (nesting->count >= nesting->capacity) GrowNesting(nesting);
                nesting->codes[nesting->count] = c;
                // Rebuilding the pointer from node->text drops the const of the walk. It points
                // into the text itself, so it goes stale when that buffer is reallocated or bytes
                // before it move.
                nesting->positions[nesting->count] = node->text + (q - node->text);
                ++nesting->count;
            }
        }
        q += len;
        limit -= len;
    }
}

void ElemGetNesting(const Elem* node, size_t offset, ElemNesting* nesting) {
    *nesting = ElemNesting{};
    FindNesting(node, offset, nesting);
}

// Looks at every open level, not just the innermost. It owns the record it builds, so both arrays
// are released before returning.
bool ElemIsOpenAt(const Elem* node, size_t offset, int code) {
    ElemNesting n;
    ElemGetNesting(node, offset, &n);
    bool open = false;
    for (int32_t i = 0; i < n.count; ++i)
        if (n.codes[i] == code) open = true;
    MemFree(n.codes);
    MemFree(n.positions);
    return open;
}

void HtmlSkipSpaces(const char*& p, ptrdiff_t& n) {
    while (n > 0 && HtmlIsSpace(Byte(p))) {
        ++p;
        --n;
    }
}

// Reads one name and its optional value per turn until a name matches. In TYPE=hidden SIZE="3", a
// search for SIZE first consumes TYPE with its value, so words inside values are not taken for
// names. The code parameter is unnamed and has no effect.
const char* HtmlFindAttr(const char* text, ptrdiff_t len, int, char* buf, ptrdiff_t size,
                         const char* name, const char** after) {
    if (!text || !name) return nullptr;
    const char* p = text;
    ptrdiff_t n = len;
    size_t name_len = std::strlen(name);
    while (n > 0) {
        HtmlSkipSpaces(p, n);
        if (n <= 0) break;
        const char* start = p;
        // The name: a run of ASCII letters, or the single next byte.
        const char* name_start = p;
        while (n > 0 && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) {
            ++p;
            --n;
        }
        // Taking one byte that is no letter keeps the loop moving; without it a digit or stray
        // sign would hold it forever.
        if (p == name_start) {
            ++p;
            --n;
        }
        size_t run = static_cast<size_t>(p - name_start);
        // The lengths must agree first, so SRC does not match the start of SRCSET.
        bool match = run == name_len && StrNICmp(name_start, name, run) == 0;
        HtmlSkipSpaces(p, n);
        bool has_value = n > 0 && *p == '=';
        const char* value = nullptr;
        ptrdiff_t value_len = 0;
        bool quoted = false;
        if (has_value) {
            ++p;
            --n;
            HtmlSkipSpaces(p, n);
            if (n > 0 && *p == '"') {
                quoted = true;
                ++p;
                --n;
                value = p;
                // A quoted value may hold white space and runs to the next quote, or to the end of
                // the text when none follows. An unquoted one ends at white space.
                while (n > 0 && *p != '"') {
                    ++p;
                    --n;
                }
            } else {
                value = p;
                while (n > 0 && !HtmlIsSpace(Byte(p))) {
                    ++p;
                    --n;
                }
            }
            value_len = p - value;
        }
        if (match) {
            if (buf && size > 0) {
                // One byte is kept for the NUL: "hidden" into a buffer of 5 becomes "hidd". An
                // attribute without a value yields an empty string.
                ptrdiff_t copy = value_len < size - 1 ? value_len : size - 1;
                if (copy > 0) std::memcpy(buf, value, static_cast<size_t>(copy));
                buf[copy] = '\0';
            }
            if (after) *after = (has_value && quoted && n > 0) ? p + 1 : p;
            return start;
        }
        // Steps over the closing quote, which would otherwise be read as the next name.
        if (quoted && n > 0) {
            ++p;
            --n;
        }
    }
    return nullptr;
}

const char* ElemGetAttrEnd(const char* marker, char* buf, ptrdiff_t size, const char* name,
                           const char** after, size_t limit) {
    // Clearing the buffer before the checks leaves an empty string when the marker or the
    // attribute is not found.
    if (buf && size > 0) buf[0] = '\0';
    if (!marker || !WholeHead(marker, limit)) return nullptr;
    return HtmlFindAttr(marker + ELEM_MARKER_HEAD, static_cast<ptrdiff_t>(PayloadWithin(marker, limit)),
                        ElemCode(marker), buf, size, name, after);
}

bool ElemGetAttr(const char* marker, char* buf, ptrdiff_t size, const char* name, size_t limit) {
    return ElemGetAttrEnd(marker, buf, size, name, nullptr, limit) != nullptr;
}

// The length comes from strlen, so this suits a node's attributes, not a marker payload that may
// hold NUL bytes.
bool HtmlGetAttr(const char* text, int code, char* buf, ptrdiff_t size, const char* name) {
    if (buf && size > 0) buf[0] = '\0';
    if (!text) return false;
    return HtmlFindAttr(text, static_cast<ptrdiff_t>(std::strlen(text)), code, buf, size, name) != nullptr;
}

// The old value is read first only to learn its length, then its position is found again from the
// attribute's name. VALUE="12" can become VALUE="34" but not VALUE="5", since nothing after the
// value is moved and the marker's length bytes stay as they are.
int ElemReplaceAttr(char* marker, const char* name, const char* value, size_t limit) {
    char old[800];
    const char* attr = ElemGetAttrEnd(marker, old, sizeof old, name, nullptr, limit);
    if (!attr) {
        InternalError("No replace attribute");
        return 0;
    }
    const char* end = marker + MarkerLen(marker, limit);
    const char* p = attr;
    while (p < end && *p != '=') ++p;
    bool has_value = p < end;
    if (has_value) {
        ++p;
        // The value may stand after white space, as the reader allows.
        while (p < end && HtmlIsSpace(Byte(p))) ++p;
        if (p < end && *p == '"') ++p;
    }
    size_t old_len = std::strlen(old);
    size_t new_len = value ? std::strlen(value) : 0;
    if (!has_value || old_len != new_len || static_cast<size_t>(end - p) < new_len) {
        InternalError("Bad replace attribute");
        return 0;
    }
    std::memcpy(marker + (p - marker), value, new_len);
    return 0;
}

// Needs 5 bytes. The answer points at the NUL, so the next writer can overwrite it and markers can
// be chained. The payload length is 0; attribute text added afterwards must be entered in bytes 1
// and 2.
char* ElemPutStart(char* buf, TagCode code) {
    buf[0] = static_cast<char>(ELEM_MARK);
    buf[1] = 0;
    buf[2] = 0;
    buf[3] = static_cast<char>(code);
    buf[4] = 0;
    return buf + 4;
}

// Needs 6 bytes: the head, one payload byte naming the closed element, and the NUL.
char* ElemPutEnd(char* buf, TagCode code) {
    buf[0] = static_cast<char>(ELEM_MARK);
    buf[1] = 0;
    buf[2] = 1;
    buf[3] = static_cast<char>(TAG_END);
    buf[4] = static_cast<char>(code);
    buf[5] = 0;
    return buf + 5;
}
