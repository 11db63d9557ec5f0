#include "editor/runblocks.h"

#include <cstring>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/runbuffer.h"
#include "lib/lhtml/elem.h"
#include "lib/lhtml/elemtext.h"
#include "lib/lhtml/tags.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "view/services.h"

namespace {

// Attribute texts of start records are taken when they are this long at most.
constexpr size_t RECORD_ATTRS_MAX = 32767;
constexpr int32_t EMPTY_PARA_BLOCK = 10;

bool IsItemKind(int kind) { return kind == TAG_DD || kind == TAG_DT || kind == TAG_LI; }
// The kinds that make a parent a list for the choice of item kinds: '0' to '5'.
bool IsListKind(int kind) { return kind >= '0' && kind <= '5'; }
bool IsContainerKind(int kind) { return kind != TAG_P; }
// A leaf container (a paragraph made a heading) holds text of its own.
bool HoldsOwnText(const Elem* e) { return e->text && !e->children; }
// A paragraph linked in preformatted text after another: a line with no
// tag of its own, as a run writes it.
bool IsLineAt(const Elem* e) { return e->parent && e->parent->children != e && ElemIsPreformatted(e); }

// A cursor over the run.
struct RunCursor {
    const char* p;
    const char* end;

    size_t Left() const { return size_t(end - p); }
    // At the end of the run, or at a NUL that ends it.
    bool AtEnd() const { return p >= end || *p == '\0'; }
    // The item here, whole: 0 at the end, and for a marker cut off by the
    // run's end.
    size_t Item() const {
        if (AtEnd()) return 0;
        if (!ElemIsMarker(p)) return 1;
        if (Left() < ELEM_MARKER_HEAD) return 0;
        size_t whole = ELEM_MARKER_HEAD + ElemPayloadLen(p);
        return whole <= Left() ? whole : 0;
    }
    bool StartRecord() const { return Item() && ElemIsMarker(p) && HtmlIsBlockCode(ElemCode(p)); }
    bool EndRecord() const {
        size_t n = Item();
        return n > ELEM_MARKER_HEAD && ElemIsMarker(p) && ElemCode(p) == TAG_END &&
               HtmlIsBlockCode(static_cast<unsigned char>(p[ELEM_MARKER_HEAD]));
    }
    bool Record() const { return StartRecord() || EndRecord(); }
    int Kind() const { return static_cast<unsigned char>(p[3]); }
    void Skip() {
        size_t n = Item();
        p += n ? n : Left();
    }
};

// One build: where the next paragraph goes, and the last leaf made.
struct Builder {
    Doc* doc;
    Selection* sel;
    RunCursor run;
    Elem* parent;
    Elem* current;
    Elem* lastLeaf;
    // The next paragraph comes from no start record: a line of preformatted
    // text after the first, which a run writes so (Make marks it implicit).
    bool bare = false;
    // No text after the range moves to the end of what the run builds.
    bool tailEmpty = false;

    bool StartMatches(const Elem* e) const {
        return e && run.StartRecord() && ElemSameAttrs(run.p, e, run.Left()) &&
               RunBlockLeftOpen(std::string_view(run.p, run.Left()));
    }

    // Links a new Elem after current, else first under parent, else first at
    // the top, with its VParas in every shown view.
    Elem* Make(int kind, char* attrs) {
        auto* e = static_cast<Elem*>(myalloc(sizeof(Elem)));
        e->code = TagCode(kind);
        e->attributes = attrs;
        if (current) {
            e->parent = current->parent;
            e->next = current->next;
            current->next = e;
            InsertParaAfter(e, current, doc);
        } else if (parent) {
            e->parent = parent;
            e->next = parent->children;
            parent->children = e;
            InsertParaUnder(e, parent, doc, 0);
        } else {
            e->next = doc->root;
            doc->root = e;
            InsertParaFirst(e, doc, 0);
        }
        if (kind == TAG_P && ((EditPreSplit && ElemIsPreformatted(e)) || (bare && IsLineAt(e))))
            e->flags |= ELEM_IMPLICIT_P;
        bare = false;
        return e;
    }

    // A P of the bytes (empty: a block of 10 bytes); it becomes current.
    void MakePara(char* attrs, const char* text, size_t length) {
        bare = !attrs;
        MakeLeaf(TAG_P, attrs, text, length);
    }
    // The same for a leaf of any kind: a container holding text of its own.
    void MakeLeaf(int kind, char* attrs, const char* text, size_t length) {
        Elem* e = Make(kind, attrs);
        if (length) {
            e->text = EditTextDup(text, length);
            e->length = int32_t(length);
            e->capacity = int32_t(length + 1);
        } else {
            e->text = static_cast<char*>(myalloc(EMPTY_PARA_BLOCK));
            e->capacity = EMPTY_PARA_BLOCK;
        }
        current = lastLeaf = e;
    }

    // Step over the end record that ends the current paragraph; each further
    // one climbs a level while there is one to climb.
    void Climb() {
        if (!run.EndRecord()) return;
        run.Skip();
        while (run.EndRecord()) {
            // In a run read from the page a paragraph's end right after
            // another closes no container (a P is none): it ends a line of
            // preformatted text that had no start record, empty up to the
            // run's end; the line is made again.
            if ((doc->flags & DOC_REPLAYING) && static_cast<unsigned char>(run.p[ELEM_MARKER_HEAD]) == TAG_P &&
                current && ElemIsPreformatted(current->parent)) {
                MakePara(nullptr, nullptr, 0);
                run.Skip();
                continue;
            }
            if (!current && parent) {
                current = parent;
                parent = parent->parent;
            } else if (current && !current->next && parent) {
                current = parent;
                parent = parent->parent;
            }
            run.Skip();
        }
    }

    // Goes on inside the matched container and the first children that the
    // next records match too.
    void Enter(Elem* matched) {
        run.Skip();
        parent = matched;
        current = nullptr;
        for (Elem* child = matched->children; child && IsContainerKind(child->code) && StartMatches(child);
             child = child->children) {
            run.Skip();
            parent = child;
        }
        if (run.AtEnd()) MakePara(nullptr, nullptr, 0);
    }

    // The kind of the next paragraph (its start record consumed, its
    // attribute text in *attrs).
    int ChooseKind(char** attrs) {
        for (;;) {
            *attrs = nullptr;
            bool consumed = false, climbed = false;
            int kind;
            // A replayed run was read from the page as it stood, so its start
            // records are taken as they are: an item holding two paragraphs
            // comes back as that, not as a second item, and a paragraph
            // standing in a list as a paragraph.
            const bool literal = (doc->flags & DOC_REPLAYING) && run.StartRecord();
            // Only from an item's last paragraph: the paragraphs after it
            // would otherwise stay behind, between the split paragraph and
            // what the run makes, and the change would not be one range.
            if (parent && IsItemKind(parent->code) && current && !current->next && !literal) {
                kind = TAG_LI;
                current = parent;
                parent = parent->parent;
                climbed = true;
            } else if (run.StartRecord()) {
                kind = run.Kind();
                size_t length = ElemPayloadLen(run.p);
                if (length >= 1 && length <= RECORD_ATTRS_MAX)
                    *attrs = StrNDup(run.p + ELEM_MARKER_HEAD, ptrdiff_t(length));
                run.Skip();
                consumed = true;
            } else {
                kind = TAG_P;
            }
            if (parent && IsListKind(parent->code) && !IsListKind(kind) && !literal) {
                if (parent->code != TAG_DL) {
                    kind = TAG_LI;
                } else if (kind != TAG_DD && kind != TAG_DT) {
                    // A definition list begins with a term; a definition
                    // follows a term, a term anything else.
                    kind = current && current->code == TAG_DT ? TAG_DD : TAG_DT;
                }
            }
            // A replayed kind stood there: a page read in may hold a
            // quotation in a list, and Undo gives it back as it was.
            if (!literal && !ParaKindFitsUnder(kind, current, parent)) {
                if (IsItemKind(kind) && (consumed || climbed)) {
                    MemFree(*attrs);
                    continue;
                }
                kind = TAG_P;
            }
            bare = kind == TAG_P && !consumed && !climbed;
            return kind;
        }
    }

    // Where the paragraph's text ends: at the next block record or the run's
    // end; a marker cut off by the end is left out with the rest.
    size_t TextLength() const {
        RunCursor at = run;
        while (!at.AtEnd() && !at.Record()) {
            size_t n = at.Item();
            if (!n) break;
            at.p += n;
        }
        return size_t(at.p - run.p);
    }

    Elem* Build() {
        Elem* origin = current;
        for (;;) {
            Climb();
            if (run.AtEnd()) break;
            // Only a container is gone on inside: a paragraph holds none.
            // Nor an empty one: the range an undo takes back would end in
            // its first child, and taking it back would take the
            // container, which stood before the edit, too.
            if (current && current->next && IsContainerKind(current->next->code) && current->next->children &&
                !HoldsOwnText(current->next) && StartMatches(current->next)) {
                Enter(current->next);
                continue;
            }
            // Every container made gets at least one paragraph.
            for (;;) {
                char* attrs;
                int kind = ChooseKind(&attrs);
                // A replayed list record followed by its end record stood
                // for an empty list (no edit gives a list text of its own):
                // it comes back empty.  Other containers so written held an
                // empty text of their own (a paragraph made a heading).
                if ((doc->flags & DOC_REPLAYING) && IsListKind(kind) && run.EndRecord()) {
                    current = Make(kind, attrs);
                    break;
                }
                // A replayed container record followed by text or by its end
                // record stood for a container holding text of its own (a
                // paragraph made a heading): it comes back as that leaf.
                const bool ownText = (doc->flags & DOC_REPLAYING) && !run.AtEnd() && !run.StartRecord();
                if (IsContainerKind(kind) && !ownText) {
                    parent = Make(kind, attrs);
                    current = nullptr;
                    continue;
                }
                size_t length = TextLength();
                MakeLeaf(kind, attrs, run.p, length);
                run.p += length;
                if (!run.AtEnd() && !run.Record()) run.p = run.end;  // a marker cut off
                break;
            }
        }
        return Finish(origin);
    }

    // The paragraph the tail goes to.  A run that made none (only end
    // records) gives it back to the paragraph it was cut from: the
    // containers its end records climbed to hold no text of their own.
    Elem* Finish(Elem* origin) {
        if (lastLeaf) return lastLeaf;
        // A replayed run that ends in an empty list (the range had ended on
        // it) ends there again, so that the step taking it back reaches it.
        if ((doc->flags & DOC_REPLAYING) && tailEmpty && current && IsListKind(current->code) &&
            !current->children && !current->text)
            return current;
        if (!current && !parent && !doc->root) {
            MakePara(nullptr, nullptr, 0);
        } else if (origin && !origin->children) {
            lastLeaf = origin;
        } else if (current && !current->children && current->code == TAG_P) {
            lastLeaf = current;
        } else {
            MakePara(nullptr, nullptr, 0);
        }
        return lastLeaf;
    }
};

Elem* AppendTail(Elem* leaf, Selection* sel, std::string_view tail) {
    if (!leaf) return leaf;
    if (sel) sel->end.offset = leaf->length;
    if (tail.empty() || !leaf->text) return leaf;
    size_t length = size_t(leaf->length) + tail.size();
    if (length + 1 > size_t(leaf->capacity)) {
        char* grown = EditTextAlloc(length + EMPTY_PARA_BLOCK);
        std::memcpy(grown, leaf->text, size_t(leaf->length));
        MemFree(leaf->text);
        leaf->text = grown;
        leaf->capacity = int32_t(length + EMPTY_PARA_BLOCK);
    }
    std::memcpy(leaf->text + leaf->length, tail.data(), tail.size());
    leaf->text[length] = '\0';
    leaf->length = int32_t(length);
    return leaf;
}

}  // namespace

int32_t RunFirstBlockRecord(std::string_view run) {
    RunCursor at{run.data(), run.data() + run.size()};
    while (!at.AtEnd()) {
        if (at.Record()) return int32_t(at.p - run.data());
        size_t n = at.Item();
        if (!n) break;
        at.p += n;
    }
    return -1;
}

bool RunBlockLeftOpen(std::string_view fromRecord) {
    RunCursor at{fromRecord.data(), fromRecord.data() + fromRecord.size()};
    int64_t depth = 0;
    while (!at.AtEnd()) {
        if (at.StartRecord()) {
            ++depth;
        } else if (at.EndRecord() && --depth == 0) {
            return false;
        }
        size_t n = at.Item();
        if (!n) break;
        at.p += n;
    }
    return depth > 0;
}

bool ParaKindFitsUnder(int kind, const Elem* current, const Elem* parent) {
    if (!parent && current) parent = current->parent;
    if (parent && (parent->code == TAG_DL || parent->code == TAG_OL || parent->code == TAG_UL))
        return kind == TAG_DL || kind == TAG_OL || kind == TAG_UL || IsItemKind(kind);
    return !IsItemKind(kind);
}

Elem* RunBuildParas(Doc* doc, Selection* sel, Elem* parent, Elem* current, std::string_view run,
                    std::string_view tail) {
    if (!doc) return nullptr;
    Builder b{doc, sel, {run.data(), run.data() + run.size()}, parent, current, nullptr};
    b.tailEmpty = tail.empty();
    return AppendTail(b.Build(), sel, tail);
}

Elem* RunBuildParasAfter(Doc* doc, Selection* sel, std::string_view run, std::string_view tail) {
    Elem* start = sel && sel->start.vpara ? sel->start.vpara->elem : nullptr;
    return RunBuildParas(doc, sel, start ? start->parent : nullptr, start, run, tail);
}

Elem* RunEnterMatching(Doc* doc, Selection* sel, Elem* matched, std::string_view run, std::string_view tail) {
    if (!doc || !matched) return nullptr;
    Builder b{doc, sel, {run.data(), run.data() + run.size()}, matched->parent, nullptr, nullptr};
    if (b.run.StartRecord()) b.Enter(matched);
    return AppendTail(b.Build(), sel, tail);
}
