// Undo records: every change to a page is one UndoRec on its Doc's undo list,
// and undoing it puts its inverse on the redo list.  Both lists are newest
// first; a list and every group in it own their records, and a record owns
// its text and its members.
#pragma once
#include <cstdint>

// Kinds of record.
enum UndoKind : int16_t {
    UNDO_TYPING = 1,           // typed text
    UNDO_ATTRS = 2,            // attribute text of an element or of BODY
    UNDO_UNWRAP = 4,           // a container removed
    UNDO_PARA_KIND = 5,        // a paragraph's kind changed
    UNDO_WRAP = 6,             // a container inserted
    UNDO_HEADER = 7,           // the page title
    UNDO_GROUP = 11,           // the members, replayed as one step
    UNDO_REPLACE = 12,         // replaced text
    UNDO_FIRST_PARA = 13,      // the first paragraph created
};

// Record flags.
constexpr uint16_t UNDO_CLEAN_BEFORE = 0x1;  // the page was not modified before the step
constexpr uint16_t UNDO_SEALED = 0x2;        // typing is not merged into the record
constexpr uint16_t UNDO_SAVE_POINT = 0x4;    // the newest undo record when the page was last saved

struct UndoRec {
    UndoRec* next;     // the next older record of the same list or group
    UndoRec* members;  // a group's newest member (chained by next); null otherwise
    int16_t kind;      // an UndoKind
    uint16_t flags;
    // A paragraph is the pre-order number of an Elem (-1 for none or BODY); an
    // offset is a byte offset in its text, or a kind code.  A text range is
    // (para1, off1) to (para2, off2).
    int32_t para1;
    int32_t off1;
    int32_t para2;
    int32_t off2;
    char* data;  // owned text from myalloc (a run or a string), or null
};

// Frees a chain of records with their members and texts.  Works without
// recursion, so groups nested deep cannot exhaust the stack.
void UndoFreeList(UndoRec* first);
