/*
 * Frees an element tree by flattening it into one list as it goes, and answers text-mode questions
 * by climbing the parent links from a node.
 */
#include "lib/lhtml/elem.h"

#include "lib/memory.h"

void ElemFreeList(Elem* list) {
    Elem* node = list;
    while (node) {
        // Splice the children in after the node, so the walk reaches them next.
        if (node->children) {
            Elem* last = node->children;
            while (last->next) last = last->next;
            // The tail is linked first, while node->next still holds the old sibling: A with
            // children B, C and sibling D becomes A, B, C, D.
            last->next = node->next;
            node->next = node->children;
            node->children = nullptr;
        }
        Elem* next = node->next;
        MemFree(node->text);
        MemFree(node->attributes);
        MemFree(node);
        node = next;
    }
}

bool ElemIsPreformatted(const Elem* node) {
    for (; node; node = node->parent)
        if (node->code == TAG_PRE || node->code == TAG_LISTING || node->code == TAG_PLAINTEXT) return true;
    return false;
}

bool ElemIsRawText(const Elem* node) {
    for (; node; node = node->parent)
        if (node->code == TAG_LISTING || node->code == TAG_PLAINTEXT) return true;
    return false;
}
