// The element tree of a page: one node per block, each holding its paragraph
// text as element-marked text (see elemtext.h).
#pragma once
#include <cstdint>

#include "lib/lhtml/tags.h"

struct Elem {
    Elem* next;        // next sibling, null at the end
    Elem* parent;      // null at the top level
    Elem* children;    // first child, null when none
    char* text;        // the node's element-marked text, owned; may be null
    int32_t length;    // bytes of text without the NUL
    int32_t capacity;  // bytes allocated for text
    char* attributes;  // attribute text of the node's own start tag, owned; may be null
    int32_t index;     // creation number within the document, from 0 in document order
    TagCode code;      // the block's code; 72 (P) for a paragraph
    uint16_t flags;
};

constexpr uint16_t ELEM_ISINDEX_FORM = 0x1;  // the form generated for an ISINDEX tag
constexpr uint16_t ELEM_IMPLICIT_P = 0x2;    // no P tag in the source, none written back

// Frees a sibling list: every node with its children, text and attribute text.
// Works without recursion, so a deeply nested tree cannot exhaust the stack.
void ElemFreeList(Elem* list);

// Is the node, or one of its ancestors, PRE, LISTING or PLAINTEXT?
bool ElemIsPreformatted(const Elem* node);

// Is the node, or one of its ancestors, LISTING or PLAINTEXT, whose text is
// read and written as it stands?
bool ElemIsRawText(const Elem* node);
