// Undo records: every change to a page is one UndoRec on its Doc's undo list,
// and undoing it puts its inverse on the redo list.  Both lists are newest
// first; a list and every group in it own their records, and a record owns
// its text and its members.
//
// A side names the list a recorder pushes on: 0 the undo list, any other the
// redo list.  Paragraphs are the pre-order numbers of Elems (Elem::index).
#pragma once
#include <cstdint>

struct Doc;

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
    UNDO_FIRST_CHILD = 14,     // an empty container's first child created
    UNDO_NEW_FIRST_PARA = 15,  // the first paragraph to make again (the redo of 13)
};

// Record flags.
constexpr uint16_t UNDO_CLEAN_BEFORE = 0x1;  // the page was not modified before the step
constexpr uint16_t UNDO_SEALED = 0x2;        // typing is not merged into the record
constexpr uint16_t UNDO_SAVE_POINT = 0x4;    // the newest undo record when the page was last saved

// The size of a selection's run at which a replace asks before it drops the
// undo lists, and a copy refuses.
constexpr int32_t EDIT_RUN_LIMIT = 64035;

struct UndoRec {
    UndoRec* next;     // the next older record of the same list or group
    UndoRec* members;  // a group's newest member (chained by next); null otherwise
    int16_t kind;      // an UndoKind
    uint16_t flags;
    // Ranges of kinds 1 and 12 are (para1, off1) to (para2, off2) in the page
    // as the step left it: undoing puts the data in their place.  Kind 2 keeps
    // its paragraph in para1 (-1 for BODY), 4 its first and last former child
    // in para1 and para2 and the container's kind in off1, 5 its paragraph
    // and old kind, 6 the new container, 11 the selection to restore (off1 -1
    // for none).
    int32_t para1;
    int32_t off1;
    int32_t para2;
    int32_t off2;
    char* data;  // owned text (a run or a string), or null
    // Given at creation from one counter and never reused, so a record freed
    // meanwhile is never taken for a newer one made at its address.
    uint64_t serial;
};

// The marker of a compound edit: what the list's head was before the edit
// began (its serial; 0 for an empty list).  Taken with UndoMarkerOf and
// handed to UndoEndGroup or UndoEndGroupSel when the edit is done.
using UndoMarker = uint64_t;
UndoMarker UndoMarkerOf(const Doc* doc, int side);

// The common recorder: a zeroed record of the kind pushed on the side's
// list, taking over data and members.  On the undo side the record is
// marked clean-before when the page counts as clean (an empty list and the
// Doc's DOC_UNDO_DIRTY clear, or a newest record that is the save point),
// and the redo list is freed.  Undo and Redo follow in the menus of every
// window showing the page.  Every recorder clears the Doc's pending
// no-break space.  With no Doc the data and members are freed and null is
// answered.
UndoRec* UndoAddRec(Doc* doc, int side, int kind, int32_t para1, int32_t off1, int32_t para2, int32_t off2,
                    char* data, UndoRec* members);
// Typed text: the range now holding it and the run it replaced (taken over;
// may be null or empty).  Merged into the newest typing record when it is
// not sealed and the range continues it (more typing at its end) or deletes
// back into it (Backspace over it, and on past its start: the deleted part
// before it is kept); answers that record then.
UndoRec* UndoAddTyping(Doc* doc, int side, int32_t para1, int32_t off1, int32_t para2, int32_t off2, char* data);
// Replaced text: the range now holding the new text and the run replaced.
UndoRec* UndoAddReplace(Doc* doc, int side, int32_t para1, int32_t off1, int32_t para2, int32_t off2, char* data);
// Attribute text of the paragraph (-1 for BODY): the old text, taken over.
UndoRec* UndoAddAttrs(Doc* doc, int side, int32_t para, char* old);
// A page header's old string (kind 7, the title).  On the undo side a copy
// of it is recorded, and nothing when the newest record is of the same kind
// already (a run of title edits keeps the first old value): null then.  On
// the redo side the string itself is taken over.
UndoRec* UndoAddHeader(Doc* doc, int side, int kind, char* old);
UndoRec* UndoAddFirstPara(Doc* doc, int side);
// The first child made in the empty container numbered container.
UndoRec* UndoAddFirstChild(Doc* doc, int side, int32_t container);
// A first paragraph to make again before everything from the run (owned):
// its block start records and text.
UndoRec* UndoAddNewFirstPara(Doc* doc, int side, char* run);
UndoRec* UndoAddParaKind(Doc* doc, int side, int32_t para, int oldKind);
// A container removed: its first and last former children, its kind and
// its attribute text (owned; may be null).
UndoRec* UndoAddUnwrap(Doc* doc, int side, int32_t first, int32_t last, int kind, char* attrs = nullptr);
UndoRec* UndoAddWrap(Doc* doc, int side, int32_t container);

// Does the record stand for the marker: is it the marker's record, or that
// record its newest member at some depth?  A null record stands for the
// empty list's marker.
bool UndoReaches(const UndoRec* rec, UndoMarker marker);
// Wraps the records added on the side since the marker into one group
// record (kind 11) with the selection given (paragraph -1 for an end with
// none; 0, -1, 0, -1 for none at all).  Unless always is set, nothing
// changes when fewer than two were added.  None added with always set, or a
// list that does not reach the marker, is the internal error "Undo Multiple
// is funky".  A marker whose record is gone (the memory purge cut the list)
// is reached through serials: the records made after it are those added.
// Answers the group, or null.
UndoRec* UndoWrapGroup(Doc* doc, int side, UndoMarker marker, bool always, int32_t para1, int32_t off1,
                       int32_t para2, int32_t off2);
inline void UndoEndGroup(Doc* doc, int side, UndoMarker marker) {
    UndoWrapGroup(doc, side, marker, false, 0, -1, 0, -1);
}
inline void UndoEndGroupSel(Doc* doc, int side, UndoMarker marker, int32_t para1, int32_t off1, int32_t para2,
                            int32_t off2) {
    UndoWrapGroup(doc, side, marker, true, para1, off1, para2, off2);
}

// Ends a typing burst: the newest undo record takes no more typing, and the
// provisional no-break space of a space typed before a blank is kept.
void UndoSeal(Doc* doc);

// How a page stands when its lists are dropped.
enum UndoDropState {
    UNDO_DROP_CLEAN,    // as stored: the next step counts as clean before (reload, emptied new page, save)
    UNDO_DROP_UNSAVED,  // with changes no record reaches any more (memory purge, too big to record, import)
};
// Frees both lists, greys Undo and Redo in every window showing the page,
// and clears or sets DOC_UNDO_DIRTY as the state says.
void UndoDropLists(Doc* doc, UndoDropState state);
// The memory purge's lesser step: each list cut to its newest record.  A
// modified page that lost records is marked DOC_UNDO_DIRTY.  Answers whether
// anything was freed.
bool UndoDropOlder(Doc* doc);
// The save point, after a successful save: when the page's Save As rewrites
// were recorded (DOC2_SAVE_AS_REWRITES) both lists go (the flag with them);
// else no top-level record is clean-before or the save point any more, and
// the newest undo record becomes the save point.  The page then counts as
// clean.
void UndoSavePoint(Doc* doc);

// Frees a chain of records with their members and texts.  Works without
// recursion, so groups nested deep cannot exhaust the stack.
void UndoFreeList(UndoRec* first);
