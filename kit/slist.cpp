/*
 * Keeps texts in a singly linked list whose elements own a copy of the text and a long of data.
 * Both ways of adding end in one splice helper, so links, tail pointer and count change together
 * there, and removal is the only other code that must keep them in step. Elements are plain heap
 * nodes known by address, freed on removal or with the whole list.
 */
#include "kit/slist.h"

#include <string>

struct KitSListElt {
    std::string text;
    long data = 0;
    KitSListElt* next = nullptr;
};

struct KitSList {
    KitSListElt* first = nullptr;
    KitSListElt* last = nullptr;  // appending is the common case
    int count = 0;
};

namespace {

// Links a new element in after prev (null: at the front).
void LinkAfter(SLIST list, SLIST_ELT prev, const char* text, long data) {
    auto* e = new KitSListElt{text, data, nullptr};
    // The slot to rewrite is prev's link or the list's head, so front, middle and end insertion
    // share the same two assignments, also in an empty list.
    KitSListElt** at = prev ? &prev->next : &list->first;
    e->next = *at;
    *at = e;
    if (!e->next) list->last = e;
    ++list->count;
}

bool Holds(SLIST list, SLIST_ELT elt) {
    for (SLIST_ELT e = list->first; e; e = e->next)
        if (e == elt) return true;
    return false;
}

}  // namespace

SLIST xvt_slist_create() { return new KitSList; }

void xvt_slist_destroy(SLIST list) {
    if (!list) return;
    for (SLIST_ELT e = list->first; e;) {
        SLIST_ELT next = e->next;
        delete e;
        e = next;
    }
    delete list;
}

BOOLEAN xvt_slist_add_at_elt(SLIST list, SLIST_ELT elt, const char* text, long data) {
    // An elt from another list is refused here, since splicing after it would change that list's
    // chain but this list's count.
    if (!list || !text || (elt && !Holds(list, elt))) return FALSE;
    LinkAfter(list, elt ? elt : list->last, text, data);
    return TRUE;
}

BOOLEAN xvt_slist_add_at_pos(SLIST list, int pos, const char* text, long data) {
    if (!list || !text) return FALSE;
    if (pos < 0 || pos >= list->count) {
        LinkAfter(list, list->last, text, data);
        return TRUE;
    }
    SLIST_ELT prev = nullptr;
    // For pos 2 the first turn gives the head and the second its successor, the element to insert
    // after. Pos 0 runs no turn and leaves null, meaning the front.
    for (int i = 0; i < pos; ++i) prev = prev ? prev->next : list->first;
    LinkAfter(list, prev, text, data);
    return TRUE;
}

BOOLEAN xvt_slist_rem(SLIST list, SLIST_ELT elt) {
    if (!list || !elt) return FALSE;
    KitSListElt* prev = nullptr;
    // at points to the link leading to the current element, so removing the head needs no case of
    // its own; prev trails one behind for the tail.
    for (KitSListElt** at = &list->first; *at; prev = *at, at = &(*at)->next)
        if (*at == elt) {
            *at = elt->next;
            // prev is null when the only element goes, which leaves both ends null.
            if (list->last == elt) list->last = prev;
            delete elt;
            --list->count;
            return TRUE;
        }
    return FALSE;
}

int xvt_slist_count(SLIST list) { return list ? list->count : 0; }

SLIST_ELT xvt_slist_get_first(SLIST list) { return list ? list->first : nullptr; }

SLIST_ELT xvt_slist_get_next(SLIST list, SLIST_ELT elt) { return list && elt ? elt->next : nullptr; }

const char* xvt_slist_get(SLIST list, SLIST_ELT elt, long* data) {
    if (!list || !elt) return nullptr;
    if (data) *data = elt->data;
    return elt->text.c_str();
}
