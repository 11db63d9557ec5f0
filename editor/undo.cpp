#include "editor/undo.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "document/services.h"
#include "editor/runblocks.h"
#include "editor/runbuffer.h"
#include "kit/menu.h"
#include "lib/error.h"
#include "lib/lhtml/elemtext.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "res/menus.h"
#include "view/services.h"

namespace {

uint64_t g_nextSerial = 1;

UndoRec*& ListOf(Doc* doc, int side) { return side ? doc->redo : doc->undo; }

// The windows that show the page now: a view kept only in a window's
// history leaves that window's menus alone.
template <typename Fn>
void ForEachShownWindow(Doc* doc, Fn fn) {
    for (PageView* v = doc->views; v; v = v->nextView)
        if (v->window && PageWinViewOf(v->window) == v) fn(v->window);
}

void SetMenus(Doc* doc, bool undo, bool redo) {
    ForEachShownWindow(doc, [&](WINDOW win) {
        xvt_menu_set_item_enabled(win, CMD_PAGE_UNDO, undo ? TRUE : FALSE);
        xvt_menu_set_item_enabled(win, CMD_PAGE_REDO, redo ? TRUE : FALSE);
    });
}

size_t DataLength(const char* data) { return data ? ElemTextLen(data) : 0; }

// The typing record new typing merges into: the newest record, or a group's
// newest member at any depth.
UndoRec* NewestTyping(UndoRec* head) {
    UndoRec* n = head;
    while (n && n->kind == UNDO_GROUP && n->members) n = n->members;
    return n && n->kind == UNDO_TYPING ? n : nullptr;
}

}  // namespace

UndoMarker UndoMarkerOf(const Doc* doc, int side) {
    const UndoRec* head = doc ? (side ? doc->redo : doc->undo) : nullptr;
    return head ? head->serial : 0;
}

UndoRec* UndoAddRec(Doc* doc, int side, int kind, int32_t para1, int32_t off1, int32_t para2, int32_t off2,
                    char* data, UndoRec* members) {
    if (!doc) {
        MemFree(data);
        UndoFreeList(members);
        return nullptr;
    }
    auto* rec = static_cast<UndoRec*>(myalloc(sizeof(UndoRec)));
    rec->kind = int16_t(kind);
    rec->para1 = para1;
    rec->off1 = off1;
    rec->para2 = para2;
    rec->off2 = off2;
    rec->data = data;
    rec->members = members;
    rec->serial = g_nextSerial++;
    if (side) {
        bool wasEmpty = !doc->redo;
        rec->next = doc->redo;
        doc->redo = rec;
        if (wasEmpty || !doc->undo) SetMenus(doc, doc->undo != nullptr, true);
    } else {
        bool clean = doc->undo ? (doc->undo->flags & UNDO_SAVE_POINT) : !(doc->flags & DOC_UNDO_DIRTY);
        if (clean) rec->flags |= UNDO_CLEAN_BEFORE;
        bool wasEmpty = !doc->undo;
        rec->next = doc->undo;
        doc->undo = rec;
        if (wasEmpty || doc->redo) SetMenus(doc, true, false);
        // A new step forgets the undone ones.
        UndoFreeList(doc->redo);
        doc->redo = nullptr;
    }
    doc->flags2 &= uint16_t(~DOC2_NBSP_PENDING);
    return rec;
}

UndoRec* UndoAddTyping(Doc* doc, int side, int32_t para1, int32_t off1, int32_t para2, int32_t off2, char* data) {
    if (!doc) {
        MemFree(data);
        return nullptr;
    }
    doc->flags2 &= uint16_t(~DOC2_NBSP_PENDING);
    UndoRec* head = ListOf(doc, side);
    UndoRec* n = NewestTyping(head);
    if (n && !(head->flags & UNDO_SEALED) && para1 == para2) {
        int64_t length = int64_t(DataLength(data));
        // More typing where the typed text ends.  What it replaced there
        // (the blank or no-break space a typed space turns into a pair)
        // followed the typed text: it goes back after what the record
        // gives back already, unless that closes paragraphs (the typing
        // replaced a range across them): it would land after their end.
        const bool blocks = length && RunFirstBlockRecord(std::string_view(n->data ? n->data : "",
                                                                            DataLength(n->data))) >= 0;
        if (para1 == n->para2 && off1 == n->off2 && off2 != off1 && (length == 0 || ElemIsPlain(data)) && !blocks) {
            n->off2 = off2;
            if (length) {
                size_t old = DataLength(n->data);
                char* joined = EditTextAlloc(old + size_t(length) + 1);
                if (old) std::memcpy(joined, n->data, old);
                std::memcpy(joined + old, data, size_t(length));
                MemFree(n->data);
                n->data = joined;
            }
            MemFree(data);
            return n;
        }
        // Typing inside or over typed text (a letter after a space, typed
        // between the space and its no-break space or in its place): the
        // typed text grows by the difference, and what the record gives
        // back stays.
        if (n->para1 == n->para2 && para1 == n->para2 && off2 != off1 && off1 >= n->off1 &&
            off1 + length <= n->off2 && (length == 0 || ElemIsPlain(data))) {
            n->off2 = int32_t(n->off2 + (off2 - off1) - length);
            MemFree(data);
            return n;
        }
        // A deletion merges only when all it took lay before the typed
        // text's end: whatever it took after that was there before the
        // typing, and undoing the record must give it back.
        bool inside = off1 == off2 && n->para1 == n->para2 && para2 == n->para2 && off2 <= n->off2 &&
                      off1 + length <= n->off2;
        // Backspace over the typed text: the record shrinks by what went
        // (not to the deletion: a style marker remade after the typed
        // text stays inside the record).
        if (inside && off1 >= n->off1 && off2 - length >= n->off1) {
            n->off2 = int32_t(n->off2 - length);
            MemFree(data);
            return n;
        }
        // Deleting back past its start: what lay before the typed text is
        // kept in front of what the typing had replaced.  Only a deletion
        // that reaches the typed text: the bytes between one before it and
        // the typed text are in no record, and the undo would take them.
        if (inside && off1 <= n->off1 && off1 + length >= n->off1 && ElemIsPlain(data ? data : "")) {
            size_t before = size_t(n->off1 - off1);
            if (before > size_t(length)) before = size_t(length);
            size_t old = DataLength(n->data);
            char* joined = EditTextAlloc(before + old + 1);
            if (before) std::memcpy(joined, data, before);
            if (old) std::memcpy(joined + before, n->data, old);
            MemFree(n->data);
            MemFree(data);
            n->data = joined;
            n->off2 = int32_t(n->off2 - length);
            n->off1 = off1;
            return n;
        }
    }
    return UndoAddRec(doc, side, UNDO_TYPING, para1, off1, para2, off2, data, nullptr);
}

UndoRec* UndoAddReplace(Doc* doc, int side, int32_t para1, int32_t off1, int32_t para2, int32_t off2, char* data) {
    return UndoAddRec(doc, side, UNDO_REPLACE, para1, off1, para2, off2, data, nullptr);
}

UndoRec* UndoAddAttrs(Doc* doc, int side, int32_t para, char* old) {
    return UndoAddRec(doc, side, UNDO_ATTRS, para, 0, 0, 0, old, nullptr);
}

UndoRec* UndoAddHeader(Doc* doc, int side, int kind, char* old) {
    if (!doc) {
        if (side) MemFree(old);
        return nullptr;
    }
    if (side) return UndoAddRec(doc, side, kind, 0, 0, 0, 0, old, nullptr);
    if (doc->undo && doc->undo->kind == kind) return nullptr;
    return UndoAddRec(doc, side, kind, 0, 0, 0, 0, StrDup(old), nullptr);
}

UndoRec* UndoAddFirstPara(Doc* doc, int side) {
    return UndoAddRec(doc, side, UNDO_FIRST_PARA, 0, 0, 0, 0, nullptr, nullptr);
}

UndoRec* UndoAddFirstChild(Doc* doc, int side, int32_t container) {
    return UndoAddRec(doc, side, UNDO_FIRST_CHILD, container, 0, 0, 0, nullptr, nullptr);
}

UndoRec* UndoAddNewFirstPara(Doc* doc, int side, char* run) {
    return UndoAddRec(doc, side, UNDO_NEW_FIRST_PARA, 0, 0, 0, 0, run, nullptr);
}

UndoRec* UndoAddParaKind(Doc* doc, int side, int32_t para, int oldKind) {
    return UndoAddRec(doc, side, UNDO_PARA_KIND, para, oldKind, 0, 0, nullptr, nullptr);
}

UndoRec* UndoAddUnwrap(Doc* doc, int side, int32_t first, int32_t last, int kind, char* attrs) {
    return UndoAddRec(doc, side, UNDO_UNWRAP, first, kind, last, 0, attrs, nullptr);
}

UndoRec* UndoAddWrap(Doc* doc, int side, int32_t container) {
    return UndoAddRec(doc, side, UNDO_WRAP, container, 0, 0, 0, nullptr, nullptr);
}

bool UndoReaches(const UndoRec* rec, UndoMarker marker) {
    if (!rec) return marker == 0;
    for (const UndoRec* r = rec; r; r = r->members)
        if (r->serial == marker) return true;
    return false;
}

UndoRec* UndoWrapGroup(Doc* doc, int side, UndoMarker marker, bool always, int32_t para1, int32_t off1,
                       int32_t para2, int32_t off2) {
    if (!doc) return nullptr;
    UndoRec*& head = ListOf(doc, side);
    if (!always) {
        if ((head ? head->serial : 0) == marker) return nullptr;
        if (head && UndoReaches(head->next, marker)) return nullptr;
    }
    UndoRec* last = nullptr;  // the oldest record added since the marker
    bool reached = UndoReaches(head, marker);
    for (UndoRec* r = head; r && !reached; r = r->next) {
        if (UndoReaches(r->next, marker)) {
            last = r;
            reached = true;
        }
    }
    if (!reached) {
        // The marker's record is gone: those made after it were added since.
        int added = 0;
        for (UndoRec* r = head; r && r->serial > marker; r = r->next) {
            last = r;
            ++added;
        }
        if (!always && added < 2) return nullptr;
    }
    if (!last) {
        InternalError("Undo Multiple is funky");
        return nullptr;
    }
    UndoRec* members = head;
    head = last->next;
    last->next = nullptr;
    return UndoAddRec(doc, side, UNDO_GROUP, para1, off1, para2, off2, nullptr, members);
}

void UndoSeal(Doc* doc) {
    if (!doc) return;
    if (doc->undo) doc->undo->flags |= UNDO_SEALED;
    // The no-break space typed before a blank stays once the burst ends.
    doc->flags2 &= uint16_t(~DOC2_NBSP_PENDING);
}

void UndoDropLists(Doc* doc, UndoDropState state) {
    if (!doc) return;
    UndoFreeList(doc->undo);
    doc->undo = nullptr;
    UndoFreeList(doc->redo);
    doc->redo = nullptr;
    if (state == UNDO_DROP_UNSAVED)
        doc->flags |= DOC_UNDO_DIRTY;
    else
        doc->flags &= uint16_t(~DOC_UNDO_DIRTY);
    SetMenus(doc, false, false);
}

bool UndoDropOlder(Doc* doc) {
    if (!doc) return false;
    bool freed = false;
    for (UndoRec* head : {doc->undo, doc->redo}) {
        if (!head || !head->next) continue;
        UndoFreeList(head->next);
        head->next = nullptr;
        freed = true;
        // Undoing what is left no longer leads back to the stored page.
        if (head == doc->undo) doc->flags |= DOC_UNDO_DIRTY;
    }
    return freed;
}

void UndoSavePoint(Doc* doc) {
    if (!doc) return;
    if (doc->flags2 & DOC2_SAVE_AS_REWRITES) {
        doc->flags2 &= uint16_t(~DOC2_SAVE_AS_REWRITES);
        UndoDropLists(doc, UNDO_DROP_CLEAN);
        return;
    }
    // An older save point no longer stands for what is stored.
    for (UndoRec* head : {doc->undo, doc->redo})
        for (UndoRec* r = head; r; r = r->next) r->flags &= uint16_t(~(UNDO_CLEAN_BEFORE | UNDO_SAVE_POINT));
    if (doc->undo) doc->undo->flags |= UNDO_SAVE_POINT;
    // With records below the save point, a list emptied by undoing them all
    // is no longer the stored page.
    if (doc->undo)
        doc->flags |= DOC_UNDO_DIRTY;
    else
        doc->flags &= uint16_t(~DOC_UNDO_DIRTY);
}

void UndoFreeList(UndoRec* first) {
    std::vector<UndoRec*> chains;
    if (first) chains.push_back(first);
    while (!chains.empty()) {
        UndoRec* rec = chains.back();
        chains.pop_back();
        while (rec) {
            UndoRec* next = rec->next;
            if (rec->members) chains.push_back(rec->members);
            MemFree(rec->data);
            MemFree(rec);
            rec = next;
        }
    }
}
