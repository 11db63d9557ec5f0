/*
 * Walks element-marked text item by item and keeps the view's font stack, emphasis stack and
 * CENTER count in step with the tags. ViewApplyTag reads a marker's code, passes it to
 * ApplyCharacterStyle or ApplyFont where it has a style, and answers where the next item starts;
 * ViewTagEnd takes the same step without touching the view. A start tag must push exactly what its
 * end tag will pop, even when it changes nothing, or the styles of the text after it go wrong.
 */
#include "view/inlinetag.h"

#include <limits>

#include "lib/error.h"
#include "view/linewalk.h"
#include "view/pageview.h"
#include "view/stylesheet.h"
#include "view/stylestack.h"
#include "view/viewhost.h"

namespace {

// Items of the marker at p within limit bytes: 0 when the marker is cut
// before its code.
size_t MarkerSpan(const char* p, size_t limit) {
    size_t len = ElemItemLen(p, limit);
    return len >= ELEM_MARKER_HEAD ? len : 0;
}

// Null without a style sheet; callers then push no font and an emphasis of 0.
const TypeStyle* TypeStyleOf(const PageView* view, int slot) {
    return view->styleSheet ? &view->styleSheet->type[slot] : nullptr;
}

// The A of a link, of a named anchor or of neither.
enum AnchorKind { ANCHOR_LINK, ANCHOR_KNOWN_LINK, ANCHOR_NAME, ANCHOR_NONE };

AnchorKind AnchorOf(const PageView* view, const char* marker, size_t limit) {
    std::string value;
    // An empty HREF counts as none, so an A with HREF="" and a NAME is a named anchor. With both
    // filled in, it is a link.
    if (ViewMarkerAttr(marker, limit, "HREF", value) && !value.empty()) {
        const Doc* doc = view->doc;
        bool known = ViewHostGet().docOrImageExists(value.c_str(), doc ? ViewDocRead(doc).url : nullptr, doc ? ViewDocRead(doc).baseHref : nullptr);
        return known ? ANCHOR_KNOWN_LINK : ANCHOR_LINK;
    }
    if (ViewMarkerAttr(marker, limit, "NAME", value) && !value.empty()) return ANCHOR_NAME;
    return ANCHOR_NONE;
}

void ApplyCharacterStyle(PageView* view, int code, bool end, const char* marker, size_t limit) {
    int slot = ViewTagStyleSlot(code);
    const TypeStyle* style = TypeStyleOf(view, slot);
    // An end marker carries no HREF or NAME to tell the kinds of A apart, so the font test uses
    // the tag's own slot here and at the start. The sheet's fonts must not come or go between the
    // two, or the font stack loses its balance.
    if (end) {
        ViewPopEmphasis(view);
        if (style && style->font) ViewPopFont(view);
        return;
    }
    // Done before the slot changes for an A: a known link or named anchor takes emphasis and
    // colour from its own style, but its font from the plain anchor style.
    if (style && style->font) ViewPushFont(view, style->font);
    if (code == TAG_A) {
        AnchorKind kind = AnchorOf(view, marker, limit);
        if (kind == ANCHOR_KNOWN_LINK) slot = STYLE_TYPE_CACHED_ANCHOR;
        if (kind == ANCHOR_NAME) slot = STYLE_TYPE_ANCHOR_POINT;
        style = TypeStyleOf(view, slot);
    }
    // Pushed even without a style, because the end marker pops regardless. The 0 and 1 are what
    // ApplyFont passes for a SIZE of "+0", a change of nothing.
    ViewPushEmphasis(view, style ? style->emphasis : 0, style ? style->color : nullptr, 0, 1);
}

void ApplyFont(PageView* view, bool end, const char* marker, size_t limit) {
    if (end) {
        ViewPopEmphasis(view);
        return;
    }
    std::string size;
    ViewMarkerAttr(marker, limit, "SIZE", size);
    const char* digits = size.c_str();
    // The sign travels apart from the number: "+2" pushes 2 with 1, "-1" pushes 1 with -1, and "4"
    // pushes 4 with 0. A missing SIZE pushes 0 with 0, which still gives the end FONT its entry to
    // pop.
    int sign = 0;
    if (*digits == '+') sign = 1;
    if (*digits == '-') sign = -1;
    if (sign) ++digits;
    ViewPushEmphasis(view, 0, nullptr, ViewReadNumber(digits), sign);
}

}  // namespace

int ViewTagStyleSlot(int code) {
    switch (code) {
        case TAG_B: return STYLE_TYPE_B;
        case TAG_I: return STYLE_TYPE_I;
        case TAG_U: return STYLE_TYPE_U;
        case TAG_TT: return STYLE_TYPE_TT;
        case TAG_CITE: return STYLE_TYPE_CITATION;
        case TAG_CODE:
        case TAG_XMP: return STYLE_TYPE_CODE;
        case TAG_DFN: return STYLE_TYPE_DEFINITION;
        case TAG_EM: return STYLE_TYPE_EMPHASIS;
        case TAG_KBD: return STYLE_TYPE_KEYBOARD;
        case TAG_SAMP: return STYLE_TYPE_SAMPLE;
        case TAG_STRONG: return STYLE_TYPE_STRONG;
        case TAG_SUB: return STYLE_TYPE_SUB;
        case TAG_SUP: return STYLE_TYPE_SUP;
        case TAG_VAR: return STYLE_TYPE_VARIABLE;
        case TAG_A: return STYLE_TYPE_ANCHOR;
        default: break;
    }
    InternalError("Unknown style tag");
    return STYLE_TYPE_B;
}

int ViewKindStyle(int code) {
    switch (code) {
        // Relies on the codes of H1 to H5 being consecutive, as their styles are: H3 gives
        // STYLE_PARA_HEADER1 + 2.
        case TAG_H1: case TAG_H2: case TAG_H3: case TAG_H4: case TAG_H5: return STYLE_PARA_HEADER1 + (code - TAG_H1);
        case TAG_H6: case TAG_H7: return STYLE_PARA_HEADER1 + 5;
        case TAG_BLOCKQUOTE: return STYLE_PARA_BLOCKQUOTE;
        case TAG_PRE: case TAG_PLAINTEXT: return STYLE_PARA_PRE;
        case TAG_LISTING: return STYLE_PARA_LISTING;
        case TAG_ADDRESS: return STYLE_PARA_ADDRESS;
        default: return STYLE_PARA_NORMAL;
    }
}

const char* ViewApplyTag(PageView* view, const char* p, size_t limit) {
    if (!ElemIsMarker(p)) return p + ElemItemLen(p, limit);
    size_t span = MarkerSpan(p, limit);
    if (!span) return p + ElemItemLen(p, limit);
    const char* after = p + span;
    int code = ElemCode(p);
    bool end = code == TAG_END;
    if (end) {
        // An end marker cut before the code it closes closes nothing.
        if (span <= ELEM_MARKER_HEAD) return after;
        // The byte after the head names the tag being closed. Tag codes reach 128, which a signed
        // char would read as -128.
        code = static_cast<unsigned char>(p[ELEM_MARKER_HEAD]);
    }
    if (code == TAG_A && !end && AnchorOf(view, p, limit) == ANCHOR_NONE) {
        // Changes nothing, but gives the end A what it pops.
        ViewPushEmphasis(view, 0, nullptr, 0, 1);
        // The same test the end A makes before it pops a font, so a copy of the current font is
        // pushed exactly when one will be popped.
        const TypeStyle* anchor = TypeStyleOf(view, STYLE_TYPE_ANCHOR);
        if (anchor && anchor->font) ViewPushCurrentFont(view);
        return after;
    }
    // Every code in this range needs a case in ViewTagStyleSlot; one without it reports an
    // internal error and takes the style of B.
    if (code == TAG_A || (code >= TAG_B && code <= TAG_XMP)) {
        ApplyCharacterStyle(view, code, end, p, limit);
    } else if (code == TAG_FONT) {
        ApplyFont(view, end, p, limit);
    } else if (code == TAG_CENTER) {
        // A count rather than a flag, so that closing an inner CENTER leaves the outer one in
        // force.
        view->centerDepth += end ? -1 : 1;
    } else if (!end && (code == TAG_TEXTAREA || code == TAG_SELECT)) {
        // What stands inside these elements belongs to the field; stepping over the marker alone
        // would treat it as paragraph text.
        return ElemSkipElement(p, limit);
    }
    return after;
}

const char* ViewTagEnd(const char* p, size_t limit) {
    size_t span = MarkerSpan(p, limit);
    if (!ElemIsMarker(p) || !span) return p + ElemItemLen(p, limit);
    int code = ElemCode(p);
    // An end marker's code is TAG_END here, so only a start marker skips its element, as in
    // ViewApplyTag.
    if (code == TAG_TEXTAREA || code == TAG_SELECT) return ElemSkipElement(p, limit);
    return p + span;
}

const char* ViewApplyTagsTo(PageView* view, const char* start, const char* end) {
    for (const char* p = start; p < end;) {
        const char* next = ViewApplyTag(view, p, size_t(end - p));
        // An item of length 0 would keep the loop on the same spot for ever.
        if (next <= p) break;
        p = next;
    }
    return end;
}

bool ViewMarkerAttr(const char* marker, size_t limit, const char* name, std::string& value) {
    // The buffer is sized from the span: a payload of 12 bytes gets 13, the last for the
    // terminator. A cut marker gets 1 and counts as not found.
    size_t span = MarkerSpan(marker, limit);
    // No value is longer than the payload it stands in.
    value.assign(span ? span - ELEM_MARKER_HEAD + 1 : 1, '\0');
    bool found = span && ElemGetAttr(marker, value.data(), ptrdiff_t(value.size()), name, limit);
    // Drops the zero padding after the value, so that its size and empty() tell the truth.
    value.resize(found ? std::char_traits<char>::length(value.c_str()) : 0);
    return found;
}

int32_t ViewReadNumber(const char* text) {
    while (ViewIsBlank(*text)) ++text;
    int64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + (*text - '0');
        // Checked after each digit, so n is at most 2147483647 before the next one and the 64-bit
        // step cannot overflow, however many digits follow.
        if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return int32_t(n);
}
