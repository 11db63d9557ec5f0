#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/services.h"
#include "editor/paratree.h"
#include "editor/services.h"
#include "editor/viewentries.h"
#include "lib/lhtml/parser.h"
#include "tests/editor/editpage.h"
#include "tests/support/htmldump.h"
#include "tests/support/viewharness.h"

using edittest::At;
using edittest::ElemShape;
using edittest::Nth;
using edittest::Range;
using edittest::VParaShape;
using testsupport::ViewPage;

namespace {

class ParagraphTrees : public ::testing::Test {
protected:
    // The page in two windows, both laid out.
    std::pair<ViewPage*, ViewPage*> Twice(const std::string& html) {
        ViewPage& page = harness.Open(html);
        page.Layout();
        ViewPage& other = harness.OpenView(page, 400, 300);
        other.Layout();
        return {&page, &other};
    }
    // Links a new Elem into the tree after prev, as the editor does before
    // it makes the VParas.
    static Elem* LinkAfter(Elem* prev, Elem* e) {
        e->parent = prev->parent;
        e->next = prev->next;
        prev->next = e;
        return e;
    }
    testsupport::ViewHarness harness;
};

}  // namespace

TEST_F(ParagraphTrees, ANewParagraphIsAnEmptyPAndNumbersFollowThePreorder) {
    Elem* e = ElemNewPara();
    EXPECT_EQ(e->code, TAG_P);
    EXPECT_EQ(e->length, 0);
    EXPECT_EQ(e->capacity, 10);
    EXPECT_STREQ(e->text, "");
    ElemFreeList(e);

    ViewPage& page = harness.Open("<P>a<UL><LI>b<LI>c</UL><P>d");
    std::vector<Elem*> elems = page.Elems();
    for (Elem* x : elems) x->index = 99;
    EditRenumberElems(page.doc());
    for (size_t i = 0; i < elems.size(); ++i) EXPECT_EQ(elems[i]->index, int32_t(i));
    EXPECT_TRUE(ElemSubtreeEndsBy(elems[1], 5));
    EXPECT_FALSE(ElemSubtreeEndsBy(elems[1], 4));
}

TEST_F(ParagraphTrees, NewParagraphsGetAVParaInEveryWindowThatShowsThePage) {
    auto [page, other] = Twice("<P>a<UL><LI>b</UL>");
    Doc* doc = page->doc();
    Elem* a = Nth(*page, 0);
    Elem* item = Nth(*page, 2);
    // Two after a, each after the one before: the second finds the first by
    // the hint the first left.
    Elem* x = LinkAfter(a, ElemNewPara());
    InsertParaAfter(x, a, doc);
    Elem* y = LinkAfter(x, ElemNewPara());
    InsertParaAfter(y, x, doc);
    // Under the item, with its format, the caret of the second window on the
    // item moving onto it.
    Elem* z = ElemNewPara();
    z->parent = item;
    z->next = item->children;
    item->children = z;
    other->view()->caret = At(*other, item, 0);
    InsertParaUnder(z, item, doc, 1);
    // At the very top, without a format.
    Elem* top = ElemNewPara();
    top->next = doc->root;
    doc->root = top;
    InsertParaFirst(top, doc, 0);
    EditRenumberElems(doc);
    for (ViewPage* v : {page, other}) {
        EXPECT_EQ(VParaShape(v->view()->root), "P P P P UL(LI(P P))");
        EXPECT_EQ(VParaShape(v->view()->root), ElemShape(doc->root));
        EXPECT_EQ(v->view()->foundPara, v->ParaOf(top));
        EXPECT_EQ(v->ParaOf(x)->next, v->ParaOf(y));
    }
    EXPECT_EQ(other->view()->caret.vpara, other->ParaOf(z));
    EXPECT_GT(other->ParaOf(z)->firstIndent, 0);
    EXPECT_EQ(page->ParaOf(z)->firstIndent, other->ParaOf(z)->firstIndent);
    EXPECT_EQ(page->ParaOf(x)->firstIndent, 0);
    // A paragraph whose neighbour no window lays out is reported.
    Elem* lost = ElemNewPara();
    InsertParaAfter(lost, lost, doc);
    EXPECT_EQ(harness.app().boxes().texts(KIT_BOX_ERROR),
              (std::vector<std::string>(2, "Internal Error: vprev==NULL in InsertParaAfter")));
    EXPECT_EQ(page->view()->foundPara, nullptr);
    ElemFreeList(lost);
    // Both windows lay the page out again from what they hold.
    page->Layout();
    other->Layout();
}

TEST_F(ParagraphTrees, ASplicedRunOfParagraphsTakesOneShapeInEveryView) {
    auto [page, other] = Twice("<P>a<P>z");
    Doc* doc = page->doc();
    HtmlDoc* parsed = HtmlParseBytes("<UL><LI>x<LI>y<P>y2</UL><P>w");
    Elem* run = DocCopyElemTree(parsed->tree, nullptr);
    HtmlDocFree(parsed);
    Elem* a = Nth(*page, 0);
    Elem* last = run;
    while (last->next) last = last->next;
    last->next = a->next;
    a->next = run;
    EditRenumberElems(doc);
    VPara* made = CreateVParas(page->view(), a, last);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->elem, last);
    for (ViewPage* v : {page, other}) EXPECT_EQ(VParaShape(v->view()->root), "P UL(LI(P) LI(P P)) P P");
    EXPECT_EQ(ElemShape(doc->root), "P UL(LI(P) LI(P P)) P P");
    page->Layout();
    other->Layout();
}

TEST_F(ParagraphTrees, TheEntriesOfATailMoveToAnotherParagraphAndBack) {
    auto [page, other] = Twice("<FORM><P>one <A HREF=\"a.html\" NAME=\"x\">two</A> <INPUT NAME=\"f\"> three</FORM>");
    Doc* doc = page->doc();
    Elem* p = Nth(*page, 1);
    Elem* tail = LinkAfter(p, ElemNewPara());
    InsertParaAfter(tail, p, doc);
    int32_t d = 4;  // where "one " ends
    std::string hotspots = page->HotspotDump(), anchors = page->AnchorDump();
    EditMoveEntries(doc, p, d, tail);
    for (ViewPage* v : {page, other}) {
        PageView* view = v->view();
        ASSERT_EQ(view->hotspotCount, 1);
        EXPECT_EQ(view->hotspots[0].elem, tail);
        EXPECT_EQ(view->hotspots[0].offset, 0);
        EXPECT_EQ(view->anchors[0].elem, tail);
        VPara* form = v->ParaOf(Nth(*page, 0));
        ASSERT_EQ(form->objectCount, 1);
        EXPECT_EQ(form->objects[0].element, tail);
    }
    // Detached from every paragraph, then taken back by the first.
    EditMoveEntries(doc, tail, 0, nullptr);
    EXPECT_EQ(other->view()->hotspots[0].elem, nullptr);
    EditMoveEntries(doc, nullptr, -d, p);
    EXPECT_EQ(page->HotspotDump(), hotspots);
    EXPECT_EQ(page->AnchorDump(), anchors);
    for (ViewPage* v : {page, other}) {
        EXPECT_EQ(v->view()->hotspots[0].elem, p);
        EXPECT_EQ(v->view()->anchors[0].elem, p);
        EXPECT_EQ(v->ParaOf(Nth(*page, 0))->objects[0].element, p);
    }
    // The index of the entries by Elem follows the move.
    ViewRemoveLinksOf(page->view(), p);
    EXPECT_EQ(page->view()->hotspotCount, 0);
}

// The start paragraph, its ancestors and the containers that go on after
// the end stay; the rest of the range goes from the tree and from both
// windows, whose carets in it come to the start.
TEST_F(ParagraphTrees, RemovingARangeFreesItsParagraphsInEveryWindow) {
    struct Case {
        const char* what;
        const char* html;
        int start;
        int end;
        const char* tree;
    } cases[] = {
        {"mid P to mid P", "<P>one<P><A HREF=\"t.html\">two</A><P>three", 0, 1, "P\"one\" P\"three\""},
        {"across items", "<UL><LI>a<LI><A HREF=\"b.html\">b</A><LI>c</UL>", 2, 4, "UL(LI(P\"a\") LI(P\"c\"))"},
        {"into an item that goes on", "<UL><LI>a<LI>b<P>b2<LI>c</UL>", 2, 4,
         "UL(LI(P\"a\") LI(P\"b2\") LI(P\"c\"))"},
        {"out of a list into a paragraph", "<UL><LI>a<LI>b</UL><P>c<P>d", 2, 5, "UL(LI(P\"a\")) P\"d\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [page, other] = Twice(std::string(c.html) + "<P><A HREF=\"far.html\">far</A>");
        Doc* doc = page->doc();
        Elem* start = Nth(*page, c.start);
        // The second window's selection in the end paragraph, its caret there.
        PageView* second = other->view();
        second->selection = Range(*other, c.end, 0, c.end, 1);
        second->caret = second->selection.end;
        Selection sel = Range(*page, c.start, 1, c.end, 1);
        EditRemoveElemRange(doc, &sel);
        EditRenumberElems(doc);
        EXPECT_EQ(HtmlDumpTree(doc->root), std::string(c.tree) + " P\"<A HREF=\"far.html\">far</A>\"");
        for (ViewPage* v : {page, other}) {
            EXPECT_EQ(VParaShape(v->view()->root), ElemShape(doc->root));
            EXPECT_EQ(v->view()->foundPara, nullptr);
            // Links in the range go; the one after it stays.
            EXPECT_EQ(v->view()->hotspotCount, 1);
        }
        EXPECT_EQ(second->caret.vpara, other->ParaOf(start));
        EXPECT_EQ(second->caret.offset, 1);
        EXPECT_EQ(second->selection.start.vpara, other->ParaOf(start));
        EXPECT_TRUE(second->selection.start.flags & POS_COLLAPSED);
        page->Layout();
        other->Layout();
        other->Close();
        page->Close();
    }
}
