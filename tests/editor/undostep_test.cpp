#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "kit/test_driver.h"
#include "lib/memory.h"
#include "lib/strings.h"
#include "shell/services.h"
#include "tests/editor/editpage.h"
#include "tests/support/questions.h"
#include "tests/support/viewharness.h"

using edittest::Body;
using edittest::Enabled;
using edittest::MENU_REDO;
using edittest::MENU_UNDO;
using edittest::Nth;
using edittest::PutCaret;
using edittest::PutSelection;
using edittest::Start;
using testsupport::ViewPage;

namespace {

class UndoSteps : public ::testing::Test {
protected:
    ~UndoSteps() override { FindReset(); }
    ViewPage& Open(const std::string& html) { return edittest::OpenEditable(harness, html); }
    // A second window onto the page's Doc, with its own Edit menu.
    ViewPage& Second(ViewPage& page) {
        ViewPage& other = harness.OpenView(page, 400, 300);
        other.Layout();
        edittest::GiveEditMenu(other.frame());
        harness.app().run_pending();
        return other;
    }
    // The keys as the page window's key chain takes them: printable
    // characters are typed, "\r" is Return, "\b" Backspace.
    void Press(ViewPage& page, const std::string& keys) {
        for (char k : keys) {
            EVENT ev{};
            ev.type = E_CHAR;
            ev.v.chr.ch = k == '\r' ? K_ENTER : static_cast<unsigned char>(k);
            PageWinHandleKey(page.view(), &ev);
            harness.app().run_pending();
        }
    }
    void Undo(ViewPage& page) {
        UndoStep(page.view(), true);
        harness.app().run_pending();
    }
    void Redo(ViewPage& page) {
        UndoStep(page.view(), false);
        harness.app().run_pending();
    }
    std::vector<std::string> Errors() { return harness.app().boxes().texts(KIT_BOX_ERROR); }
    // Every shown view's VPara tree has the shape of the Elem tree.
    static void ExpectMirrored(const ViewPage& page) {
        for (PageView* v = page.doc()->views; v; v = v->nextView)
            EXPECT_EQ(edittest::VParaShape(v->root), edittest::ElemShape(page.doc()->root));
    }
    edittest::Resources resources;
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(UndoSteps, AnEmptyListBeepsAndChangesNothing) {
    ViewPage& page = Open("<P>one</P>");
    PutCaret(page, 0, 1);
    const long beeps = kittest::beeps();
    Undo(page);
    Redo(page);
    EXPECT_EQ(kittest::beeps(), beeps + 2);
    EXPECT_EQ(Body(page.doc()), "<P>one\n");
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
    EXPECT_FALSE(Enabled(page.frame(), MENU_UNDO));
    EXPECT_FALSE(Enabled(page.frame(), MENU_REDO));
}

TEST_F(UndoSteps, ATypedWordIsUndoneAndRedoneInBothWindows) {
    ViewPage& page = Open("<P>one</P>");
    ViewPage& other = Second(page);
    PutCaret(page, 0, 3);
    Press(page, " two");
    ASSERT_EQ(Body(page.doc()), "<P>one two\n");
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>one\n");
    EXPECT_EQ(page.view()->caret.offset, 3);
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
    for (ViewPage* p : {&page, &other}) {
        EXPECT_FALSE(Enabled(p->frame(), MENU_UNDO));
        EXPECT_TRUE(Enabled(p->frame(), MENU_REDO));
    }
    Redo(page);
    EXPECT_EQ(Body(page.doc()), "<P>one two\n");
    EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
    for (ViewPage* p : {&page, &other}) {
        EXPECT_TRUE(Enabled(p->frame(), MENU_UNDO));
        EXPECT_FALSE(Enabled(p->frame(), MENU_REDO));
    }
    ExpectMirrored(page);
    // Undo again after the redo: the same bytes as before the typing.
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>one\n");
    EXPECT_TRUE(Errors().empty());
}

// Typing over a selection that ends inside a bold word makes the bold start
// again after the typed text; a Backspace over the typed text keeps that
// marker inside the step, so Undo gives back one bold word, not two.
TEST_F(UndoSteps, ABackspaceAfterTypingOverTheStartOfABoldWordIsUndoneWhole) {
    ViewPage& page = Open("<P>one <B>two</B>");
    const std::string before = Body(page.doc());
    // From the 'n' of "one" to after the 't' of "two" (behind the B marker).
    PutSelection(page, 0, 1, 0, 4 + 4 + 1);
    Press(page, "xy\b");
    ASSERT_EQ(Body(page.doc()), "<P>ox<B>wo</B>\n");
    int recorded = 0;
    for (UndoRec* r = page.doc()->undo; r; r = r->next) ++recorded;
    for (int i = 0; i < recorded; ++i) Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    for (int i = 0; i < recorded; ++i) Redo(page);
    EXPECT_EQ(Body(page.doc()), "<P>ox<B>wo</B>\n");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UndoSteps, APasteOfThreeParagraphsComesBackWithItsSelection) {
    ViewPage& page = Open("<P>one</P><P>two</P>");
    const std::string before = Body(page.doc());
    PutSelection(page, 0, 1, 1, 2);
    PageView* view = page.view();
    // As paste records it: one group that restores the selection it replaced.
    UndoMarker marker = UndoMarkerOf(page.doc(), 0);
    const std::string run = "A" + Start(TAG_P) + "B" + Start(TAG_P) + "C";
    ASSERT_EQ(EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0), 1);
    UndoEndGroupSel(page.doc(), 0, marker, 0, 1, 1, 2);
    const std::string after = Body(page.doc());
    ASSERT_EQ(after, "<P>oA\n<P>B\n<P>Co\n");
    Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    EXPECT_FALSE(view->selection.start.flags & POS_COLLAPSED);
    EXPECT_EQ(view->selection.start.vpara, page.ParaOf(Nth(page, 0)));
    EXPECT_EQ(view->selection.start.offset, 1);
    EXPECT_EQ(view->selection.end.vpara, page.ParaOf(Nth(page, 1)));
    EXPECT_EQ(view->selection.end.offset, 2);
    ExpectMirrored(page);
    Redo(page);
    EXPECT_EQ(Body(page.doc()), after);
    ExpectMirrored(page);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UndoSteps, ManyReplacementsInOneParagraphAreUndoneInOnePass) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "a ";
    ViewPage& page = Open("<P>" + text + "</P>");
    ViewPage& other = Second(page);
    const std::string before = Body(page.doc());
    PageView* view = page.view();
    // As Replace All leaves them: each "a" became "bb", one record each.
    UndoMarker marker = UndoMarkerOf(page.doc(), 0);
    for (int i = 0; i < 300; ++i) {
        ViewSelectRange(view, 0, i * 3, 0, i * 3 + 1);
        ASSERT_EQ(EditReplaceSelCore(view, "bb", 2, 0, 0, 1, 1), 1);
    }
    UndoEndGroup(page.doc(), 0, marker);
    const std::string after = Body(page.doc());
    ASSERT_EQ(page.doc()->undo->kind, UNDO_GROUP);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    // The inverse is one group of as many plain replacements.
    ASSERT_TRUE(page.doc()->redo);
    int members = 0;
    for (UndoRec* r = page.doc()->redo->members; r; r = r->next) {
        EXPECT_EQ(r->kind, UNDO_REPLACE);
        ++members;
    }
    EXPECT_EQ(members, 300);
    EXPECT_EQ(view->caret.offset, 0);
    EXPECT_EQ(testsupport::ViewPage::LineTableFault(other.ParaOf(Nth(other, 0))), "");
    Redo(page);
    EXPECT_EQ(Body(page.doc()), after);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UndoSteps, TheFirstStepAfterTheSavePointClearsTheModifiedMark) {
    ViewPage& page = Open("<P>one</P>");
    PutCaret(page, 0, 3);
    Press(page, "x");
    UndoSavePoint(page.doc());
    DocSetModified(page.doc(), 0);
    PutCaret(page, 0, 0);
    Press(page, "y");
    ASSERT_TRUE(page.doc()->flags & DOC_MODIFIED);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>onex\n");
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
    Redo(page);
    EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
    Undo(page);
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
    // Past the save point the page differs from what is stored; redone
    // back to it, it is as stored again.
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>one\n");
    EXPECT_TRUE(page.doc()->flags & DOC_MODIFIED);
    Redo(page);
    EXPECT_EQ(Body(page.doc()), "<P>onex\n");
    EXPECT_FALSE(page.doc()->flags & DOC_MODIFIED);
}

TEST_F(UndoSteps, ATitleChangeIsUndoneAndRedone) {
    ViewPage& page = Open("<TITLE>Old</TITLE><P>one</P>");
    Doc* doc = page.doc();
    UndoAddHeader(doc, 0, UNDO_HEADER, doc->title);
    MemFree(doc->title);
    doc->title = StrDup("New");
    Undo(page);
    EXPECT_STREQ(doc->title, "Old");
    Redo(page);
    EXPECT_STREQ(doc->title, "New");
    Undo(page);
    EXPECT_STREQ(doc->title, "Old");
}

TEST_F(UndoSteps, TheFirstParagraphOfAnEmptyPageIsUndoneAndRedone) {
    ViewPage& page = Open("");
    ViewPage& other = Second(page);
    ASSERT_EQ(page.doc()->root, nullptr);
    Press(page, "x");
    ASSERT_EQ(Body(page.doc()), "<P>x\n");
    const int steps = [&] {
        int n = 0;
        for (UndoRec* r = page.doc()->undo; r; r = r->next) ++n;
        return n;
    }();
    for (int i = 0; i < steps; ++i) Undo(page);
    EXPECT_EQ(page.doc()->root, nullptr);
    EXPECT_EQ(page.view()->root, nullptr);
    EXPECT_EQ(other.view()->root, nullptr);
    EXPECT_EQ(Body(page.doc()), "");
    for (int i = 0; i < steps; ++i) Redo(page);
    EXPECT_EQ(Body(page.doc()), "<P>x\n");
    ExpectMirrored(page);
    EXPECT_TRUE(Errors().empty());
}

// With no insertion point the first paragraph is made before everything;
// its redo makes it there again, not inside the list standing first.
TEST_F(UndoSteps, AParagraphMadeBeforeAListIsUndoneAndRedone) {
    ViewPage& page = Open("<UL><LI>x</UL>");
    ViewPage& other = Second(page);
    const std::string before = Body(page.doc());
    PageView* view = page.view();
    SelHide(view, &view->selection);
    view->selection = Selection{};
    view->selection.start.flags |= POS_COLLAPSED;
    view->caret = TextPos{};
    ASSERT_EQ(EditReplaceSel(view, "a", 1, 0, 0), 1);
    const std::string edited = Body(page.doc());
    ASSERT_EQ(edited, "<P>a\n<UL><LI>x\n</UL>");
    int recorded = 0;
    for (UndoRec* r = page.doc()->undo; r; r = r->next) ++recorded;
    for (int i = 0; i < recorded; ++i) Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    for (int i = 0; i < recorded; ++i) Redo(page);
    EXPECT_EQ(Body(page.doc()), edited);
    ExpectMirrored(page);
    for (int i = 0; i < recorded; ++i) Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    ExpectMirrored(page);
    EXPECT_TRUE(Errors().empty());
    other.Close();
}

TEST_F(UndoSteps, AFormsAttributesComeBack) {
    ViewPage& page = Open("<FORM ACTION=\"a.cgi\"><P>x</P></FORM>");
    Elem* form = Nth(page, 0);
    ASSERT_EQ(form->code, TAG_FORM);
    UndoAddAttrs(page.doc(), 0, form->index, form->attributes);
    form->attributes = StrDup(" ACTION=\"b.cgi\"");
    const std::string changed = Body(page.doc());
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<FORM ACTION=\"a.cgi\">x\n</FORM>");
    Redo(page);
    EXPECT_EQ(Body(page.doc()), changed);
}

TEST_F(UndoSteps, KindWrapAndUnwrapAreUndoneAndRedone) {
    struct Case {
        const char* what;
        const char* html;
        const char* changed;
    } cases[] = {
        {"a UL made an OL", "<UL><LI>a<LI>b</UL>", "<OL><LI>a\n<LI>b\n</OL>"},
        {"a BLOCKQUOTE of two paragraphs unwrapped", "<BLOCKQUOTE><P>a<P>b</BLOCKQUOTE><P>c",
         "<P>a\n<P>b\n<P>c\n"},
        {"a BLOCKQUOTE with attributes unwrapped", "<BLOCKQUOTE CLASS=x><P>a<P>b</BLOCKQUOTE><P>c",
         "<P>a\n<P>b\n<P>c\n"},
        {"a page's only paragraph wrapped", "<P>a", "<BLOCKQUOTE>a\n</BLOCKQUOTE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        ViewPage& other = Second(page);
        const std::string before = Body(page.doc());
        PageView* view = page.view();
        PutCaret(page, int(page.Elems().size()) - 1, 0);
        Elem* first = Nth(page, 0);
        if (first->code == TAG_UL) {
            ParaSetKindInView(view, page.ParaOf(first), TAG_OL, 0);
        } else if (first->code == TAG_BLOCKQUOTE) {
            ParaUnwrapInView(view, page.ParaOf(first), 0);
            // Numbered one after the other where the container stood.
            EXPECT_EQ(Nth(page, 0)->index, 0);
            EXPECT_EQ(Nth(page, 1)->index, 1);
        } else {
            ParaWrapInView(view, page.ParaOf(first), page.ParaOf(first), TAG_BLOCKQUOTE, 0, true);
        }
        EXPECT_EQ(Body(page.doc()), c.changed);
        ExpectMirrored(page);
        EXPECT_EQ(testsupport::ViewPage::LineTableFault(other.ParaOf(page.Elems().back())), "");
        Undo(page);
        EXPECT_EQ(Body(page.doc()), before);
        ExpectMirrored(page);
        Redo(page);
        EXPECT_EQ(Body(page.doc()), c.changed);
        ExpectMirrored(page);
        EXPECT_TRUE(Errors().empty());
        other.Close();
        page.Close();
    }
}

// Keys that change the page's structure: Undo gives back the bytes and the
// tree the page had, Redo those the keys left, each view mirroring.
TEST_F(UndoSteps, EditsThatJoinSplitOrEmptyParagraphsComeBackWhole) {
    // The page, a paragraph's kind changed first (0: none), the caret and
    // the keys pressed there, and the bytes they leave.
    struct Case {
        const char* what;
        const char* html;
        int kindPara;
        int kind;
        int para;
        int32_t offset;
        const char* keys;
        const char* edited;
    } cases[] = {
        {"the second paragraph of an item joined to the first", "<UL><LI><P>a<P>b</UL>", 0, 0, 3, 0, "\b",
         "<UL><LI>ab\n</UL>"},
        {"a heading's own text deleted", "<P>abc<P>d", 0, TAG_H1, 0, 3, "\b\b\b", "<H1>\n</H1><P>d\n"},
        {"an item's own text deleted", "<UL><P>item</UL>", 1, TAG_LI, 1, 4, "\b\b\b\b", "<UL><LI>\n</UL>"},
        {"Return at the end of an item's first paragraph", "<UL><LI><P>a<P>b</UL>", 0, 0, 2, 1, "\r",
         "<UL><LI>a\n<P>\n<P>b\n</UL>"},
        {"a paragraph made a heading joined to the one before", "<P>ab<P>cd", 1, TAG_H1, 1, 0, "\b", "<P>abcd\n"},
        {"typing at a caret on a container", "<BLOCKQUOTE><P>x y</BLOCKQUOTE>", 0, 0, 0, 0, "ab",
         "<BLOCKQUOTE>abx y\n</BLOCKQUOTE>"},
        {"a caret inside a marker at a paragraph's start", "<P>one<P><B>two</B>", 0, 0, 1, 1, "\b",
         "<P>one<B>two</B>\n"},
        {"a caret inside a marker within a paragraph", "<P>one<P>t<B>wo</B>", 0, 0, 1, 2, "\b",
         "<P>one\n<P><B>wo</B>\n"},
        {"a quotation standing in a list joined to the paragraph before", "<UL><P>a<BLOCKQUOTE><P>b</BLOCKQUOTE><P>c</UL>",
         0, 0, 3, 0, "\b", "<UL><P>ab\n<P>c\n</UL>"},
        {"typing into an empty list", "<UL></UL><P>b", 0, 0, 0, 0, "a", "<UL><LI>a\n</UL><P>b\n"},
        {"typing into an empty quotation", "<P>b<BLOCKQUOTE></BLOCKQUOTE>", 0, 0, 1, 0, "a",
         "<P>b\n<BLOCKQUOTE>a\n</BLOCKQUOTE>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPage& page = Open(c.html);
        ViewPage& other = Second(page);
        const std::string before = Body(page.doc());
        const std::string tree = edittest::Tree(page);
        if (c.kind) ParaSetKindInView(page.view(), page.ParaOf(Nth(page, c.kindPara)), c.kind, 0);
        PutCaret(page, c.para, c.offset);
        Press(page, c.keys);
        EXPECT_EQ(Body(page.doc()), c.edited);
        const std::string editedTree = edittest::Tree(page);
        ExpectMirrored(page);
        int recorded = 0;
        for (UndoRec* r = page.doc()->undo; r; r = r->next) ++recorded;
        for (int i = 0; i < recorded; ++i) Undo(page);
        EXPECT_EQ(Body(page.doc()), before);
        EXPECT_EQ(edittest::Tree(page), tree);
        ExpectMirrored(page);
        for (int i = 0; i < recorded; ++i) Redo(page);
        EXPECT_EQ(Body(page.doc()), c.edited);
        EXPECT_EQ(edittest::Tree(page), editedTree);
        ExpectMirrored(page);
        EXPECT_TRUE(Errors().empty());
        other.Close();
        page.Close();
    }
}

// A link left open at a paragraph's end (a run's A never closed) goes with
// the paragraph: the next layout names no freed paragraph.
TEST_F(UndoSteps, AParagraphEndingInAnOpenLinkIsDeletedAndComesBack) {
    ViewPage& page = Open("<P>zero<P>one<P>two");
    ViewPage& other = Second(page);
    const std::string before = Body(page.doc());
    PutCaret(page, 1, 3);
    const std::string run = "y" + Start(TAG_A, " HREF=x");
    EditReplaceSel(page.view(), run.data(), int32_t(run.size()), 0, 0);
    harness.app().run_pending();
    PutSelection(page, 0, 4, 2, 0);
    Press(page, "\b");
    EXPECT_EQ(Body(page.doc()), "<P>zerotwo\n");
    Undo(page);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), before);
    ExpectMirrored(page);
    other.Close();
    page.Close();
}

// The undo property: whatever edits were made, as many Undos as steps give
// back the bytes written before the first, and as many Redos those after
// the last, both views mirroring the tree after every step.
TEST_F(UndoSteps, UndoingEverySequenceOfEditsGivesBackThePage) {
    for (unsigned seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ViewPage& page = Open("<P>one <B>bold</B> two</P><UL><LI>item</UL><P>last</P>");
        ViewPage& other = Second(page);
        Doc* doc = page.doc();
        PageView* view = page.view();
        std::mt19937 random(seed);
        // Any offset of the paragraph's text, inside a marker too.
        auto Anywhere = [&random](const Elem* e) { return int32_t(random() % (uint32_t(e->length) + 1)); };
        // The offset of an item of the paragraph's text, the nth (modulo
        // their number).
        auto Boundary = [](const Elem* e, uint32_t nth) {
            std::vector<int32_t> starts{0};
            for (int32_t at = 0; at < e->length;) {
                at += int32_t(ElemItemLen(e->text + at, size_t(e->length - at)));
                starts.push_back(at);
            }
            return starts[nth % starts.size()];
        };
        const std::string first = Body(doc);
        int steps = 0;
        for (int edit = 0; edit < 14; ++edit) {
            std::vector<Elem*> elems = page.Elems();
            Elem* e = elems[random() % elems.size()];
            // A leaf with text to stand in.
            while (e->children) e = e->children;
            UndoSeal(doc);
            UndoMarker before = UndoMarkerOf(doc, 0);
            switch (random() % 25) {
                case 0: PutCaret(page, e->index, Anywhere(e)); Press(page, "xy"); break;
                case 1: PutCaret(page, e->index, Anywhere(e)); Press(page, "\r"); break;
                case 2: PutCaret(page, e->index, Anywhere(e)); Press(page, "\b"); break;
                case 3: {
                    Elem* other = elems[random() % elems.size()];
                    while (other->children) other = other->children;
                    Elem* a = e->index <= other->index ? e : other;
                    Elem* b = a == e ? other : e;
                    int32_t from = Anywhere(a), to = Anywhere(b);
                    if (a == b && to < from) std::swap(from, to);
                    PutSelection(page, a->index, from, b->index, to);
                    const std::string run = "r" + Start(TAG_P) + "s";
                    EditReplaceSel(view, run.data(), int32_t(run.size()), 0, 0);
                    break;
                }
                case 4: {
                    // A list changes between bulleted and numbered, a
                    // paragraph between its kinds.  Not yet preformatted:
                    // a run records no paragraph's implicit mark, so a redo
                    // across a PRE split by Return gives its lines back as
                    // paragraphs.
                    Elem* k = elems[random() % elems.size()];
                    static const int kinds[] = {TAG_P, TAG_H1, TAG_ADDRESS};
                    if (k->code == TAG_UL || k->code == TAG_OL)
                        ParaSetKindInView(view, page.ParaOf(k), k->code == TAG_UL ? TAG_OL : TAG_UL, 0);
                    else if (k->code != TAG_LI && k->code != TAG_BLOCKQUOTE)
                        ParaSetKindInView(view, page.ParaOf(k), kinds[random() % std::size(kinds)], 0);
                    break;
                }
                case 5: {
                    // A paragraph and the sibling after it wrapped, where a
                    // quotation may stand: not among a list's items.
                    Elem* first = elems[random() % elems.size()];
                    Elem* last = first->next ? first->next : first;
                    if (!first->parent || (first->parent->code != TAG_UL && first->parent->code != TAG_OL))
                        ParaWrapInView(view, page.ParaOf(first), page.ParaOf(last), TAG_BLOCKQUOTE, 0, true);
                    break;
                }
                case 6: {
                    Elem* k = e->parent;
                    while (k && k->code != TAG_BLOCKQUOTE) k = k->parent;
                    if (k) ParaUnwrapInView(view, page.ParaOf(k), 0);
                    break;
                }
                case 7:
                case 8: {
                    // Bold or Plain over a part of the paragraph.
                    const int32_t from = Anywhere(e);
                    PutSelection(page, e->index, from, e->index, e->length);
                    if (e->length && random() % 2)
                        EditToggleTypeStyleCode(view, TAG_B);
                    else
                        EditPlainStyle(view);
                    break;
                }
                case 9:
                case 10: {
                    // Cut or Clear of the paragraph's text from an item on.
                    PutSelection(page, e->index, Boundary(e, random()), e->index, e->length);
                    if (edit % 2)
                        ClipCut(page.frame(), 1);
                    else
                        ClipClear(page.frame());
                    break;
                }
                case 11: {
                    // Paste of what was cut last, of two lines of text, or
                    // of lines with an empty one and a line end last.
                    switch (random() % 3) {
                        case 0: break;
                        case 1: kittest::clipboard_set({{"text/plain", "p\r\nq"}}); break;
                        default: kittest::clipboard_set({{"text/plain", "p\n\nq r\r\n"}}); break;
                    }
                    PutCaret(page, e->index, Boundary(e, random()));
                    ClipPaste(page.frame(), true);
                    break;
                }
                case 12: PutCaret(page, e->index, Boundary(e, random())); InsertRule(view); break;
                case 13: PutCaret(page, e->index, Boundary(e, random())); InsertLineBreak(view); break;
                case 14:
                case 15: {
                    // A link or an anchor over the rest of the paragraph,
                    // where no link is in the way (that would ask first).
                    PutSelection(page, e->index, Boundary(e, random()), e->index, e->length);
                    if (EditSelLinkFit(view) != 0) break;
                    if (view->selection.start.flags & POS_COLLAPSED) break;
                    if (edit % 2) {
                        InsertLink(view, "l.html", "t", nullptr);
                    } else {
                        testsupport::AnswerNextPrompt(harness.app(), "n");
                        InsertAnchor(view);
                    }
                    break;
                }
                case 16: {
                    // Replace All of a letter, by two letters or by nothing.
                    FindSetSearchText(random() % 2 ? "o" : "t");
                    FindSetReplaceText(random() % 2 ? "" : "ab");
                    FindReplaceAllInView(view);
                    break;
                }
                case 17:
                case 18: {
                    // A heading, list or block kind over the paragraph or
                    // from it to another, or at the caret.
                    Elem* other = elems[random() % elems.size()];
                    while (other->children) other = other->children;
                    Elem* a = e->index <= other->index ? e : other;
                    Elem* b = a == e ? other : e;
                    if (random() % 2)
                        PutCaret(page, a->index, Boundary(a, random()));
                    else
                        PutSelection(page, a->index, Boundary(a, random()), b->index, b->length);
                    static const int lists[] = {TAG_UL, TAG_OL, TAG_DL};
                    // Not yet preformatted text either (above); the format
                    // tests cover PRE.
                    static const int blocks[] = {TAG_BLOCKQUOTE, TAG_ADDRESS};
                    switch (random() % 3) {
                        case 0: ParaSetHeading(view, int(random() % 7)); break;
                        case 1: ParaSetList(view, lists[random() % std::size(lists)]); break;
                        default: ParaSetBlock(view, blocks[random() % std::size(blocks)]); break;
                    }
                    break;
                }
                case 19:
                case 20: {
                    // An entry at the caret, or the kind around it removed.
                    PutCaret(page, e->index, Boundary(e, random()));
                    switch (random() % 4) {
                        case 0: ParaSetTerm(view); break;
                        case 1: ParaSetDefinition(view); break;
                        case 2: PageWinRemoveFormat(page.frame()); break;
                        default: PageWinExitFormat(page.frame()); break;
                    }
                    break;
                }
                case 21: {
                    // Special Tag: an unknown tag or a heading over the rest
                    // of the paragraph, a line break at the caret, or the
                    // page's colours; only where each is allowed.
                    static const char* const tags[] = {"X-Y A=1", "H2", "<BR>", "BODY BGCOLOR=#00FF00"};
                    const std::string tag = tags[random() % std::size(tags)];
                    const int32_t from = Boundary(e, random());
                    const bool range = tag[0] == 'X' || tag[0] == 'H';
                    if (tag[0] == 'H' && (e->parent || e->code != TAG_P)) break;
                    if (range) {
                        if (!e->text || from >= e->length ||
                            !ElemIsBalanced(e->text + from, size_t(e->length - from)))
                            break;
                        PutSelection(page, e->index, from, e->index, e->length);
                    } else {
                        PutCaret(page, e->index, from);
                    }
                    testsupport::AnswerNextPrompt(harness.app(), tag);
                    TagSpecial(view);
                    break;
                }
                case 22: {
                    // An image put in and linked to its map, as the image
                    // map editor's OK does: where no link is in the way.
                    PutCaret(page, e->index, Boundary(e, random()));
                    if (EditSelLinkFit(view) != 0) break;
                    const std::string image = Start(TAG_IMG, " SRC=logo.gif");
                    if (!EditReplaceSel(view, image.data(), int32_t(image.size()), 0, 0)) break;
                    ++steps;  // the image's own; the link is the next
                    MapEdState* state = MapEdNewState();
                    state->view = view;
                    state->pageWin = page.frame();
                    state->docId = doc->id;
                    state->src = "logo.gif";
                    state->savedSel = view->selection;
                    state->savedSel.start = view->caret;
                    state->savedSel.end = view->caret;
                    state->savedSel.start.offset -= int32_t(image.size());
                    state->savedSel.start.flags &= uint16_t(~POS_COLLAPSED);
                    MapEdLinkImage(state, "logo.qmx");
                    state->docId = 0;
                    MapEdFree(state);
                    break;
                }
                case 23:
                    // Unlink of what the selection from an item on holds.
                    PutSelection(page, e->index, Boundary(e, random()), e->index, e->length);
                    PageWinUnlink(page.frame());
                    break;
                case 24: {
                    // A suggested link applied in the PeliLinks dialog, over
                    // a stretch between two items where no link is in the way.
                    int32_t from = Boundary(e, random()), to = Boundary(e, random());
                    if (to < from) std::swap(from, to);
                    PutSelection(page, e->index, from, e->index, to);
                    if (from == to || EditSelLinkFit(view) != 0) break;
                    const std::string reply = std::to_string(e->index) + "," + std::to_string(from) + "," +
                                              std::to_string(to - from) + ",1.0,s.html\n\n\n";
                    StoreWriter* writer = StoreCreate(200, "application/x-pelilinks");
                    StorePuts(writer, reply.c_str());
                    StoreReader* reader = StoreOpen(StoreFinish(writer), nullptr);
                    doc->flags |= DOC_LOCKED;
                    LinkSuggestOpen(reader, view);
                    StoreClose(reader);
                    if (WINDOW dlg = view->tools->linkSuggestDialog) {
                        LinkSuggestApply(dlg);
                        xvt_vobj_destroy(dlg);
                    }
                    break;
                }
            }
            harness.app().run_pending();
            if (UndoMarkerOf(doc, 0) != before) ++steps;
            ExpectMirrored(page);
        }
        int recorded = 0;
        for (UndoRec* r = doc->undo; r; r = r->next) ++recorded;
        const std::string last = Body(doc);
        for (int i = 0; i < recorded; ++i) {
            Undo(page);
            ExpectMirrored(page);
        }
        EXPECT_EQ(Body(doc), first);
        EXPECT_EQ(doc->undo, nullptr);
        for (int i = 0; i < recorded; ++i) {
            Redo(page);
            ExpectMirrored(page);
        }
        EXPECT_EQ(Body(doc), last);
        EXPECT_EQ(doc->redo, nullptr);
        EXPECT_GE(recorded, 1);
        EXPECT_LE(recorded, steps);
        // The format commands refuse some places with a reason (a list
        // inside a heading, paragraphs of two blocks); no other box may show.
        std::vector<std::string> unexpected;
        for (const std::string& text : Errors())
            if (text.rfind("All paragraphs in the selection", 0) != 0 && text.rfind("You may not put", 0) != 0 &&
                text.rfind("Lists may not be put", 0) != 0 && text.rfind("Headings cannot be put", 0) != 0 &&
                text.rfind("The entire list or header", 0) != 0)
                unexpected.push_back(text);
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        other.Close();
        page.Close();
    }
}

// Spaces typed before a blank turn into a space and a no-break space, the
// next letter going between them or in the no-break space's place: the
// burst is still one step.
TEST_F(UndoSteps, ABurstTypedBeforeABlankIsOneStep) {
    ViewPage& page = Open("<P>one two</P>");
    PutCaret(page, 0, 3);
    Press(page, " a  b c");
    ASSERT_NE(Body(page.doc()), "<P>one two\n");
    ASSERT_TRUE(page.doc()->undo);
    EXPECT_EQ(page.doc()->undo->next, nullptr);
    Undo(page);
    EXPECT_EQ(Body(page.doc()), "<P>one two\n");
    EXPECT_EQ(edittest::Readable(Nth(page, 0)), "one two");
    Redo(page);
    Undo(page);
    EXPECT_EQ(edittest::Readable(Nth(page, 0)), "one two");
}
