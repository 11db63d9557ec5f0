/*
 * Tests the undo records themselves, by calling the recorders directly instead of pressing keys.
 * The first tests free hand-made lists, which shows who owns a record's text, members and
 * successors. The others add records to the lists of an open page and compare them, newest first,
 * as short text lines, together with the menu items and the flags that tell whether undoing a step
 * leads back to the stored page. Side 0 is the undo list and side 1 the redo list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/services.h"
#include "kit/menu.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "tests/editor/editpage.h"
#include "tests/support/viewharness.h"

namespace {

// Builds a record that owns all it points to: the text is duplicated, and next and members are
// handed over, so one UndoFreeList on the head releases the whole structure.
UndoRec* Record(int16_t kind, const char* data, UndoRec* next, UndoRec* members = nullptr) {
    auto* rec = static_cast<UndoRec*>(myalloc(sizeof(UndoRec)));
    rec->kind = kind;
    rec->data = data ? StrDup(data) : nullptr;
    rec->next = next;
    rec->members = members;
    return rec;
}

}  // namespace

// What is freed is checked by LeakSanitizer and AddressSanitizer: a record,
// member or text left behind is a leak, one freed twice an error.
TEST(UndoRecords, FreeListFreesTheChainWithItsGroupsAndTexts) {
    // An empty list must be accepted.
    UndoFreeList(nullptr);

    // A group inside a group, whose first member has another behind it. With the outer group's own
    // successor and records without text, this covers the ways one record can hang from another.
    UndoRec* inner = Record(UNDO_GROUP, nullptr, nullptr, Record(UNDO_ATTRS, "WIDTH=3", Record(UNDO_REPLACE, "x", nullptr)));
    UndoRec* group = Record(UNDO_GROUP, nullptr, Record(UNDO_TYPING, nullptr, nullptr),
                            Record(UNDO_REPLACE, "old run", inner));
    UndoRec* list = Record(UNDO_HEADER, "Old title", group);
    UndoFreeList(list);
}

TEST(UndoRecords, FreeListTakesGroupsNestedBeyondAnyStack) {
    UndoRec* rec = Record(UNDO_REPLACE, "deepest", nullptr);
    // Each turn puts the list so far inside a new group and a typing record behind it. Freeing
    // with one call per level would need 200000 nested calls and overflow the stack, so the list
    // must be freed without such recursion.
    for (int i = 0; i < 200000; ++i) rec = Record(UNDO_GROUP, nullptr, Record(UNDO_TYPING, "t", nullptr), rec);
    UndoFreeList(rec);
}

TEST(UndoRecords, TheRecordersTakeOverTheTextTheyAreHanded) {
    // Without a document nothing can be recorded and null comes back, but the text was handed over
    // all the same and must be freed.
    EXPECT_EQ(UndoAddReplace(nullptr, 0, 1, 2, 1, 5, StrDup("replaced")), nullptr);
    EXPECT_EQ(UndoAddAttrs(nullptr, 0, -1, StrDup("BGCOLOR=white")), nullptr);
}

namespace {

using edittest::Enabled;
using edittest::MENU_REDO;
using edittest::MENU_UNDO;

// A record's kind, range and data as one line: "1 0,0-0,3 \"ab\"".
std::string Line(const UndoRec* rec) {
    if (!rec) return "none";
    std::string out = std::to_string(rec->kind) + " " + std::to_string(rec->para1) + "," + std::to_string(rec->off1) +
                      "-" + std::to_string(rec->para2) + "," + std::to_string(rec->off2);
    // The data is read as a C string, so it ends at the first zero byte. That is why a deleted B
    // marker appears in the expected lines as the single byte 0x7F.
    if (rec->data) out += " \"" + std::string(rec->data) + "\"";
    return out;
}
// The records of a list (or of a group's members), newest first.
std::vector<std::string> Lines(const UndoRec* first) {
    std::vector<std::string> out;
    for (const UndoRec* r = first; r; r = r->next) out.push_back(Line(r));
    return out;
}

// The helpers add records without changing the page's text, so the offsets are simply what the
// recorders are told and may lie past the three letters of xyz.
class UndoLists : public ::testing::Test {
public:
    void SetUp() override {
        page = &harness.Open("<P>xyz");
        doc = page->doc();
    }
    // Typing at a range of paragraph 0: the range now holding the typed text.
    void Type(int32_t from, int32_t to) { UndoAddTyping(doc, 0, 0, from, 0, to, nullptr); }
    // A deletion of the bytes at the offset by a key.
    void Delete(int32_t at, const std::string& bytes) {
        // Nothing is left at the place, so the range is empty and the bytes go along as the old
        // text. Their length is passed because a marker contains zero bytes. The record takes over
        // the copy.
        UndoAddTyping(doc, 0, 0, at, 0, at, EditTextDup(bytes.data(), bytes.size()));
    }
    // A replace record reads as kind 12 in the lists, and two in a row are not merged, which makes
    // them easy to count.
    void Step(int side = 0) { UndoAddReplace(doc, side, 0, 0, 0, 1, StrDup("r")); }

    testsupport::ViewHarness harness;
    testsupport::ViewPage* page = nullptr;
    Doc* doc = nullptr;
};

}  // namespace

TEST_F(UndoLists, TypingAndDeletingInOneBurstMakeOneRecord) {
    struct Case {
        const char* what;
        // Deleting typed bytes shortens the record, and older bytes directly before them are kept
        // as its text: after typing at 1 to 3, deleting xa at 0 leaves range 0 to 1 with x. A
        // marker ending just where the typing began still gets a record of its own.
        std::function<void(UndoLists&)> keys;
        std::vector<std::string> list;
    } cases[] = {
        {"abc typed", [](UndoLists& t) { t.Type(0, 1), t.Type(1, 2), t.Type(2, 3); }, {"1 0,0-0,3"}},
        {"abc, then two Backspaces leave the a",
         [](UndoLists& t) { t.Type(0, 1), t.Type(1, 2), t.Type(2, 3), t.Delete(2, "c"), t.Delete(1, "b"); },
         {"1 0,0-0,1"}},
        {"two typed after x, three Backspaces: the x is kept",
         [](UndoLists& t) { t.Type(1, 2), t.Type(2, 3), t.Delete(2, "b"), t.Delete(1, "a"), t.Delete(0, "x"); },
         {"1 0,0-0,0 \"x\""}},
        {"a seal between two bursts", [](UndoLists& t) { t.Type(0, 1), UndoSeal(t.doc), t.Type(1, 2); },
         {"1 0,1-0,2", "1 0,0-0,1"}},
        {"typing elsewhere", [](UndoLists& t) { t.Type(0, 1), t.Type(5, 6); }, {"1 0,5-0,6", "1 0,0-0,1"}},
        // What lay after the typed text was there before it: undoing must
        // give it back.
        {"Delete after the typed text", [](UndoLists& t) { t.Type(0, 2), t.Delete(2, "z"); },
         {"1 0,2-0,2 \"z\"", "1 0,0-0,2"}},
        {"a deletion from before the typed text into it",
         [](UndoLists& t) { t.Type(1, 3), t.Delete(0, "xa"); }, {"1 0,0-0,1 \"x\""}},
        {"a deletion of a marker before it", [](UndoLists& t) { t.Type(4, 5), t.Delete(0, edittest::Start(TAG_B)); },
         {"1 0,0-0,0 \"\x7F\"", "1 0,4-0,5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from empty lists; otherwise its first key could be merged into the row
        // before.
        UndoDropLists(doc, UNDO_DROP_CLEAN);
        c.keys(*this);
        EXPECT_EQ(Lines(doc->undo), c.list);
    }
}

TEST_F(UndoLists, UndoAndRedoFollowTheListsInEveryWindowOfThePage) {
    testsupport::ViewPage& second = harness.OpenView(*page, 300, 200);
    testsupport::ViewPage& elsewhere = harness.Open("<P>another page");
    for (WINDOW w : {page->frame(), second.frame(), elsewhere.frame()}) edittest::GiveEditMenu(w);
    // Enabled by hand on a page with nothing to redo, so that a change made through the other
    // page's lists would show.
    xvt_menu_set_item_enabled(elsewhere.frame(), MENU_REDO, TRUE);
    // Only the redo list has a record now, so just Redo may be offered.
    Step(1);
    for (WINDOW w : {page->frame(), second.frame()}) {
        EXPECT_FALSE(Enabled(w, MENU_UNDO));
        EXPECT_TRUE(Enabled(w, MENU_REDO));
    }
    Step(0);
    // A new step makes the undone ones impossible to repeat, so adding to the undo list empties
    // the redo list.
    EXPECT_EQ(doc->redo, nullptr);
    for (WINDOW w : {page->frame(), second.frame()}) {
        EXPECT_TRUE(Enabled(w, MENU_UNDO));
        EXPECT_FALSE(Enabled(w, MENU_REDO));
    }
    EXPECT_TRUE(Enabled(elsewhere.frame(), MENU_REDO));
    UndoDropLists(doc, UNDO_DROP_CLEAN);
    for (WINDOW w : {page->frame(), second.frame()}) EXPECT_FALSE(Enabled(w, MENU_UNDO));
}

TEST_F(UndoLists, AGroupWrapsWhatWasAddedSinceItsMarker) {
    struct Case {
        const char* what;
        int added;
        bool keepSelection;
        std::vector<std::string> list;
        std::vector<std::string> members;
        size_t errors;
    } cases[] = {
        {"none added", 0, false, {"12 0,0-0,1 \"r\""}, {}, 0},
        {"one stays alone", 1, false, {"12 0,0-0,1 \"r\"", "12 0,0-0,1 \"r\""}, {}, 0},
        {"two grouped", 2, false, {"11 0,-1-0,-1", "12 0,0-0,1 \"r\""}, {"12 0,0-0,1 \"r\"", "12 0,0-0,1 \"r\""}, 0},
        {"one grouped with its selection", 1, true, {"11 3,1-4,2", "12 0,0-0,1 \"r\""}, {"12 0,0-0,1 \"r\""}, 0},
        {"none with a selection: funky", 0, true, {"12 0,0-0,1 \"r\""}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoDropLists(doc, UNDO_DROP_CLEAN);
        Step();
        // Taken after one step, so that this first record must stay outside the group; it ends
        // each expected list.
        UndoMarker marker = UndoMarkerOf(doc, 0);
        for (int i = 0; i < c.added; ++i) Step();
        // The harness is shared by the rows, so only the boxes that appear from here on are
        // counted.
        size_t before = harness.app().boxes().texts(KIT_BOX_ERROR).size();
        // With a selection to restore, even one record is wrapped, since the group is what holds
        // the selection. Without one a single record stays alone, and a group of two carries -1 in
        // its offsets.
        if (c.keepSelection)
            UndoEndGroupSel(doc, 0, marker, 3, 1, 4, 2);
        else
            UndoEndGroup(doc, 0, marker);
        EXPECT_EQ(Lines(doc->undo), c.list);
        EXPECT_EQ(Lines(doc->undo->kind == UNDO_GROUP ? doc->undo->members : nullptr), c.members);
        std::vector<std::string> errors = harness.app().boxes().texts(KIT_BOX_ERROR);
        ASSERT_EQ(errors.size() - before, c.errors);
        if (c.errors) {
            EXPECT_EQ(errors.back(), "Internal Error: Undo Multiple is funky");
        }
    }
}

// The memory purge cuts the lists while a command waits: its marker's
// record is gone, and what came after it is still grouped; and a modified
// page whose records were dropped is not clean before its next step.
TEST_F(UndoLists, AMarkerThePurgeFreedStillGroupsAndThePageStaysUnclean) {
    doc->flags |= DOC_MODIFIED;
    Step();
    UndoMarker marker = UndoMarkerOf(doc, 0);
    UndoAddAttrs(doc, 0, 0, StrDup("ALIGN=left"));
    UndoAddParaKind(doc, 0, 0, TAG_H1);
    // Of the three records the newest is left. The step the marker refers to is among those freed,
    // so the grouping below can no longer find it in the list.
    EXPECT_EQ(DocPurgeMemory(3), 1);
    ASSERT_EQ(Lines(doc->undo).size(), 1u);
    UndoAddWrap(doc, 0, 2);
    UndoEndGroup(doc, 0, marker);
    ASSERT_EQ(Lines(doc->undo), (std::vector<std::string>{"11 0,-1-0,-1"}));
    // The surviving record has joined the group as well, for without the marker's record
    // everything in the list counts as added since. In kind 5 the second number is the paragraph's
    // tag, here H1 as 65.
    EXPECT_EQ(Lines(doc->undo->members), (std::vector<std::string>{"6 2,0-0,0", "5 0,65-0,0"}));
    EXPECT_EQ(DocPurgeMemory(4), 1);
    EXPECT_EQ(doc->undo, nullptr);
    Step();
    // The list is as empty as on a fresh page, but the page was modified by steps that can no
    // longer be undone, so undoing this one does not lead to a stored state.
    EXPECT_FALSE(doc->undo->flags & UNDO_CLEAN_BEFORE);
    // A reload's drop makes the page clean again.
    UndoDropLists(doc, UNDO_DROP_CLEAN);
    Step();
    EXPECT_TRUE(doc->undo->flags & UNDO_CLEAN_BEFORE);
}

TEST_F(UndoLists, TheSavePointMakesTheNextStepCleanBefore) {
    Step();
    // The first step on an unmodified page: undoing it gives back the page as it was opened.
    EXPECT_TRUE(doc->undo->flags & UNDO_CLEAN_BEFORE);
    Step();
    EXPECT_FALSE(doc->undo->flags & UNDO_CLEAN_BEFORE);
    UndoSavePoint(doc);
    UndoRec* saved = doc->undo;
    // Both flags are masked together, so this also checks that the newest record is not taken for
    // clean before: undoing it would now lead away from what was saved.
    EXPECT_EQ(saved->flags & (UNDO_CLEAN_BEFORE | UNDO_SAVE_POINT), UNDO_SAVE_POINT);
    Step();
    EXPECT_TRUE(doc->undo->flags & UNDO_CLEAN_BEFORE);
    // A later save is the one that counts.
    UndoSavePoint(doc);
    // The pointer still holds, as newer records are linked in front of this one. Its mark has to
    // go because the page no longer matches the file at that point.
    EXPECT_FALSE(saved->flags & UNDO_SAVE_POINT);
    // This record had been clean before. The new save must take that flag off, since undoing it
    // now leads to the earlier save's state.
    EXPECT_EQ(doc->undo->flags & (UNDO_CLEAN_BEFORE | UNDO_SAVE_POINT), UNDO_SAVE_POINT);
    // Undoing every record would lead away from what is stored: a list
    // emptied so is not clean.
    EXPECT_TRUE(doc->flags & DOC_UNDO_DIRTY);
    // Save As rewrites on the list: both lists go.
    doc->flags2 |= DOC2_SAVE_AS_REWRITES;
    UndoSavePoint(doc);
    EXPECT_EQ(doc->undo, nullptr);
    EXPECT_FALSE(doc->flags2 & DOC2_SAVE_AS_REWRITES);
    Step();
    // With both lists gone and the page just stored, the next step starts from the stored state
    // again.
    EXPECT_TRUE(doc->undo->flags & UNDO_CLEAN_BEFORE);
}

TEST_F(UndoLists, EachRecorderFillsItsKindAndFields) {
    UndoAddAttrs(doc, 0, -1, StrDup("BGCOLOR=white"));
    UndoAddHeader(doc, 0, UNDO_HEADER, doc->title);
    char first[] = "First";
    // A second header record straight after the first adds nothing: the list shows one of kind 7,
    // without text, because the page had no title when the first was made.
    UndoAddHeader(doc, 0, UNDO_HEADER, first);
    UndoAddFirstPara(doc, 1);
    UndoAddParaKind(doc, 1, 4, TAG_PRE);
    UndoAddUnwrap(doc, 1, 2, 5, TAG_UL);
    UndoAddHeader(doc, 1, UNDO_HEADER, StrDup("Redone"));
    // The attributes of element -1 are recorded here under that same number, so the first field is
    // not always the number of a paragraph.
    EXPECT_EQ(Lines(doc->undo), (std::vector<std::string>{"7 0,0-0,0", "2 -1,0-0,0 \"BGCOLOR=white\""}));
    // The fields are shared by kind: for a paragraph's kind and for an unwrap, off1 holds the tag,
    // PRE as 56 and UL as 53, and an unwrap has its range, 2 to 5, in para1 and para2.
    EXPECT_EQ(Lines(doc->redo), (std::vector<std::string>{"7 0,0-0,0 \"Redone\"", "4 2,53-5,0", "5 4,56-0,0",
                                                           "13 0,0-0,0"}));
    // Set by hand, to show that recording any typing, here of a single byte, ends the pending
    // state.
    doc->flags2 |= DOC2_NBSP_PENDING;
    UndoAddTyping(doc, 0, 0, 0, 0, 1, nullptr);
    EXPECT_FALSE(doc->flags2 & DOC2_NBSP_PENDING);
}
