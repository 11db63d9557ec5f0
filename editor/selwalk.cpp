#include "editor/selwalk.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/runbuffer.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/lhtml/writer.h"
#include "lib/memory.h"
#include "view/services.h"

namespace {

int KindOf(const VPara* v) { return v->elem ? int(v->elem->code) : int(TAG_P); }

bool HasText(const VPara* v) { return v->elem && v->elem->text; }

size_t TextLimit(const VPara* v) { return HasText(v) ? ElemTextLimit(v->elem) : 0; }

size_t Clamp(int32_t offset, size_t limit) {
    if (offset <= 0) return 0;
    return size_t(offset) > limit ? limit : size_t(offset);
}

// Where the item walk from a stops once it has passed b: markers are taken
// whole, so a marker that b falls inside is taken to its end.  A NUL (or
// the limit) ends it too.
size_t ItemsEnd(const char* text, size_t a, size_t b, size_t limit) {
    size_t pos = a;
    while (pos < b) {
        const char* p = text + pos;
        if (*p == '\0') break;
        if (static_cast<unsigned char>(*p) != ELEM_MARK) {
            // A run of characters at once: up to the next marker or NUL.
            size_t span = b - pos;
            const void* mark = std::memchr(p, ELEM_MARK, span);
            size_t run = mark ? size_t(static_cast<const char*>(mark) - p) : span;
            size_t plain = strnlen(p, run);
            pos += plain;
            if (plain < run) break;
            continue;
        }
        size_t n = ElemItemLen(p, limit - pos);
        if (!n) break;
        pos += n;
    }
    return pos;
}

// How a walk ended.
struct WalkEnd {
    bool reachedEnd;        // at the end's VPara: the end offset counts
    const VPara* startPara;  // the paragraph the walk began in; null before everything
    bool stopped;            // the sink asked to stop
};

// The walk shared by the three readers.  The sink takes the text of a
// paragraph (a byte range of its Elem), the start of each level entered and
// the end of each level left; each answers false to stop the walk.
//
// The walk is a pre-order pass from the start paragraph: a paragraph that is
// not the end's is left (upwards while it is the last of its siblings), its
// next sibling entered and descended into down to a leaf.  It ends at the
// end's VPara, and at the end of the tree when the end is never met.
template <typename Sink>
WalkEnd SelWalk(PageView* view, const Selection* sel, bool needEndPara, Sink& sink) {
    const VPara* end = sel->end.vpara;
    const VPara* cur = sel->start.vpara;
    WalkEnd result{false, cur, false};
    size_t from = 0;
    bool climb = false;
    if (cur) {
        from = Clamp(sel->start.offset, TextLimit(cur));
    } else {
        if (!view || !view->root || (needEndPara && !end)) return result;
        // Before everything: every level down to the first leaf is entered.
        cur = view->root;
        for (;;) {
            if (!sink.Start(cur)) return {false, nullptr, true};
            if (cur == end || !cur->firstChild) break;
            cur = cur->firstChild;
        }
        climb = cur != end && !HasText(cur);
    }
    for (;;) {
        if (!climb) {
            if (HasText(cur)) {
                size_t limit = TextLimit(cur);
                size_t to = cur == end ? Clamp(sel->end.offset, limit) : limit;
                if (to > from && !sink.Text(cur, from, to)) return {false, result.startPara, true};
            }
            if (cur == end) {
                result.reachedEnd = true;
                return result;
            }
        }
        climb = false;
        from = 0;
        while (!cur->next) {
            if (!sink.End(cur)) return {false, result.startPara, true};
            cur = cur->parent;
            if (!cur) return result;
            // An end that stands above the walk is its container's start,
            // which the walk has passed.
            if (cur == end) {
                result.reachedEnd = true;
                return result;
            }
        }
        if (!sink.End(cur)) return {false, result.startPara, true};
        cur = cur->next;
        for (;;) {
            if (!sink.Start(cur)) return {false, result.startPara, true};
            if (cur == end || !cur->firstChild) break;
            cur = cur->firstChild;
        }
        climb = cur != end && !HasText(cur);
    }
}

// The open start markers at an offset of an Elem's text, outermost first,
// each as its bytes (bounded by the text).
struct OpenMarker {
    const char* bytes;
    size_t length;
    TagCode code;
};

std::vector<OpenMarker> OpenMarkers(const Elem* elem, size_t offset) {
    std::vector<OpenMarker> out;
    if (!elem || !elem->text) return out;
    ElemNesting nesting;
    ElemGetNesting(elem, offset, &nesting);
    size_t limit = ElemTextLimit(elem);
    for (int32_t i = 0; i < nesting.count; ++i) {
        const char* p = nesting.positions[i];
        size_t at = size_t(p - elem->text);
        out.push_back({p, ElemItemLen(p, limit - at), nesting.codes[i]});
    }
    MemFree(nesting.codes);
    MemFree(nesting.positions);
    return out;
}

// What a start record of the VPara's Elem takes in a run.
// A line of preformatted text after its first (a P that had no tag of its
// own) gets no start record: the run builder makes the text after an end
// record with none such a line again.  A first paragraph keeps its record
// (the builder would take its text for its container's own).
bool ImplicitPara(const VPara* v) {
    const Elem* e = v->elem;
    return e && (e->flags & ELEM_IMPLICIT_P) && e->code == TAG_P && e->parent && e->parent->children != e;
}

size_t StartRecordLength(const VPara* v) {
    if (ImplicitPara(v)) return 0;
    size_t attrs = v->elem && v->elem->attributes ? std::strlen(v->elem->attributes) : 0;
    return ELEM_MARKER_HEAD + (attrs > EDIT_RECORD_PAYLOAD_MAX ? 0 : attrs);
}

constexpr size_t END_RECORD_LENGTH = 5;

// The run: bytes copied whole, records as the buffer writes them.
struct RunSink {
    bool Text(const VPara* v, size_t a, size_t b) {
        const char* text = v->elem->text;
        size_t to = ItemsEnd(text, a, b, TextLimit(v));
        EditBufPutn(text + a, to - a);
        return true;
    }
    bool Start(const VPara* v) {
        if (!ImplicitPara(v)) EditBufPutStart(KindOf(v), v->elem ? v->elem->attributes : nullptr);
        return true;
    }
    bool End(const VPara* v) {
        EditBufPutEnd(KindOf(v));
        return true;
    }
};

// The size of the run, counted up to the limit.
struct CountSink {
    int64_t count = 0;
    int64_t limit;
    bool Add(size_t n) {
        count += int64_t(n);
        return count < limit;
    }
    bool Text(const VPara* v, size_t a, size_t b) { return Add(ItemsEnd(v->elem->text, a, b, TextLimit(v)) - a); }
    bool Start(const VPara* v) { return Add(StartRecordLength(v)); }
    bool End(const VPara*) { return Add(END_RECORD_LENGTH); }
};

// The HTML text of every byte, worked out once; same says the byte is its
// own text (never the marker byte or NUL, which end a run of characters).
struct EntityTable {
    std::string text[256];
    bool same[256];
    EntityTable() {
        char buf[16];
        for (int c = 0; c < 256; ++c) {
            text[c] = HtmlCharToEntity(c, buf);
            same[c] = c != 0 && c != ELEM_MARK && text[c].size() == 1 && static_cast<unsigned char>(text[c][0]) == c;
        }
    }
};

const EntityTable& Entities() {
    static const EntityTable table;
    return table;
}

// The text form.
struct TextSink {
    bool lineBreaks;
    bool tags;
    std::vector<size_t> wraps;  // reused: the offsets where a laid-out line begins

    void PutMarker(const char* p, size_t n) {
        TagCode code = ElemCode(p);
        const char* payload = p + ELEM_MARKER_HEAD;
        size_t length = n - ELEM_MARKER_HEAD;
        // A script's or style's text is no tag: it stands as it is.
        if (ElemIsRawTextMarker(p, n)) {
            EditBufPutn(payload + 1, length - 1);
            return;
        }
        if (code == TAG_END) {
            const char* name = length ? HtmlTagName(static_cast<unsigned char>(payload[0])) : nullptr;
            if (!name) return;
            EditBufPuts("</");
            EditBufPuts(name);
            EditBufPutc('>');
            return;
        }
        EditBufPutc('<');
        if (code != TAG_UNKNOWN) EditBufPuts(HtmlTagName(code));
        EditBufPutn(payload, length);
        EditBufPutc('>');
    }
    // The offsets after the start offset at which the VPara's laid-out lines
    // begin, when its line table fits its text (a stale one is left alone).
    void FindWraps(const VPara* v, size_t a, size_t b) {
        wraps.clear();
        if (!lineBreaks || v->lineCount < 2 || !v->lineStart) return;
        auto base = reinterpret_cast<uintptr_t>(v->elem->text);
        size_t last = 0;
        for (int32_t k = 1; k < v->lineCount; ++k) {
            uintptr_t at = reinterpret_cast<uintptr_t>(v->lineStart[k]);
            if (at < base || at - base > size_t(v->elem->length) || at - base <= last) return;
            last = at - base;
            if (last > a && last <= b) wraps.push_back(last);
        }
    }
    // Writes the items from pos on until one ends at or after to; answers
    // where it stopped (short of to at a NUL).  Characters that are their
    // own HTML text go in runs, in one pass with the search for markers.
    size_t PutItems(const char* text, size_t pos, size_t to, size_t limit) {
        const EntityTable& table = Entities();
        while (pos < to) {
            size_t run = pos;
            while (run < to && table.same[static_cast<unsigned char>(text[run])]) ++run;
            EditBufPutn(text + pos, run - pos);
            pos = run;
            if (pos >= to) break;
            const char* p = text + pos;
            if (*p == '\0') break;
            if (!ElemIsMarker(p)) {
                const std::string& entity = table.text[static_cast<unsigned char>(*p)];
                EditBufPutn(entity.data(), entity.size());
                ++pos;
                continue;
            }
            size_t n = tags ? ElemItemLen(p, limit - pos) : ElemItemSpan(p, limit - pos);
            if (!n) break;
            if (tags && n >= ELEM_MARKER_HEAD && ElemCode(p) != TAG_ERROR) PutMarker(p, n);
            pos += n;
        }
        return pos;
    }
    bool Text(const VPara* v, size_t a, size_t b) {
        const char* text = v->elem->text;
        size_t limit = TextLimit(v);
        FindWraps(v, a, b);
        size_t pos = a;
        for (size_t wrap : wraps) {
            if (wrap <= pos) continue;
            // The blank the line wrapped at becomes the line break; a line
            // that begins after anything else keeps it and breaks before.
            size_t before = PutItems(text, pos, wrap - 1, limit);
            if (before < wrap - 1) return true;
            if (before == wrap - 1 && HtmlIsSpace(text[before])) {
                pos = wrap;
            } else {
                pos = PutItems(text, before, wrap, limit);
                if (pos < wrap) return true;
            }
            EditBufPutCRLF();
        }
        PutItems(text, pos, b, limit);
        return true;
    }
    bool Start(const VPara* v) {
        if (!tags) return true;
        int kind = KindOf(v);
        if (kind == TAG_P && v->elem && (v->elem->flags & ELEM_IMPLICIT_P)) return true;
        const char* name = HtmlTagName(kind);
        if (!name) return true;
        EditBufPutc('<');
        EditBufPuts(name);
        if (v->elem) EditBufPuts(v->elem->attributes);
        EditBufPutc('>');
        return true;
    }
    bool End(const VPara* v) {
        int kind = KindOf(v);
        if (tags && kind != TAG_P && HtmlIsContainer(kind)) {
            if (const char* name = HtmlTagName(kind)) {
                EditBufPuts("</");
                EditBufPuts(name);
                EditBufPutc('>');
            }
        }
        EditBufPutCRLF();
        return true;
    }
};

bool Collapsed(const Selection* sel) { return sel->start.flags & POS_COLLAPSED; }

// The end offset of a walk that reached the end's VPara.
size_t EndOffset(const Selection* sel) {
    const VPara* end = sel->end.vpara;
    return end ? Clamp(sel->end.offset, TextLimit(end)) : 0;
}

}  // namespace

bool VParaIsAncestor(const VPara* ancestor, const VPara* vpara) {
    if (!ancestor) return false;
    for (; vpara; vpara = vpara->parent)
        if (vpara == ancestor) return true;
    return false;
}

const char* EditSelToRun(PageView* view, const Selection* sel, int withOpenStyles) {
    EditBufReset();
    EditRunPrefixLen = 0;
    if (Collapsed(sel)) return "";
    if (!sel->start.vpara && !(view && view->root && sel->end.vpara)) return "";
    if (withOpenStyles && sel->start.vpara) {
        const VPara* start = sel->start.vpara;
        for (const OpenMarker& m : OpenMarkers(start->elem, Clamp(sel->start.offset, TextLimit(start))))
            EditBufPutn(m.bytes, m.length);
        EditRunPrefixLen = int32_t(EditBufLength());
    }
    RunSink sink;
    WalkEnd walked = SelWalk(view, sel, true, sink);
    if (walked.reachedEnd) {
        const VPara* end = sel->end.vpara;
        if (withOpenStyles) {
            std::vector<OpenMarker> open = OpenMarkers(end->elem, EndOffset(sel));
            for (size_t i = open.size(); i-- > 0;) EditBufPutEnd(open[i].code);
        }
        for (const VPara* p = end; p && !VParaIsAncestor(p, walked.startPara); p = p->parent) {
            EditBufPutEnd(KindOf(p));
            if (p->next) break;
        }
    }
    EditBufPutc('\0');
    return EditBufData();
}

const char* EditSelToText(PageView* view, const Selection* sel, int withLineBreaks, int withTags) {
    EditBufReset();
    if (Collapsed(sel)) return "";
    TextSink sink{withLineBreaks != 0, withTags != 0, {}};
    SelWalk(view, sel, false, sink);
    EditBufPutc('\0');
    return EditBufData();
}

int EditSelTooBig(PageView* view, const Selection* sel, int withOpenStyles, int32_t limit) {
    if (Collapsed(sel)) return 0;
    if (!sel->start.vpara && !(view && view->root && sel->end.vpara)) return 0;
    CountSink sink;
    sink.limit = limit;
    if (sink.limit <= 0) return 1;
    if (withOpenStyles && sel->start.vpara) {
        const VPara* start = sel->start.vpara;
        for (const OpenMarker& m : OpenMarkers(start->elem, Clamp(sel->start.offset, TextLimit(start))))
            if (!sink.Add(m.length)) return 1;
    }
    WalkEnd walked = SelWalk(view, sel, true, sink);
    if (walked.stopped) return 1;
    if (walked.reachedEnd) {
        const VPara* end = sel->end.vpara;
        if (withOpenStyles && !sink.Add(OpenMarkers(end->elem, EndOffset(sel)).size() * END_RECORD_LENGTH))
            return 1;
        for (const VPara* p = end; p && !VParaIsAncestor(p, walked.startPara); p = p->parent) {
            if (!sink.Add(END_RECORD_LENGTH)) return 1;
            if (p->next) break;
        }
    }
    return sink.count >= sink.limit ? 1 : 0;
}
